/*
 * Drives the merchant action window and its SMS, mail and HTTP dialogs, comparing messages, list
 * rows and the requests the test cloud receives. WhileShown and InDialog nest: both register steps
 * and then make the call that blocks until the window or dialog closes, so the steps run inside
 * that call. A merchant is picked, a dialog is opened from a button to add or from a row to
 * change, and LastRequest then gives the fields that were sent. In the command numbers the tens
 * stand for the kind (4 mail, 5 HTTP, 6 SMS) and the last digit 0, 1 or 2 for add, change or
 * delete.
 */
#include "windows/merchant/TradeActionWindow.h"

#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/HttpActionDialog.h"
#include "windows/merchant/MailActionDialog.h"
#include "windows/merchant/SmsgActionDialog.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Fields = std::map<std::wstring, std::wstring>;

class TradeActionWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        // Init needs the base's mainWindow, and a fatal failure in the base SetUp does not end
        // this function by itself.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        CWindowFixture::TearDown();
    }
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        // The steps run before Show returns, so the references they capture are still valid. A
        // failing ASSERT here leaves only this helper; the test body goes on after the call.
        ASSERT_EQ(window.Show(), 1);
    }
    // Runs the steps inside the dialog that the click opens (a list: the double click on the row);
    // closes it unless it closed itself.
    void InDialog(CActionDialogFrame* dialog, CWindowsUI_UIControl* opener,
                  const std::function<void()>& steps, int row = 0) {
        // Catches an opener that opened nothing: the steps would then not run and their
        // expectations would be skipped without a failure. The flag can be read right after the
        // click because the click returns only once the dialog has closed.
        bool shown = false;
        UITestWhenShown(dialog->GetWindow(), [&] {
            shown = true;
            steps();
            if (dialog->GetWindow()->GetFrameWidget()->isVisible())
                UITestCloseWindow(dialog->GetWindow());
        });
        // The row counts only for a list, where a double click opens the action for changing; for
        // a button it is ignored.
        if (auto* list = dynamic_cast<CWindowsUI_ListView*>(opener))
            UITestDoubleClickItem(list, row);
        else
            UITestClick(opener);
        EXPECT_TRUE(shown);
    }
    CWindowsUI_ComboBox* Merchants() { return UITestFind<CWindowsUI_ComboBox>(window.GetWindow(), 13005); }
    CWindowsUI_TextEdit* MerchantId() { return UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), 13007); }
    CWindowsUI_ListView* Actions() { return UITestFind<CWindowsUI_ListView>(window.GetWindow(), 13010); }
    CWindowsUI_Button* Button(const wchar_t* text) {
        return UITestFind<CWindowsUI_Button>(window.GetWindow(), text);
    }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }
    // Searches from the newest request back, so when a change was refused and then repeated, the
    // repeated one is returned. Without a match the map is empty and the callers' at() throws,
    // which fails the test instead of comparing empty texts.
    Fields LastRequest(int command) {
        const auto received = cloud.Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->command == command)
                return it->fields;
        }
        return {};
    }
    // Finds a control by its id as the class the caller needs. The overload below goes by the
    // visible text instead and serves buttons, option buttons and notices.
    template <class T> static T* In(CActionDialogFrame* dialog, int id) {
        return UITestFind<T>(dialog->GetWindow(), id);
    }
    static CWindowsUI_UIControl* In(CActionDialogFrame* dialog, const wchar_t* name) {
        return UITestFindControl(dialog->GetWindow(), name);
    }
    // The shared head: name, trigger (-1 none) and state (-1 none, 1 enabled, 0 disabled).
    static void Head(CActionDialogFrame* dialog, const std::wstring& name, int trigger, int status) {
        // The dialogs number their shared controls alike, counted from the window's own id. In the
        // SMS dialog the name is 13308 and the trigger 13310, which puts the base at 13301.
        const int base = dialog->GetWindow()->GetId();
        In<CWindowsUI_TextEdit>(dialog, base + 7)->SetText(name);
        auto* triggers = In<CWindowsUI_ComboBox>(dialog, base + 9);
        // A trigger that is already selected is left alone. In the SMS dialog a change of trigger
        // drops the chosen template, and the successful add there chooses its template before it
        // calls Head.
        if (trigger < 0)
            triggers->SetSelection(-1);
        else if (triggers->GetSelection() != trigger)
            UITestPickItem(triggers, trigger);
        // Both options are set because a status of -1 makes both comparisons false and so leaves
        // neither chosen, the state that the check for a missing status needs.
        UITestFind<CWindowsUI_OptionButton>(dialog->GetWindow(), L"启用")->SetCheck(status == 1);
        UITestFind<CWindowsUI_OptionButton>(dialog->GetWindow(), L"停用")->SetCheck(status == 0);
    }

    CTradeActionWindow window;
};

