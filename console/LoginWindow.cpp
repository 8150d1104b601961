/*
 * Runs the console from login to shutdown. Init builds the window once, and Show then tries the
 * stored certificate or runs the window's modal loop, whose button handlers record the next step
 * in m_Next and close the window. Show acts on that step after the loop has returned, so neither
 * the start-up job nor the registration window runs inside a click handler. The job runs on the
 * loading window's worker and reports through m_JobResult and m_DataBaseFailure. Its success sets
 * m_bSignedOn, which lets Uninit sign off once before the window is destroyed.
 */
#include "console/LoginWindow.h"

#include "console/LoadWindow.h"
#include "console/RegisterWindow.h"
#include "console/SmsCodeRequest.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorService.h"
#include "console/core/TessmorUser.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "foundation/ComHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/PathHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfoManage.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

#include <chrono>
#include <thread>

namespace {

// The login window's texts, in the order its checks run.
const wchar_t* const kCaptionPrefix = L"欢迎使用Brisq支付";
const wchar_t* const kTitle = L"使用Brisq账户登录:";
const wchar_t* const kMobileLabel = L"账户手机:";
const wchar_t* const kSendCode = L"发送验证码";
const wchar_t* const kSent = L"已发送";
// OnTimer fills the %d with the seconds left and casts the value to int to match it.
const wchar_t* const kSentCountdown = L"已发送(%d)";
const wchar_t* const kPasswordLabel = L"账户密码:";
const wchar_t* const kVerifyCodeLabel = L"短信验证:";
const wchar_t* const kAutoLogin = L"自动登录";
const wchar_t* const kRegister = L"新用户注册";
const wchar_t* const kLogin = L"登录";
const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kMobileEmpty = L"请输入登录账户手机!";
const wchar_t* const kMobileFormat = L"登录手机号码格式错误!";
const wchar_t* const kPasswordEmpty = L"请输入账户登录密码!";
const wchar_t* const kVerifyCodeEmpty = L"请输入短信验证码!";
const wchar_t* const kVerifyCodeKeyword = L"短信验证码不允许使用关键字:";
const wchar_t* const kLoginFailed = L"登录失败!\n";

// The start-up job's texts, in the order of its steps.
const wchar_t* const kStepBegin = L"开始加载环境";
const wchar_t* const kStepDataBase = L"打开用户本地数据";
// The failure texts that end in a line break get their cause appended, so that it starts on a line
// of its own.
const wchar_t* const kStepDataBaseFailed = L"打开用户本地数据失败!\n";
const wchar_t* const kAskDataBaseEnvironment = L"\n是否重新设置数据库环境?";
const wchar_t* const kStepServiceConfig = L"加载网络配置数据";
const wchar_t* const kStepServiceConfigFailed = L"加载网络配置数据失败!\n";
const wchar_t* const kStepSystemConfig = L"读取系统配置数据";
const wchar_t* const kStepSystemConfigFailed = L"读取系统配置数据失败!\n";
const wchar_t* const kStepServer = L"读取服务网络配置数据";
const wchar_t* const kServicePaused = L"Brisq支付已暂停服务,系统正在更新!";
const wchar_t* const kVersionExpired = L"此版本过于陈旧,是否需要现在更新至最新版本?\n";
const wchar_t* const kBindFailed = L"Brisq支付服务器握手失败!";
const wchar_t* const kStepMerchants = L"加载用户商户信息";
const wchar_t* const kStepMerchantsFailed = L"加载用户商户信息失败!\n";
const wchar_t* const kStepServiceState = L"同步服务运行状态";
const wchar_t* const kStepStartLog = L"提交启动日志信息";
const wchar_t* const kStepDone = L"完成加载环境";
const wchar_t* const kStartLogContent = L"Brisq支付客户端启动";

const wchar_t* const kSQLiteDriver = L"BrisqPay SQLite ODBC Driver";
const wchar_t* const kSQLServerDriver = L"BrisqPay SQLServer ODBC Driver";
const wchar_t* const kMySQLDriver = L"BrisqPay Mysql ODBC Driver";
// Joined with kDataBaseNumber this gives BrisqPayDataBaseR01, the name used on a database server
// and, with .db added, the SQLite file's name. Changing either part makes OpenDataBase look for a
// different database.
const wchar_t* const kDataBaseName = L"BrisqPayDataBaseR";
const wchar_t* const kDataBaseNumber = L"01";
// The driver manager's "unspecified error": the drivers are registered again and the open retried.
const wchar_t* const kDriverErrorNumber = L"2147500037";
constexpr int kStartLogEvent = 2;
// Used before the first step and after each failure that does not end the job, so that the red
// text can be read before the next step overwrites it.
constexpr int kStepPauseMs = 1000;

// Result codes 4 and from 13 up are the server's refusals; the others mean that no answer came.
int IsServerRefusal(int code) {
    // Login uses this to decide about the stored certificate: code 12 keeps it for another try,
    // code 13 wipes it.
    return code == 4 || code >= 13;
}

// Control identifiers, the window first.
constexpr int kWindowId = 5001;
constexpr int kWidth = 380;
constexpr int kHeight = 350;
constexpr unsigned kBannerPicture = 139;
constexpr int kBannerHeight = 80;
constexpr COLORREF kWhiteBackground{0x00FFFFFF};
constexpr int kFieldChars = 15;
constexpr int kVerifyCodeChars = 8;
constexpr int kLabelLeft = 40;
constexpr int kFieldLeft = 115;
constexpr int kFieldWidth = 140;
constexpr int kRowHeight = 26;
constexpr int kFirstRowTop = 120;
constexpr int kRowStep = 38;
constexpr int kSendLeft = 262;
constexpr int kSendWidth = 80;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 30;

} // namespace

