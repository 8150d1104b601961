/*
 * Drives the account window and the password window it opens through their controls, the way a
 * user would, and compares the message boxes, the logged-in user object and the operator's request
 * log with what is expected. The fixture logs in before it builds the window. Steps are queued as
 * callbacks and run while a window is being shown, so a test reads inside out. Requests to the
 * account server are counted by command number, 14 for a profile update and 15 for a password
 * change, once StopOperator hands over the log.
 */
#include "windows/settings/AccountWindow.h"
#include "windows/settings/PassEditWindow.h"

#include "foundation/TextHelpers.h"
#include "tests/windows/SettingsWindowTest.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <regex>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The ids have to match those the windows give their controls, since the lookups go by number. The
// 343xx ids are searched in the account window and the 344xx ids in the password window.
constexpr int kMobileId = 34305;
constexpr int kNicknameId = 34309;
constexpr int kMaleId = 34311;
constexpr int kFemaleId = 34312;
constexpr int kBirthdayId = 34314;
constexpr int kEmailId = 34317;
constexpr int kCurrentId = 34403;
constexpr int kNewId = 34405;
constexpr int kConfirmId = 34407;

class AccountWindowTest : public CSettingsWindowTest {
protected:
    bool NeedsOperator() const override { return true; }
    void SetUp() override {
        CSettingsWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this test
        // the login would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(LoginAccount(), 1);
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        // The window was initialised with the inherited main window, so it is taken down before
        // the base class clears its own part.
        window.Uninit();
        CSettingsWindowTest::TearDown();
    }
    CWindowsUI_Window* Passwords() { return window.GetPassEditWindow()->GetWindow(); }
    CWindowsUI_UIControl* Control(CWindowsUI_Window* owner, int id) { return UITestFindControl(owner, id); }
    // Typing needs at least one character, so an empty text is set directly; this is how the rows
    // for missing input clear a field.
    void Enter(CWindowsUI_Window* owner, int id, const std::wstring& text) {
        if (text.empty())
            UITestFind<CWindowsUI_TextEdit>(owner, id)->SetText(L"");
        else
            EXPECT_EQ(UITestType(Control(owner, id), text), 1);
    }
    void Click(CWindowsUI_Window* owner, const std::wstring& caption) {
        EXPECT_EQ(UITestClick(UITestFindControl(owner, caption)), 1) << WideToUtf8(caption);
    }
    // The callback is queued before Show because Show returns after the window has closed. An
    // ASSERT that fails inside the steps leaves just that lambda, so the close still runs and Show
    // can return.
    void RunShown(std::function<void()> steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    CAccountWindow window;
};

TEST_F(AccountWindowTest, ProfileChecksRunInOrderAndNothingIsSentOnARefusal) {
    struct Case {
        int field;
        std::wstring text;
        std::wstring message;
    };
    // Each row spoils one field of a valid profile. "1380013800" has ten digits, "abc" is one
    // character under the minimum of four, and "brand name" is refused because the keyword "and"
    // is found inside "brand", not just as a separate word.
    const Case cases[] = {
        {kMobileId, L"1380013800", L"请输入正确的注册手机!"},
        {kNicknameId, L"", L"请输入用户昵称!"},
        {kNicknameId, L"abc", L"用户昵称长度必须为4~45个字符!"},
        {kNicknameId, L"my select shop", L"用户昵称不允许使用关键字:select"},
        {kNicknameId, L"brand name", L"用户昵称不允许使用关键字:and"},
        {kNicknameId, L"商户\U0001F600名称", L"用户昵称包含无法识别的字符!"},
        {kMaleId, L"", L"请设置用户性别信息!"},
        {kEmailId, L"shop.example.com", L"请输入正确的邮箱地址!"},
        {kBirthdayId, L"", L"请输入出生日期信息!"},
    };
    std::wstring error;
    // Gives the account a complete profile first, so that a refusal can come from the spoiled
    // field alone. It sends one update of its own, which the count at the end includes.
    ASSERT_EQ(user.UpdateUserInfo(L"Merchant", 1, L"1990-02-03 00:00:00", L"shop@example.com", error), 1);
    RunShown([&] {
        EXPECT_EQ(UITestGetText(Control(window.GetWindow(), kMobileId)), CConsoleFixture::kMobile);
        // The loaded texts are kept here because the end of each row puts them back.
        const std::wstring nickname = UITestGetText(Control(window.GetWindow(), kNicknameId));
        const std::wstring email = UITestGetText(Control(window.GetWindow(), kEmailId));
        const std::wstring birthday = UITestGetText(Control(window.GetWindow(), kBirthdayId));
        // Loaded without leading zeros.
        EXPECT_EQ(birthday, L"1990-2-3");
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.message));
            // Gender has no text to spoil: the missing value is the state with neither option
            // checked.
            if (c.field == kMaleId) {
                UITestFind<CWindowsUI_OptionButton>(window.GetWindow(), kMaleId)->SetCheck(0);
                UITestFind<CWindowsUI_OptionButton>(window.GetWindow(), kFemaleId)->SetCheck(0);
            } else if (c.field == kMobileId || c.field == kBirthdayId) {
                UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), c.field)->SetText(c.text);
            } else {
                Enter(window.GetWindow(), c.field, c.text);
            }
            // Without clearing, LastText could return the previous row's message and hide a check
            // that showed nothing.
            services.messageBoxes.Clear();
            Click(window.GetWindow(), L"保存设置");
            EXPECT_EQ(services.messageBoxes.LastText(), c.message);
            // Every field is put back, not just the one this row changed, so the next row starts
            // valid again. Male matches the gender 1 of the seeding.
            UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), kMobileId)->SetText(CConsoleFixture::kMobile);
            Enter(window.GetWindow(), kNicknameId, nickname);
            UITestSetCheck(Control(window.GetWindow(), kMaleId), 1);
            Enter(window.GetWindow(), kEmailId, email);
            UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), kBirthdayId)->SetText(birthday);
        }
    });
    int updates = 0;
    for (const auto& request : console->StopOperator())
        updates += request.server == "account" && request.command == 14 ? 1 : 0;
    EXPECT_EQ(updates, 1); // the seeding's own
}

