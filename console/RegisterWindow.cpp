/*
 * Builds the account registration dialog from skinned controls, checks what the user typed and
 * sends it to the account server. Init creates the window and its controls once and must succeed
 * before Show does anything; Show draws a fresh picture code and brings the window up. From then
 * on the button and image handlers do the work: they are static functions that get the window
 * object back through their context pointer. The picture code is kept only as a digest, which
 * RefreshCaptcha writes and CheckRegisterFields compares. A successful registration sets a flag
 * that outlives the closing of the window, and TakeRegistered hands it to the caller once.
 */
#include "console/RegisterWindow.h"

#include "console/SmsCodeRequest.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/WindowControls.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "ui/WindowFunctions.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "ui/ImageVerificationCtrl.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

// The registration window's texts, in the order its checks run.
const wchar_t* const kCaption = L"Brisq账户注册";
const wchar_t* const kMobileLabel = L"手机注册:";
const wchar_t* const kSendCode = L"发送验证码";
const wchar_t* const kSent = L"验证码已发";
const wchar_t* const kPasswordLabel = L"账户密码:";
const wchar_t* const kConfirmLabel = L"确认密码:";
const wchar_t* const kNicknameLabel = L"用户昵称:";
const wchar_t* const kSexLabel = L"用户性别:";
const wchar_t* const kMale = L"男性";
const wchar_t* const kFemale = L"女性";
const wchar_t* const kBirthdayLabel = L"出生年月:";
const wchar_t* const kBirthdayButton = L"设置";
const wchar_t* const kEmailLabel = L"用户邮箱:";
const wchar_t* const kVerifyCodeLabel = L"短信验证码:";
const wchar_t* const kCaptchaLabel = L"图片验证码:";
const wchar_t* const kSubmit = L"提交注册";
const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kSendMobileEmpty = L"请输入注册账户手机!";
const wchar_t* const kSendMobileFormat = L"注册手机号码格式错误!";
const wchar_t* const kMobileWrong = L"请输入正确的注册手机!";
const wchar_t* const kPasswordEmpty = L"请输入账户登录密码!";
const wchar_t* const kPasswordMismatch = L"账户密码验证错误!";
const wchar_t* const kPasswordKeyword = L"账户密码不允许使用关键字:";
const wchar_t* const kNicknameEmpty = L"请输入用户昵称!";
const wchar_t* const kNicknameLength = L"用户昵称长度必须为4~45个字符!";
const wchar_t* const kNicknameKeyword = L"用户昵称不允许使用关键字:";
const wchar_t* const kNicknameChars = L"用户昵称包含无法保存的字符!";
const wchar_t* const kSexMissing = L"请设置用户性别信息!";
const wchar_t* const kEmailWrong = L"请输入正确的邮箱地址!";
const wchar_t* const kBirthdayEmpty = L"请输入出生日期信息!";
const wchar_t* const kVerifyCodeEmpty = L"请输入手机短信验证码!";
const wchar_t* const kVerifyCodeKeyword = L"账户名称不允许使用关键字:";
const wchar_t* const kCaptchaEmpty = L"请输入图片验证码!";
const wchar_t* const kCaptchaWrong = L"图像验证码错误!";
const wchar_t* const kRegistered = L"用户账户注册成功!\n";
const wchar_t* const kRegisterFailed = L"用户账户注册失败!\n";
// Put behind the birthday field's text, which holds only a date, so that ParseDateTime gets a date
// and a time.
const wchar_t* const kMidnight = L" 0:0:0";
// The four letters as text, not a null pointer; Register gets them as an ordinary string argument.
const wchar_t* const kRegisterParam = L"NULL";

constexpr int kWindowId = 5101;
constexpr int kWidth = 400;
constexpr int kHeight = 460;
constexpr unsigned kBannerPicture = 140;
constexpr int kLabelLeft = 30;
constexpr int kFieldLeft = 115;
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 24;
// Row n starts at 92 + 30 * n, so row 0 is at 92 and row 3 at 182.
constexpr int kFirstRowTop = 92;
constexpr int kRowStep = 30;
constexpr int kSideLeft = 320;
constexpr int kMinNicknameChars = 4;
constexpr int kMaxNicknameChars = 45;

} // namespace

