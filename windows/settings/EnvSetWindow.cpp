/*
 * Lets the user choose a database engine and its location, checks the choice and stores it in the
 * application's configuration. Show fills the controls with defaults or the stored setting; the
 * chosen engine then decides, through OnEngineChange, which of two group boxes in the same place
 * is visible. Testing and saving both start with CheckInput and go on to TestConnection, and
 * saving a file engine also needs ProbeFolder to pass. The configuration is touched only after
 * these checks. Saving and plain closing leave through the same OnClose, which posts the quit
 * message.
 */
#include "windows/settings/EnvSetWindow.h"

#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "database/DataBaseCtrl.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "ui/ShellFunctions.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QWidget>

namespace {

// The window's texts, in the order its checks run.
const wchar_t* const kNoEngine = L"请选择数据库引擎类型!";
const wchar_t* const kNoFolder = L"请设置数据库文件保存位置!";
const wchar_t* const kNoAddress = L"请设置数据库IP地址!";
const wchar_t* const kBadAddress = L"请输入正确的数据库IP地址!";
const wchar_t* const kNoPort = L"请设置数据库PORT端口!";
const wchar_t* const kBadPort = L"请输入正确的数据库PORT端口!";
const wchar_t* const kNoUser = L"请设置数据库连接账户!";
const wchar_t* const kNoPassword = L"请设置数据库连接密码!";
const wchar_t* const kTestFailed = L"测试连接数据库失败!";
const wchar_t* const kTestPassed = L"测试连接数据库成功!";
const wchar_t* const kSaveTestFailed = L"测试连接数据库失败!\n请确保数据库网络与权限可用!";
const wchar_t* const kFolderUnusable = L"数据库文件保存路径无法写入,请重新选择!";
const wchar_t* const kMessageCaption = L"信息";

const wchar_t* const kCaption = L"初始运行环境设置";
const wchar_t* const kWelcome = L"欢迎使用Brisq支付!\n检测到系统初次安装运行!\n请对系统运行环境进行设置";
const wchar_t* const kSectionTitle = L"私有化交易数据存储设置:";
const wchar_t* const kEngineLabel = L"数据库引擎类型:";
const wchar_t* const kSQLiteItem = L"SQLite数据库(默认-轻量便携)";
const wchar_t* const kMySQLItem = L"MySQL数据库(中型-普通商户)";
const wchar_t* const kSQLServerItem = L"SQLServer数据库(大型-平台商户)";
const wchar_t* const kPathLabel = L"数据库保存路径:";
const wchar_t* const kBrowse = L"浏览";
const wchar_t* const kExplain =
    L"Brisq支付是私有化聚合支付系统,所以您可以自由的设置交易数据存储位置,完整交易数据仅此一份由您"
    L"自己管理,如果您并不关心请直接使用默认选项.";
const wchar_t* const kAddressLabel = L"数据库的IP地址:";
const wchar_t* const kPortLabel = L"数据库PORT端口:";
const wchar_t* const kUserLabel = L"数据库连接账户:";
const wchar_t* const kPasswordLabel = L"数据库连接密码:";
const wchar_t* const kTest = L"测试连接";
const wchar_t* const kSave = L"保存设置";
const wchar_t* const kBrowseTitle = L"选择数据库文件保存路径";

constexpr int kBaseId = 34000;
constexpr int kWidth = 550;
constexpr int kHeight = 550;
constexpr unsigned kPicture = 142;
constexpr int kEditChars = 40;
// Shared by the file group and the server group, which lie on top of each other; no more than one
// may be visible at a time.
constexpr int kGroupX = 20;
constexpr int kGroupY = 275;
constexpr int kGroupWidth = 510;
constexpr int kGroupHeight = 160;
constexpr int kMaxPort = 65535;

} // namespace

int CEnvSetWindow::Init(CWindowsUI_Window* owner) {
    return InitWindow(owner);
}

