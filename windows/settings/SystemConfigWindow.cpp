/*
 * Shows the system settings in a modal form and writes them back to the stores they came from.
 * Show calls LoadConfig before a hidden window appears; most values come from the CSystemConfig
 * object, the automatic login from the configuration file. A click on the save button runs
 * CheckInput and then attempts the writes one after another, collecting the names of those that
 * failed instead of stopping at the first. Two placeholder texts stand in the edits for an unbound
 * domain and an existing lock password, and loading, checking and saving all compare against them.
 * OnClose clears the edits, and the next Show loads them again.
 */
#include "windows/settings/SystemConfigWindow.h"

#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "foundation/AutoRun.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/RegisteryCtrl.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "platform/SpecialFolders.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include <QWidget>

namespace {

// The window's texts, in the order its checks run.
const wchar_t* const kBadDomain = L"域名格式不正确!";
const wchar_t* const kNoAddress = L"请输入支付服务监听IP地址!";
const wchar_t* const kBadAddress = L"服务监听IP地址格式不正确!";
const wchar_t* const kNoPort = L"请输入支付服务监听端口号!";
const wchar_t* const kBadPort = L"服务监听端口号格式不正确!";
const wchar_t* const kNoMode = L"请选择支付服务运行模式!";
const wchar_t* const kNoGuard = L"请选择服务守护模式!";
const wchar_t* const kBadLockPassword = L"锁定密码只能是大写小写字母,数字组成!";
const wchar_t* const kSaved = L"系统设置保存完毕!";
const wchar_t* const kNotAllSaved = L"以下系统设置保存失败,请检查数据库与系统权限后重试:\n";

// The names of the settings in a failed save's message.
const wchar_t* const kDomainName = L"绑定域名";
const wchar_t* const kAddressName = L"服务监听IP地址";
const wchar_t* const kPortName = L"服务监听端口号";
const wchar_t* const kModeName = L"服务运行模式";
const wchar_t* const kLockName = L"锁定密码";
const wchar_t* const kAutoStartName = L"开机自动启动";
const wchar_t* const kGuardName = L"服务自动守护";
const wchar_t* const kAutoLoginName = L"账户自动登录";

const wchar_t* const kCaption = L"系统配置";
const wchar_t* const kHeading = L"对支付系统环境进行设置";
const wchar_t* const kDomainLabel = L"绑定域名或公网IP:";
const wchar_t* const kAddressLabel = L"服务监听IP地址:";
const wchar_t* const kPortLabel = L"服务监听端口号:";
const wchar_t* const kModeLabel = L"服务运行模式:";
const wchar_t* const kProcessItem = L"普通进程方式";
const wchar_t* const kServiceItem = L"系统服务方式";
const wchar_t* const kGuardLabel = L"服务自动守护:";
const wchar_t* const kGuardOff = L"关闭服务守护";
const wchar_t* const kGuardOn = L"开启服务守护";
const wchar_t* const kTrayLabel = L"显示任务图标:";
const wchar_t* const kAutoStartLabel = L"开机自动启动:";
const wchar_t* const kYes = L"是";
const wchar_t* const kNo = L"否";
const wchar_t* const kLockLabel = L"设置锁定密码:";
const wchar_t* const kShowPassword = L"显示密码";
const wchar_t* const kAutoLoginLabel = L"账户自动登录:";
const wchar_t* const kAutoLogin = L"自动登录";
const wchar_t* const kSave = L"保存设置";
// Shown in the domain edit when no domain is stored. CheckInput skips this exact text and
// OnSaveClick does not write it, so all three places must use the same constant.
const wchar_t* const kUnbound = L"(未绑定)";
// Stands in the lock edit for a password that exists. Its brackets are outside the letters and
// digits CheckInput allows, so a newly typed password cannot be mistaken for it.
const wchar_t* const kPasswordSet = L"(已设置)";
// This and the next text are the stored values of the run mode, not captions. LoadConfig compares
// against them exactly, so changing one would leave modes saved earlier unselected.
const wchar_t* const kProcessMode = L"Process";
const wchar_t* const kServiceMode = L"Service";
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

constexpr int kBaseId = 34100;
constexpr int kWidth = 450;
constexpr int kHeight = 550;
constexpr int kEditChars = 40;
constexpr int kLockChars = 20;
constexpr int kLabelX = 40;
constexpr int kFieldX = 170;
constexpr int kFieldWidth = 230;
constexpr int kFirstRow = 110;
constexpr int kRowStep = 40;
// The two option pairs need different group numbers, or a choice in one pair would clear the
// other.
constexpr int kTrayGroup = 111;
constexpr int kAutoStartGroup = 222;
constexpr unsigned kMaxPort = 65535;

// Whether the start with the session is still set anywhere: the "Run" value or the autostart entry.
// Switching it off when it was never on is no failure.
int IsAutoRunPresent() {
    CRegisteryCtrl registry;
    HKEY key = registry.OpenKey(HKEY_LOCAL_MACHINE, kRunKey);
    std::wstring value;
    const int valuePresent =
        key != nullptr && registry.QueryStringValue(key, CSystemConfigWindow::kAutoRunName, value);
    if (key != nullptr)
        registry.CloseKey(key);
    // With an error code exists() does not throw; a path that cannot be examined counts as absent.
    std::error_code ec;
    const bool entryPresent = std::filesystem::exists(
        GetAutostartFolder() / (WideToUtf8(CSystemConfigWindow::kAutoRunName) + ".desktop"), ec);
    return valuePresent || entryPresent ? 1 : 0;
}

} // namespace