CRegisterWindow::CRegisterWindow() = default;

// Calling Uninit here is harmless after an earlier Uninit: the window pointer is null by then and
// the remaining work only resets members.
CRegisterWindow::~CRegisterWindow() {
    Uninit();
}

// Returns 0 when the window already exists, and also when the application objects hold no skin
// manager yet, so that one has to be built first. After a failure m_bCreated is still 0, so Init
// can be tried again.
int CRegisterWindow::Init() {
    if (m_bCreated)
        return 0;
    m_pManager = GetApplicationObjects().m_pSkinManager;
    if (m_pManager == nullptr)
        return 0;
    m_pCaptcha = std::make_unique<CImageVerificationCtrl>();
    m_pCaptcha->Init();
    // CreateControls stops at the first control it cannot make and leaves the earlier ones
    // standing; DestroyWindow clears up that half-built window.
    if (!CreateControls()) {
        DestroyWindow();
        return 0;
    }
    // Set last, because Show takes this flag as proof that the whole window is there.
    m_bCreated = 1;
    return 1;
}

// Creates the controls from top to bottom, with 0 at the first failure and no cleanup of its own.
int CRegisterWindow::CreateControls() {
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, nullptr, kWidth, kHeight);
    if (!m_pWindow)
        return 0;
    // This window keeps the minimise and maximise boxes the toolkit gives.
    m_pWindow->SetMinimizeBox(1);
    m_pWindow->SetMaximizeBox(1);
    m_pWindow->SetOnClose(OnClose, this);

    // Controls are numbered in creation order, starting at 5102. A control inserted in the middle
    // shifts the identifiers of those after it.
    int id = kWindowId + 1;
    m_pPicture =
        m_pManager->CreateImage(m_pWindow, id++, L"VistaImage", 1, 0, 0, kWidth, kWindowBannerHeight);
    if (!m_pPicture)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->SetBorder(0);
    m_pPicture->LoadFromResource(ConsoleModule(), kBannerPicture);

    // Index of the next free row. Only field() and the sex row advance it; label() and button()
    // leave it alone.
    int row = 0;
    const auto rowTop = [&](int index) { return kFirstRowTop + index * kRowStep; };
    const auto label = [&](const wchar_t* text, int y) {
        return AddLabel(m_pWindow, id++, text, kLabelLeft, y + 4) != nullptr;
    };
    // Makes a caption and its edit on the next row and moves on by one row. Null when either
    // cannot be made, so the callers test just this one result.
    const auto field = [&](const wchar_t* caption, int maxChars, int width) -> CWindowsUI_TextEdit* {
        const int y = rowTop(row++);
        if (!label(caption, y))
            return nullptr;
        return AddEdit(m_pWindow, id++, kFieldLeft, y, width, kFieldHeight, maxChars);
    };
    const auto button = [&](const wchar_t* text, int x, int y, int width, int height) {
        return AddButton(m_pWindow, id++, text, x, y, width, height);
    };

    // Read before field() advances the row, so that the send button lands beside the mobile edit
    // at 92 and not on the password row at 122.
    const int mobileTop = rowTop(row);
    if (!(m_pMobileEdit = field(kMobileLabel, 15, kFieldWidth)))
        return 0;
    if (!(m_pSendButton = button(kSendCode, kSideLeft, mobileTop, 70, 25)))
        return 0;
    m_pSendButton->SetOnClick(OnSendVerifyCode, this);
    if (!(m_pSentLabel = AddLabel(m_pWindow, id++, kSent, kSideLeft, mobileTop + 4)))
        return 0;
    // Lies in the same place as the send button and stays hidden until OnSendVerifyCode swaps the
    // two.
    m_pSentLabel->SetVisible(0);
    if (!(m_pPasswordEdit = field(kPasswordLabel, 20, kFieldWidth)))
        return 0;
    m_pPasswordEdit->SetPassword(1);
    if (!(m_pConfirmEdit = field(kConfirmLabel, 20, kFieldWidth)))
        return 0;
    m_pConfirmEdit->SetPassword(1);
    if (!(m_pNicknameEdit = field(kNicknameLabel, 20, kFieldWidth)))
        return 0;

    // The sex row has option buttons in place of an edit, so it takes its row number itself
    // instead of through field().
    const int sexTop = rowTop(row++);
    if (!label(kSexLabel, sexTop))
        return 0;
    m_pMaleOption = m_pManager->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton", kMale, kFieldLeft,
                                                   sexTop + 2, 70, 20);
    if (!m_pMaleOption)
        return 0;
    m_pWindow->AddControl(m_pMaleOption);
    m_pMaleOption->SetTabStyle(0);
    m_pFemaleOption = m_pManager->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton", kFemale,
                                                     kFieldLeft + 90, sexTop + 2, 70, 20);
    if (!m_pFemaleOption)
        return 0;
    m_pWindow->AddControl(m_pFemaleOption);
    m_pFemaleOption->SetTabStyle(0);
    // One sex is chosen from the start, so the check for a missing choice fails only if both
    // options have been cleared.
    m_pMaleOption->SetCheck(1);

    const int birthdayTop = rowTop(row);
    if (!(m_pBirthdayEdit = field(kBirthdayLabel, 0, kFieldWidth)))
        return 0;
    MakeValueField(m_pBirthdayEdit);
    if (!(m_pBirthdayButton = button(kBirthdayButton, kSideLeft, birthdayTop, 50, 25)))
        return 0;
    m_pBirthdayButton->SetOnClick(OnSetBirthday, this);
    if (!(m_pEmailEdit = field(kEmailLabel, 40, kFieldWidth)))
        return 0;
    if (!(m_pVerifyCodeEdit = field(kVerifyCodeLabel, 8, kFieldWidth)))
        return 0;
    // The edit is 120 wide here instead of 200, which leaves room for the picture on the same row:
    // the edit ends at 235 and the picture starts at 245.
    const int captchaTop = rowTop(row);
    if (!(m_pCaptchaEdit = field(kCaptchaLabel, 8, 120)))
        return 0;
    m_pCaptchaImage =
        m_pManager->CreateImage(m_pWindow, id++, L"VistaImage", 0, kFieldLeft + 130, captchaTop, 80, 25);
    if (!m_pCaptchaImage)
        return 0;
    m_pWindow->AddControl(m_pCaptchaImage);
    m_pCaptchaImage->SetBorder(1);
    m_pCaptchaImage->SetBorderColor(kWindowBlack);
    m_pCaptchaImage->SetOnClick(OnCaptchaClick, this);

    // Made at x = 0 for now, since its final width is known only after FitToSkin. Nine rows are
    // used up by here, so its top is 92 + 9 * 30 + 12 = 374.
    m_pSubmitButton = button(kSubmit, 0, rowTop(row) + 12, 80, 30);
    if (!m_pSubmitButton)
        return 0;
    m_pSubmitButton->FitToSkin();
    int buttonWidth = 0;
    int buttonHeight = 0;
    GetWindowSize(m_pSubmitButton->GetHwnd(), &buttonWidth, &buttonHeight);
    // Centres the button by its measured width: one 80 wide would go to (400 - 80) / 2 = 160.
    m_pSubmitButton->GetHwnd()->move((kWidth - buttonWidth) / 2, rowTop(row) + 12);
    m_pSubmitButton->SetOnClick(OnRegister, this);
    return 1;
}