// Builds the controls of both engine families once, so changing the engine only switches
// visibility and text typed in the hidden group is kept. No engine is selected here; LoadDefaults
// does that before the window is shown.
int CEnvSetWindow::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;

    m_pPicture = skin->CreateImage(m_pWindow, id++, L"VistaImage", 0, 10, 10, 320, 200);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->LoadFromResource(GetProgramInstance(), kPicture);
    // Must come before the welcome label is placed, since that label starts at the picture's
    // fitted right edge. With the edge at 330 the label starts at 342 and is 550 - 342 - 10 = 198
    // wide.
    m_pPicture->FitToImage();

    // Beside the picture; the lines wrap within the space left.
    const int welcomeX = RightOf(m_pPicture->GetHwnd()) + 12;
    m_pWelcomeLabel = skin->CreateLabel(m_pWindow, id++, L"VistaLabel", kWelcome, welcomeX, 30,
                                        kWidth - welcomeX - 10, 170);
    if (m_pWelcomeLabel == nullptr)
        return 0;
    m_pWindow->AddControl(m_pWelcomeLabel);
    m_pWelcomeLabel->SetFont(skin->GetFontType(L"宋体24B"));
    m_pWelcomeLabel->SetTextColor(kWindowBlack);
    m_pWelcomeLabel->SetAlign(0);
    m_pWelcomeLabel->SetTransparent(1);

    m_pSectionLabel = AddRowLabel(m_pWindow, id++, kSectionTitle, kGroupX, 228);
    if (m_pSectionLabel == nullptr)
        return 0;
    m_pSectionLabel->SetFont(skin->GetFontType(L"宋体16"));
    m_pSectionLabel->FitToText();

    constexpr int kEngineRow = 256;
    m_pEngineLabel = AddRowLabel(m_pWindow, id++, kEngineLabel, kGroupX, kEngineRow);
    if (m_pEngineLabel == nullptr)
        return 0;
    m_pEngineCombo = AddCombo(m_pWindow, id++, RightOf(m_pEngineLabel->GetHwnd()) + 6,
                              kEngineRow - kSettingsFieldHeight / 2, 300, kSettingsFieldHeight);
    if (m_pEngineCombo == nullptr)
        return 0;
    // Each item carries its database kind as data, and SelectedKind reads that rather than the
    // position or text. SQLite must stay first, though, because LoadDefaults selects index 0.
    m_pEngineCombo->AddItem(kSQLiteItem, DataBaseKind_SQLite);
    m_pEngineCombo->AddItem(kMySQLItem, DataBaseKind_MySQL);
    m_pEngineCombo->AddItem(kSQLServerItem, DataBaseKind_SQLServer);
    m_pEngineCombo->SetOnSelChange(OnEngineChange, this);

    m_pFileGroup =
        skin->CreateGroupBox(m_pWindow, id++, L"", L"", kGroupX, kGroupY + 10, kGroupWidth, kGroupHeight);
    if (m_pFileGroup == nullptr)
        return 0;
    m_pWindow->AddControl(m_pFileGroup);
    // Positions from here to the explanation are relative to the group box, not to the window.
    m_pPathLabel = AddRowLabel(m_pFileGroup, id++, kPathLabel, 15, 30);
    if (m_pPathLabel == nullptr)
        return 0;
    const int pathX = RightOf(m_pPathLabel->GetHwnd()) + 6;
    // The width cancels out the label's: the edit ends at 510 - 80 = 430 whatever pathX is. That
    // leaves room for the gap of 8 and the button of 55, which ends at 493.
    m_pPathEdit = AddEdit(m_pFileGroup, id++, pathX, 30 - kSettingsFieldHeight / 2, kGroupWidth - pathX - 80,
                          kSettingsFieldHeight, kEditChars);
    if (m_pPathEdit == nullptr)
        return 0;
    // The path is read-only, so after loading it changes only through the browse button, which
    // adds the closing slash.
    MakeValueField(m_pPathEdit);
    m_pBrowseButton = AddButton(m_pFileGroup, id++, kBrowse, RightOf(m_pPathEdit->GetHwnd()) + 8, 17, 55, 26);
    if (m_pBrowseButton == nullptr)
        return 0;
    m_pBrowseButton->SetOnClick(OnBrowseClick, this);
    m_pExplainLabel = skin->CreateLabel(m_pFileGroup, id++, L"VistaLabel", kExplain, 15, 55, 450, 100);
    if (m_pExplainLabel == nullptr)
        return 0;
    m_pFileGroup->AddControl(m_pExplainLabel);
    m_pExplainLabel->SetAlign(0);
    m_pExplainLabel->SetTransparent(1);

    // Takes exactly the rectangle of the file group.
    m_pServerGroup =
        skin->CreateGroupBox(m_pWindow, id++, L"", L"", kGroupX, kGroupY + 10, kGroupWidth, kGroupHeight);
    if (m_pServerGroup == nullptr)
        return 0;
    m_pWindow->AddControl(m_pServerGroup);
    // The table points at the members themselves, so the loops fill them directly. Its order sets
    // both the ids and the rows from top to bottom.
    const struct {
        const wchar_t* label;
        CWindowsUI_Label** labelControl;
        CWindowsUI_TextEdit** edit;
    } rows[] = {
        {kAddressLabel, &m_pAddressLabel, &m_pAddressEdit},
        {kPortLabel, &m_pPortLabel, &m_pPortEdit},
        {kUserLabel, &m_pUserLabel, &m_pUserEdit},
        {kPasswordLabel, &m_pPasswordLabel, &m_pPasswordEdit},
    };
    // The edits line up after the widest label.
    int row = 28;
    // Grows to the widest label's right edge plus 6: labels ending at 118, 125 and 120 give 131.
    // The edits are created at 0 and moved only once all labels have been measured.
    int editX = 0;
    for (const auto& entry : rows) {
        *entry.labelControl = AddRowLabel(m_pServerGroup, id++, entry.label, 15, row);
        if (*entry.labelControl == nullptr)
            return 0;
        editX = std::max(editX, RightOf((*entry.labelControl)->GetHwnd()) + 6);
        *entry.edit = AddEdit(m_pServerGroup, id++, 0, row - kSettingsFieldHeight / 2, 220,
                              kSettingsFieldHeight, kEditChars);
        if (*entry.edit == nullptr)
            return 0;
        // The rows sit at 28, 62, 96 and 130, which leaves row at 164 after the loop; the test
        // button's position below depends on that final value.
        row += 34;
    }
    for (const auto& entry : rows)
        (*entry.edit)->GetHwnd()->move(editX, (*entry.edit)->GetHwnd()->y());
    m_pPasswordEdit->SetPassword(1);
    // Row is 164 here, so the button starts at 116 and, being 28 high, centres on 130, the
    // password's row.
    m_pTestButton =
        AddButton(m_pServerGroup, id++, kTest, RightOf(m_pPasswordEdit->GetHwnd()) + 20, row - 48, 90, 28);
    if (m_pTestButton == nullptr)
        return 0;
    m_pTestButton->SetOnClick(OnTestClick, this);
    // Hidden until an engine that needs a server is chosen, so the two groups do not cover each
    // other from the start.
    m_pServerGroup->SetVisible(0);

    // Centred at (550 - 110) / 2 = 220, and 19 below the groups, which end at 285 + 160 = 445.
    m_pSaveButton = AddButton(m_pWindow, id++, kSave, (kWidth - 110) / 2, 464, 110, 32, OnSaveClick, this);
    if (m_pSaveButton == nullptr)
        return 0;
    return 1;
}