int CSystemConfigWindow::Init(IMainWindowInterface* owner) {
    return InitWindow(SettingsOwnerWindow(owner));
}

// Lays out one setting per row, kRowStep apart, from row 110 down to the save button at 490. The
// lambdas capture row and id by reference, so each call uses the current row and takes the next
// ids. A failure returns 0 and InitWindow takes the partly built window down.
int CSystemConfigWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateBannerFrame(id, kCaption, kWidth, kHeight, OnClose, kHeading, &m_pHeaderImage, &m_pHeading))
        return 0;

    int row = kFirstRow;
    auto labelled = [&](const wchar_t* text, CWindowsUI_Label*& label) {
        label = AddRowLabel(m_pWindow, id++, text, kLabelX, row);
        return label != nullptr;
    };
    auto edit = [&](CWindowsUI_TextEdit*& field, int width, int maxLength) {
        field = AddEdit(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, width, kSettingsFieldHeight,
                        maxLength);
        return field != nullptr;
    };
    // Makes a yes and a no button on the current row, with no starting 80 to the right of yes. The
    // shared group ties the two together; neither is checked until LoadConfig runs.
    auto optionPair = [&](CWindowsUI_OptionButton*& yes, CWindowsUI_OptionButton*& no, int group) {
        yes = skin->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton", kYes, kFieldX, row - 10, 60, 20);
        if (yes == nullptr)
            return false;
        m_pWindow->AddControl(yes);
        yes->SetGroup(group);
        yes->SetTabStyle(0);
        yes->FitToText();
        // Centred only after FitToText, so that the final size of the button is the one placed on
        // the row.
        CentreOnRow(yes->GetHwnd(), row);
        no = skin->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton", kNo, kFieldX + 80, row - 10, 60,
                                      20);
        if (no == nullptr)
            return false;
        m_pWindow->AddControl(no);
        no->SetGroup(group);
        no->SetTabStyle(0);
        no->FitToText();
        CentreOnRow(no->GetHwnd(), row);
        return true;
    };

    if (!labelled(kDomainLabel, m_pDomainLabel) || !edit(m_pDomainEdit, kFieldWidth, kEditChars))
        return 0;
    row += kRowStep;
    if (!labelled(kAddressLabel, m_pAddressLabel) || !edit(m_pAddressEdit, kFieldWidth, kEditChars))
        return 0;
    row += kRowStep;
    if (!labelled(kPortLabel, m_pPortLabel) || !edit(m_pPortEdit, kFieldWidth, kEditChars))
        return 0;
    row += kRowStep;
    if (!labelled(kModeLabel, m_pModeLabel))
        return 0;
    m_pModeCombo =
        AddCombo(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth, kSettingsFieldHeight);
    if (m_pModeCombo == nullptr)
        return 0;
    // A stored "Service" mode stays choosable beside the plain process.
    m_pModeCombo->AddItem(kProcessItem, 0);
    m_pModeCombo->AddItem(kServiceItem, 1);
    row += kRowStep;
    if (!labelled(kGuardLabel, m_pGuardLabel))
        return 0;
    m_pGuardCombo =
        AddCombo(m_pWindow, id++, kFieldX, row - kSettingsFieldHeight / 2, kFieldWidth, kSettingsFieldHeight);
    if (m_pGuardCombo == nullptr)
        return 0;
    // The guard is loaded and saved by its data number, 0 for off and 1 for on, not by its place
    // in the list.
    m_pGuardCombo->AddItem(kGuardOff, 0);
    m_pGuardCombo->AddItem(kGuardOn, 1);
    row += kRowStep;
    if (!labelled(kTrayLabel, m_pTrayLabel) || !optionPair(m_pTrayYes, m_pTrayNo, kTrayGroup))
        return 0;
    row += kRowStep;
    if (!labelled(kAutoStartLabel, m_pAutoStartLabel) ||
        !optionPair(m_pAutoStartYes, m_pAutoStartNo, kAutoStartGroup))
        return 0;
    row += kRowStep;
    if (!labelled(kLockLabel, m_pLockLabel) || !edit(m_pLockEdit, 140, kLockChars))
        return 0;
    m_pLockEdit->SetPassword(1);
    // Fills the rest of the lock row: the edit ends at 170 + 140 = 310, and the button runs from
    // 320 to 400, the right edge of the wider fields.
    m_pShowPasswordButton =
        AddButton(m_pWindow, id++, kShowPassword, kFieldX + 150, row - 13, kFieldWidth - 150, 26);
    if (m_pShowPasswordButton == nullptr)
        return 0;
    m_pShowPasswordButton->SetOnClick(OnShowPasswordClick, this);
    row += kRowStep;
    if (!labelled(kAutoLoginLabel, m_pAutoLoginLabel))
        return 0;
    m_pAutoLoginCheck =
        skin->CreateCheckBox(m_pWindow, id++, L"BlueCheckBox", kAutoLogin, kFieldX, row - 10, 120, 20);
    if (m_pAutoLoginCheck == nullptr)
        return 0;
    m_pWindow->AddControl(m_pAutoLoginCheck);
    m_pAutoLoginCheck->SetTextColor(kWindowBlack);
    row += kRowStep + 20;
    m_pSaveButton =
        AddButton(m_pWindow, id++, kSave, (kWidth - 110) / 2, row - 16, 110, 32, OnSaveClick, this);
    if (m_pSaveButton == nullptr)
        return 0;
    // Written on the header picture, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Called from Uninit once the frame is destroyed, so the pointers are only cleared and never