// Only the window itself is given to the skin manager; the control pointers are then cleared so
// that no method reaches a control through an old pointer. Works on a half-built window and does
// nothing harmful when called twice.
int CRegisterWindow::DestroyWindow() {
    if (m_pWindow && m_pManager)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = m_pCaptchaImage = nullptr;
    m_pMobileEdit = m_pPasswordEdit = m_pConfirmEdit = m_pNicknameEdit = nullptr;
    m_pBirthdayEdit = m_pEmailEdit = m_pVerifyCodeEdit = m_pCaptchaEdit = nullptr;
    m_pSendButton = m_pBirthdayButton = m_pSubmitButton = nullptr;
    m_pSentLabel = nullptr;
    m_pMaleOption = m_pFemaleOption = nullptr;
    return 1;
}

// Makes a new Init possible. m_bRegistered is left as it is, so a result not yet collected can
// still be taken afterwards.
int CRegisterWindow::Uninit() {
    DestroyWindow();
    m_pCaptcha.reset();
    m_bCreated = 0;
    return 1;
}

// 0 before a successful Init. The picture code is renewed only when the window is not already up,
// since a new one would invalidate what the user may be typing. The other fields keep their
// earlier contents.
int CRegisterWindow::Show() {
    if (!m_bCreated)
        return 0;
    // A window already shown is only raised.
    if (!UIIsModalLoopRunning(m_pWindow))
        RefreshCaptcha();
    return ShowConsoleWindow(m_pWindow);
}

