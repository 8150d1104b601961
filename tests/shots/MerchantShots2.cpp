// Pictures of the trade-action and promotion windows with their dialogs, over the cloud stand-in
// with a merchant that has products, actions of each kind and promotions.
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/MerchantChoosers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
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

constexpr int kAccount = 77;
constexpr int kMode = 6;
const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kSession = L"S-0077";
const wchar_t* const kType = L"TESSMORCLIENT";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";

class CShotOwner : public IMainWindowInterface {
public:
    CWindowsUI_Window* GetWindow() override { return window; }
    int FillMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox,
                         int includeReserved) override {
        return ::FillMerchantList(manage, listBox, comboBox, includeReserved);
    }
    int ClearMerchantList(CWindowsUI_ListBox* listBox, CWindowsUI_ComboBox* comboBox) override {
        return ::ClearMerchantList(listBox, comboBox);
    }
    CWindowsUI_Window* window = nullptr;
    CMerchantInfoManage* manage = nullptr;
};

SYSTEMTIME Day(int month, int day, int hour) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    return t;
}

// The cloud stand-in with one merchant, its products, three actions and two promotions.
class CActionShotWorld {
public:
    explicit CActionShotWorld(CUIShot& shot) {
        pool.Init(64, 16, 64, 0.5f);
        cloud.Start();
        cloud.AcceptCryptSession(kIdentity, kMode, kKey);
        cloud.AcceptLogin(kAccount, kSession);
        seed.Init(&pool);
        seed.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        seed.SetSession(kIdentity, kType, kKey, kMode);
        manage.Init(&pool);
        CMerchantInfoManage::Session session;
        manage.GetSession(session);
        session.engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        manage.SetSession(kIdentity, kAccount, kSession, kType, kMode, kKey);

        int code = 0, id = 0;
        seed.AddMerchant(kAccount, kSession, kType, L"上海晨光文具店", L"文具与办公用品的网上商店",
                         L"个体工商业主", L"021-5555-0101", L"shop@example.com",
                         L"上海市浦东新区世纪大道100号", L"91310000MA1FL0001X", L"PRIVATE", L"PUBLIC",
                         merchantID, code);
        for (const wchar_t* name : {L"A4复印纸(一箱)", L"中性笔(十支装)"}) {
            std::wstring product;
            seed.AddProduct(kAccount, kSession, kType, merchantID, name, L"办公用品", 19.9f, L"NULL", 1,
                            product, code);
            products.push_back(product);
        }
        seed.AddHttpAction(kAccount, kSession, kType, L"订单回调", 2, 1, 1, L"HTTPS", L"shop.example.com",
                           443, L"NULL", L"NULL", L"/api/notify", 2, 1, products[0] + L"," + products[1], 50,
                           10, merchantID, id, code);
        seed.AddMailAction(kAccount, kSession, kType, L"新订单邮件", 2, 1, 1, L"SMTP", L"smtp.example.com",
                           25, L"notice@example.com", L"secret", L"晨光文具", L"notice@example.com", L"店主",
                           L"owner@example.com;buyer@example.com", L"NULL", L"NULL", merchantID, id, code);
        seed.AddSmsgAction(kAccount, kSession, kType, L"退款短信", 1, 1, 0, L"13800138000", L"SMS_165105877",
                           L"NULL", L"NULL", L"NULL", L"NULL", merchantID, id, code);
        std::wstring promotion;
        seed.AddPromotion(kAccount, kSession, kType, merchantID, L"开学季满减", 5, Day(9, 1, 0),
                          Day(9, 15, 23), products[0] + L"," + products[1] + L"#@#GreaterEqual#100.00", 0.9f,
                          1, promotion, code);
        seed.AddPromotion(kAccount, kSession, kType, merchantID, L"双十一", 9, Day(11, 11, 0),
                          Day(11, 11, 23), L"ALL#@#NULL#0.00", 0.8f, 0, promotion, code);

        owner.window =
            shot.Own(shot.manager->CreateWindow(1, L"", L"", L"BrisqPayClient", nullptr, 0, 0, 1110, 768));
        owner.manage = &manage;
        objects.m_pMemoryPool = &pool;
        objects.m_pSkinManager = shot.manager;
        objects.m_pMerchantManage = &manage;
        objects.m_pMainWindow = &owner;
        previous = InstallApplicationObjects(&objects);
    }
    ~CActionShotWorld() {
        InstallApplicationObjects(previous);
        manage.Uninit();
        seed.Uninit();
        cloud.Stop();
        pool.Uninit();
    }
    CActionShotWorld(const CActionShotWorld&) = delete;
    CActionShotWorld& operator=(const CActionShotWorld&) = delete;

    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CNetWorkEngine_TessmorServer seed;
    CMerchantInfoManage manage;
    CShotOwner owner;
    CApplicationObjects objects;
    CApplicationObjects* previous = nullptr;
    std::wstring merchantID;
    std::vector<std::wstring> products;
};