CLoginWindow::CLoginWindow() = default;

// Having a function that just returns 0 keeps m_EnvSetWindowRunner callable at all times, so Login
// and RunStartupJob call it without testing it first.
int CLoginWindow::NoEnvSetWindow(CWindowsUI_Window*, int) {
    return 0;
}

// Covers an owner that never called Uninit. A second run does no harm, because the timer flag, the
// signed-on flag and the window pointer are all cleared by the first.
CLoginWindow::~CLoginWindow() {
    Uninit();
}

// Inside this class the name hides the Windows Sleep function, so the job's waits go through
// m_Sleep when one is set and block the calling thread otherwise.
void CLoginWindow::Sleep(int milliseconds) {
    if (m_Sleep)
        m_Sleep(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

int CLoginWindow::Init() {
    if (m_bCreated)
        return 0;
    CApplicationObjects& objects = GetApplicationObjects();
    m_pManager = objects.m_pSkinManager;
    // The tests run left to right, so CreateControls can use the manager and the environment
    // without checking them. It may stop halfway, and DestroyWindow then removes what was built,
    // which leaves Init free to be called again.
    if (m_pManager == nullptr || objects.m_pApplicationEnv == nullptr || !CreateControls()) {
        DestroyWindow();
        return 0;
    }
    // A missing list or a refused callback does not fail Init. The result is kept so that Uninit
    // removes the callback only if it was really added.
    if (CTimerCallBackList* list = objects.m_pApplicationEnv->m_CallBackList)
        m_bTimerAdded = list->AddCallBack(kTimerName, reinterpret_cast<uintptr_t>(this), OnTimer);
    m_bCreated = 1;
    return 1;
}

int CLoginWindow::CreateControls() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    const std::wstring caption = std::wstring(kCaptionPrefix) + L"(V" + env->m_ProductVersion + L")";
    m_pWindow = CreateConsoleWindow(kWindowId, caption, nullptr, kWidth, kHeight);
    if (!m_pWindow)
        return 0;
    m_pWindow->SetBackColor(kWhiteBackground);
    m_pWindow->SetOnClose(OnClose, this);

    // Identifiers follow the order of creation: the picture gets 5002, the title label 5003, and
    // so on up to the login button with 5014. Inserting or moving a control renumbers those after
    // it.
    int id = kWindowId + 1;
    m_pPicture = m_pManager->CreateImage(m_pWindow, id++, L"VistaImage", 1, 0, 0, kWidth, kBannerHeight);
    if (!m_pPicture)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->SetBorder(0);
    m_pPicture->LoadFromResource(ConsoleModule(), kBannerPicture);

    // Both helpers capture id by reference, so each call uses up one identifier from the same
    // sequence as the controls created directly.
    const auto label = [&](const wchar_t* text, int x, int y) {
        return AddLabel(m_pWindow, id++, text, x, y);
    };
    const auto edit = [&](int y, int maxChars) {
        return AddEdit(m_pWindow, id++, kFieldLeft, y, kFieldWidth, kRowHeight, maxChars);
    };
    const int mobileTop = kFirstRowTop;
    const int passwordTop = kFirstRowTop + kRowStep;
    const int codeTop = kFirstRowTop + 2 * kRowStep;
    const int labelOffset = 5;

    if (!(m_pTitleLabel = label(kTitle, 20, kBannerHeight + 10)))
        return 0;
    if (!(m_pMobileLabel = label(kMobileLabel, kLabelLeft, mobileTop + labelOffset)))
        return 0;
    if (!(m_pMobileEdit = edit(mobileTop, kFieldChars)))
        return 0;
    m_pSendButton = AddButton(m_pWindow, id++, kSendCode, kSendLeft, mobileTop, kSendWidth, kRowHeight,
                              OnSendVerifyCode, this);
    if (!m_pSendButton)
        return 0;
    // The label shares the send button's position and starts hidden. OnSendVerifyCode and OnTimer
    // swap the two, so one of them is visible at a time.
    if (!(m_pCountdownLabel = label(kSent, kSendLeft, mobileTop)))
        return 0;
    FitCountdown();
    m_pCountdownLabel->SetVisible(0);
    if (!(m_pPasswordLabel = label(kPasswordLabel, kLabelLeft, passwordTop + labelOffset)))
        return 0;
    if (!(m_pPasswordEdit = edit(passwordTop, kFieldChars)))
        return 0;
    m_pPasswordEdit->SetPassword(1);
    if (!(m_pVerifyCodeLabel = label(kVerifyCodeLabel, kLabelLeft, codeTop + labelOffset)))
        return 0;
    if (!(m_pVerifyCodeEdit = edit(codeTop, kVerifyCodeChars)))
        return 0;
    m_pAutoLoginCheck = m_pManager->CreateCheckBox(m_pWindow, id++, L"BlueCheckBox", kAutoLogin, kSendLeft,
                                                   codeTop + kRowStep, 90, 20);
    if (!m_pAutoLoginCheck)
        return 0;
    m_pWindow->AddControl(m_pAutoLoginCheck);
    m_pAutoLoginCheck->SetTextColor(kWindowBlack);
    m_pAutoLoginCheck->SetCheck(0);

    // The code row is at 120 + 2 * 38 = 196, so the buttons start at 196 + 76 + 4 = 276 and end at
    // 306, below the check box at 234 to 254. A larger kRowStep pushes them down and needs a
    // matching kHeight.
    const int buttonTop = codeTop + 2 * kRowStep + 4;
    m_pRegisterButton = AddButton(m_pWindow, id++, kRegister, kLabelLeft, buttonTop, kButtonWidth,
                                  kButtonHeight, OnRegister, this);
    if (!m_pRegisterButton)
        return 0;
    m_pLoginButton = AddButton(m_pWindow, id++, kLogin, kWidth - kLabelLeft - kButtonWidth, buttonTop,
                               kButtonWidth, kButtonHeight, OnLogin, this);
    if (!m_pLoginButton)
        return 0;
    return 1;
}

void CLoginWindow::FitCountdown() {
    // As wide as its text, as high as the send button in whose place it stands.
    m_pCountdownLabel->FitToText();
    int width = 0;
    int height = 0;
    GetWindowSize(m_pCountdownLabel->GetHwnd(), &width, &height);
    m_pCountdownLabel->SetSize(width, kRowHeight);
}

// Only the window itself is handed to the manager. Every control pointer is then cleared, because
// ClearFields, OnTimer and Message test their pointers for null to tell whether there is something
// to work on. It also serves Init's failure path, where the manager or the window may be null.
int CLoginWindow::DestroyWindow() {
    if (m_pWindow && m_pManager)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitleLabel = nullptr;
    m_pMobileLabel = nullptr;
    m_pMobileEdit = nullptr;
    m_pSendButton = nullptr;
    m_pCountdownLabel = nullptr;
    m_pPasswordLabel = nullptr;
    m_pPasswordEdit = nullptr;
    m_pVerifyCodeLabel = nullptr;
    m_pVerifyCodeEdit = nullptr;
    m_pAutoLoginCheck = nullptr;
    m_pLoginButton = nullptr;
    m_pRegisterButton = nullptr;
    return 1;
}

int CLoginWindow::Uninit() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    // The callback goes first, since it was registered with this object's address and the controls
    // it updates are about to disappear.
    if (m_bTimerAdded && env != nullptr && env->m_CallBackList != nullptr)
        env->m_CallBackList->RemoveCallBack(kTimerName);
    m_bTimerAdded = 0;
    // Signing off comes before the window is destroyed and does nothing unless the start-up job
    // had succeeded.
    SignOff();
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

void CLoginWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow ? m_pWindow->GetHwnd() : nullptr, text, kMessageCaption,
                 MB_OK | MB_ICONINFORMATION);
}

int CLoginWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A second call while the modal loop is running must not start another loop, so it just raises
    // the window and returns.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    CApplicationConfigFile* config = GetApplicationObjects().m_pConfigFile;
    for (;;) {
        // Cleared on each round, so that a choice left from the previous round is not acted on.
        // Closing the window without logging in or registering leaves Next_None, and Show then
        // returns 1 without running the job.
        m_Next = Next_None;
        int autoLogin = 0;
        unsigned accountId = 0;
        std::wstring mobile;
        std::wstring certificate;
        if (config != nullptr && config->LoadCertificate(autoLogin, accountId, mobile, certificate) &&
            autoLogin == 1) {
            // The error text of an automatic login is not displayed. When it fails, the login
            // window opens as if no certificate had been stored.
            std::wstring error;
            if (Login(1, mobile, kAutoLoginCode, certificate, L"NULL", 1, error))
                return RunStartupJob();
        }
        // Show(1) blocks until OnClose posts the quit message, so m_Next is final on the line
        // after it.
        m_pWindow->CenterOnScreen();
        m_pWindow->Show(1);
        // The window's loop has returned: what it asked for runs now, outside it.
        if (m_Next == Next_Job)
            return RunStartupJob();
        if (m_Next == Next_Register && m_pRegisterWindow != nullptr) {
            // Taking the registered flag leads back to the top of the loop, where the certificate
            // is read afresh. One stored in the meantime with automatic login on is tried before
            // the login window is shown again.
            m_pRegisterWindow->Show();
            // After a registration the login runs again; a registration window closed without one
            // ends the run.
            if (m_pRegisterWindow->TakeRegistered())
                continue;
        }
        return 1;
    }
}