// Reading clears the flag, so one registration is reported once: the first call gives 1, the next
// 0.
int CRegisterWindow::TakeRegistered() {
    const int registered = m_bRegistered;
    m_bRegistered = 0;
    return registered;
}

void CRegisterWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow ? m_pWindow->GetHwnd() : nullptr, text, kMessageCaption,
                 MB_OK | MB_ICONINFORMATION);
}

int CRegisterWindow::GenerateCaptcha(const std::wstring& path, std::wstring& code) {
    return m_pCaptcha->Generate(path, &code);
}

// Replaces the picture and the digest together; they must change as a pair, or the code the user
// sees would no longer be accepted. Returns 0 when the window or the generator is not there.
int CRegisterWindow::RefreshCaptcha() {
    if (!m_pCaptcha || !m_pCaptchaImage)
        return 0;
    m_pCaptchaImage->Clear();
    m_pCaptcha->SetCharSet(kCaptchaCharSet, kCaptchaLength);
    m_pCaptcha->SetSize(80, 24);
    m_pCaptcha->SetImageFormat(L"image/png", 80);
    m_pCaptcha->SetNoiseDots(1);
    m_pCaptcha->SetNoiseLines(1);
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    // The two parts are joined without a separator. Without an environment object the path is the
    // file name alone.
    const std::wstring path = (env != nullptr ? env->GetUserDataPath() : std::wstring()) + kCaptchaFile;
    std::wstring code;
    GenerateCaptcha(path, code);
    // Lower-cased before hashing, as the typed text is in CheckRegisterFields, so upper and lower
    // case count as equal: "aB3k" matches "Ab3K".
    m_CaptchaDigest = Md5TextHex(ToLowerText(code));
    m_pCaptchaImage->LoadFromFile(path);
    return 1;
}

// Runs the checks in a fixed order and shows the message of the first that fails, so the user sees
// one problem at a time. 1 when all pass, with no message shown.
int CRegisterWindow::CheckRegisterFields() {
    const std::wstring mobile = m_pMobileEdit->GetText();
    const std::wstring password = m_pPasswordEdit->GetText();
    const std::wstring confirm = m_pConfirmEdit->GetText();
    const std::wstring nickname = m_pNicknameEdit->GetText();
    const std::wstring code = m_pVerifyCodeEdit->GetText();
    const std::wstring captcha = m_pCaptchaEdit->GetText();
    int ascii = 0;
    int other = 0;
    CountTextChars(nickname, ascii, other);
    // Both kinds of character weigh the same: with ascii 2 and other 2 the total is 4, the
    // shortest length accepted.
    const int nicknameChars = ascii + other;
    std::wstring message;
    std::wstring keyword;
    int reason = 0;
    // The order matters in places: the passwords are tested for being empty before the rules and
    // the comparison run. The branch with an empty statement is deliberate, as
    // CheckAccountPassword has already written its own message. The keyword branches append the
    // word that FindSqlKeyword found.
    if (!IsMobileText(mobile))
        message = kMobileWrong;
    else if (password.empty() || confirm.empty())
        message = kPasswordEmpty;
    else if (!CheckAccountPassword(password, reason, message))
        ;
    else if (password != confirm)
        message = kPasswordMismatch;
    else if (FindSqlKeyword(password, keyword))
        message = kPasswordKeyword + keyword;
    else if (nickname.empty())
        message = kNicknameEmpty;
    else if (nicknameChars < kMinNicknameChars || nicknameChars > kMaxNicknameChars)
        message = kNicknameLength;
    else if (FindSqlKeyword(nickname, keyword))
        message = kNicknameKeyword + keyword;
    else if (!IsCodePage936Text(nickname))
        message = kNicknameChars;
    else if (m_pMaleOption->GetCheck() != 1 && m_pFemaleOption->GetCheck() != 1)
        message = kSexMissing;
    else if (!IsEmailText(m_pEmailEdit->GetText()))
        message = kEmailWrong;
    else if (m_pBirthdayEdit->GetText().empty())
        message = kBirthdayEmpty;
    else if (code.empty())
        message = kVerifyCodeEmpty;
    else if (FindSqlKeyword(code, keyword))
        message = kVerifyCodeKeyword + keyword;
    else if (captcha.empty())
        message = kCaptchaEmpty;
    else if (Md5TextHex(ToLowerText(captcha)) != m_CaptchaDigest)
        message = kCaptchaWrong;
    else
        return 1;
    Message(message);
    return 0;
}