TEST_F(TradeActionWindowTest, OpensWithoutMerchantAndAsksForOne) {
    SeedMerchant(L"甲商户");
    WhileShown([&] {
        // The seeded merchant is listed, but nothing is selected for the user, so the fields and
        // the list below start empty.
        EXPECT_EQ(UITestGetRows(Merchants()).size(), 1u);
        EXPECT_EQ(Merchants()->GetSelection(), -1);
        EXPECT_EQ(UITestGetText(MerchantId()), L"");
        EXPECT_EQ(Actions()->GetCount(), 0);
        for (const wchar_t* button : {L"添加短信联动", L"添加邮件联动", L"添加HTTP联动", L"删除交易联动"}) {
            // All four buttons expect the same message, so each has to raise its own box and
            // cannot pass on the one before.
            services.messageBoxes.Clear();
            UITestClick(Button(button));
            EXPECT_EQ(LastBox(), L"请选择对应的商户!") << WideToUtf8(button);
        }
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(Actions()->GetCount(), 0);
        // With a merchant picked, delete gets past the merchant check and stops at the next one,
        // the missing row.
        UITestClick(Button(L"删除交易联动"));
        EXPECT_EQ(LastBox(), L"请选择要删除的联动!");
    });
    EXPECT_EQ(window.GetWindow()->GetState().caption, L"交易联动设置");
}

// Rows in the merchant's list order (HTTP, mail, SMS as loaded) with the kind's icon and texts; a
// step other than 1 or 2 leaves the trigger empty. Closing and reopening starts without a merchant.
TEST_F(TradeActionWindowTest, ListsEachKindWithItsIconAndTexts) {
    // The actions are seeded as SMS, mail, HTTP, the reverse of the expected rows, which shows
    // that the list goes by kind and not by time of creation. Within a kind the seeded order
    // stays, as the two mail rows and the two SMS rows show.
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedSmsgAction(merchantID, L"短信通知");
    SeedMailAction(merchantID, L"邮件通知");
    SeedHttpAction(merchantID, L"回调通知");
    int id = 0, code = 0;
    // The first number after the name is the step and the third the status, so 1, 1, 0 gives the
    // refund trigger and "停用". The mail action below passes 0, 1, 1: step 0 has no trigger text,
    // which leaves that column empty on an enabled row.
    ASSERT_EQ(seed.AddSmsgAction(kAccount, kSession, kType, L"退款短信", 1, 1, 0, L"13800138000",
                                 L"SMS_165105877", L"", L"", L"", L"", merchantID, id, code),
              1);
    ASSERT_EQ(seed.AddMailAction(kAccount, kSession, kType, L"无触发", 0, 1, 1, L"SMTP", L"127.0.0.1", 25,
                                 L"u", L"p", L"s", L"s@example.com", L"r", L"r@example.com", L"", L"",
                                 merchantID, id, code),
              1);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(UITestGetText(MerchantId()), merchantID);
        const std::vector<std::vector<std::wstring>> expected = {
            {L"", L"回调通知", L"HTTP联动", L"当交易完成时", L"启用"},
            {L"", L"邮件通知", L"邮件联动", L"当交易完成时", L"启用"},
            {L"", L"无触发", L"邮件联动", L"", L"启用"},
            {L"", L"短信通知", L"短信联动", L"当交易完成时", L"启用"},
            {L"", L"退款短信", L"短信联动", L"当退款完成时", L"停用"},
        };
        EXPECT_EQ(UITestGetRows(Actions()), expected);
        // The image index depends on the kind: 2 for HTTP, 0 for mail, 1 for SMS. The icon column
        // has no text in the rows compared above, so the image has to be read through GetItem.
        const int icons[] = {2, 0, 0, 1, 1};
        for (int row = 0; row < 5; ++row) {
            std::wstring text;
            intptr_t data = 0;
            // Starts at -1, so a GetItem that leaves the image unset cannot match an expected
            // index.
            int image = -1;
            Actions()->GetItem(row, text, data, image);
            EXPECT_EQ(image, icons[row]) << row;
        }
    });
    // The same window object is shown again after a merchant was picked in it, so a selection, id
    // or row left over from the first showing would appear here.
    WhileShown([&] {
        EXPECT_EQ(Merchants()->GetSelection(), -1);
        EXPECT_EQ(Actions()->GetCount(), 0);
        EXPECT_EQ(UITestGetText(MerchantId()), L"");
    });
}

