/*
 * Drives the promotion window and the two dialogs nested under it, and checks what is shown, what
 * is refused and what is sent to the test cloud. Control passes inward: WhileShown runs steps in
 * the main window, InWindow opens the edit dialog from a button or a list row, and a further
 * InWindow opens the condition dialog from there. Data comes back the same way: a confirmed
 * condition becomes text in the edit dialog, and a successful add or modify becomes a request and
 * a list row. LastRequest then shows the coded form that was sent, which the dialogs display only
 * as readable text.
 */
#include "windows/merchant/PromotionWindow.h"

#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/EditConditionDlg.h"
#include "windows/merchant/PromotionEditDialog.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::wstring, std::wstring>;

// The fixed end of the condition text in the edit dialog. Its last line ends in \r\n too, and the
// tests compare the whole string.
const std::wstring kNotes =
    L"注意:\r\n(1)每个促销优惠条件仅生效一次!\r\n(2)仅对符合条件的商品金额部分打折!\r\n"
    L"(3)促销优惠商品条件的数量仅为一个!\r\n(4)上线前请谨慎测试确认!避免出现资损!\r\n";

// Builds the full text expected in control 13523 from the readable product names and amounts. An
// empty field, as in a new add, has no notes either, so it is compared with an empty string
// instead.
std::wstring ConditionText(const std::wstring& products, const std::wstring& amounts) {
    return L"当同时购买产品时:" + products + L"\r\n当满足购买金额时:" + amounts + L"\r\n" + kNotes;
}

// A time in May 2026 with minutes and seconds left at zero by the initialiser: Time(1, 8) is shown
// as 2026-05-01 08:00:00. The casts are there because the SYSTEMTIME members are 16 bits wide.
SYSTEMTIME Time(int day, int hour) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 5;
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    return t;
}

// Adds to the window handling the means to work inside modal dialogs and to look at the requests
// the cloud received.
class PromotionWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        CWindowFixture::TearDown();
    }
    // Returns after the window has closed, so a test can look at the final requests and records
    // right after this call.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    // Runs the steps inside the modal window that the click (a list: the double click on the row)
    // opens; closes it unless it closed itself.
    static void InWindow(CWindowsUI_Window* shown, CWindowsUI_UIControl* opener,
                         const std::function<void()>& steps, int row = 0) {
        // The expectations live in the callback, so a dialog that never opened would skip them
        // silently. This flag turns that into a failure.
        bool opened = false;
        // Registered before the opener is used, because the click does not return until the modal
        // window is closed.
        UITestWhenShown(shown, [&] {
            opened = true;
            steps();
            if (shown->GetFrameWidget()->isVisible())
                UITestCloseWindow(shown);
        });
        // The type of the opener decides the gesture: a list view gets a double click on the given
        // row, any other control a plain click, for which row is ignored.
        if (auto* list = dynamic_cast<CWindowsUI_ListView*>(opener))
            UITestDoubleClickItem(list, row);
        else
            UITestClick(opener);
        EXPECT_TRUE(opened);
    }
    CPromotionEditDialog* Dialog() { return window.GetEditDialog(); }
    CEditConditionDlg* Condition() { return Dialog()->GetConditionDialog(); }
    CWindowsUI_ComboBox* Merchants() { return UITestFind<CWindowsUI_ComboBox>(window.GetWindow(), 13405); }
    CWindowsUI_ListView* Promotions() { return UITestFind<CWindowsUI_ListView>(window.GetWindow(), 13410); }
    CWindowsUI_Button* Button(const wchar_t* text) {
        return UITestFind<CWindowsUI_Button>(window.GetWindow(), text);
    }
    CWindowsUI_UIControl* InDialog(int id) { return UITestFindControl(Dialog()->GetWindow(), id); }
    CWindowsUI_UIControl* InDialog(const wchar_t* name) {
        return UITestFindControl(Dialog()->GetWindow(), name);
    }
    // Gives a null pointer when the control with this id is not a text edit.
    CWindowsUI_TextEdit* DialogEdit(int id) { return dynamic_cast<CWindowsUI_TextEdit*>(InDialog(id)); }
    CWindowsUI_UIControl* InCondition(int id) { return UITestFindControl(Condition()->GetWindow(), id); }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }
    // Searches from the newest request backwards, so after a refused attempt and a retry it gives
    // the fields of the retry. With no such request the map is empty, and at() in the callers
    // throws.
    Fields LastRequest(int command) {
        const auto received = cloud.Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->command == command)
                return it->fields;
        }
        return {};
    }
    // Seeds a promotion with a condition of the caller's choosing, priority 3 and a period from 1
    // May 08:00 to 31 May 20:00. EXPECT is used because ASSERT cannot be used in a function that
    // returns a value.
    std::wstring SeedPromotionWith(const std::wstring& merchantID, const std::wstring& name,
                                   const std::wstring& condition, float discount) {
        std::wstring id;
        int code = 0;
        EXPECT_EQ(seed.AddPromotion(kAccount, kSession, kType, merchantID, name, 3, Time(1, 8), Time(31, 20),
                                    condition, discount, 1, id, code),
                  1);
        return id;
    }

    CPromotionWindow window;
};