// followed.
void CSystemConfigWindow::ForgetControls() {
    m_pHeaderImage = nullptr;
    m_pHeading = m_pDomainLabel = m_pAddressLabel = m_pPortLabel = m_pModeLabel = m_pGuardLabel = nullptr;
    m_pTrayLabel = m_pAutoStartLabel = m_pLockLabel = m_pAutoLoginLabel = nullptr;
    m_pDomainEdit = m_pAddressEdit = m_pPortEdit = m_pLockEdit = nullptr;
    m_pModeCombo = m_pGuardCombo = nullptr;
    m_pTrayYes = m_pTrayNo = m_pAutoStartYes = m_pAutoStartNo = nullptr;
    m_pShowPasswordButton = m_pSaveButton = nullptr;
    m_pAutoLoginCheck = nullptr;
}

int CSystemConfigWindow::Show() {
    // A window that is already open is only raised. Loading again would throw away changes the
    // user has not saved yet.
    if (m_bCreated && !m_pWindow->GetFrameWidget()->isVisible())
        LoadConfig();
    return CSettingsWindow::Show();
}

// Fills the controls from the stored settings. Without a settings object it returns 0 and leaves
// them as they are; Show opens the window all the same.
int CSystemConfigWindow::LoadConfig() {
    CSystemConfig* settings = GetApplicationObjects().m_pSystemConfig;
    if (settings == nullptr)
        return 0;
    const std::wstring domain = settings->GetTessmorDomain();
    m_pDomainEdit->SetText(domain.empty() ? std::wstring(kUnbound) : domain);
    m_pAddressEdit->SetText(settings->GetTessmorServiceIP());
    m_pPortEdit->SetText(IntToText(settings->GetTessmorServicePort()));
    // The stored password (its hash) never reaches the edit.
    m_pLockEdit->SetText(settings->GetTessmorLockPassword().empty() ? std::wstring() : kPasswordSet);
    const std::wstring mode = settings->GetTessmorServiceMode();
    if (mode == kProcessMode)
        m_pModeCombo->SetSelection(0);
    else if (mode == kServiceMode)
        m_pModeCombo->SetSelection(1);
    else
        m_pModeCombo->SetSelection(-1);
    // Starts at 0 so that a value the getter does not fill in shows as no. Only exactly 1 counts
    // as yes, and the two buttons are set to opposite states.
    int autoStart = 0;
    settings->GetTessmorAutoStart(autoStart);
    m_pAutoStartYes->SetCheck(autoStart == 1 ? 1 : 0);
    m_pAutoStartNo->SetCheck(autoStart == 1 ? 0 : 1);
    int tray = 0;
    settings->GetTessmorTaskBarICO(tray);
    m_pTrayYes->SetCheck(tray == 1 ? 1 : 0);
    m_pTrayNo->SetCheck(tray == 1 ? 0 : 1);
    int guard = 0;
    settings->GetTessmorServiceGuard(guard);
    // A stored number without a list entry clears the selection, which CheckInput refuses, so an
    // unknown value is not quietly saved as off.
    if (!m_pGuardCombo->SelectByData(guard))
        m_pGuardCombo->SetSelection(-1);
    int autoLogin = 0;
    unsigned accountId = 0;
    std::wstring mobile, certificate;
    // Without a configuration file autoLogin stays 0 and the box is shown unchecked. Only the flag
    // is used here; the other values are read because the call returns them together.
    if (CApplicationConfigFile* config = GetApplicationObjects().m_pConfigFile)
        config->LoadCertificate(autoLogin, accountId, mobile, certificate);
    m_pAutoLoginCheck->SetCheck(autoLogin ? 1 : 0);
    return 1;
}