// Clears the pointers without destroying anything. The stored-setting flag is left alone, so it
// outlives the controls.
void CEnvSetWindow::ForgetControls() {
    m_pPicture = nullptr;
    m_pWelcomeLabel = m_pSectionLabel = m_pEngineLabel = m_pPathLabel = m_pExplainLabel = nullptr;
    m_pAddressLabel = m_pPortLabel = m_pUserLabel = m_pPasswordLabel = nullptr;
    m_pEngineCombo = nullptr;
    m_pFileGroup = m_pServerGroup = nullptr;
    m_pPathEdit = m_pAddressEdit = m_pPortEdit = m_pUserEdit = m_pPasswordEdit = nullptr;
    m_pBrowseButton = m_pTestButton = m_pSaveButton = nullptr;
}

int CEnvSetWindow::Show() {
    // Values are loaded only while the window is hidden; a call on a visible window must not
    // overwrite what the user has typed. When the stored setting cannot be loaded, the defaults
    // take its place.
    if (m_bCreated && !m_pWindow->GetFrameWidget()->isVisible()) {
        if (!m_bStoredSetting || !LoadStoredSetting())
            LoadDefaults();
    }
    return CSettingsWindow::Show();
}

int CEnvSetWindow::LoadDefaults() {
    m_pEngineCombo->SetSelection(0);
    // Called directly so that the visible group matches the selection, without relying on
    // SetSelection to raise the change callback.
    OnEngineChange(m_pEngineCombo, this);
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    // Without an environment object the path stays empty, and CheckInput then insists on a folder
    // being picked. The server edits are not touched here.
    m_pPathEdit->SetText(env != nullptr ? env->GetUserDataPath() : std::wstring());
    return 1;
}