TEST_F(PromotionWindowTest, OpensWithoutMerchantAndAsksForOne) {
    SeedMerchant(L"甲商户");
    WhileShown([&] {
        // One merchant exists, yet it is not picked automatically; the user has to choose.
        EXPECT_EQ(Merchants()->GetSelection(), -1);
        EXPECT_EQ(Promotions()->GetCount(), 0);
        for (const wchar_t* button : {L"添加促销优惠", L"删除促销优惠"}) {
            services.messageBoxes.Clear();
            UITestClick(Button(button));
            EXPECT_EQ(LastBox(), L"请选择对应的商户!");
        }
        // With a merchant chosen, delete gets past the first check and stops at the missing
        // promotion.
        UITestPickItem(Merchants(), 0);
        UITestClick(Button(L"删除促销优惠"));
        EXPECT_EQ(LastBox(), L"请选择要删除的促销优惠!");
    });
    EXPECT_EQ(window.GetWindow()->GetState().caption, L"促销优惠设置");
}

// Delivery order whatever the priorities; the time column shows dates only.
TEST_F(PromotionWindowTest, ListsInDeliveryOrder) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedPromotion(merchantID, L"满减一", 1);
    SeedPromotion(merchantID, L"满减五", 5);
    std::wstring id;
    int code = 0;
    // Priority 3 is added after 1 and 5, so sorting by priority would put this row in the middle.
    // It begins and ends on the same day, and its 0.875 lies halfway between two-decimal values;
    // the list shows 0.88. The status 0 appears as 停用.
    ASSERT_EQ(seed.AddPromotion(kAccount, kSession, kType, merchantID, L"当日", 3, Time(1, 8), Time(1, 20),
                                L"ALL#@#NULL#0.00", 0.875f, 0, id, code),
              1);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(UITestGetText(UITestFindControl(window.GetWindow(), 13407)), merchantID);
        const std::vector<std::vector<std::wstring>> expected = {
            {L"", L"满减一", L"2026-03-01～2026-03-28", L"0.90", L"1", L"启用"},
            {L"", L"满减五", L"2026-03-01～2026-03-28", L"0.90", L"5", L"启用"},
            {L"", L"当日", L"2026-05-01～2026-05-01", L"0.88", L"3", L"停用"},
        };
        EXPECT_EQ(UITestGetRows(Promotions()), expected);
    });
}