// The SMS checks in order; the templates per trigger with their previews; a customer template
// stores the placeholder as the number; a change rewrites only its own row.
TEST_F(TradeActionWindowTest, SmsDialogChecksTemplatesAndRequests) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    // HTTP rows come before SMS rows, so the SMS action added below lands on row 1. Row 0 is the
    // neighbour that a later change has to leave alone.
    SeedHttpAction(merchantID, L"回调通知");
    CSmsgActionDialog* dialog = window.GetSmsgDialog();
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        InDialog(dialog, Button(L"添加短信联动"), [&] {
            EXPECT_EQ(dialog->GetWindow()->GetState().caption, L"交易短信联动设置");
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13304)), merchantID);
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13306)), L"甲商户");
            // UITestClick returns 0 for a button that cannot be used. A dialog opened to add does
            // not offer the change button, and one opened from a row does not offer the add
            // button.
            EXPECT_EQ(UITestClick(In(dialog, L"修改联动")), 0);
            auto* templates = In<CWindowsUI_ComboBox>(dialog, 13317);
            auto* receiver = In<CWindowsUI_TextEdit>(dialog, 13315);
            auto* preview = In<CWindowsUI_TextArea>(dialog, 13319);
            UITestPickItem(In<CWindowsUI_ComboBox>(dialog, 13310), 0);
            EXPECT_EQ(UITestGetRows(templates),
                      (std::vector<std::vector<std::wstring>>{{L"向商户发送通知|SMS_165115763"},
                                                              {L"向客户发送通知|SMS_165115765"}}));
            // Picked only so that the change of trigger on the next line has a selection to drop.
            // The two triggers have different template codes, so a kept selection would belong to
            // the wrong one.
            UITestPickItem(templates, 0);
            UITestPickItem(In<CWindowsUI_ComboBox>(dialog, 13310), 1);
            EXPECT_EQ(templates->GetSelection(), -1);
            EXPECT_EQ(UITestGetRows(templates),
                      (std::vector<std::vector<std::wstring>>{{L"向商户发送通知|SMS_165105877"},
                                                              {L"向客户发送通知|SMS_165105879"}}));
            // A number is typed first, so the empty field after the pick is the template's doing
            // and not just how the field began.
            UITestType(receiver, L"13900139000");
            UITestPickItem(templates, 0);
            EXPECT_EQ(UITestGetText(receiver), L"") << "a merchant template starts with an empty number";
            EXPECT_EQ(UITestGetText(preview),
                      L"您好,用户${客户手机}购买${商户名称}的${产品名称}产品已经退款成功,"
                      L"退款金额为${退款金额}.谢谢您的支持!");
            UITestPickItem(templates, 1);
            EXPECT_EQ(UITestGetText(receiver), CSmsgActionDialog::kGuestMobile);
            // The typing itself reports 1 although the field does not take the text, so only
            // comparing the text shows that the number is fixed.
            EXPECT_EQ(UITestType(receiver, L"13900139000"), 1);
            EXPECT_EQ(UITestGetText(receiver), CSmsgActionDialog::kGuestMobile) << "read-only";

            struct Case {
                std::wstring name;
                int trigger, status, templ;
                std::wstring receiver, message;
            };
            // Each row spoils one field and leaves the others valid. Of the numbers, 1380013800
            // has 10 digits and 138001380001 has 12, while 138-0013800 has the right 11 characters
            // but one of them is not a digit.
            const std::vector<Case> cases = {
                {L"", 0, 1, 0, L"13800138000", L"请输入短信联动名称!"},
                {L"select订单", 0, 1, 0, L"13800138000", L"短信联动名称不允许使用关键字:select"},
                {L"通知\U0001F600", 0, 1, 0, L"13800138000", L"短信联动名称不允许使用字符:\U0001F600"},
                {L"通知#@1#甲", 0, 1, 0, L"13800138000", L"短信联动名称不允许使用字符:#@1#"},
                {L"付款通知", -1, 1, 0, L"13800138000", L"请选择联动触发时机!"},
                {L"付款通知", 0, -1, 0, L"13800138000", L"请设置联动启用状态!"},
                {L"付款通知", 0, 1, -1, L"13800138000", L"请选择短信内容模板!"},
                {L"付款通知", 0, 1, 0, L"", L"请输入短信接收者手机号!"},
                {L"付款通知", 0, 1, 0, L"1380013800", L"短信接收者手机号格式不正确"},
                {L"付款通知", 0, 1, 0, L"138001380001", L"短信接收者手机号格式不正确"},
                {L"付款通知", 0, 1, 0, L"138-0013800", L"短信接收者手机号格式不正确"},
            };
            // Compared with the count after the loop: if it has not moved, none of the refused
            // forms reached the cloud.
            const int adds = Requests(60);
            for (const Case& c : cases) {
                // The order of filling matters. A change of trigger refills the templates, and
                // picking a template rewrites the number (a merchant template empties it), so the
                // trigger comes first, the template next and the receiver last. In another order
                // the case's number would be lost before the click.
                if (c.trigger >= 0)
                    UITestPickItem(In<CWindowsUI_ComboBox>(dialog, 13310), c.trigger);
                Head(dialog, c.name, c.trigger, c.status);
                if (c.templ >= 0)
                    UITestPickItem(templates, c.templ);
                else
                    templates->SetSelection(-1);
                receiver->SetText(c.receiver);
                services.messageBoxes.Clear();
                UITestClick(In(dialog, L"添加联动"));
                EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.name) << " " << WideToUtf8(c.receiver);
            }
            EXPECT_EQ(Requests(60), adds);
            // Trigger and template are picked afresh after the refused cases. Template 1 is the
            // customer one and fills in the number itself, so none is typed. The action is added
            // as disabled so that enabling it later shows as a change in the row.
            UITestPickItem(In<CWindowsUI_ComboBox>(dialog, 13310), 0);
            UITestPickItem(templates, 1);
            Head(dialog, L"客户通知", 0, 0);
            UITestClick(In(dialog, L"添加联动"));
            EXPECT_EQ(LastBox(), L"创建交易短信联动成功!您的设置已生效!");
        });
        EXPECT_EQ(Requests(60), 1);
        const Fields added = LastRequest(60);
        EXPECT_EQ(added.at(L"SmsgActionName"), L"客户通知");
        // The trigger's position in the list is not what is sent: index 0, the completed trade,
        // goes out as step 2. Step 1 is the refund, as the seeded refund action in the list test
        // shows.
        EXPECT_EQ(added.at(L"SmsgActionStep"), L"2");
        EXPECT_EQ(added.at(L"SmsgActionPriority"), L"1");
        EXPECT_EQ(added.at(L"SmsgActionStatus"), L"0");
        // The placeholder goes out as plain text where a number would stand. The preview is not
        // sent along: its field carries the word NULL although the dialog showed a text.
        EXPECT_EQ(added.at(L"SmsgPhoneNumber"), L"${TradeGuestMobile}");
        EXPECT_EQ(added.at(L"SmsgTemplateCode"), L"SMS_165115765");
        EXPECT_EQ(added.at(L"SmsgPreviewText"), L"NULL");
        EXPECT_EQ(added.at(L"MerchantID"), merchantID);
        // Asserted because row 1 is indexed next; the new action appears below the HTTP one
        // without the merchant being picked again.
        ASSERT_EQ(Actions()->GetCount(), 2);
        EXPECT_EQ(UITestGetRows(Actions())[1],
                  (std::vector<std::wstring>{L"", L"客户通知", L"短信联动", L"当交易完成时", L"停用"}));

        // A stored customer number opens on its template; a merchant template then starts empty.
        InDialog(
            dialog, Actions(),
            [&] {
                EXPECT_EQ(UITestClick(In(dialog, L"添加联动")), 0);
                auto* templates = In<CWindowsUI_ComboBox>(dialog, 13317);
                EXPECT_EQ(UITestGetText(templates), L"向客户发送通知|SMS_165115765");
                EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13315)),
                          CSmsgActionDialog::kGuestMobile);
                EXPECT_EQ(UITestGetCheck(In(dialog, L"停用")), 1);
                // Leaving the customer template has to clear the placeholder and make the field
                // writable again, or the number typed next would not be taken.
                UITestPickItem(templates, 0);
                EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13315)), L"");
                UITestType(In<CWindowsUI_TextEdit>(dialog, 13315), L"13800138000");
                UITestSetCheck(In(dialog, L"启用"), 1);
                // Lets the cloud refuse the change with result 26, whose text has to end the
                // message. The dialog stays open with its input, so the second click can send the
                // same form once StopFailing has run.
                FailCommand(61, 26);
                UITestClick(In(dialog, L"修改联动"));
                EXPECT_EQ(LastBox(), L"修改交易短信联动失败" + CNetProtocol_TessmorServer::GetResultText(26));
                StopFailing();
                UITestClick(In(dialog, L"修改联动"));
                EXPECT_EQ(LastBox(), L"修改交易短信联动成功!您的设置已生效!");
            },
            1);
        const Fields modified = LastRequest(61);
        EXPECT_EQ(modified.at(L"SmsgPhoneNumber"), L"13800138000");
        EXPECT_EQ(modified.at(L"SmsgTemplateCode"), L"SMS_165115763");
        EXPECT_EQ(modified.at(L"SmsgActionStatus"), L"1");
        // The row shows the new status without the list being loaded again by the test, and the
        // HTTP row beside it keeps its name.
        EXPECT_EQ(UITestGetRows(Actions())[1][4], L"启用");
        EXPECT_EQ(UITestGetRows(Actions())[0][1], L"回调通知");
        // The next add starts with an empty form.
        InDialog(dialog, Button(L"添加短信联动"), [&] {
            // One dialog object serves adds and changes alike, so the name, trigger or number of
            // the change just made would show here if opening it for an add did not empty the
            // form.
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13308)), L"");
            EXPECT_EQ(In<CWindowsUI_ComboBox>(dialog, 13310)->GetSelection(), -1);
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13315)), L"");
        });
    });
}