int CEnvSetWindow::LoadStoredSetting() {
    const CApplicationConfigFile* config = GetApplicationObjects().m_pConfigFile;
    if (config == nullptr)
        return 0;
    // The defaults go in first, so whatever the stored setting lacks still has a usable value.
    LoadDefaults();
    // The kind the list offers (a kind it does not offer keeps the default SQLite), then every
    // value as stored; the password stays in its masked edit.
    const int kind = config->GetDataBaseType();
    for (int index = 0; index < m_pEngineCombo->GetCount(); ++index) {
        std::wstring text;
        intptr_t data = 0;
        if (m_pEngineCombo->GetItem(index, text, data) && int(data) == kind) {
            m_pEngineCombo->SetSelection(index);
            OnEngineChange(m_pEngineCombo, this);
            break;
        }
    }
    // An empty stored path keeps the default folder set by LoadDefaults.
    if (!config->GetDataBasePath().empty())
        m_pPathEdit->SetText(config->GetDataBasePath());
    m_pAddressEdit->SetText(config->GetDataBaseIP());
    // Port 0 stands for none and is shown as an empty edit, so CheckInput asks for a port instead
    // of calling 0 a wrong one.
    m_pPortEdit->SetText(config->GetDataBasePort() != 0 ? std::to_wstring(config->GetDataBasePort())
                                                        : std::wstring());
    m_pUserEdit->SetText(config->GetDataBaseUserName());
    m_pPasswordEdit->SetText(config->GetDataBaseUserPass());
    return 1;
}

// Gives the kind of the selected item, or -1 without a selection. The callers test for a negative
// result, so no database kind may be negative.
int CEnvSetWindow::SelectedKind() {
    const int index = m_pEngineCombo->GetSelection();
    if (index < 0)
        return -1;
    std::wstring text;
    intptr_t data = 0;
    m_pEngineCombo->GetItem(index, text, data);
    return int(data);
}

// Runs both as the list's callback and as a direct call after a selection made in code; the
// control argument is unused, so only the context matters. Without a selection the groups stay as
// they are.
int CEnvSetWindow::OnEngineChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CEnvSetWindow*>(context);
    const int kind = self->SelectedKind();
    if (kind < 0)
        return 1;
    // Both are hidden before one is shown, because they overlap. A kind that matches neither
    // branch leaves both hidden.
    self->m_pFileGroup->SetVisible(0);
    self->m_pServerGroup->SetVisible(0);
    if (kind == DataBaseKind_Access || kind == DataBaseKind_SQLite)
        self->m_pFileGroup->SetVisible(1);
    else if (kind == DataBaseKind_SQLServer || kind == DataBaseKind_MySQL)
        self->m_pServerGroup->SetVisible(1);
    return 1;
}

int CEnvSetWindow::OnBrowseClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEnvSetWindow*>(context);
    std::wstring folder;
    // Cancelling keeps the present path. The empty test also protects back() below, which is
    // undefined on an empty string.
    if (!BrowseForFolder(kBrowseTitle, self->m_pWindow->GetHwnd(), folder) || folder.empty())
        return 1;
    // "/data/pay" becomes "/data/pay/", while the root "/" stays as it is.
    if (folder.back() != L'/')
        folder += L'/';
    self->m_pPathEdit->SetText(folder);
    return 1;
}