// The condition dialog's own checks, its texts for the products and comparisons, and what it
// writes back only when confirmed.
TEST_F(PromotionWindowTest, ConditionDialogBuildsTheCondition) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    // The order of seeding matters: coffee is row 0 and cake row 1 in the product list of the
    // condition dialog.
    const std::wstring coffee = SeedProduct(merchantID, L"咖啡", 12.0f);
    const std::wstring cake = SeedProduct(merchantID, L"蛋糕", 20.0f);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        InWindow(Dialog()->GetWindow(), Button(L"添加促销优惠"), [&] {
            EXPECT_EQ(UITestGetText(InDialog(13523)), L"");
            InWindow(Condition()->GetWindow(), InDialog(L"编辑促销条件"), [&] {
                auto* products = InCondition(13605);
                auto* compare = dynamic_cast<CWindowsUI_ComboBox*>(InCondition(13611));
                auto* amount = dynamic_cast<CWindowsUI_TextEdit*>(InCondition(13612));
                EXPECT_EQ(UITestGetRows(products),
                          (std::vector<std::vector<std::wstring>>{{L"咖啡"}, {L"蛋糕"}}));
                UITestClick(InCondition(13606));
                EXPECT_EQ(LastBox(), L"请选择要包含的产品!");
                // The comparison is asked for before the amount is looked at, since nothing has
                // been entered in either yet.
                UITestClick(InCondition(13613));
                EXPECT_EQ(LastBox(), L"请选择消费金额比较条件!");
                UITestPickItem(compare, L"大于等于");
                // A dot at either end, a sign, a thousands comma and an empty amount are refused
                // with the same message.
                for (const wchar_t* bad : {L"100.", L".5", L"-5", L"1,000", L""}) {
                    services.messageBoxes.Clear();
                    amount->SetText(bad);
                    UITestClick(InCondition(13613));
                    EXPECT_EQ(LastBox(), L"请输入正确金额值,人民币元为单位,精确2位小数!") << WideToUtf8(bad);
                }
                // Typing eleven digits still counts as done; the last one is dropped.
                EXPECT_EQ(UITestType(amount, L"12345678901"), 1);
                EXPECT_EQ(UITestGetText(amount), L"1234567890") << "ten characters at most";
                // Three adds leave two entries. 小于 is added with 99.5 and then with 500, and one
                // entry with 500 remains. It stands before 大于等于 although that was added first, and
                // amounts are written with two decimals.
                UITestType(amount, L"100");
                UITestClick(InCondition(13613));
                UITestPickItem(compare, L"小于");
                UITestType(amount, L"99.5");
                UITestClick(InCondition(13613));
                UITestType(amount, L"500");
                UITestClick(InCondition(13613));
                EXPECT_EQ(UITestGetText(InCondition(13609)), L"小于500.00,大于等于100.00");
                // Confirming checks the products first: the amounts are already set here, and the
                // product list is still empty.
                UITestClick(InCondition(13615));
                EXPECT_EQ(LastBox(), L"请设置产品条件!");
                // Picks cake, coffee and cake again. The repeated cake adds nothing, and the names
                // stay in the order of picking, not of the list.
                for (int item : {1, 0, 1}) {
                    UITestPickItem(products, item);
                    UITestClick(InCondition(13606));
                }
                EXPECT_EQ(UITestGetText(InCondition(13603)), L"蛋糕,咖啡");
                // Empties the amounts, so that the next confirm fails on them while the products
                // remain.
                UITestClick(InCondition(13614));
                EXPECT_EQ(UITestGetText(InCondition(13609)), L"");
                UITestClick(InCondition(13615));
                EXPECT_EQ(LastBox(), L"请设置金额条件!");
                // Any amount is a comparison of its own. It is shown by its name alone and sent as
                // NULL#0.00, as the request below shows.
                UITestPickItem(compare, L"任意金额");
                UITestClick(InCondition(13613));
                EXPECT_EQ(UITestGetText(InCondition(13609)), L"任意金额");
                UITestClick(InCondition(13615));
            });
            EXPECT_EQ(UITestGetText(InDialog(13523)), ConditionText(L"蛋糕,咖啡", L"任意金额"));
            // Cancelling keeps what was confirmed.
            InWindow(Condition()->GetWindow(), InDialog(L"编辑促销条件"), [&] {
                // The dialog does not load the condition confirmed before. The pick that follows
                // is dropped because the window is closed without the confirm button.
                EXPECT_EQ(UITestGetText(InCondition(13603)), L"") << "the dialog starts empty";
                UITestPickItem(InCondition(13605), 0);
                UITestClick(InCondition(13606));
            });
            EXPECT_EQ(UITestGetText(InDialog(13523)), ConditionText(L"蛋糕,咖啡", L"任意金额"));
            DialogEdit(13508)->SetText(L"下午茶");
            // Leading zeros pass the integer check and are gone when sent: 007 becomes 7.
            DialogEdit(13510)->SetText(L"007");
            DialogEdit(13512)->SetText(L"2026-05-01 08:00:00");
            DialogEdit(13515)->SetText(L"2026-05-31 20:00:00");
            UITestType(DialogEdit(13518), L"0.85");
            UITestClick(InDialog(L"添加方案"));
            EXPECT_EQ(LastBox(), L"创建交易促销优惠成功!您的设置已生效!");
        });
    });
    const Fields added = LastRequest(107);
    // Product ids stand where the dialog shows names, in the order of picking and joined by
    // commas; #@# separates them from the amount part.
    EXPECT_EQ(added.at(L"PromotionCondition"), cake + L"," + coffee + L"#@#NULL#0.00");
    EXPECT_EQ(added.at(L"PromotionPriority"), L"7");
    EXPECT_EQ(added.at(L"PromotionName"), L"下午茶");
}