TEST_F(AccountWindowTest, SavedProfileReachesTheServerAndTheOnlineAccount) {
    RunShown([&] {
        Enter(window.GetWindow(), kNicknameId, L"四字昵称");
        UITestSetCheck(Control(window.GetWindow(), kFemaleId), 1);
        Enter(window.GetWindow(), kEmailId, L"shop@example.com");
        // The picker starts at today; its date comes with two-digit month and day.
        UITestWhenModalWindow(L"设置日期时间", [&](CWindowsUI_Window* picker) { Click(picker, L"确定"); });
        // The picker's handler is queued first because this click opens the modal picker; when it
        // returns, the confirmed date is already in the birthday field.
        Click(window.GetWindow(), L"设置");
        const std::wstring birthday = UITestGetText(Control(window.GetWindow(), kBirthdayId));
        // regex_match has to cover the whole text, so an appended time or a one-digit month fails.
        // A loaded birthday looks different, as "1990-2-3" in the test above shows.
        EXPECT_TRUE(std::regex_match(WideToUtf8(birthday), std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2}")))
            << WideToUtf8(birthday);
        Click(window.GetWindow(), L"保存设置");
        EXPECT_EQ(services.messageBoxes.LastText(), L"用户账户信息修改成功!\n");
    });
    // The user object holds the new values without another login; gender 0 stands for female.
    EXPECT_EQ(user.GetUserNickname(), L"四字昵称");
    EXPECT_EQ(user.GetUserGender(), 0);
    EXPECT_EQ(user.GetUserEmail(), L"shop@example.com");
    // The next showing reloads what the account holds now.
    RunShown([&] {
        EXPECT_EQ(UITestGetText(Control(window.GetWindow(), kNicknameId)), L"四字昵称");
        EXPECT_EQ(UITestGetCheck(Control(window.GetWindow(), kFemaleId)), 1);
        EXPECT_EQ(UITestGetCheck(Control(window.GetWindow(), kMaleId)), 0);
        // The server gone: its result text, the window stays open.
        int updates = 0;
        // Stopping the operator returns its log and also takes the server away, so the first save
        // is checked here and the next one has to fail.
        for (const auto& request : console->StopOperator()) {
            if (request.server != "account" || request.command != 14)
                continue;
            ++updates;
            EXPECT_EQ(request.Field("UserNickname"), "四字昵称");
            EXPECT_EQ(request.Field("UserEmail"), "shop@example.com");
        }
        EXPECT_EQ(updates, 1);
        Enter(window.GetWindow(), kNicknameId, L"另一个昵称");
        Click(window.GetWindow(), L"保存设置");
        EXPECT_EQ(services.messageBoxes.LastText(), L"网络连接失败!");
        EXPECT_TRUE(window.GetWindow()->GetFrameWidget()->isVisible());
    });
    // The refused save must not leak into the account: the nickname is still the one from the
    // first save.
    EXPECT_EQ(user.GetUserNickname(), L"四字昵称");
}

TEST_F(AccountWindowTest, PasswordChecksThenTheServersAnswer) {
    struct Case {
        std::wstring current, password, confirm, message;
    };
    // Each row passes the checks before the one it aims at. "Short7!" has seven characters, one
    // too few; "with space1" has eleven, so its blank is what fails; "select2024" has a valid
    // length and alphabet and is confirmed correctly, which leaves the keyword.
    const Case cases[] = {
        {L"", L"Newpass2024", L"Newpass2024", L"请输入当前密码!"},
        {L"old", L"", L"Newpass2024", L"请输入新的密码!"},
        {L"old", L"Newpass2024", L"", L"请输入新的密码!"},
        {L"old", L"Short7!", L"Short7!", L"账户密码长度只能为8-32位"},
        {L"old", L"with space1", L"with space1", L"账户密码必须为字母或数字或_!@#$%^&"},
        {L"old", L"Newpass2024", L"Newpass2025", L"新的密码验证错误!"},
        {L"old", L"select2024", L"select2024", L"账户密码不允许使用关键字:select"},
    };
    RunShown([&] {
        // Queued inside the account window's showing, since the password window is opened from
        // there. No close is needed at the end: the successful change hides the window itself.
        UITestWhenShown(Passwords(), [&] {
            for (const Case& c : cases) {
                SCOPED_TRACE(WideToUtf8(c.message));
                Enter(Passwords(), kCurrentId, c.current);
                Enter(Passwords(), kNewId, c.password);
                Enter(Passwords(), kConfirmId, c.confirm);
                services.messageBoxes.Clear();
                Click(Passwords(), L"修改密码");
                EXPECT_EQ(services.messageBoxes.LastText(), c.message);
            }
            // This input passes the local checks, so the refusal comes from the server. The window
            // stays open with the new password still filled in, and a retry needs the current
            // password alone.
            Enter(Passwords(), kCurrentId, L"not-the-old1");
            Enter(Passwords(), kNewId, L"Newpass2024");
            Enter(Passwords(), kConfirmId, L"Newpass2024");
            Click(Passwords(), L"修改密码");
            EXPECT_EQ(services.messageBoxes.LastText(), L"账户密码修改失败!账户名称或密码错误!");
            EXPECT_TRUE(Passwords()->GetFrameWidget()->isVisible());
            Enter(Passwords(), kCurrentId, CConsoleFixture::kPassword);
            Click(Passwords(), L"修改密码");
            EXPECT_EQ(services.messageBoxes.LastText(), L"账户密码修改成功!");
            EXPECT_FALSE(Passwords()->GetFrameWidget()->isVisible());
        });
        Click(window.GetWindow(), L"修改密码");
        // The typed passwords are not kept for the next showing.
        EXPECT_EQ(UITestGetText(Control(Passwords(), kCurrentId)), L"");
        EXPECT_EQ(UITestGetText(Control(Passwords(), kNewId)), L"");
    });
    int changes = 0;
    for (const auto& request : console->StopOperator()) {
        if (request.server == "account" && request.command == 15) {
            ++changes;
            EXPECT_EQ(request.Field("NewPassword"), "Newpass2024");
        }
    }
    // One request for the wrong current password and one for the right one; the seven rows refused
    // locally sent none.
    EXPECT_EQ(changes, 2);
    // No password reached a message.
    for (const auto& shown : services.messageBoxes.GetShown())
        EXPECT_EQ(shown.text.find(L"Newpass2024"), std::wstring::npos);
}

// Neither window has been through Init, so Show has to report 0 instead of opening anything.
TEST_F(AccountWindowTest, ShowBeforeInitGivesZero) {
    CAccountWindow other;
    EXPECT_EQ(other.Show(), 0);
    CPassEditWindow passwords;
    EXPECT_EQ(passwords.Show(), 0);
}

} // namespace