TEST_F(TradeActionWindowTest, MailDialogChecksInOrderAndKeepsThePassword) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    CMailActionDialog* dialog = window.GetMailDialog();
    struct Case {
        int protocol;
        std::wstring server, port, account, password, senderName, sender, recverName, recvers, message;
    };
    const std::wstring ok = L"smtp.example.com";
    // 64 characters, one more than a DNS label may have, so this host is refused for its length
    // although its characters are legal.
    const std::wstring longLabel(64, L'a');
    const std::vector<Case> cases = {
        {-1, ok, L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com", L"请选择MAIL协议类型!"},
        {0, L"", L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器地址!"},
        {0, L"smtp_mail.com", L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器地址格式不正确!"},
        {0, longLabel + L".com", L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器地址格式不正确!"},
        {0, ok, L"", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器端口地址!"},
        {0, ok, L"25 ", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器端口地址必须为数字"},
        {0, ok, L"2a", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器端口地址必须为数字"},
        {0, ok, L"99999", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器端口地址必须在1-65535之间"},
        {0, ok, L"0", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器端口地址必须在1-65535之间"},
        {0, ok, L"25", L"", L"p", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器账户名称!"},
        {0, ok, L"25", L"u", L"", L"店", L"s@example.com", L"r", L"r@example.com",
         L"请输入邮件服务器账户密码!"},
        {0, ok, L"25", L"u", L"pa$s", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器账户密码不允许使用关键字:$"},
        {0, ok, L"25", L"u", L"p#@2#", L"店", L"s@example.com", L"r", L"r@example.com",
         L"邮件服务器账户密码不允许使用字符:#@2#"},
        {0, ok, L"25", L"u", L"p", L"", L"s@example.com", L"r", L"r@example.com", L"请输入邮件发送者名称!"},
        {0, ok, L"25", L"u", L"p", L"店\U0001F600", L"s@example.com", L"r", L"r@example.com",
         L"邮件发送者名称不允许使用字符:\U0001F600"},
        {0, ok, L"25", L"u", L"p", L"店", L"", L"r", L"r@example.com", L"请输入邮件发送者地址!"},
        {0, ok, L"25", L"u", L"p", L"店", L"shop", L"r", L"r@example.com", L"邮件发送者地址格式错误"},
        {0, ok, L"25", L"u", L"p", L"店", L"s@example.com", L"", L"r@example.com", L"请输入邮件接收者名称!"},
        {0, ok, L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"", L"请输入邮件接收者地址!"},
        {0, ok, L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com;",
         L"邮件接收者地址格式不正确!"},
        {0, ok, L"25", L"u", L"p", L"店", L"s@example.com", L"r", L"r@example.com;bad",
         L"邮件接收者地址格式不正确!bad"},
    };
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        InDialog(dialog, Button(L"添加邮件联动"), [&] {
            auto* protocols = In<CWindowsUI_ComboBox>(dialog, 13215);
            EXPECT_EQ(UITestGetRows(protocols), (std::vector<std::vector<std::wstring>>{{L"SMTP"}}));
            int password = 0;
            In<CWindowsUI_TextEdit>(dialog, 13223)->GetPassword(password);
            EXPECT_EQ(password, 1);
            // Paired by position with the texts below: ids[3], 13223, gets the fourth text, the
            // password. A further field has to be entered at the same place in both arrays, and
            // the loop bound of 8 has to grow with them.
            const int ids[] = {13217, 13219, 13221, 13223, 13225, 13227, 13229, 13231};
            for (const Case& c : cases) {
                Head(dialog, L"新订单邮件", 0, 1);
                protocols->SetSelection(c.protocol);
                const std::wstring* texts[] = {&c.server,     &c.port,   &c.account,    &c.password,
                                               &c.senderName, &c.sender, &c.recverName, &c.recvers};
                for (int i = 0; i < 8; ++i)
                    In<CWindowsUI_TextEdit>(dialog, ids[i])->SetText(*texts[i]);
                services.messageBoxes.Clear();
                UITestClick(In(dialog, L"添加联动"));
                EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.message);
            }
            // No add command may have gone out before the one valid submit that follows.
            EXPECT_EQ(Requests(40), 0);
            // The last case left valid values in the other fields, so a new server and receiver
            // list are enough to make the form valid. The port 25 and the password p checked below
            // come from that case. The values also show that an IP address is accepted as server
            // and that two receivers are.
            In<CWindowsUI_TextEdit>(dialog, 13217)->SetText(L"192.168.1.25");
            In<CWindowsUI_TextEdit>(dialog, 13231)->SetText(L"a@example.com;b@example.com");
            UITestClick(In(dialog, L"添加联动"));
            EXPECT_EQ(LastBox(), L"创建交易邮件联动创建成功!您的配置已生效!");
        });
        const Fields added = LastRequest(40);
        EXPECT_EQ(added.at(L"MailServerProtocol"), L"SMTP");
        EXPECT_EQ(added.at(L"MailServerIP"), L"192.168.1.25");
        EXPECT_EQ(added.at(L"MailServerPort"), L"25");
        EXPECT_EQ(added.at(L"MailServerUserPass"), L"p");
        EXPECT_EQ(added.at(L"MailRecverAddress"), L"a@example.com;b@example.com");
        // Title and content go out as the word NULL, not as empty fields.
        EXPECT_EQ(added.at(L"MailTitle"), L"NULL");
        EXPECT_EQ(added.at(L"MailContent"), L"NULL");

        // Row 0 is the default of InDialog and the only action this merchant has.
        InDialog(dialog, Actions(), [&] {
            EXPECT_EQ(UITestGetText(In<CWindowsUI_ComboBox>(dialog, 13215)), L"SMTP");
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13219)), L"25");
            // The stored password has to be in the field again, although it is masked on screen:
            // with a blank field the change below would be refused for a missing password.
            EXPECT_EQ(UITestGetText(In<CWindowsUI_TextEdit>(dialog, 13223)), L"p");
            In<CWindowsUI_TextEdit>(dialog, 13225)->SetText(L"晨光文具");
            UITestClick(In(dialog, L"修改联动"));
            EXPECT_EQ(LastBox(), L"修改交易邮件联动成功!您的配置已生效!");
        });
        const Fields modified = LastRequest(41);
        EXPECT_EQ(modified.at(L"MailServerUserPass"), L"p") << "the stored password goes out again";
        EXPECT_EQ(modified.at(L"MailSenderName"), L"晨光文具");
    });
}

TEST_F(TradeActionWindowTest, HttpDialogChecksTrimsTheRestrictionAndOpensDocuments) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    const std::wstring other = SeedMerchant(L"乙商户");
    const std::wstring p1 = SeedProduct(merchantID, L"复印纸", 12.5f);
    const std::wstring p2 = SeedProduct(merchantID, L"文件夹", 6.5f);
    // This product exists in the cloud but under the second merchant, so it has to count as
    // unknown for the first.
    const std::wstring foreign = SeedProduct(other, L"别家产品", 1.0f);
    CHttpActionDialog* dialog = window.GetHttpDialog();
    struct Case {
        int protocol;
        std::wstring server, port, path;
        int format, sign;
        std::wstring restriction, message;
        // Set in rows where only the beginning of the message is compared; the default lets the
        // other rows leave it out.
        bool prefix = false;
    };
    const std::wstring productEnd = L">所指定的产品不存在!\n如设置为空或ALL则表示不限制产品标识!";
    // The last two rows concern the product restriction. The foreign id is passed between commas
    // but named without them, so it is trimmed before it is looked up. The first four characters
    // of p1 show that part of a valid id does not count as a match.
    const std::vector<Case> cases = {
        {-1, L"shop.example.com", L"80", L"/notify", 0, 1, L"", L"请选择HTTP协议类型!"},
        {0, L"", L"80", L"/notify", 0, 1, L"", L"请输入服务器IP地址!"},
        {0, L"shop_1.com", L"80", L"/notify", 0, 1, L"", L"请输入服务器IP地址格式不正确!"},
        {0, L"shop.example.com", L"", L"/notify", 0, 1, L"", L"请输入服务器端口地址!"},
        {0, L"shop.example.com", L"8o", L"/notify", 0, 1, L"", L"服务器端口地址必须为数字"},
        {0, L"shop.example.com", L"70000", L"/notify", 0, 1, L"", L"服务器端口地址必须在1-65535之间"},
        {0, L"shop.example.com", L"80", L"", 0, 1, L"", L"请输入服务器Action,以/符号起始!"},
        {0, L"shop.example.com", L"80", L"notify", 0, 1, L"", L"服务器Action请以/符号起始!"},
        {0, L"shop.example.com", L"80", L"/notify?a=1", 0, 1, L"", L"服务器Action格式不正确", true},
        {0, L"shop.example.com", L"80", L"/no tify", 0, 1, L"", L"服务器Action格式不正确", true},
        {0, L"shop.example.com", L"80", L"/notify", -1, 1, L"", L"请选择HTTP数据格式!"},
        {0, L"shop.example.com", L"80", L"/notify", 0, -1, L"", L"请选择联动验签模式!"},
        {0, L"shop.example.com", L"80", L"/notify", 0, 1, L"," + foreign + L",",
         L"产品标识限定:<" + foreign + productEnd},
        {0, L"shop.example.com", L"80", L"/notify", 0, 1, p1.substr(0, 4),
         L"产品标识限定:<" + p1.substr(0, 4) + productEnd},
    };
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        InDialog(dialog, Button(L"添加HTTP联动"), [&] {
            auto* protocols = In<CWindowsUI_ComboBox>(dialog, 13115);
            auto* formats = In<CWindowsUI_ComboBox>(dialog, 13123);
            auto* signs = In<CWindowsUI_ComboBox>(dialog, 13125);
            auto* restriction = In<CWindowsUI_TextEdit>(dialog, 13127);
            for (const Case& c : cases) {
                Head(dialog, L"订单回调", 0, 1);
                protocols->SetSelection(c.protocol);
                In<CWindowsUI_TextEdit>(dialog, 13117)->SetText(c.server);
                In<CWindowsUI_TextEdit>(dialog, 13119)->SetText(c.port);
                In<CWindowsUI_TextEdit>(dialog, 13121)->SetText(c.path);
                formats->SetSelection(c.format);
                signs->SetSelection(c.sign);
                restriction->SetText(c.restriction);
                services.messageBoxes.Clear();
                UITestClick(In(dialog, L"添加联动"));
                if (c.prefix)
                    EXPECT_EQ(LastBox().rfind(c.message, 0), 0u) << WideToUtf8(LastBox());
                else
                    EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.message);
            }
            // The field keeps the restriction as trimmed, also when it is refused.
            restriction->SetText(L",," + foreign + L",");
            // This add is refused because the product is another merchant's, yet the field already
            // shows the trimmed text: trimming comes before the check and is written back to the
            // field.
            UITestClick(In(dialog, L"添加联动"));
            EXPECT_EQ(UITestGetText(restriction), foreign);
            EXPECT_EQ(Requests(50), 0);
            // Only the outer commas go: ",p1,,p2," becomes "p1,,p2". The empty entry between the
            // two inner commas is not refused as an unknown product. The remaining fields still
            // hold the valid values of the last case.
            restriction->SetText(L"," + p1 + L",," + p2 + L",");
            signs->SetSelection(2);
            UITestClick(In(dialog, L"添加联动"));
            EXPECT_EQ(LastBox(), L"创建交易HTTP联动成功!您的设置已生效!");
        });
        Fields added = LastRequest(50);
        EXPECT_EQ(added.at(L"HttpServerProtocol"), L"HTTP_");
        EXPECT_EQ(added.at(L"HttpServerPort"), L"80");
        EXPECT_EQ(added.at(L"HttpAction"), L"/notify");
        // The signing mode goes out as its list index, 2, while the format at index 0 goes out as
        // 1, so the two lists do not share one numbering.
        EXPECT_EQ(added.at(L"HttpSignMode"), L"2");
        EXPECT_EQ(added.at(L"HttpFormat"), L"1");
        EXPECT_EQ(added.at(L"HttpBodyInfo"), p1 + L",," + p2) << "the outer commas are trimmed";
        EXPECT_EQ(added.at(L"HttpServerUserName"), L"NULL");
        // The test sets neither retry value, so these two are what the dialog sends on its own.
        EXPECT_EQ(added.at(L"HttpTryMaxCount"), L"50");
        EXPECT_EQ(added.at(L"HttpTryInterval"), L"10");

        InDialog(dialog, Actions(), [&] {
            // The sent values come back as list texts: format 1 selects the form format and
            // signing mode 2 the RSA entry.
            EXPECT_EQ(UITestGetText(In<CWindowsUI_ComboBox>(dialog, 13115)), L"HTTP_");
            EXPECT_EQ(UITestGetText(In<CWindowsUI_ComboBox>(dialog, 13123)), L"Form表单格式");
            EXPECT_EQ(UITestGetText(In<CWindowsUI_ComboBox>(dialog, 13125)), L"RSA_SHA256(安全)");
            In<CWindowsUI_TextEdit>(dialog, 13127)->SetText(L"");
            // Opening a document leaves the dialog open, since the change can still be sent
            // afterwards. The order of these two clicks is the order in which the pages are
            // expected at the end.
            UITestClick(In(dialog, L"交易联动协议文档"));
            UITestClick(In(dialog, L"退款联动协议文档"));
            UITestClick(In(dialog, L"修改联动"));
            EXPECT_EQ(LastBox(), L"修改交易HTTP联动成功!您的配置已生效!");
        });
        EXPECT_EQ(LastRequest(51).at(L"HttpBodyInfo"), L"ALL") << "an empty restriction is every product";
    });
    const auto opened = services.shell.GetOpened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], L"https://www.brisqpay.com/Developer/Document/TradeHttpNotifyDoc.html");
    EXPECT_EQ(opened[1], L"https://www.brisqpay.com/Developer/Document/RefundHttpNotifyDoc.html");
}