// With owned 0 the box has no owner window; with 1 it belongs to this window. CheckInput uses 0,
// the results of testing and saving use 1.
void CEnvSetWindow::ShowMessage(const std::wstring& text, int owned) {
    UIMessageBox(owned ? m_pWindow->GetHwnd() : nullptr, text, kMessageCaption, MB_OK);
}

// Stops at the first problem and shows one message for it, so the order of the checks is the order
// in which the user is led through the fields. Returns 1 only when the fields of the selected kind
// have passed; those of the other group are not looked at.
int CEnvSetWindow::CheckInput() {
    const int kind = SelectedKind();
    if (kind < 0) {
        ShowMessage(kNoEngine, 0);
        return 0;
    }
    if (kind == DataBaseKind_Access || kind == DataBaseKind_SQLite) {
        // Only presence is checked here; whether the folder can be written is left to ProbeFolder
        // when saving.
        if (m_pPathEdit->GetText().empty()) {
            ShowMessage(kNoFolder, 0);
            return 0;
        }
        return 1;
    }
    // A kind that is neither file nor server is refused without a message.
    if (kind != DataBaseKind_SQLServer && kind != DataBaseKind_MySQL)
        return 0;
    const std::wstring address = m_pAddressEdit->GetText();
    const std::wstring port = m_pPortEdit->GetText();
    if (address.empty()) {
        ShowMessage(kNoAddress, 0);
        return 0;
    }
    // The one host name accepted is localhost, in lower case; anything else must be an IPv4
    // address.
    if (address != L"localhost" && !IsIPv4AddressText(address)) {
        ShowMessage(kBadAddress, 0);
        return 0;
    }
    if (port.empty()) {
        ShowMessage(kNoPort, 0);
        return 0;
    }
    // A port is 1 to 65535.
    if (!IsNumberText(port, 0) || port.size() > 5 || TextToUInt(port) == 0 || TextToUInt(port) > kMaxPort) {
        // Reached by 0, 70000 or 655350, for example. The length is tested before the conversion,
        // so no more than five digits are ever converted.
        ShowMessage(kBadPort, 0);
        return 0;
    }
    if (m_pUserEdit->GetText().empty()) {
        ShowMessage(kNoUser, 0);
        return 0;
    }
    if (m_pPasswordEdit->GetText().empty()) {
        ShowMessage(kNoPassword, 0);
        return 0;
    }
    return 1;
}

// Runs on the calling thread, so the click handlers wait until Open has returned. The text behind
// errorText is written only when Open fails, and errorText may be null.
int CEnvSetWindow::TestConnection(int kind, const std::wstring& address, unsigned port,
                                  const std::wstring& user, const std::wstring& password,
                                  std::wstring* errorText) {
    if (kind == DataBaseKind_Access || kind == DataBaseKind_SQLite)
        return 1;
    std::wstring connectString;
    // Everything but SQL Server is taken for MySQL here; the file kinds have left above and
    // CheckInput refuses unknown ones before the handlers call this.
    if (kind == DataBaseKind_SQLServer)
        connectString = CDataBaseCtrl::MakeSQLServerConnectString(address, int(port), user, password, L"");
    else
        connectString =
            CDataBaseCtrl::MakeMySQLConnectString(kMySQLDriverName, address, int(port), user, password, L"");
    CDataBaseCtrl connection;
    // A failure here leaves the error text empty, so the callers show their general message alone.
    if (!connection.Init(kind))
        return 0;
    const int opened = connection.Open(connectString);
    // The driver's text has to be fetched before Uninit ends the connection.
    if (!opened && errorText != nullptr)
        connection.GetLastErrorText(*errorText);
    connection.Uninit();
    return opened;
}