// The edit dialog's checks in order; the picker sets a time; an add appends its row.
TEST_F(PromotionWindowTest, EditDialogChecksInOrderAndAdds) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    const std::wstring coffee = SeedProduct(merchantID, L"咖啡", 12.0f);
    // Takes row 0, so the promotion added by this test must appear as row 1.
    SeedPromotion(merchantID, L"已有", 1);
    // A status of 1 checks 启用, 0 checks 停用 and -1 leaves both unchecked.
    struct Case {
        std::wstring name, priority, discount;
        int status;
        std::wstring begin, end, message;
    };
    // The discount field holds this text at first. The early rows keep it, which shows that name
    // and priority are checked before the discount; left there, it is itself refused as not a
    // number.
    const std::wstring hint = L"价格=总额X折扣率,例如9折为0.9";
    const std::wstring may1 = L"2026-05-01 08:00:00", may31 = L"2026-05-31 20:00:00";
    // A row fails at one check with the earlier ones satisfied. Equal times are refused like
    // reversed ones. A discount of 1.5 passes, and the last row leaves it in the fields together
    // with 停用 for the real add further down.
    const std::vector<Case> cases = {
        {L"", L"1", hint, 1, may1, may31, L"请输入促销优惠名称!"},
        {L"select优惠", L"1", hint, 1, may1, may31, L"促销优惠不允许使用关键字:select"},
        {L"优惠#@2#", L"1", hint, 1, may1, may31, L"促销优惠名称不允许使用字符:#@2#"},
        {L"优惠\U0001F600", L"1", hint, 1, may1, may31, L"促销优惠名称不允许使用字符:\U0001F600"},
        {L"五一", L"", hint, 1, may1, may31, L"请输入促销优惠优先级别!"},
        {L"五一", L"1.5", hint, 1, may1, may31, L"促销优惠优先级别必须为整数数字"},
        {L"五一", L"1", hint, 1, may1, may31, L"促销优惠折扣率必须为浮点数字,精确2位小数"},
        {L"五一", L"1", L"", 1, may1, may31, L"请输入促销优惠折扣率!"},
        {L"五一", L"1", L".9", 1, may1, may31, L"促销优惠折扣率必须为浮点数字,精确2位小数"},
        // More than two decimals pass the discount checks; the missing condition stops it.
        {L"五一", L"1", L"0.875", 1, may1, may31, L"请输入促销优惠条件!"},
        {L"五一", L"1", L"0", 1, may1, may31, L"促销优惠折扣率应为正数且大于零"},
        {L"五一", L"1", L"0.00", 1, may1, may31, L"促销优惠折扣率应为正数且大于零"},
        {L"五一", L"1", L"0.9", -1, may1, may31, L"请设置促销优惠状态!"},
        {L"五一", L"1", L"0.9", 1, L"", may31, L"请输入促销优惠开始时间!"},
        {L"五一", L"1", L"0.9", 1, may1, L"", L"请输入促销优惠结束时间!"},
        {L"五一", L"1", L"0.9", 1, may1, may1, L"促销优惠开始时间必须早于结束时间!"},
        {L"五一", L"1", L"0.9", 1, may31, may1, L"促销优惠开始时间必须早于结束时间!"},
        {L"五一", L"1", L"1.5", 0, may1, may31, L"请输入促销优惠条件!"},
    };
    // The seeded promotion already used command 107, so the count is compared with this value and
    // not with zero.
    const int seeded = Requests(107);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        InWindow(Dialog()->GetWindow(), Button(L"添加促销优惠"), [&] {
            EXPECT_EQ(Dialog()->GetWindow()->GetState().caption, L"促销优惠方案设置");
            EXPECT_EQ(UITestGetText(DialogEdit(13504)), merchantID);
            EXPECT_EQ(UITestGetText(DialogEdit(13518)), hint) << "the first showing holds the hint";
            EXPECT_EQ(UITestGetCheck(InDialog(L"启用")), 1);
            // In a dialog opened for adding, the modify button does not take the click.
            EXPECT_EQ(UITestClick(InDialog(L"修改方案")), 0);
            for (const Case& c : cases) {
                DialogEdit(13508)->SetText(c.name);
                DialogEdit(13510)->SetText(c.priority);
                DialogEdit(13518)->SetText(c.discount);
                // Both options are set explicitly; setting just one could leave the other checked
                // from the row before.
                UITestFind<CWindowsUI_OptionButton>(Dialog()->GetWindow(), L"启用")->SetCheck(c.status == 1);
                UITestFind<CWindowsUI_OptionButton>(Dialog()->GetWindow(), L"停用")->SetCheck(c.status == 0);
                DialogEdit(13512)->SetText(c.begin);
                DialogEdit(13515)->SetText(c.end);
                services.messageBoxes.Clear();
                UITestClick(InDialog(L"添加方案"));
                EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.name + L" " + c.discount);
            }
            // None of the refused rows reached the cloud.
            EXPECT_EQ(Requests(107), seeded);
            // The picker writes the chosen time; closing it keeps the field.
            UITestWhenModalWindow(L"设置日期时间", [&](CWindowsUI_Window* picker) {
                // The selections in the three time lists equal the values: 9, 30 and 0 give
                // 09:30:00.
                UITestFind<CWindowsUI_Calendar>(picker, 5102)->SetDate(2026, 5, 2);
                UITestFind<CWindowsUI_ComboBox>(picker, 5104)->SetSelection(9);
                UITestFind<CWindowsUI_ComboBox>(picker, 5105)->SetSelection(30);
                UITestFind<CWindowsUI_ComboBox>(picker, 5106)->SetSelection(0);
                UITestClick(UITestFindControl(picker, L"确定"));
            });
            // The picker steps above had to be registered first, because this click opens the
            // picker and returns after it is closed.
            UITestClick(InDialog(13513));
            EXPECT_EQ(UITestGetText(DialogEdit(13512)), L"2026-05-02 09:30:00");
            UITestWhenModalWindow(L"设置日期时间",
                                  [&](CWindowsUI_Window* picker) { UITestCloseWindow(picker); });
            // Here the picker is closed without 确定, and the end time keeps the value of the last
            // row.
            UITestClick(InDialog(13516));
            EXPECT_EQ(UITestGetText(DialogEdit(13515)), may31);
            InWindow(Condition()->GetWindow(), InDialog(L"编辑促销条件"), [&] {
                UITestPickItem(InCondition(13605), 0);
                UITestClick(InCondition(13606));
                UITestPickItem(InCondition(13611), L"大于等于");
                UITestType(InCondition(13612), L"100");
                UITestClick(InCondition(13613));
                UITestClick(InCondition(13615));
            });
            // The cloud answers the add with result 26. The dialog keeps its fields, so the same
            // click succeeds once the failing stops.
            FailCommand(107, 26);
            UITestClick(InDialog(L"添加方案"));
            EXPECT_EQ(LastBox(), L"添加交易促销优惠失败" + CNetProtocol_TessmorServer::GetResultText(26));
            StopFailing();
            UITestClick(InDialog(L"添加方案"));
            EXPECT_EQ(LastBox(), L"创建交易促销优惠成功!您的设置已生效!");
        });
        // ASSERT, because the next check reads row 1, which must exist.
        ASSERT_EQ(Promotions()->GetCount(), 2);
        EXPECT_EQ(
            UITestGetRows(Promotions())[1],
            (std::vector<std::wstring>{L"", L"五一", L"2026-05-02～2026-05-31", L"1.50", L"1", L"停用"}));
        // The next add starts empty, with "停用" checked.
        InWindow(Dialog()->GetWindow(), Button(L"添加促销优惠"), [&] {
            // The hint belongs to the first showing; from then on the discount starts empty.
            EXPECT_EQ(UITestGetText(DialogEdit(13518)), L"");
            EXPECT_EQ(UITestGetText(InDialog(13523)), L"");
            EXPECT_EQ(UITestGetCheck(InDialog(L"停用")), 1);
        });
    });
    const Fields added = LastRequest(107);
    // 大于等于 with 100 is sent as GreaterEqual#100.00.
    EXPECT_EQ(added.at(L"PromotionCondition"), coffee + L"#@#GreaterEqual#100.00");
    EXPECT_EQ(added.at(L"PromotionStatus"), L"0");
}