int CLoginWindow::Login(int autoLogin, std::wstring mobile, std::wstring password, std::wstring certificate,
                        std::wstring smsCode, int automatic, std::wstring& error) {
    CApplicationObjects& objects = GetApplicationObjects();
    CTessmorUser* user = objects.m_pTessmorUser;
    CApplicationConfigFile* config = objects.m_pConfigFile;
    // This exit leaves the error text as the caller passed it, so OnLogin then shows its failure
    // message without a cause.
    if (user == nullptr || config == nullptr)
        return 0;
    int code = 0;
    if (!user->Login(mobile, password, smsCode, certificate, error, &code)) {
        // Only a refusal of the server makes the stored certificate useless; without an answer it
        // is kept for the next start.
        if (IsServerRefusal(code))
            config->SaveCertificate(0, 0, L"NULL", L"NULL");
        return 0;
    }
    // The number and certificate come from the user object after the login, not from the
    // arguments, so the certificate the account now holds replaces the stored one. The autoLogin
    // value saved with it decides whether Show tries it at the next start.
    config->SaveCertificate(autoLogin, static_cast<unsigned>(user->GetUserAccountID()), user->GetUserMobile(),
                            user->GetUserCertificat());
    // The database environment of a first run; without that window the stored one stays.
    if (config->IsFirstRun() == 1)
        m_EnvSetWindowRunner(m_pWindow, 0);
    // An automatic login happens before the window's loop has started, so there is nothing to
    // close and Show runs the job itself. An interactive one has to set m_Next before Close,
    // because Show reads it as soon as the loop ends. Stopping the countdown keeps OnTimer from
    // touching the labels afterwards.
    if (!automatic) {
        m_bCountdown = 0;
        m_nCountdown = 0;
        m_Next = Next_Job;
        m_pWindow->Close();
    }
    return 1;
}

