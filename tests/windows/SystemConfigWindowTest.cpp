/*
 * Drives the system settings window and checks both its messages and what a save leaves in the
 * settings, the Run registry value and the autostart folder. SetUp stores known values before
 * Init; the tests start from them and rely on them as valid input for the fields they do not
 * touch. RunShown queues steps that run inside the blocking Show and then closes the window,
 * because a save leaves it open and one showing can save several times. Results are mostly read
 * back through the settings object once the window has closed.
 */
#include "windows/settings/SystemConfigWindow.h"

#include "database/DataBaseCtrl.h"
#include "foundation/AutoRun.h"
#include "foundation/RegisteryCtrl.h"
#include "foundation/TextHelpers.h"
#include "platform/SpecialFolders.h"
#include "tests/windows/SettingsWindowTest.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <filesystem>
#include <functional>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int kDomainId = 34105;
constexpr int kAddressId = 34107;
constexpr int kPortId = 34109;
constexpr int kModeId = 34111;
constexpr int kGuardId = 34113;
constexpr int kAutoStartYesId = 34118;
constexpr int kAutoStartNoId = 34119;
constexpr int kLockId = 34121;
constexpr int kAutoLoginId = 34124;

class SystemConfigWindowTest : public CSettingsWindowTest {
protected:
    void SetUp() override {
        CSettingsWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(OpenSettings(), 1);
        // The window is reached only while logged in; the account's texts are its own business.
        objects.m_pTessmorUser = &user;
        ASSERT_EQ(settings.SetTessmorServiceIP(L"127.0.0.1"), 1);
        ASSERT_EQ(settings.SetTessmorServicePort(8086), 1);
        ASSERT_EQ(settings.SetTessmorServiceMode(L"Process"), 1);
        ASSERT_EQ(settings.SetTessmorServiceGuard(0), 1);
        ASSERT_EQ(settings.SetTessmorDomain(L""), 1);
        ASSERT_EQ(settings.SetTessmorAutoStart(0), 1);
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        // A test may have switched the automatic start on; turning it off here keeps the start
        // entry from reaching the next test.
        SetAutoRun(CSystemConfigWindow::kAutoRunName, L"", 0);
        CSettingsWindowTest::TearDown();
    }
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(window.GetWindow(), id); }
    std::wstring Text(int id) { return UITestGetText(Control(id)); }
    void Enter(int id, const std::wstring& text) {
        if (text.empty())
            UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), id)->SetText(L"");
        else
            EXPECT_EQ(UITestType(Control(id), text), 1);
    }
    void Save() { EXPECT_EQ(UITestClick(UITestFindControl(window.GetWindow(), L"保存设置")), 1); }
    void RunShown(std::function<void()> steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    // The text stays empty when the key cannot be opened, so a comparison with L"" stands for "no
    // start entry".
    std::wstring RunValue() {
        CRegisteryCtrl registry;
        HKEY key = registry.OpenKey(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run");
        std::wstring value;
        if (key != nullptr) {
            registry.QueryStringValue(key, CSystemConfigWindow::kAutoRunName, value);
            registry.CloseKey(key);
        }
        return value;
    }
    CSystemConfigWindow window;
};

TEST_F(SystemConfigWindowTest, ChecksRunInOrderAndNothingIsWrittenOnARefusal) {
    struct Case {
        int field;
        std::wstring text;
        std::wstring message;
    };
    // Each case spoils one field while the others hold valid values, so the message names the
    // check that failed. The ports 0 and 65536 lie just outside 1 to 65535, and 80a shows that
    // leading digits are not enough.
    const Case cases[] = {
        {kDomainId, L"pay.example.com:8o", L"域名格式不正确!"},
        {kDomainId, L"pay example.com", L"域名格式不正确!"},
        {kAddressId, L"", L"请输入支付服务监听IP地址!"},
        {kAddressId, L"127.0.0", L"服务监听IP地址格式不正确!"},
        {kPortId, L"", L"请输入支付服务监听端口号!"},
        {kPortId, L"80a", L"服务监听端口号格式不正确!"},
        {kPortId, L"0", L"服务监听端口号格式不正确!"},
        {kPortId, L"65536", L"服务监听端口号格式不正确!"},
        {kModeId, L"", L"请选择支付服务运行模式!"},
        {kGuardId, L"", L"请选择服务守护模式!"},
        {kLockId, L"abc中文", L"锁定密码只能是大写小写字母,数字组成!\n包含其他非法字符"},
        {kLockId, L"abc_1",
         L"锁定密码只能是大写小写字母,数字组成!\n不允许包含符号 ~!@#$%^&*()-=[]\\;',./_+{}|:\"<>?"},
    };
    RunShown([&] {
        EXPECT_EQ(Text(kDomainId), L"(未绑定)");
        for (const Case& c : cases) {
            SCOPED_TRACE(WideToUtf8(c.text));
            // A combo box is emptied by selecting -1; the case's text is not used for these two
            // fields.
            if (c.field == kModeId || c.field == kGuardId)
                UITestFind<CWindowsUI_ComboBox>(window.GetWindow(), c.field)->SetSelection(-1);
            else
                Enter(c.field, c.text);
            // Neighbouring cases can expect the same message, as the three malformed ports do.
            // Without the clear, a save that showed nothing would pass on the box of the case
            // before.
            services.messageBoxes.Clear();
            Save();
            EXPECT_EQ(services.messageBoxes.LastText(), c.message);
            // Back to a valid value for the next case.
            Enter(kDomainId, L"(未绑定)");
            Enter(kAddressId, L"127.0.0.1");
            Enter(kPortId, L"8086");
            Enter(kLockId, L"");
            UITestPickItem(Control(kModeId), 0);
            UITestPickItem(Control(kGuardId), 0);
        }
        // Accepted domain forms: a port part, an empty port part, a bare public address.
        for (const wchar_t* domain : {L"pay.example.com:8443", L"pay.example.com:", L"203.0.113.9"}) {
            Enter(kDomainId, domain);
            services.messageBoxes.Clear();
            Save();
            EXPECT_EQ(services.messageBoxes.LastText(), L"系统设置保存完毕!") << WideToUtf8(domain);
        }
    });
    // Each accepted save replaced the one before, so the last domain of the loop is what remains.
    EXPECT_EQ(settings.GetTessmorDomain(), L"203.0.113.9");
}

TEST_F(SystemConfigWindowTest, SettingsRoundTripWithTheirSentinelsAndTheStartEntry) {
    // These two are stored after SetUp has run Init, so the window can show them only by reading
    // the settings again in Show.
    ASSERT_EQ(settings.SetTessmorServiceMode(L"Service"), 1);
    ASSERT_EQ(settings.SetTessmorLockPassword(L"Lock2024"), 1);
    // The start entry has two traces that have to appear and vanish together: this file and the
    // Run value.
    const std::filesystem::path entry = GetAutostartFolder() / "Brisq支付客户端.desktop";
    RunShown([&] {
        // Both placeholders are left untouched in this showing. The save has to take them as "no
        // domain" and "keep the password", which the empty domain and the still matching Lock2024
        // confirm further down.
        EXPECT_EQ(Text(kDomainId), L"(未绑定)");
        EXPECT_EQ(Text(kLockId), L"(已设置)");
        EXPECT_EQ(Text(kPortId), L"8086");
        // A stored "Service" mode is shown and kept.
        EXPECT_EQ(UITestFind<CWindowsUI_ComboBox>(window.GetWindow(), kModeId)->GetSelection(), 1);
        EXPECT_EQ(UITestGetCheck(Control(kAutoStartNoId)), 1);
        UITestSetCheck(Control(kAutoStartYesId), 1);
        UITestSetCheck(Control(kAutoLoginId), 1);
        UITestPickItem(Control(kGuardId), 1);
        Enter(kPortId, L"9090");
        Save();
        EXPECT_EQ(services.messageBoxes.LastText(), L"系统设置保存完毕!");
    });
    EXPECT_EQ(settings.GetTessmorDomain(), L"");
    EXPECT_EQ(settings.GetTessmorServiceMode(), L"Service");
    EXPECT_EQ(settings.CheckTessmorLockPassword(L"Lock2024"), 1);
    EXPECT_EQ(settings.GetTessmorServicePort(), 9090);
    int flag = 0;
    settings.GetTessmorServiceGuard(flag);
    EXPECT_EQ(flag, 1);
    settings.GetTessmorAutoStart(flag);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(RunValue(), env.GetProgramPath() + env.GetProgramFileName());
    EXPECT_TRUE(std::filesystem::exists(entry));
    int autoLogin = 0;
    unsigned accountId = 0;
    std::wstring mobile, certificate;
    // The automatic login is kept in config together with the certificate, so it is read back from
    // there and not from the settings.
    ASSERT_EQ(config.LoadCertificate(autoLogin, accountId, mobile, certificate), 1);
    EXPECT_EQ(autoLogin, 1);

    // A new lock password is stored as its hash; "否" removes the start entry; edits are discarded
    // by a close without saving.
    RunShown([&] {
        Enter(kLockId, L"NewLock9");
        UITestSetCheck(Control(kAutoStartNoId), 1);
        Save();
        EXPECT_EQ(services.messageBoxes.LastText(), L"系统设置保存完毕!");
        // Typed after the save, so the close has to drop it; the next showing expects the saved
        // 9090.
        Enter(kPortId, L"7070");
    });
    EXPECT_EQ(settings.CheckTessmorLockPassword(L"NewLock9"), 1);
    // The stored form differs from what was typed, so a password can be compared only through
    // CheckTessmorLockPassword.
    EXPECT_NE(settings.GetTessmorLockPassword(), L"NewLock9");
    EXPECT_EQ(RunValue(), L"");
    EXPECT_FALSE(std::filesystem::exists(entry));
    RunShown([&] {
        EXPECT_EQ(Text(kPortId), L"9090");
        // Clearing the edit removes the lock password.
        Enter(kLockId, L"");
        Save();
    });
    EXPECT_EQ(settings.GetTessmorLockPassword(), L"");
}

TEST_F(SystemConfigWindowTest, AFailedWriteIsNamedInsteadOfReportedAsSaved) {
    RunShown([&] {
        Enter(kDomainId, L"pay.example.com");
        // The database goes away under the window.
        database.GetDataBaseCtrl()->Close();
        Save();
        const std::wstring message = services.messageBoxes.LastText();
        // A search with rfind from position 0 can match only at the beginning, which makes this a
        // starts-with test.
        EXPECT_EQ(message.rfind(L"以下系统设置保存失败", 0), 0u) << WideToUtf8(message);
        for (const wchar_t* name : {L"绑定域名", L"服务监听IP地址", L"服务监听端口号", L"服务运行模式",
                                    L"开机自动启动", L"服务自动守护"})
            EXPECT_NE(message.find(name), std::wstring::npos) << WideToUtf8(name);
        // This save does not depend on the closed database, so naming it as failed would be wrong.
        EXPECT_EQ(message.find(L"账户自动登录"), std::wstring::npos);
    });
    // The running console keeps the old values.
    EXPECT_EQ(settings.GetTessmorDomain(), L"");
}

TEST_F(SystemConfigWindowTest, ShowPasswordTogglesTheMaskAndCloseForgetsTheTypedPassword) {
    // The pointer is fetched once and used again after the close, which works because the window
    // keeps its controls until Uninit in TearDown.
    auto* edit = UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), kLockId);
    // Taken before the showing, so the comparison at the end does not depend on which password, if
    // any, was stored.
    const std::wstring stored = settings.GetTessmorLockPassword();
    RunShown([&] {
        int masked = 0;
        edit->GetPassword(masked);
        EXPECT_EQ(masked, 1);
        UITestClick(UITestFindControl(window.GetWindow(), L"显示密码"));
        edit->GetPassword(masked);
        EXPECT_EQ(masked, 0);
        UITestClick(UITestFindControl(window.GetWindow(), L"显示密码"));
        edit->GetPassword(masked);
        EXPECT_EQ(masked, 1);
        Enter(kLockId, L"Secret42");
    });
    // Closed without saving: the hidden window keeps no trace of it, and nothing was stored.
    EXPECT_EQ(edit->GetText(), L"");
    EXPECT_EQ(settings.GetTessmorLockPassword(), stored);
    // Show without Init reports 0.
    CSystemConfigWindow other;
    EXPECT_EQ(other.Show(), 0);
}

} // namespace
