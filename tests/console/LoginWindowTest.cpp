#include "console/LoadWindow.h"
#include "console/LoginWindow.h"
#include "console/PublicModule.h"
#include "console/RegisterWindow.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/TessmorUser.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinHttpServer.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/UIResources.h"
#include "console/core/DateTimeWindow.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Calendar.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Types into a field as the user would; an empty text empties it.
void Type(CWindowsUI_TextEdit* edit, const std::wstring& text) {
    // There is nothing to type for an empty text, so the field is set directly. Tests call this on
    // filled fields too and expect the new text to replace the old.
    if (text.empty())
        edit->SetText(L"");
    else
        EXPECT_EQ(1, UITestType(edit, text));
}

const char* const kSmsCode = "246810";

std::wstring BuildProgramFolder() {
    return Utf8ToWide((std::filesystem::path(BRISQ_BINARY_DIR) / "bin").string()) + L"/";
}

// Takes the main window's place after a login; its count shows whether the login gave way to it.
class CCountingWindow : public IConsoleWindow {
public:
    int Init() override { return 1; }
    int Show() override { return ++shows, 1; }
    int Uninit() override { return 1; }
    int shows = 0;
};

// The console built against the operator's stand-in (every SMS code is kSmsCode), with the
// database engine of the build's program folder.
class LoginWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes before the module's Init, because the engine started there needs the driver to be
        // known.
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, BuildProgramFolder() + L"sqlite3odbc.so");
        // The step is replaced as a pair, one function to build the engine and one to take it
        // down, and this must happen before Init runs the steps. The second function clears the
        // pointer, so nothing is left pointing at the deleted engine.
        m_module.ReplaceStep(
            L"DataBaseEngine",
            [this] {
                m_module.m_pDataBaseEngine = new CDataBaseEngine();
                return m_module.m_pDataBaseEngine->Init(BuildProgramFolder(),
                                                        BuildProgramFolder() + L"Resource/");
            },
            [this] {
                m_module.m_pDataBaseEngine->Uninit();
                delete m_module.m_pDataBaseEngine;
                m_module.m_pDataBaseEngine = nullptr;
            });
        ASSERT_TRUE(m_fixture.Ready());
        ASSERT_EQ(1, m_module.Init(GetProgramInstance()));
        login = m_module.m_pLoginWindow;
        // Waits during the login then take no real time.
        login->SetSleepFunction([](int) {});
        login->SetMainWindow(&mainWindow);
    }
    void TearDown() override { m_module.Uninit(); }

    // Reads the flag back from the configuration file rather than from the window, as the next
    // start of the program would.
    int StoredAutoLogin() {
        int flag = 0;
        unsigned id = 0;
        std::wstring mobile, certificate;
        m_module.m_pConfigFile->LoadCertificate(flag, id, mobile, certificate);
        return flag;
    }

    CScopedEnv m_smsCode{"BRISQ_STANDIN_SMS_CODE", kSmsCode};
    CConsoleFixture m_fixture;
    CUITestServices services;
    CPublicModule m_module;
    CCountingWindow mainWindow;
    // Belongs to the module and is valid only between its Init and Uninit.
    CLoginWindow* login = nullptr;
};