// Delete asks with the kind in the question; No keeps the row, a refusal keeps it and says why,
// Yes sends the kind's delete and removes the row.
TEST_F(TradeActionWindowTest, DeleteEachKind) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedHttpAction(merchantID, L"回调");
    SeedMailAction(merchantID, L"邮件");
    SeedSmsgAction(merchantID, L"短信");
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        ASSERT_EQ(Actions()->GetCount(), 3);
        // The rows are sorted HTTP, mail, SMS, so row 2 is the SMS action.
        UITestPickItem(Actions(), 2);
        // The answer has to be lined up before the click, because the question is asked and
        // answered inside it.
        services.messageBoxes.Expect(L"您确定要删除<短信>这个短信联动吗?", IDNO);
        UITestClick(Button(L"删除交易联动"));
        EXPECT_EQ(Actions()->GetCount(), 3);
        EXPECT_EQ(Requests(62), 0);

        // Here the user agrees but the cloud refuses. The row has to stay, since it may leave the
        // list only after the cloud has carried out the delete.
        FailCommand(62, 26);
        services.messageBoxes.Expect(L"您确定要删除<短信>这个短信联动吗?", IDYES);
        UITestClick(Button(L"删除交易联动"));
        EXPECT_EQ(LastBox(), L"删除操作失败!" + CNetProtocol_TessmorServer::GetResultText(26));
        EXPECT_EQ(Actions()->GetCount(), 3);
        StopFailing();

        // Deleting goes from the last row up, so the rows still to come keep their index, and the
        // number of rows left equals the deleted row: 2 after row 2, then 1, then 0.
        const struct {
            int row;
            const wchar_t* question;
            int command;
        } deletes[] = {{2, L"您确定要删除<短信>这个短信联动吗?", 62},
                       {1, L"您确定要删除<邮件>这个邮件联动吗?", 42},
                       {0, L"您确定要删除<回调>这个HTTP联动吗?", 52}};
        for (const auto& d : deletes) {
            // The list is loaded again: after a delete the list keeps no selection to click on.
            UITestPickItem(Merchants(), 0);
            UITestPickItem(Actions(), d.row);
            services.messageBoxes.Expect(d.question, IDYES);
            UITestClick(Button(L"删除交易联动"));
            // Command 62 counts 2 because the refused delete was sent as well; the question
            // answered with No sent nothing.
            EXPECT_EQ(Requests(d.command), d.command == 62 ? 2 : 1) << WideToUtf8(LastBox());
            EXPECT_EQ(Actions()->GetCount(), d.row);
        }
    });
    // Looks at the cloud's own records, because a row can vanish from the list while its record
    // stays behind.
    EXPECT_EQ(cloud.RecordCount(L"SmsgAction") + cloud.RecordCount(L"MailAction") +
                  cloud.RecordCount(L"HttpAction"),
              0);
}

