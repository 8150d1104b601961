// Pictures of the trade-action and promotion windows with their dialogs, over the cloud stand-in
// with a merchant that has products, actions of each kind and promotions.
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/EditConditionDlg.h"
#include "windows/merchant/HttpActionDialog.h"
#include "windows/merchant/MailActionDialog.h"
#include "windows/merchant/PromotionEditDialog.h"
#include "windows/merchant/PromotionWindow.h"
#include "windows/merchant/SmsgActionDialog.h"
#include "windows/merchant/TradeActionWindow.h"

#include <QWidget>

#include <functional>
#include <string>

namespace {

// Builds a full hour in 2026. The fields not set here stay zero, so Day(9, 15, 23) is 2026-09-15
// 23:00:00.000 with a weekday of 0, whatever the real weekday is. The ranges are not checked;
// callers pass valid calendar values.
SYSTEMTIME Day(int month, int day, int hour) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    return t;
}

// The stationery shop with two products, three actions and two promotions.
class CActionShotWorld : public CShotWorld {
public:
    // The order of the calls below matters: the dialog shots open actions and promotions by row
    // number, with the HTTP action expected in row 0 and the mail action in row 1. A new record is
    // best added after the existing ones.
    CActionShotWorld() {
        const std::wstring shop = AddMerchant(StationeryShop());
        std::vector<std::wstring> products;
        for (const wchar_t* name : {L"A4复印纸(一箱)", L"中性笔(十支装)"})
            products.push_back(AddProduct(shop, name, L"办公用品", 19.9f));
        // The two product IDs joined by a comma, the form in which the HTTP action and the first
        // promotion name their products.
        const std::wstring both = products[0] + L"," + products[1];
        // Output arguments reused by the calls that follow; each call gets the same variables, and
        // nothing here reads them afterwards.
        int code = 0, id = 0;
        seed.AddHttpAction(kAccount, kSession, kType, L"订单回调", 2, 1, 1, L"HTTPS", L"shop.example.com",
                           443, L"NULL", L"NULL", L"/api/notify", 2, 1, both, 50, 10, shop, id, code);
        seed.AddMailAction(kAccount, kSession, kType, L"新订单邮件", 2, 1, 1, L"SMTP", L"smtp.example.com",
                           25, L"notice@example.com", L"secret", L"晨光文具", L"notice@example.com", L"店主",
                           L"owner@example.com;buyer@example.com", L"NULL", L"NULL", shop, id, code);
        seed.AddSmsgAction(kAccount, kSession, kType, L"退款短信", 1, 1, 0, L"13800138000", L"SMS_165105877",
                           L"NULL", L"NULL", L"NULL", L"NULL", shop, id, code);
        std::wstring promotion;
        // The condition text has the products before #@# and a comparison and an amount, parted by
        // #, after it. This one reads as both product IDs, GreaterEqual and 100.00, while the next
        // has ALL for the products, NULL for the comparison and 0.00 for the amount.
        seed.AddPromotion(kAccount, kSession, kType, shop, L"开学季满减", 5, Day(9, 1, 0), Day(9, 15, 23),
                          both + L"#@#GreaterEqual#100.00", 0.9f, 1, promotion, code);
        seed.AddPromotion(kAccount, kSession, kType, shop, L"双十一", 9, Day(11, 11, 0), Day(11, 11, 23),
                          L"ALL#@#NULL#0.00", 0.8f, 0, promotion, code);
    }
};

// The window of the class with the shop chosen in its merchant combo box; the steps run inside its
// loop, then it closes.
template <class Window> void WithShopChosen(int merchantCombo, const std::function<void(Window&)>& steps) {
    // The world is declared before the window, so the window is destroyed first and its data stays
    // available until then.
    CActionShotWorld world;
    Window window;
    window.Init(world.MainWindow());
    CWindowsUI_Window* w = window.GetWindow();
    // The steps are registered before Show, which starts the loop they run in. The lambda may hold
    // references to the locals and to steps because Show returns before this function does. The
    // merchant is picked first, so steps can rely on the shop's records being loaded.
    UITestWhenShown(w, [&] {
        UITestPickItem(UITestFindControl(w, merchantCombo), 0);
        steps(window);
        UITestCloseWindow(w);
    });
    window.Show();
    window.Uninit();
}

// Control IDs of the merchant combo boxes in the trade-action and promotion windows, passed to
// WithShopChosen together with the matching window class.
constexpr int kActionMerchants = 13005;
constexpr int kPromotionMerchants = 13405;

// The dialog that opens shows (a click or double click of the window), pictured once fill has run.
void ShootDialog(CUIShot& shot, CWindowsUI_Window* dialog, const std::function<void()>& open,
                 std::function<void()> fill = {}) {
    // The capture is registered before open runs, because open brings the dialog up and a later
    // registration would miss that moment. Fill is moved in since it runs later, while open is
    // called right here. An empty fill pictures the dialog as it opens.
    shot.CaptureWhenShown(dialog, std::move(fill));
    open();
}

} // namespace