TEST_F(LoginWindowTest, ValidationRefusesInTheOrderOfItsChecks) {
    // Shown without its loop: the handlers are called as its buttons would.
    login->GetWindow()->Show(0);
    struct Case {
        const wchar_t* mobile;
        const wchar_t* password;
        const wchar_t* code;
        const wchar_t* message;
    };
    // The rows follow the order of the checks: mobile number missing or malformed, password
    // missing, too short or with a forbidden character, code missing or with a forbidden keyword.
    // "Brisq20" has 7 characters where 8 are needed; "Brisq 2024" is long enough and fails only
    // for its space.
    const std::vector<Case> cases = {
        {L"", L"", L"", L"请输入登录账户手机!"},
        {L"1380013800", L"", L"", L"登录手机号码格式错误!"},
        {L"138001380000", L"Brisq2024!", L"1", L"登录手机号码格式错误!"},
        {L"1380013800a", L"Brisq2024!", L"1", L"登录手机号码格式错误!"},
        {L"13800138000", L"", L"", L"请输入账户登录密码!"},
        {L"13800138000", L"Brisq20", L"", L"账户密码长度只能为8-32位"},
        {L"13800138000", L"Brisq 2024", L"", L"账户密码必须为字母或数字或_!@#$%^&"},
        {L"13800138000", L"Brisq2024!", L"", L"请输入短信验证码!"},
        {L"13800138000", L"Brisq2024!", L"12--34", L"短信验证码不允许使用关键字:--"},
    };
    for (const Case& c : cases) {
        Type(login->GetMobileEdit(), c.mobile);
        Type(login->GetPasswordEdit(), c.password);
        Type(login->GetVerifyCodeEdit(), c.code);
        // 0 means that a field check refused; a login that is attempted and then fails returns 1.
        EXPECT_EQ(0, CLoginWindow::OnLogin(login->GetLoginButton(), login));
        EXPECT_EQ(c.message, services.messageBoxes.LastText()) << WideToUtf8(c.message);
    }
    // The send button checks the mobile number the same way.
    Type(login->GetMobileEdit(), L"1380013800");
    EXPECT_EQ(0, CLoginWindow::OnSendVerifyCode(login->GetSendButton(), login));
    EXPECT_EQ(L"登录手机号码格式错误!", services.messageBoxes.LastText());
    Type(login->GetMobileEdit(), L"");
    EXPECT_EQ(0, CLoginWindow::OnSendVerifyCode(login->GetSendButton(), login));
    EXPECT_EQ(L"请输入登录账户手机!", services.messageBoxes.LastText());
    // The password field takes at most 15 characters.
    Type(login->GetPasswordEdit(), L"Abcdefgh12345678");
    EXPECT_EQ(L"Abcdefgh1234567", login->GetPasswordEdit()->GetText());
}

TEST_F(LoginWindowTest, TheSentCodeCountsDownOnTheOneSecondTimer) {
    // Shown without its loop: the handlers are called as its buttons would.
    login->GetWindow()->Show(0);
    Type(login->GetMobileEdit(), CConsoleFixture::kMobile);
    EXPECT_EQ(1, CLoginWindow::OnSendVerifyCode(login->GetSendButton(), login));
    QWidget* send = login->GetSendButton()->GetHwnd();
    QWidget* label = login->GetCountdownLabel()->GetHwnd();
    // isVisibleTo asks whether the widget itself is hidden within the window, so the answer does
    // not depend on what lies above it on the screen.
    EXPECT_FALSE(send->isVisibleTo(login->GetWindow()->GetHwnd()));
    EXPECT_TRUE(label->isVisibleTo(login->GetWindow()->GetHwnd()));
    EXPECT_EQ(L"已发送", login->GetCountdownLabel()->GetText());
    services.clock.Advance(1000);
    // The first tick brings the number: 29 after one second, 0 after thirty. Zero still counts as
    // running, and only the 31st tick brings the send button back.
    EXPECT_EQ(L"已发送(29)", login->GetCountdownLabel()->GetText());
    services.clock.Advance(29 * 1000);
    EXPECT_EQ(L"已发送(0)", login->GetCountdownLabel()->GetText());
    EXPECT_EQ(1, login->IsCountingDown());
    services.clock.Advance(1000);
    EXPECT_TRUE(send->isVisibleTo(login->GetWindow()->GetHwnd()));
    EXPECT_FALSE(label->isVisibleTo(login->GetWindow()->GetHwnd()));
    EXPECT_EQ(0, login->IsCountingDown());
    // The stand-in received the request with the login's SMS event.
    bool asked = false;
    for (const auto& request : m_fixture.StopOperator())
        asked = asked || (request.server == "account" && request.command == 9 &&
                          request.Field("MobileNumber") == "13800138000" && request.Field("SMSEvent") == "1");
    EXPECT_TRUE(asked);
}

TEST_F(LoginWindowTest, AnInteractiveLoginRunsTheJobAndGivesWayToTheMainWindow) {
    // Prepared before Run, which returns only when the console's windows are finished.
    UITestWhenShown(login->GetWindow(), [&] {
        Type(login->GetMobileEdit(), CConsoleFixture::kMobile);
        // Sending the code first starts the countdown that the login must later end.
        UITestClick(login->GetSendButton());
        Type(login->GetPasswordEdit(), CConsoleFixture::kPassword);
        Type(login->GetVerifyCodeEdit(), Utf8ToWide(kSmsCode));
        UITestSetCheck(login->GetAutoLoginCheck(), 1);
        UITestClick(login->GetLoginButton());
    });
    // A value other than the expected 0, so the check proves that Run wrote it.
    int exitCode = -1;
    EXPECT_EQ(1, m_module.Run(exitCode));
    EXPECT_EQ(1, mainWindow.shows);
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(1, login->IsSignedOn());
    EXPECT_EQ(L"完成加载环境", m_module.m_pLoadWindow->GetStepText());
    EXPECT_EQ(100, m_module.m_pLoadWindow->GetProgress());
    // "自动登录" ticked: the next start logs in by itself.
    EXPECT_EQ(1, StoredAutoLogin());
    // A running countdown ends with a successful login; the fields were emptied by the close.
    EXPECT_EQ(0, login->IsCountingDown());
    EXPECT_EQ(L"", login->GetMobileEdit()->GetText());
}