// The stored condition shown readable and, untouched or cancelled, sent again in its text form.
TEST_F(PromotionWindowTest, ModifyKeepsTheConditionWhenTheDialogIsCancelled) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    const std::wstring p1 = SeedProduct(merchantID, L"咖啡", 12.0f);
    const std::wstring p2 = SeedProduct(merchantID, L"蛋糕", 20.0f);
    // The form expected back. The seed below holds GreaterEqual#100 before Less#500; the window
    // sends Less first and both amounts with two decimals, although no one edits the condition.
    const std::wstring condition = p1 + L"," + p2 + L"#@#Less#500.00,GreaterEqual#100.00";
    const std::wstring id =
        SeedPromotionWith(merchantID, L"满减", p1 + L"," + p2 + L"#@#GreaterEqual#100,Less#500", 0.9f);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        // Passing the list makes InWindow double-click row 0, which opens the dialog for
        // modifying.
        InWindow(Dialog()->GetWindow(), Promotions(), [&] {
            EXPECT_EQ(UITestGetText(DialogEdit(13508)), L"满减");
            EXPECT_EQ(UITestGetText(DialogEdit(13510)), L"3");
            EXPECT_EQ(UITestGetText(DialogEdit(13512)), L"2026-05-01 08:00:00");
            EXPECT_EQ(UITestGetText(DialogEdit(13518)), L"0.90");
            EXPECT_EQ(UITestGetText(InDialog(13523)),
                      ConditionText(L"咖啡,蛋糕", L"小于500.00,大于等于100.00"));
            // The reverse of adding: here the add button does not take the click.
            EXPECT_EQ(UITestClick(InDialog(L"添加方案")), 0);
            // A different product and amount are set up, but the dialog is closed without
            // confirming, so the text below must be the same as before.
            InWindow(Condition()->GetWindow(), InDialog(L"编辑促销条件"), [&] {
                UITestPickItem(InCondition(13605), 1);
                UITestClick(InCondition(13606));
                UITestPickItem(InCondition(13611), L"任意金额");
                UITestClick(InCondition(13613));
            });
            EXPECT_EQ(UITestGetText(InDialog(13523)),
                      ConditionText(L"咖啡,蛋糕", L"小于500.00,大于等于100.00"));
            DialogEdit(13508)->SetText(L"满减活动");
            // The refused modify leaves the dialog open with the new name in it, ready for the
            // retry.
            FailCommand(108, 26);
            UITestClick(InDialog(L"修改方案"));
            EXPECT_EQ(LastBox(), L"修改交易促销优惠失败" + CNetProtocol_TessmorServer::GetResultText(26));
            StopFailing();
            UITestClick(InDialog(L"修改方案"));
            EXPECT_EQ(LastBox(), L"修改交易促销优惠成功!您的设置已生效!");
        });
        EXPECT_EQ(UITestGetRows(Promotions())[0][1], L"满减活动");
    });
    // The fields of the retry, which is the newest request with command 108.
    const Fields modified = LastRequest(108);
    EXPECT_EQ(modified.at(L"PromotionID"), id);
    EXPECT_EQ(modified.at(L"PromotionCondition"), condition);
    EXPECT_EQ(modified.at(L"PromotionName"), L"满减活动");
}