int CLoginWindow::Validate() {
    const std::wstring mobile = m_pMobileEdit->GetText();
    const std::wstring password = m_pPasswordEdit->GetText();
    const std::wstring code = m_pVerifyCodeEdit->GetText();
    std::wstring message;
    int reason = 0;
    std::wstring keyword;
    // The checks run from the top field down and stop at the first failure, so one message is
    // shown at a time. With an empty number and an empty password, for example, just the number is
    // reported.
    if (mobile.empty())
        message = kMobileEmpty;
    else if (!IsMobileText(mobile))
        message = kMobileFormat;
    else if (password.empty())
        message = kPasswordEmpty;
    else if (!CheckAccountPassword(password, reason, message))
        ;
    else if (code.empty())
        message = kVerifyCodeEmpty;
    else if (FindSqlKeyword(code, keyword))
        message = kVerifyCodeKeyword + keyword;
    else
        return 1;
    // Reached only when a check has failed. CheckAccountPassword writes its own text into message,
    // which is why its branch above is empty.
    Message(message);
    return 0;
}

void CLoginWindow::ClearFields() {
    if (m_pMobileEdit)
        m_pMobileEdit->SetText(L"");
    if (m_pPasswordEdit)
        m_pPasswordEdit->SetText(L"");
    if (m_pVerifyCodeEdit)
        m_pVerifyCodeEdit->SetText(L"");
}

int CLoginWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CLoginWindow*>(context);
    // The same window can be shown again after a registration, so the number, password and code
    // are wiped on each close instead of reappearing.
    self->ClearFields();
    UIPostQuitMessage(0);
    return 1;
}

void CLoginWindow::OnTimer(uintptr_t, uintptr_t context) {
    auto* self = reinterpret_cast<CLoginWindow*>(context);
    // The callback stays registered for as long as the window exists, so ticks outside a countdown
    // have to be ignored here.
    if (self->m_bCountdown != 1 || !self->m_pCountdownLabel)
        return;
    // The counter goes up before the text is built, so the first tick shows 30 - 1 = 29 and the
    // thirtieth shows 0. The tick after that fails this test and brings the send button back. The
    // test also keeps the unsigned subtraction from going below zero.
    if (self->m_nCountdown < kCountdownSeconds) {
        ++self->m_nCountdown;
        self->m_pCountdownLabel->SetText(
            FormatText(20, kSentCountdown, static_cast<int>(kCountdownSeconds - self->m_nCountdown)));
        // The text gets shorter when the number drops from 10 to 9, so the label is measured again
        // on each tick.
        self->FitCountdown();
        return;
    }
    self->m_pSendButton->SetVisible(1);
    self->m_pCountdownLabel->SetVisible(0);
    self->m_nCountdown = 0;
    self->m_bCountdown = 0;
}

int CLoginWindow::OnSendVerifyCode(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CLoginWindow*>(context);
    std::wstring message;
    const SmsCodeResult result =
        RequestSmsCode(self->m_pMobileEdit->GetText(), 1, kMobileEmpty, kMobileFormat, message);
    // The countdown starts only after a code was really sent. In all other cases the send button
    // stays visible and the user can try again at once.
    if (result != SmsCode_Sent) {
        self->Message(message);
        return result == SmsCode_Refused ? 0 : 1;
    }
    self->m_bCountdown = 1;
    self->m_nCountdown = 0;
    self->m_pSendButton->SetVisible(0);
    self->m_pCountdownLabel->SetText(kSent);
    // Fitted while still hidden, so the label appears at its final size.
    self->FitCountdown();
    self->m_pCountdownLabel->SetVisible(1);
    return 1;
}