TEST_F(LoginWindowTest, ARefusedLoginClearsTheStoredCertificate) {
    // Shown without its loop: the handlers are called as its buttons would.
    login->GetWindow()->Show(0);
    std::wstring error;
    CTessmorUser& user = *m_module.m_pTessmorUser;
    // A genuine login supplies the certificate, so what is stored is what the program itself would
    // have kept.
    ASSERT_EQ(1, user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error));
    m_module.m_pConfigFile->SaveCertificate(1, user.GetUserAccountID(), user.GetUserMobile(),
                                            user.GetUserCertificat());
    user.Logout();
    // Confirms that the flag was set, as otherwise the 0 expected after the refusal would prove
    // nothing.
    ASSERT_EQ(1, StoredAutoLogin());

    Type(login->GetMobileEdit(), CConsoleFixture::kMobile);
    Type(login->GetPasswordEdit(), L"WrongPass1");
    Type(login->GetVerifyCodeEdit(), L"123456");
    // 1 although the login fails: the fields passed their checks and the attempt was made. The
    // outcome shows in the message and the stored flag.
    EXPECT_EQ(1, CLoginWindow::OnLogin(login->GetLoginButton(), login));
    EXPECT_EQ(L"登录失败!\n账户名称或密码错误!", services.messageBoxes.LastText());
    EXPECT_EQ(0, StoredAutoLogin());
    EXPECT_EQ(0, mainWindow.shows);
}

// An automatic login whose key exchange gets no answer keeps the remembered login for the next
// start; a key exchange that the server refuses forgets it. The engine has no session yet, as at
// the start of the program.
TEST_F(LoginWindowTest, AnAutomaticLoginKeepsTheCertificateThroughAnOutageOnly) {
    CApplicationConfigFile& config = *m_module.m_pConfigFile;
    CNetWorkEngine_AccountAuthServer& engine = *m_module.m_pAccountEngine;
    // A second server beside the fixture's, so its faults do not touch the module's start.
    CStandinAccountAuthServer refusing;
    ASSERT_EQ(1, refusing.Start());
    // The fault is limited to one command, so that the key exchange is refused while the server
    // still answers, unlike the closed port.
    refusing.Faults().onlyCommand = 4;
    refusing.Faults().forceStatus = 4;
    struct Case {
        unsigned short port;
        int kept;
    };
    // The closed port stands for the outage and must keep the login (1); the refusing server must
    // make it forgotten (0).
    for (const Case& c : {Case{StandinClosedPort(), 1}, Case{refusing.Port(), 0}}) {
        // Stored anew for each case, so the second does not depend on what the first left behind.
        ASSERT_EQ(1, config.SaveCertificate(1, 42, CConsoleFixture::kMobile, L"CERT0042"));
        engine.SetServer(CConsoleFixture::kClientIdentity, L"TESSMORCLIENT", L"127.0.0.1", c.port, L"", L"");
        std::wstring error;
        // Both cases return 0, so the caller cannot tell them apart by the result; the difference
        // lies in what remains stored.
        EXPECT_EQ(0, login->Login(1, CConsoleFixture::kMobile, CLoginWindow::kAutoLoginCode, L"CERT0042",
                                  L"NULL", 1, error));
        int flag = 0;
        unsigned id = 0;
        std::wstring mobile, certificate;
        ASSERT_EQ(1, config.LoadCertificate(flag, id, mobile, certificate));
        EXPECT_EQ(c.kept, flag) << c.port;
        // A forgotten login reads back as flag 0, id 0 and the text NULL, not as an empty
        // certificate.
        EXPECT_EQ(c.kept ? 42u : 0u, id) << c.port;
        EXPECT_EQ(c.kept ? L"CERT0042" : L"NULL", certificate) << c.port;
    }
    EXPECT_EQ(0, mainWindow.shows);
    refusing.Stop();
}