TEST_F(PromotionWindowTest, DeleteAsksAndKeepsARefusedPromotion) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedPromotion(merchantID, L"满减", 1);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        UITestPickItem(Promotions(), 0);
        // The question names the selected promotion, and the answer has to be set up before the
        // click.
        services.messageBoxes.Expect(L"您确定要删除<满减>这个促销优惠吗?", IDNO);
        UITestClick(Button(L"删除促销优惠"));
        EXPECT_EQ(Promotions()->GetCount(), 1);
        // A refused delete must keep the row. The selection survives as well: the last click asks
        // about the same promotion without a new pick.
        FailCommand(109, 26);
        services.messageBoxes.Expect(L"您确定要删除<满减>这个促销优惠吗?", IDYES);
        UITestClick(Button(L"删除促销优惠"));
        EXPECT_EQ(LastBox(), L"删除操作失败!" + CNetProtocol_TessmorServer::GetResultText(26));
        EXPECT_EQ(Promotions()->GetCount(), 1);
        StopFailing();
        services.messageBoxes.Expect(L"您确定要删除<满减>这个促销优惠吗?", IDYES);
        UITestClick(Button(L"删除促销优惠"));
        EXPECT_EQ(Promotions()->GetCount(), 0) << WideToUtf8(LastBox());
    });
    // The refused attempt and the successful one; the click answered with IDNO sent nothing.
    EXPECT_EQ(Requests(109), 2);
    EXPECT_EQ(cloud.RecordCount(L"Promotion"), 0);
}