// Once the window is shown: the merchant chosen, the steps run inside its loop, the window closed.
void WithMerchantChosen(CWindowsUI_Window* window, int comboId, const std::function<void()>& steps) {
    // The steps run once the window is shown, after this function has returned.
    UITestWhenShown(window, [window, comboId, steps] {
        UITestPickItem(UITestFindControl(window, comboId), 0);
        steps();
        UITestCloseWindow(window);
    });
}

// Opens the modal window with the opener, pictures it after the steps and closes it.
void Picture(CUIShot& shot, CWindowsUI_Window* shown, const std::function<void()>& open,
             const std::function<void()>& steps) {
    UITestWhenShown(shown, [&] {
        steps();
        shot.Capture(shown);
        UITestCloseWindow(shown);
    });
    open();
}

} // namespace

UI_SHOT(TradeActionWindow_Loaded) {
    CActionShotWorld world(shot);
    CTradeActionWindow window;
    window.Init(&world.owner);
    WithMerchantChosen(window.GetWindow(), 13005, [&] { shot.Capture(window.GetWindow()); });
    window.Show();
    window.Uninit();
}

UI_SHOT(SmsgActionDialog_Add) {
    CActionShotWorld world(shot);
    CTradeActionWindow window;
    window.Init(&world.owner);
    CWindowsUI_Window* dialog = window.GetSmsgDialog()->GetWindow();
    WithMerchantChosen(window.GetWindow(), 13005, [&] {
        Picture(
            shot, dialog, [&] { UITestClick(UITestFindControl(window.GetWindow(), L"添加短信联动")); },
            [&] {
                UITestType(UITestFindControl(dialog, 13308), L"付款通知店主");
                UITestPickItem(UITestFindControl(dialog, 13310), 0);
                UITestSetCheck(UITestFindControl(dialog, L"启用"), 1);
                UITestPickItem(UITestFindControl(dialog, 13317), 0);
                UITestType(UITestFindControl(dialog, 13315), L"13800138000");
            });
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(MailActionDialog_Modify) {
    CActionShotWorld world(shot);
    CTradeActionWindow window;
    window.Init(&world.owner);
    CWindowsUI_Window* dialog = window.GetMailDialog()->GetWindow();
    WithMerchantChosen(window.GetWindow(), 13005, [&] {
        Picture(
            shot, dialog, [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13010), 1); },
            [] {});
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(HttpActionDialog_Modify) {
    CActionShotWorld world(shot);
    CTradeActionWindow window;
    window.Init(&world.owner);
    CWindowsUI_Window* dialog = window.GetHttpDialog()->GetWindow();
    WithMerchantChosen(window.GetWindow(), 13005, [&] {
        Picture(
            shot, dialog, [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13010), 0); },
            [] {});
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(PromotionWindow_Loaded) {
    CActionShotWorld world(shot);
    CPromotionWindow window;
    window.Init(&world.owner);
    WithMerchantChosen(window.GetWindow(), 13405, [&] { shot.Capture(window.GetWindow()); });
    window.Show();
    window.Uninit();
}

UI_SHOT(PromotionEditDialog_Modify) {
    CActionShotWorld world(shot);
    CPromotionWindow window;
    window.Init(&world.owner);
    CWindowsUI_Window* dialog = window.GetEditDialog()->GetWindow();
    WithMerchantChosen(window.GetWindow(), 13405, [&] {
        Picture(
            shot, dialog, [&] { UITestDoubleClickItem(UITestFindControl(window.GetWindow(), 13410), 0); },
            [] {});
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(EditConditionDlg_Filled) {
    CActionShotWorld world(shot);
    CPromotionWindow window;
    window.Init(&world.owner);
    CWindowsUI_Window* dialog = window.GetEditDialog()->GetWindow();
    CWindowsUI_Window* condition = window.GetEditDialog()->GetConditionDialog()->GetWindow();
    WithMerchantChosen(window.GetWindow(), 13405, [&] {
        UITestWhenShown(dialog, [&] {
            Picture(
                shot, condition, [&] { UITestClick(UITestFindControl(dialog, L"编辑促销条件")); },
                [&] {
                    for (int item : {0, 1}) {
                        UITestPickItem(UITestFindControl(condition, 13605), item);
                        UITestClick(UITestFindControl(condition, 13606));
                    }
                    UITestPickItem(UITestFindControl(condition, 13611), 4);
                    UITestType(UITestFindControl(condition, 13612), L"100");
                    UITestClick(UITestFindControl(condition, 13613));
                    UITestPickItem(UITestFindControl(condition, 13611), 1);
                    UITestType(UITestFindControl(condition, 13612), L"500");
                    UITestClick(UITestFindControl(condition, 13613));
                });
            UITestCloseWindow(dialog);
        });
        UITestClick(UITestFindControl(window.GetWindow(), L"添加促销优惠"));
    });
    window.Show();
    window.Uninit();
}