int CLoginWindow::OnLogin(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CLoginWindow*>(context);
    if (!self->Validate())
        return 0;
    const int autoLogin = self->m_pAutoLoginCheck->GetCheck() == 1 ? 1 : 0;
    std::wstring error;
    // The values are passed as copies, so they stay valid in Login even though closing the window
    // clears the fields. On failure the window stays open with the fields untouched, ready for
    // another try.
    if (!self->Login(autoLogin, self->m_pMobileEdit->GetText(), self->m_pPasswordEdit->GetText(), L"NULL",
                     self->m_pVerifyCodeEdit->GetText(), 0, error))
        self->Message(kLoginFailed + error);
    return 1;
}

int CLoginWindow::OnRegister(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CLoginWindow*>(context);
    // Set before Close for the same reason as in Login: Show reads it once the loop has ended.
    self->m_Next = Next_Register;
    self->m_pWindow->Close();
    return 1;
}

int CLoginWindow::RunStartupJob() {
    // Both results are reset before the worker starts, so a job that never ran cannot be taken for
    // a success or show an old database error.
    m_JobResult = 0;
    m_DataBaseFailure.clear();
    if (m_pLoadWindow == nullptr || !m_pLoadWindow->RunJob(kJobTitle, nullptr, LoadThreadProc, this)) {
        m_bJobFailed = 1;
        return 1;
    }
    // The loading window's loop has returned and its worker has ended: the result is final here.
    if (m_JobResult.load() != 1) {
        m_bJobFailed = 1;
        // The red step went with the loading window: the reason stays on screen until it is read,
        // and a wrong database setting can be mended for the next start.
        if (!m_DataBaseFailure.empty() && UIMessageBox(m_pWindow ? m_pWindow->GetHwnd() : nullptr,
                                                       m_DataBaseFailure + kAskDataBaseEnvironment,
                                                       kMessageCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
            m_EnvSetWindowRunner(m_pWindow, 1);
        return 1;
    }
    // Reached only with a job result of 1, so the main window never opens on a half-prepared
    // environment.
    if (m_pMainWindow != nullptr)
        m_pMainWindow->Show();
    return 1;
}

int CLoginWindow::LoadThreadProc(void* parameter) {
    auto* self = static_cast<CLoginWindow*>(parameter);
    // COM is set up per thread, so the worker needs its own InitCom, paired with UninitCom after
    // the job's last step.
    InitCom(0);
    // LoadEnvironment has already called EndJob when this value is stored, so the result may be
    // read only once the thread has ended, not when the loading window starts to close. The return
    // value below carries nothing.
    self->m_JobResult = self->LoadEnvironment();
    UninitCom();
    return 0;
}

int CLoginWindow::OpenDataBase(std::wstring& error) {
    CApplicationObjects& objects = GetApplicationObjects();
    CApplicationConfigFile* config = objects.m_pConfigFile;
    CDataBaseEngine* engine = objects.m_pDataBaseEngine;
    if (config == nullptr || engine == nullptr)
        return 0;
    const std::wstring mobile = objects.m_pTessmorUser->GetUserMobile();
    const unsigned accountId = static_cast<unsigned>(objects.m_pTessmorUser->GetUserAccountID());
    // One retry after the drivers were registered again; a second failure is the step's failure.
    for (int attempt = 0;; ++attempt) {
        // The settings are read again on each attempt. A kind that matches none of the three
        // branches leaves driver and name empty, and Open is still called with them.
        const int kind = config->GetDataBaseType();
        std::wstring driver;
        std::wstring name;
        if (kind == DataBaseKind_SQLite) {
            driver = kSQLiteDriver;
            // Each account gets its own folder, named after its mobile number. Nothing is inserted
            // between the configured path and the number, so that path has to end in a separator.
            const std::wstring folder = config->GetDataBasePath() + mobile + L"/";
            CreateDirectoryTree(folder);
            name = folder + kDataBaseName + kDataBaseNumber + L".db";
        } else if (kind == DataBaseKind_SQLServer) {
            driver = kSQLServerDriver;
            name = std::wstring(kDataBaseName) + kDataBaseNumber;
        } else if (kind == DataBaseKind_MySQL) {
            driver = kMySQLDriver;
            name = std::wstring(kDataBaseName) + kDataBaseNumber;
        }
        error.clear();
        if (engine->Open(kind, driver, config->GetDataBaseIP(), static_cast<int>(config->GetDataBasePort()),
                         config->GetDataBaseUserName(), config->GetDataBaseUserPass(), name, accountId,
                         &error))
            return 1;
        // A retry happens only when the error text contains the driver error number. A wrong
        // password or an unreachable server, whose text lacks it, fails at once, because
        // registering the drivers again would not help.
        if (attempt > 0 || error.find(kDriverErrorNumber) == std::wstring::npos)
            return 0;
        engine->RegisterSQLiteDriver();
        engine->RegisterMySQLDriver();
        engine->RegisterSQLServerDriver();
    }
}

int CLoginWindow::LoadEnvironment() {
    CApplicationObjects& objects = GetApplicationObjects();
    CLoadWindow* load = m_pLoadWindow;
    CTessmorUser* user = objects.m_pTessmorUser;
    CApplicationEnv* env = objects.m_pApplicationEnv;
    const HWND owner = load->GetHwnd();
    const std::wstring clientIdentity = objects.m_pConfigFile->GetClientIdentity();
    const int accountId = user->GetUserAccountID();
    const std::wstring sessionId = user->GetUserSessionID();
    const std::wstring clientType = user->GetClientType();

    std::wstring cryptKey;
    int cryptMode = 0;
    // The account engine's key and mode are fetched once and handed to both the cloud engine and
    // the merchant list, so that the two work with the same session.
    objects.m_pAccountEngine->GetCryptSession(cryptKey, cryptMode);
    if (load->GetWindow())
        load->GetWindow()->BringToFront();
    Sleep(kStepPauseMs);

    const auto step = [&](const wchar_t* text, int percent) {
        load->SetStep(text, CLoadWindow::kStepColour);
        load->SetProgress(percent);
    };
    const auto failed = [&](const std::wstring& text) { load->SetStep(text, CLoadWindow::kFailureColour); };
    // Every return below goes through this helper, because EndJob has to be called on failure as
    // well as on success.
    const auto end = [&](int result) {
        load->EndJob();
        return result;
    };

    step(kStepBegin, 10);
    step(kStepDataBase, 20);
    std::wstring dataBaseError;
    // The first of three steps that end the job; the others are the server state and the binding.
    // The text is kept in m_DataBaseFailure as well, since RunStartupJob shows it after the
    // loading window has gone.
    if (!OpenDataBase(dataBaseError)) {
        m_DataBaseFailure = kStepDataBaseFailed + dataBaseError;
        failed(m_DataBaseFailure);
        return end(0);
    }

    step(kStepServiceConfig, 30);
    int supportCode = 0;
    // A failure here is shown in red for a second and the job goes on. The system settings and the
    // merchant list are treated the same way.
    if (!env->LoadServiceConfigList(objects.m_pSupportEngine, &supportCode)) {
        failed(kStepServiceConfigFailed + objects.m_pSupportEngine->GetResultText(supportCode));
        Sleep(kStepPauseMs);
    }

    step(kStepSystemConfig, 40);
    if (!objects.m_pSystemConfig->LoadSystemConfig()) {
        // The database's own reason for the unread settings.
        std::wstring reason;
        objects.m_pDataBaseEngine->GetDataBaseCtrl()->GetLastErrorText(reason);
        failed(kStepSystemConfigFailed + reason);
        Sleep(kStepPauseMs);
    }

    step(kStepServer, 50);
    CNetWorkEngine_TessmorServer* cloud = objects.m_pTessmorEngine;
    // The session has to be set before CheckServerState, which already uses this engine to fetch
    // the service configuration.
    cloud->SetSession(clientIdentity, clientType, cryptKey, cryptMode);
    int stateCode = 0;
    if (!CheckServerState(stateCode)) {
        // Codes 8 and 9 are the ones CheckServerState sets: 8 just informs, 9 offers the updater.
        // The job ends with 0 in both cases, whatever the user answers.
        if (stateCode == 8) {
            UIMessageBox(owner, kServicePaused, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        } else if (stateCode == 9) {
            if (UIMessageBox(owner, kVersionExpired, kMessageCaption, MB_YESNO | MB_ICONQUESTION) == IDYES)
                StartUpdater(m_StartProgram, env->GetProgramPath());
        }
        return end(0);
    }
    int bindCode = 0;
    if (!cloud->BindClient(clientIdentity, accountId, sessionId, clientType, bindCode)) {
        UIMessageBox(owner, kBindFailed + cloud->GetResultText(bindCode), kMessageCaption,
                     MB_OK | MB_ICONINFORMATION);
        return end(0);
    }

    step(kStepMerchants, 60);
    CMerchantInfoManage* merchants = objects.m_pMerchantManage;
    merchants->SetSession(clientIdentity, accountId, sessionId, clientType, cryptMode, cryptKey);
    std::wstring merchantError;
    if (!merchants->LoadMerchantList(&merchantError)) {
        failed(kStepMerchantsFailed + merchantError);
        Sleep(kStepPauseMs);
    }

    step(kStepServiceState, 70);
    objects.m_pTessmorService->RestoreServiceState();
    objects.m_pTessmorService->StartStatusThread();

    step(kStepStartLog, 80);
    user->SubmitStartLog(kStartLogEvent, kStartLogContent);

    step(kStepDone, 100);
    // Set as the last act of a successful job, after the session is bound and the status thread
    // started, because SignOff undoes those steps only when it finds 1 here.
    m_bSignedOn = 1;
    return end(1);
}

int CLoginWindow::CheckServerState(int& code) {
    CApplicationObjects& objects = GetApplicationObjects();
    CSystemConfig* config = objects.m_pSystemConfig;
    // A configuration that cannot be fetched does not block the start. The same goes for a status
    // or version entry that cannot be read: only a value that was read can refuse.
    if (!config->LoadServiceConfigList(objects.m_pTessmorEngine))
        return 1;
    int open = 1;
    if (config->GetRemoteServiceStatus(open) && open == 0) {
        code = 8;
        return 0;
    }
    const uint32_t version = objects.m_pApplicationEnv->GetProductVersionNumber();
    int expired = 0;
    // The limit itself is still accepted: with a limit of 120, version 119 gives code 9 and
    // version 120 passes.
    if (config->GetTessmorVersionExpired(expired) && version < static_cast<uint32_t>(expired)) {
        code = 9;
        return 0;
    }
    return 1;
}

int CLoginWindow::SignOff() {
    int signedOn = 1;
    // Swapping 1 for 0 in one atomic step lets just one caller through, so the calls from Uninit
    // and the destructor cannot sign off twice. It also returns here when the job never succeeded.
    if (!m_bSignedOn.compare_exchange_strong(signedOn, 0))
        return 1;
    CApplicationObjects& objects = GetApplicationObjects();
    // The identity and session values are copied first, because UnbindClient needs them and Logout
    // at the end closes the account's session.
    const std::wstring clientIdentity = objects.m_pConfigFile->GetClientIdentity();
    CTessmorUser* user = objects.m_pTessmorUser;
    const int accountId = user->GetUserAccountID();
    const std::wstring sessionId = user->GetUserSessionID();
    const std::wstring clientType = user->GetClientType();
    CTessmorService* service = objects.m_pTessmorService;
    // The callback is removed before the thread is stopped, so that no status is reported to a
    // receiver during the teardown.
    service->SetStatusCallback(nullptr, nullptr);
    UIRunBlocking([service] { service->StopStatusThread(); });
    objects.m_pMerchantManage->ClearMerchantList();
    objects.m_pSystemConfig->ClearServiceConfigList();
    int code = 0;
    objects.m_pTessmorEngine->UnbindClient(clientIdentity, accountId, sessionId, clientType, code);
    // The settings were loaded from the database, so they are unloaded before it is closed.
    objects.m_pSystemConfig->Unload();
    objects.m_pApplicationEnv->ClearServiceConfigList();
    objects.m_pDataBaseEngine->CloseDataBase();
    user->Logout();
    return 1;
}