// The registration window with the captcha's characters visible to the test.
class CTestRegisterWindow : public CRegisterWindow {
public:
    std::wstring code;

protected:
    // The base class draws the picture and chooses the characters; this only keeps a copy, so the
    // captcha under test is the real one.
    int GenerateCaptcha(const std::wstring& path, std::wstring& out) override {
        const int result = CRegisterWindow::GenerateCaptcha(path, out);
        code = out;
        return result;
    }
};

// Adds a registration window of its own to the login fixture, separate from the one the module
// holds, because only this class reveals its captcha.
class RegisterWindowTest : public LoginWindowTest {
protected:
    void SetUp() override {
        LoginWindowTest::SetUp();
        ASSERT_EQ(1, window.Init());
        // Draws through the overridden GenerateCaptcha, so that the code is known before the first
        // form is filled.
        window.RefreshCaptcha();
        window.GetWindow()->Show(0);
    }
    void TearDown() override {
        // Goes before the module, whose parts the window uses.
        window.Uninit();
        LoginWindowTest::TearDown();
    }
    void Fill(const wchar_t* mobile, const wchar_t* password, const wchar_t* confirm, const wchar_t* nickname,
              const wchar_t* email, const wchar_t* birthday, const wchar_t* code,
              const std::wstring& captcha) {
        Type(window.GetMobileEdit(), mobile);
        Type(window.GetPasswordEdit(), password);
        Type(window.GetConfirmEdit(), confirm);
        Type(window.GetNicknameEdit(), nickname);
        Type(window.GetEmailEdit(), email);
        // Set directly, since this field accepts no typing.
        window.GetBirthdayEdit()->SetText(birthday);
        Type(window.GetVerifyCodeEdit(), code);
        Type(window.GetCaptchaEdit(), captcha);
    }
    CTestRegisterWindow window;
};

TEST_F(RegisterWindowTest, ChecksRefuseInTheirOrder) {
    // A copy, to be compared later with the window's code, which changes whenever a new picture is
    // drawn.
    const std::wstring good = window.code;
    struct Case {
        const wchar_t *mobile, *password, *confirm, *nickname, *email, *birthday, *code;
        std::wstring captcha;
        const wchar_t* message;
    };
    const wchar_t* m = L"13900139000";
    const wchar_t* p = L"Brisq2024!";
    const wchar_t* n = L"Merchant";
    const wchar_t* e = L"a@b.com";
    const wchar_t* d = L"1990-05-06";
    // Each row spoils one thing in an otherwise valid form, so the message names the check that
    // refused. "Brisq2024@" is a valid password that merely differs from the first. "Select2024"
    // shows that keywords are found in any letter case. The two characters of 商户 are too few
    // although they take six bytes in UTF-8, and the row with two emoji has four characters,
    // enough for the length check, and is refused for what they are.
    const std::vector<Case> cases = {
        {L"1390013900", p, p, n, e, d, L"1", good, L"请输入正确的注册手机!"},
        {L"139 0013900", p, p, n, e, d, L"1", good, L"请输入正确的注册手机!"},
        {m, L"", p, n, e, d, L"1", good, L"请输入账户登录密码!"},
        {m, p, L"", n, e, d, L"1", good, L"请输入账户登录密码!"},
        {m, L"Brisq20", L"Brisq20", n, e, d, L"1", good, L"账户密码长度只能为8-32位"},
        {m, L"Brisq-2024", L"Brisq-2024", n, e, d, L"1", good, L"账户密码必须为字母或数字或_!@#$%^&"},
        {m, p, L"Brisq2024@", n, e, d, L"1", good, L"账户密码验证错误!"},
        {m, L"Select2024", L"Select2024", n, e, d, L"1", good, L"账户密码不允许使用关键字:select"},
        {m, p, p, L"", e, d, L"1", good, L"请输入用户昵称!"},
        {m, p, p, L"abc", e, d, L"1", good, L"用户昵称长度必须为4~45个字符!"},
        {m, p, p, L"商户", e, d, L"1", good, L"用户昵称长度必须为4~45个字符!"},
        {m, p, p, L"selectme", e, d, L"1", good, L"用户昵称不允许使用关键字:select"},
        {m, p, p, L"商户\U0001F600\U0001F600", e, d, L"1", good, L"用户昵称包含无法保存的字符!"},
        {m, p, p, n, L"", d, L"1", good, L"请输入正确的邮箱地址!"},
        {m, p, p, n, e, L"", L"1", good, L"请输入出生日期信息!"},
        {m, p, p, n, e, d, L"", good, L"请输入手机短信验证码!"},
        {m, p, p, n, e, d, L"se--", good, L"账户名称不允许使用关键字:--"},
        {m, p, p, n, e, d, L"1", L"", L"请输入图片验证码!"},
        {m, p, p, n, e, d, L"1", L"0000", L"图像验证码错误!"},
    };
    for (const Case& c : cases) {
        Fill(c.mobile, c.password, c.confirm, c.nickname, c.email, c.birthday, c.code, c.captcha);
        EXPECT_EQ(0, window.CheckRegisterFields());
        EXPECT_EQ(c.message, services.messageBoxes.LastText()) << WideToUtf8(c.message);
    }
    // The captcha does not change after a wrong answer, and its letter case does not count.
    EXPECT_EQ(good, window.code);
    std::wstring swapped = good;
    // Digits are left as they are, so "aB3" would become "Ab3".
    for (wchar_t& ch : swapped)
        ch = iswupper(ch) ? towlower(ch) : towupper(ch);
    Fill(m, p, p, n, e, d, L"1", swapped);
    EXPECT_EQ(1, window.CheckRegisterFields());
    // A click on the picture draws another.
    CRegisterWindow::OnCaptchaClick(window.GetCaptchaImage(), &window);
    // The new picture has a new code, so it must be read from the window again; the earlier copy
    // no longer serves.
    Fill(m, p, p, n, e, d, L"1", window.code);
    EXPECT_EQ(1, window.CheckRegisterFields());
}