// Returns 1 when everything may be written. It stops at the first bad field with a message, before
// OnSaveClick has changed anything.
int CSystemConfigWindow::CheckInput() {
    const std::wstring domain = m_pDomainEdit->GetText();
    // The domain is optional: an empty edit and the placeholder both pass.
    if (!domain.empty() && domain != kUnbound) {
        const size_t colon = domain.find(L':');
        // Without a colon, find gives npos and substr takes the whole text as the host.
        // "host:8080" has its colon at 4 and splits into "host" and "8080".
        const std::wstring host = domain.substr(0, colon);
        const std::wstring port = colon == std::wstring::npos ? std::wstring() : domain.substr(colon + 1);
        if (!IsDomainText(host) || (!port.empty() && !IsNumberText(port, 0))) {
            ShowMessage(kBadDomain);
            return 0;
        }
    }
    const std::wstring address = m_pAddressEdit->GetText();
    if (address.empty()) {
        ShowMessage(kNoAddress);
        return 0;
    }
    if (!IsIPv4AddressText(address)) {
        ShowMessage(kBadAddress);
        return 0;
    }
    const std::wstring port = m_pPortEdit->GetText();
    if (port.empty()) {
        ShowMessage(kNoPort);
        return 0;
    }
    // A listen port is 1 to 65535.
    if (!IsNumberText(port, 0) || port.size() > 5 || TextToUInt(port) == 0 || TextToUInt(port) > kMaxPort) {
        ShowMessage(kBadPort);
        return 0;
    }
    if (m_pModeCombo->GetSelection() < 0) {
        ShowMessage(kNoMode);
        return 0;
    }
    if (m_pGuardCombo->GetSelection() < 0) {
        ShowMessage(kNoGuard);
        return 0;
    }
    const std::wstring password = m_pLockEdit->GetText();
    // An empty edit and the placeholder are no new password and skip the character test.
    if (!password.empty() && password != kPasswordSet) {
        std::wstring message;
        if (!CheckTextChars(password, TEXTCHARS_DIGIT | TEXTCHARS_UPPER | TEXTCHARS_LOWER, L"", message)) {
            ShowMessage(std::wstring(kBadLockPassword) + L"\n" + message);
            return 0;
        }
    }
    return 1;
}