// A list the cloud server did not give is said so, not shown as a merchant without actions.
TEST_F(TradeActionWindowTest, AListThatDidNotLoadIsNamed) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedMailAction(merchantID, L"邮件");
    // Only the loading of the mail list is made to fail. It is set before the merchant is picked,
    // because the pick is what loads the actions.
    FailCommand(43, 26);
    WhileShown([&] {
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(LastBox(), L"交易联动信息未完成加载!");
        // Picking the same merchant again has to load the list anew; if the repeated pick were
        // ignored, a failed load could not be repaired from here.
        StopFailing();
        UITestPickItem(Merchants(), 0);
        EXPECT_EQ(UITestGetRows(Actions()).size(), 1u);
    });
}

TEST_F(TradeActionWindowTest, ServiceLockHidesTheButtonsButOpensTheDialogs) {
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    // SetUp has already run Init without this service, so the window has to notice the running
    // service when it is shown.
    objects.m_pTessmorService = &settings.service;
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    SeedHttpAction(merchantID, L"回调");
    CHttpActionDialog* dialog = window.GetHttpDialog();
    WhileShown([&] {
        EXPECT_TRUE(UITestFindControl(window.GetWindow(), 13015)->GetHwnd()->isVisible());
        // A result of 0 means that the button could not be clicked, so none of the four can start
        // an add or a delete.
        for (const wchar_t* button : {L"添加短信联动", L"添加邮件联动", L"添加HTTP联动", L"删除交易联动"})
            EXPECT_EQ(UITestClick(Button(button)), 0);
        UITestPickItem(Merchants(), 0);
        // A row can still be opened to look at the action, but the dialog shows its own notice and
        // neither of its saving buttons can be clicked.
        InDialog(dialog, Actions(), [&] {
            EXPECT_TRUE(In(dialog, L"监测到支付服务已经开启,请先关闭服务后操作!")->GetHwnd()->isVisible());
            EXPECT_EQ(UITestClick(In(dialog, L"添加联动")), 0);
            EXPECT_EQ(UITestClick(In(dialog, L"修改联动")), 0);
            // Reading the document changes no action, so this button stays usable; it accounts for
            // the one page counted below.
            EXPECT_EQ(UITestClick(In(dialog, L"交易联动协议文档")), 1);
        });
    });
    EXPECT_EQ(services.shell.GetOpened().size(), 1u);
}

} // namespace