// A folder created here stays, even when the probe in it then fails.
int CEnvSetWindow::ProbeFolder(const std::wstring& folder) {
    // The folder goes into Config.ini as code page 936 text.
    if (folder.empty() || !IsCodePage936Text(folder))
        return 0;
    const std::filesystem::path path(WideToUtf8(folder));
    std::error_code ec;
    // The error code overloads keep file system failures from throwing. The code itself is not
    // examined: is_directory below settles it alike for a new folder, an existing one and a failed
    // creation.
    std::filesystem::create_directories(path, ec);
    if (!std::filesystem::is_directory(path, ec))
        return 0;
    // A new file under a name no one can guess, made by this call alone: a link or file planted
    // in the folder is never written through.
    std::string probe = (path / ".BrisqPayProbe-XXXXXX").string();
    // mkostemp replaces the six X characters in place, so the buffer must be writable and holds
    // the real name for unlink afterwards. O_CLOEXEC keeps the descriptor out of programs started
    // meanwhile.
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return 0;
    static const char kProbeText[] = "BrisqPay";
    // The size less one drops the closing zero, 9 - 1 = 8 bytes. A short write, as on a full disk,
    // counts as failure.
    const bool written = write(fd, kProbeText, sizeof kProbeText - 1) == ssize_t(sizeof kProbeText - 1);
    // Kept apart from the write result so that the descriptor is closed either way; close can
    // itself report a late write error. The unlink below also runs in both cases, so no probe is
    // left behind.
    const bool closed = close(fd) == 0;
    unlink(probe.c_str());
    return written && closed ? 1 : 0;
}

int CEnvSetWindow::OnTestClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEnvSetWindow*>(context);
    // CheckInput has already told the user what is missing.
    if (!self->CheckInput())
        return 1;
    // Stays empty unless the driver gives a reason; a reason is put on a new line under the
    // general message.
    std::wstring error;
    const int connected = TestConnection(
        self->SelectedKind(), self->m_pAddressEdit->GetText(), TextToUInt(self->m_pPortEdit->GetText()),
        self->m_pUserEdit->GetText(), self->m_pPasswordEdit->GetText(), &error);
    if (!connected)
        self->ShowMessage(error.empty() ? std::wstring(kTestFailed) : kTestFailed + (L"\n" + error), 1);
    else
        self->ShowMessage(kTestPassed, 1);
    return 1;
}

int CEnvSetWindow::OnSaveClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CEnvSetWindow*>(context);
    if (!self->CheckInput())
        return 1;
    // The fields are read once, so the values tested are the very ones stored.
    const int kind = self->SelectedKind();
    const std::wstring folder = self->m_pPathEdit->GetText();
    const std::wstring address = self->m_pAddressEdit->GetText();
    const unsigned port = TextToUInt(self->m_pPortEdit->GetText());
    const std::wstring user = self->m_pUserEdit->GetText();
    const std::wstring password = self->m_pPasswordEdit->GetText();
    std::wstring error;
    // Tested again on every save, whether or not the test button was used. On failure the window
    // stays open with the input intact.
    if (!TestConnection(kind, address, port, user, password, &error)) {
        self->ShowMessage(error.empty() ? std::wstring(kSaveTestFailed) : kSaveTestFailed + (L"\n" + error),
                          1);
        return 1;
    }
    // The server kinds skip the probe, as the folder plays no part in their connection.
    if ((kind == DataBaseKind_Access || kind == DataBaseKind_SQLite) && !ProbeFolder(folder)) {
        self->ShowMessage(kFolderUnusable, 1);
        return 1;
    }
    CApplicationConfigFile* config = GetApplicationObjects().m_pConfigFile;
    if (config != nullptr) {
        // The fields of the group not in use are stored as well, without having been checked, so
        // LoadStoredSetting can bring them back if the engine is changed later.
        config->SetDataBaseType(kind);
        config->SetDataBasePath(folder);
        config->SetDataBaseIP(address);
        config->SetDataBasePort(port);
        config->SetDataBaseUserName(user);
        config->SetDataBaseUserPass(password);
    }
    // Takes the same way out as the user closing the window, so the end of the modal run does not
    // tell whether anything was saved.
    self->m_pWindow->Close();
    return 1;
}

// Closing by hand discards the input without asking, as nothing is stored outside OnSaveClick.
int CEnvSetWindow::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