// The window stays open after saving, whatever the result. A setting that fails does not undo
// those written before it.
int CSystemConfigWindow::OnSaveClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSystemConfigWindow*>(context);
    if (!self->CheckInput())
        return 1;
    CApplicationObjects& objects = GetApplicationObjects();
    CSystemConfig* settings = objects.m_pSystemConfig;
    const int autoStart = self->m_pAutoStartYes->GetCheck() == 1 ? 1 : 0;
    const std::wstring domain = self->m_pDomainEdit->GetText();
    const std::wstring address = self->m_pAddressEdit->GetText();
    const int port = int(TextToUInt(self->m_pPortEdit->GetText()));
    const std::wstring password = self->m_pLockEdit->GetText();
    // CheckInput has ruled out -1, so anything other than 0 is the service entry.
    const std::wstring mode = self->m_pModeCombo->GetSelection() == 0 ? kProcessMode : kServiceMode;
    std::wstring text;
    intptr_t guard = 0;
    self->m_pGuardCombo->GetItem(self->m_pGuardCombo->GetSelection(), text, guard);

    std::vector<std::wstring> failed;
    // Takes the result of one write and keeps the setting's name if it is 0. Without a settings
    // object the tests passed in are false, so those settings are reported as failed rather than
    // skipped.
    auto record = [&](int written, const wchar_t* name) {
        if (!written)
            failed.push_back(name);
    };
    // An untouched placeholder leaves the stored domain alone. An emptied edit is different: it is
    // written as an empty domain, which LoadConfig shows as the placeholder next time.
    if (domain != kUnbound)
        record(settings != nullptr && settings->SetTessmorDomain(domain), kDomainName);
    record(settings != nullptr && settings->SetTessmorServiceIP(address), kAddressName);
    record(settings != nullptr && settings->SetTessmorServicePort(port), kPortName);
    record(settings != nullptr && settings->SetTessmorServiceMode(mode), kModeName);
    // The placeholder means the password was not changed. Writing it would replace the real
    // password with the placeholder text.
    if (password != kPasswordSet)
        record(settings != nullptr && settings->SetTessmorLockPassword(password), kLockName);
    // Kept back instead of recorded at once, because the start with the session also depends on
    // SetAutoRun below and should be named only once.
    int autoStartWritten = settings != nullptr && settings->SetTessmorAutoStart(autoStart);
    record(settings != nullptr && settings->SetTessmorServiceGuard(int(guard)), kGuardName);

    CApplicationEnv* env = objects.m_pApplicationEnv;
    const std::wstring program = env != nullptr ? env->GetProgramPath() + env->GetProgramFileName() : L"";
    // Failing to switch on always counts. Failing to switch off counts only while an entry is
    // still there: with autoStart 0, SetAutoRun returning 0 and nothing found, the result of the
    // settings write stands.
    if (!SetAutoRun(kAutoRunName, program, autoStart) && (autoStart || IsAutoRunPresent()))
        autoStartWritten = 0;
    record(autoStartWritten, kAutoStartName);

    // The certificate is read back: its write is confirmed only by the file.
    int loginSaved = 0;
    CApplicationConfigFile* config = objects.m_pConfigFile;
    CTessmorUser* user = objects.m_pTessmorUser;
    if (config != nullptr && user != nullptr) {
        const int autoLogin = self->m_pAutoLoginCheck->GetCheck() == 1 ? 1 : 0;
        const std::wstring mobile = user->GetUserMobile();
        if (config->SaveCertificate(autoLogin, unsigned(user->GetUserAccountID()), mobile,
                                    user->GetUserCertificat())) {
            int storedFlag = 0;
            unsigned storedId = 0;
            std::wstring storedMobile, storedCertificate;
            // The write counts only if the file gives back the same flag and the same mobile
            // number.
            loginSaved = config->LoadCertificate(storedFlag, storedId, storedMobile, storedCertificate) &&
                         storedFlag == autoLogin && storedMobile == mobile;
        }
    }
    record(loginSaved, kAutoLoginName);

    if (failed.empty()) {
        self->ShowMessage(kSaved);
        return 1;
    }
    std::wstring message = kNotAllSaved;
    for (size_t i = 0; i < failed.size(); ++i)
        message += (i == 0 ? L"" : L"、") + failed[i];
    self->ShowMessage(message);
    return 1;
}

// Flips the masking of the lock edit. LoadConfig puts only the placeholder there, so unmasking
// shows that or newly typed text, never the stored password.
int CSystemConfigWindow::OnShowPasswordClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSystemConfigWindow*>(context);
    int masked = 0;
    self->m_pLockEdit->GetPassword(masked);
    self->m_pLockEdit->SetPassword(masked ? 0 : 1);
    return 1;
}

int CSystemConfigWindow::ClearControls() {
    m_pDomainEdit->SetText(L"");
    m_pAddressEdit->SetText(L"");
    m_pPortEdit->SetText(L"");
    m_pModeCombo->SetSelection(-1);
    // A lock password typed and not saved is not kept in the hidden window.
    m_pLockEdit->SetText(L"");
    return 1;
}

// Runs with the window being closed as context. The controls outlive the close, since only Uninit
// or the destructor destroys the frame, so they are cleared here for the next showing.
int CSystemConfigWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CSystemConfigWindow*>(context);
    self->ClearControls();
    // Ends the modal run, so that Show returns.
    UIPostQuitMessage(0);
    return 1;
}