TEST_F(RegisterWindowTest, RegistersWithTheSmsCodeAndShowsARefusalsText) {
    Type(window.GetMobileEdit(), L"13900139000");
    EXPECT_EQ(1, CRegisterWindow::OnSendVerifyCode(window.GetSendButton(), &window));
    QWidget* frame = window.GetWindow()->GetHwnd();
    EXPECT_FALSE(window.GetSendButton()->GetHwnd()->isVisibleTo(frame));
    EXPECT_TRUE(window.GetSentLabel()->GetHwnd()->isVisibleTo(frame));
    // Has to reach the server as gender 0, which is checked in the recorded request.
    UITestSetCheck(window.GetFemaleOption(), 1);
    Fill(L"13900139000", L"Brisq2024!", L"Brisq2024!", L"新商户名称", L"shop@example.com", L"1990-05-06",
         Utf8ToWide(kSmsCode).c_str(), window.code);
    // 1 says only that the form was sent; the refused attempt below returns it too. Success shows
    // in the message and in TakeRegistered.
    EXPECT_EQ(1, CRegisterWindow::OnRegister(window.GetSubmitButton(), &window));
    EXPECT_EQ(L"用户账户注册成功!\n", services.messageBoxes.LastText());
    EXPECT_EQ(1, window.TakeRegistered());
    // The same mobile number again: the server's refusal follows the failure text.
    EXPECT_EQ(1, CRegisterWindow::OnRegister(window.GetSubmitButton(), &window));
    EXPECT_EQ(L"用户账户注册失败!\n手机已被注册使用!", services.messageBoxes.LastText());
    // The refused attempt must not report the success of the one before it.
    EXPECT_EQ(0, window.TakeRegistered());

    bool registered = false;
    // Both attempts were received and carry the same fields, so the checks hold for each of them.
    for (const auto& request : m_fixture.StopOperator()) {
        if (request.server == "account" && request.command == 10 &&
            request.Field("UserMobile") == "13900139000") {
            registered = true;
            EXPECT_EQ("Brisq2024!", request.Field("UserPass"));
            EXPECT_EQ("新商户名称", request.Field("UserNickname"));
            EXPECT_EQ("shop@example.com", request.Field("UserEmail"));
            EXPECT_EQ("NULL", request.Field("RegParam"));
            EXPECT_EQ(kSmsCode, request.Field("RegVerify"));
            // rfind with position 0 tests whether the text starts this way. The entered 1990-05-06
            // is sent without leading zeros and with a time of day; what follows the time is left
            // open.
            EXPECT_EQ(0u, request.Field("UserBirthday").rfind("1990-5-6 0:0:0", 0))
                << request.Field("UserBirthday");
            EXPECT_EQ("0", request.Field("UserGender"));
        }
    }
    EXPECT_TRUE(registered);
}