UI_SHOT(TradeActionWindow_Loaded) {
    WithShopChosen<CTradeActionWindow>(kActionMerchants,
                                       [&](CTradeActionWindow& window) { shot.Capture(window.GetWindow()); });
}

UI_SHOT(SmsgActionDialog_Add) {
    WithShopChosen<CTradeActionWindow>(kActionMerchants, [&](CTradeActionWindow& window) {
        CWindowsUI_Window* dialog = window.GetSmsgDialog()->GetWindow();
        // The dialog pointer is copied into the fill lambda, which is handed on and runs once the
        // dialog is up. The click only opens an empty form, so the values have to be entered by
        // hand.
        ShootDialog(
            shot, dialog, [&] { UITestClick(UITestFindControl(window.GetWindow(), L"添加短信联动")); },
            [dialog] {
                UITestType(UITestFindControl(dialog, 13308), L"付款通知店主");
                UITestPickItem(UITestFindControl(dialog, 13310), 0);
                UITestSetCheck(UITestFindControl(dialog, L"启用"), 1);
                UITestPickItem(UITestFindControl(dialog, 13317), 0);
                UITestType(UITestFindControl(dialog, 13315), L"13800138000");
            });
    });
}

UI_SHOT(MailActionDialog_Modify) {
    WithShopChosen<CTradeActionWindow>(kActionMerchants, [&](CTradeActionWindow& window) {
        // Row 1 must be the mail action, since the capture waits for the mail dialog and a row of
        // another kind would open a different one. No fill is passed: the fields come from the
        // seeded record.
        ShootDialog(shot, window.GetMailDialog()->GetWindow(),
                    [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13010), 1); });
    });
}

UI_SHOT(HttpActionDialog_Modify) {
    WithShopChosen<CTradeActionWindow>(kActionMerchants, [&](CTradeActionWindow& window) {
        // Row 0 is the HTTP action, seeded first; the capture waits for the HTTP dialog alone.
        ShootDialog(shot, window.GetHttpDialog()->GetWindow(),
                    [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13010), 0); });
    });
}

UI_SHOT(PromotionWindow_Loaded) {
    WithShopChosen<CPromotionWindow>(kPromotionMerchants,
                                     [&](CPromotionWindow& window) { shot.Capture(window.GetWindow()); });
}

UI_SHOT(PromotionEditDialog_Modify) {
    WithShopChosen<CPromotionWindow>(kPromotionMerchants, [&](CPromotionWindow& window) {
        ShootDialog(shot, window.GetEditDialog()->GetWindow(),
                    [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13410), 0); });
    });
}

UI_SHOT(EditConditionDlg_Filled) {
    WithShopChosen<CPromotionWindow>(kPromotionMerchants, [&](CPromotionWindow& window) {
        CWindowsUI_Window* dialog = window.GetEditDialog()->GetWindow();
        CWindowsUI_Window* condition = window.GetEditDialog()->GetConditionDialog()->GetWindow();
        // Two dialogs are nested here, so the handlers are set from the outside in: this one waits
        // for the edit dialog, and only from within it is the condition dialog captured and
        // opened. The click at the end of the shot starts the chain and therefore comes after the
        // registration.
        UITestWhenShown(dialog, [&] {
            ShootDialog(
                shot, condition, [&] { UITestClick(UITestFindControl(dialog, L"编辑促销条件")); },
                [condition] {
                    // Each product takes a pick and a click on the add button, so the two rounds
                    // put both products of the shop into the condition.
                    for (int item : {0, 1}) {
                        UITestPickItem(UITestFindControl(condition, 13605), item);
                        UITestClick(UITestFindControl(condition, 13606));
                    }
                    // Two amount conditions are entered in turn, entry 4 with 100 and entry 1 with
                    // 500. The click on 13613 ends each, so it must come before the controls are
                    // set again.
                    UITestPickItem(UITestFindControl(condition, 13611), 4);
                    UITestType(UITestFindControl(condition, 13612), L"100");
                    UITestClick(UITestFindControl(condition, 13613));
                    UITestPickItem(UITestFindControl(condition, 13611), 1);
                    UITestType(UITestFindControl(condition, 13612), L"500");
                    UITestClick(UITestFindControl(condition, 13613));
                });
            // Reached after the condition dialog has been dealt with. The edit dialog is not the
            // one pictured, so it is closed by hand to let the outer click return.
            UITestCloseWindow(dialog);
        });
        UITestClick(UITestFindControl(window.GetWindow(), L"添加促销优惠"));
    });
}