// Ends the modal loop the window runs in; the window and its controls stay built for the next
// Show.
int CRegisterWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}

// RequestSmsCode checks the number itself, with the two texts given for an empty and a malformed
// one, and fills the message for any result other than sent.
int CRegisterWindow::OnSendVerifyCode(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CRegisterWindow*>(context);
    std::wstring message;
    if (RequestSmsCode(self->m_pMobileEdit->GetText(), 0, kSendMobileEmpty, kSendMobileFormat, message) !=
        SmsCode_Sent) {
        self->Message(message);
        return 1;
    }
    // The button gives way to the "sent" label. Show does not undo this, so it lasts until the
    // window is built again.
    self->m_pSendButton->SetVisible(0);
    self->m_pSentLabel->SetVisible(1);
    return 1;
}

// Without a picker, or when no day was picked, the birthday already in the field stays.
int CRegisterWindow::OnSetBirthday(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CRegisterWindow*>(context);
    CDateTimeWindow* picker = GetApplicationObjects().m_pDateTimeWindow;
    SYSTEMTIME day{};
    if (picker == nullptr || !picker->PickDateTime(self->m_pWindow, 0, day))
        return 1;
    const std::wstring text = FormatDateTime(day, 0);
    // Keeps the part before the first space, so "2001-5-6 0:0:0" would become "2001-5-6". With no
    // space the whole text is kept, because find then gives npos.
    self->m_pBirthdayEdit->SetText(text.substr(0, text.find(L' ')));
    return 1;
}

int CRegisterWindow::OnCaptchaClick(CWindowsUI_Image*, void* context) {
    static_cast<CRegisterWindow*>(context)->RefreshCaptcha();
    return 1;
}

// Sends the form once its checks pass. On failure the window stays open with its contents, so the
// user can correct them and submit again.
int CRegisterWindow::OnRegister(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CRegisterWindow*>(context);
    if (!self->CheckRegisterFields())
        return 1;
    SYSTEMTIME birthday{};
    ParseDateTime(self->m_pBirthdayEdit->GetText() + kMidnight, 0, birthday);
    CNetWorkEngine_AccountAuthServer* engine = GetApplicationObjects().m_pAccountEngine;
    int accountId = 0;
    SYSTEMTIME createTime{};
    std::wstring certificate;
    int code = 0;
    // A missing engine counts as a failed registration; the test comes first so that Register is
    // not called on null, and the message then carries no result text. Sex is passed as 1 for male
    // and 0 for female.
    if (engine == nullptr ||
        !engine->Register(self->m_pMobileEdit->GetText(), self->m_pPasswordEdit->GetText(),
                          self->m_pNicknameEdit->GetText(), self->m_pMaleOption->GetCheck() == 1 ? 1 : 0,
                          birthday, self->m_pEmailEdit->GetText(), kRegisterParam,
                          self->m_pVerifyCodeEdit->GetText(), accountId, createTime, certificate, code)) {
        self->Message(kRegisterFailed + (engine != nullptr ? engine->GetResultText(code) : std::wstring()));
        return 1;
    }
    self->Message(kRegistered);
    // Set before the window closes, so the result is in place when the code that called Show goes
    // on.
    self->m_bRegistered = 1;
    self->m_pWindow->Close();
    return 1;
}