// A list the cloud server did not give is said so, not shown as a merchant without promotions.
TEST_F(PromotionWindowTest, AListThatDidNotLoadIsNamed) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedPromotion(merchantID, L"满减", 1);
    // Set before the window is shown, so the list request made on picking the merchant is already
    // refused.
    FailCommand(110, 26);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(LastBox(), L"促销优惠信息未完成加载!");
        EXPECT_EQ(Promotions()->GetCount(), 0);
        StopFailing();
        // Picking the same merchant again requests the list again, so the failure does not stick.
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(Promotions()->GetCount(), 1);
    });
}

TEST_F(PromotionWindowTest, ServiceLockLeavesTheConditionDialog) {
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    objects.m_pTessmorService = &settings.service;
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedPromotion(merchantID, L"满减", 1);
    WhileShown([&] {
        EXPECT_TRUE(UITestFindControl(window.GetWindow(), 13413)->GetHwnd()->isVisible());
        // A result of 0 means the click was not taken, so adding and deleting are closed off from
        // the main window.
        EXPECT_EQ(UITestClick(Button(L"添加促销优惠")), 0);
        EXPECT_EQ(UITestClick(Button(L"删除促销优惠")), 0);
        UITestPickItem(Merchants(), 0);
        // The double click still opens the edit dialog under the lock, with both of its saving
        // buttons refusing the click.
        InWindow(Dialog()->GetWindow(), Promotions(), [&] {
            EXPECT_TRUE(InDialog(13525)->GetHwnd()->isVisible());
            EXPECT_EQ(UITestClick(InDialog(L"添加方案")), 0);
            EXPECT_EQ(UITestClick(InDialog(L"修改方案")), 0);
            // The steps are empty because the check is in InWindow itself: the test fails if the
            // condition dialog does not open.
            InWindow(Condition()->GetWindow(), InDialog(L"编辑促销条件"), [] {});
        });
    });
    // Opening both dialogs and clicking the modify button sent no modify request.
    EXPECT_EQ(Requests(108), 0);
}

} // namespace