TEST_F(RegisterWindowTest, TheBirthDateComesFromThePickerAndStaysOnCancel) {
    CWindowsUI_Window* picker = m_module.m_pDateTimeWindow->GetWindow();
    // Prepared before the click, because the click opens the picker and returns only after it has
    // closed.
    UITestWhenShown(picker, [&] {
        dynamic_cast<CWindowsUI_Calendar*>(picker->GetControlAt(0))->SetDate(1990, 5, 6);
        // In the picker's control order, 0 is the calendar and 5 the button that accepts the date.
        UITestClick(dynamic_cast<CWindowsUI_Button*>(picker->GetControlAt(5)));
    });
    UITestClick(window.GetBirthdayButton());
    EXPECT_EQ(L"1990-05-06", window.GetBirthdayEdit()->GetText());
    // Closed without accepting, so the date chosen before must stay.
    UITestWhenShown(picker, [&] { UITestCloseWindow(picker); });
    UITestClick(window.GetBirthdayButton());
    EXPECT_EQ(L"1990-05-06", window.GetBirthdayEdit()->GetText());
    // The field itself takes no typing.
    UITestType(window.GetBirthdayEdit(), L"2000-01-01");
    EXPECT_EQ(L"1990-05-06", window.GetBirthdayEdit()->GetText());
}

// "新用户注册" leads from the login window to the registration; a registration there runs the login
// again, which shows the login window once more (nothing is stored).
TEST_F(RegisterWindowTest, ARegistrationRunsTheLoginAgain) {
    // SetUp left the window open, but here the login window has to open it.
    window.GetWindow()->Close();
    // The module's own registration window would not reveal its captcha, so the login is pointed
    // at the test's.
    login->SetRegisterWindow(&window);
    int loginShows = 0;
    // The steps are nested because each window appears only after an action in the one before it:
    // login, registration, login again. Each handler is set before the click that leads to its
    // window.
    UITestWhenShown(login->GetWindow(), [&] {
        ++loginShows;
        UITestWhenShown(window.GetWindow(), [&] {
            UITestType(window.GetMobileEdit(), L"13700137000");
            UITestClick(window.GetSendButton());
            Fill(L"13700137000", L"Brisq2024!", L"Brisq2024!", L"Merchant", L"a@b.com", L"1990-05-06",
                 Utf8ToWide(kSmsCode).c_str(), window.code);
            UITestWhenShown(login->GetWindow(), [&] {
                ++loginShows;
                // Closing the login window without signing on ends the run.
                UITestCloseWindow(login->GetWindow());
            });
            UITestClick(window.GetSubmitButton());
        });
        UITestClick(login->GetRegisterButton());
    });
    int exitCode = -1;
    EXPECT_EQ(1, m_module.Run(exitCode));
    EXPECT_EQ(2, loginShows);
    EXPECT_EQ(L"用户账户注册成功!\n", services.messageBoxes.LastText());
    EXPECT_EQ(0, mainWindow.shows);
    // The test's window is taken down first in TearDown, so the login must not keep pointing at
    // it.
    login->SetRegisterWindow(m_module.m_pRegisterWindow);
}

// The login window's "新用户注册" gives way to the registration window; closed without a
// registration, it ends the run.
TEST_F(LoginWindowTest, ARegistrationWindowClosedWithoutARegistrationEndsTheRun) {
    int loginShows = 0;
    int registerShows = 0;
    std::function<void()> onLogin;
    // Only the first showing clicks on to the registration; a further one would merely be counted
    // and fail the check on the number.
    onLogin = [&] {
        ++loginShows;
        if (loginShows == 1) {
            UITestWhenShown(m_module.m_pRegisterWindow->GetWindow(), [&] {
                ++registerShows;
                UITestCloseWindow(m_module.m_pRegisterWindow->GetWindow());
            });
            UITestClick(login->GetRegisterButton());
        }
    };
    UITestWhenShown(login->GetWindow(), onLogin);
    int exitCode = -1;
    // Run returns 1 here as well, so its result does not say that anyone signed on; the main
    // window's count does.
    EXPECT_EQ(1, m_module.Run(exitCode));
    // One showing, against two after a completed registration: only a registration brings the
    // login back.
    EXPECT_EQ(1, loginShows);
    // Closed without a registration: the run is over.
    EXPECT_EQ(1, registerShows);
    EXPECT_EQ(0, mainWindow.shows);
}

} // namespace
