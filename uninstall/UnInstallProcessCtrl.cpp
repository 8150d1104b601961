/*
 * Carries out an uninstall from the registry entry to the list of what could not be removed. After
 * Init, Start reads and checks the entry; StartUninstall then collects the user's answers on the
 * window's thread, stops the running programs and launches a worker. The worker sends the
 * feedback, moves the progress bar, runs the removal steps and posts the finish page back to the
 * window. The page number is shared by both threads and doubles as the stop signal, since the
 * worker gives up before the removal once page 2 is left. Uninit or the destructor joins the
 * worker.
 */
#include "uninstall/UnInstallProcessCtrl.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/RegisteryCtrl.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"
#include "uninstall/ApplicationEnv.h"
#include "uninstall/FolderRemoval.h"
#include "uninstall/MainWindow.h"
#include "uninstall/ProgramStopper.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinEditUI.h"
#include "uninstall/SkinOptionUI.h"
#include "uninstall/SkinWindowUI.h"
#include "uninstall/UnInstallHooks.h"

#include <chrono>
#include <mutex>
#include <set>
#include <system_error>

const wchar_t* const CUnInstallProcessCtrl::kUninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const wchar_t* const CUnInstallProcessCtrl::kProductKeyName = L"BrisqPaySystem";
const wchar_t* const CUnInstallProcessCtrl::kProgramList =
    L"BrisqPayClient.exe|BrisqPayService.exe|BrisqPayUpdate.exe";
const wchar_t* const CUnInstallProcessCtrl::kShortcutName = L"Brisq支付控制台.desktop";
const wchar_t* const CUnInstallProcessCtrl::kMenuFolderName = L"Brisq支付系统";
const wchar_t* const CUnInstallProcessCtrl::kSystemAutoRunName = L"Brisq支付系统";
const wchar_t* const CUnInstallProcessCtrl::kConsoleAutoRunName = L"Brisq支付客户端";

namespace {

// The controls each page shows (CloseBtn apart).
const std::vector<std::wstring> kPageControls[4] = {
    {L"Banner1", L"CaseLab", L"CaseReInstall", L"CaseClearRubbish", L"CaseUnInstall", L"TipBKImage",
     L"CaseDesc", L"TipLab", L"ConfirmBtn", L"CancelBtn"},
    {L"Banner2", L"CauseLab", L"CauseCbx1", L"CauseCbx2", L"CauseCbx3", L"CauseCbx4", L"CauseCbx5",
     L"ContactLab", L"ContactInfo", L"UnInstallBtn"},
    {L"Banner3", L"ProgressDesc", L"ProgressBKImage", L"ProgressHeadImage", L"ProgressMiddleImage",
     L"ProgressTailImage"},
    {L"Banner4", L"FinishBanner", L"FinishDesc", L"FinishBtn"},
};

// The two built-in association lists ("|" between items, "#" between fields) are empty.
const wchar_t* const kClassesRootKeys = L"";
const wchar_t* const kFileAssociations = L"";

// BuildFeedbackTarget refuses a longer target as a whole instead of cutting it.
const size_t kMaxFeedbackTargetChars = 254;

// The machine's auto-start key; beside each of its values an autostart entry "<name>.desktop".
const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// Guards m_leftOver, which the window's thread fills while stopping programs and the worker fills
// while removing.
std::mutex g_leftOverMutex;

// Without a hook the result is 0, which a yes/no question reads as No.
int ShowMessage(QWidget* owner, const std::wstring& text, int question) {
    UnInstallHooks& hooks = GetUnInstallHooks();
    return hooks.messageBox ? hooks.messageBox(owner, text, question) : 0;
}

// Returns 0 both for a missing value and for one that is too long; tooLong tells the two apart.
// capacity leaves room for a terminator, so a capacity of 10 accepts at most 9 characters. field
// changes only on success.
int QueryText(CRegisteryCtrl& registry, HKEY key, const wchar_t* name, size_t capacity, std::wstring& field,
              int& tooLong) {
    std::wstring text;
    if (!registry.QueryStringValue(key, name, text)) {
        return 0;
    }
    if (text.size() >= capacity) {
        tooLong = 1;
        return 0;
    }
    field = text;
    return 1;
}

// Accepts ASCII letters, digits, dot, hyphen and underscore, which need no encoding in a query.
// Empty text passes too.
bool IsPlainQueryValue(const std::wstring& text) {
    for (wchar_t c : text) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                           c == L'.' || c == L'-' || c == L'_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

} // namespace

CUnInstallProcessCtrl::CUnInstallProcessCtrl() = default;

CUnInstallProcessCtrl::~CUnInstallProcessCtrl() {
    // Destroying a std::thread that is still joinable would end the program.
    WaitForWorker();
}

// Neither object is owned here. Both must live until the worker has been joined, because the
// worker uses them.
int CUnInstallProcessCtrl::Init(CApplicationEnv* env, CMainWindow* window) {
    m_env = env;
    m_window = window;
    InitWinSock(2, 2);
    m_init = 1;
    return 1;
}

int CUnInstallProcessCtrl::Uninit() {
    // The worker may still be sending, so it is joined before the network is shut down.
    WaitForWorker();
    UninitWinSock();
    m_init = 0;
    return 1;
}

int CUnInstallProcessCtrl::Start() {
    ShowPage(0);
    m_info = std::make_unique<UnInstallInfo>();
    m_startFailure = kStartOk;
    if (!ReadUninstallEntry()) {
        // ReadUninstallEntry sets the reason itself when it refuses an entry; any other failure is
        // reported as no entry.
        if (m_startFailure == kStartOk) {
            m_startFailure = kNoEntry;
        }
        return 0;
    }
    return 1;
}

int CUnInstallProcessCtrl::ReadUninstallEntry() {
    if (!m_info) {
        return 0;
    }
    // The folder and its identity are reset first, so a failed read leaves no result of an earlier
    // check behind.
    m_installFolder.clear();
    m_installIdentity = FolderIdentity();
    CRegisteryCtrl registry;
    HKEY parent = registry.OpenKey(HKEY_LOCAL_MACHINE, kUninstallKey);
    if (parent == nullptr) {
        return 0;
    }
    HKEY key = registry.OpenKey(parent, kProductKeyName);
    if (key == nullptr) {
        registry.CloseKey(parent);
        return 0;
    }
    // Filled as a local and copied to m_info only after every check has passed, so m_info never
    // holds half an entry.
    UnInstallInfo info;
    std::wstring language;
    int tooLong = 0;
    // Every value is required. The chain stops at the first one that is missing or too long, and
    // the keys are closed afterwards in either case.
    const int complete =
        QueryText(registry, key, L"DisplayName", UnInstallInfo::kNameChars, info.DisplayName, tooLong) &&
        QueryText(registry, key, L"DisplayVersion", UnInstallInfo::kVersionChars, info.DisplayVersion,
                  tooLong) &&
        registry.QueryDWordValue(key, L"VersionMajor", info.VersionMajor) &&
        registry.QueryDWordValue(key, L"VersionMinor", info.VersionMinor) &&
        QueryText(registry, key, L"UninstallString", UnInstallInfo::kPathChars, info.UninstallString,
                  tooLong) &&
        QueryText(registry, key, L"DisplayIcon", UnInstallInfo::kPathChars, info.DisplayIcon, tooLong) &&
        QueryText(registry, key, L"InstallLocation", UnInstallInfo::kPathChars, info.InstallLocation,
                  tooLong) &&
        registry.QueryDWordValue(key, L"NoModify", info.NoModify) &&
        registry.QueryDWordValue(key, L"NoRepair", info.NoRepair) &&
        QueryText(registry, key, L"Publisher", UnInstallInfo::kNameChars, info.Publisher, tooLong) &&
        QueryText(registry, key, L"Language", UnInstallInfo::kNameChars, language, tooLong);
    registry.CloseKey(key);
    registry.CloseKey(parent);
    // Tested before complete, because a value that is too long also leaves the entry incomplete
    // but has its own message and failure code.
    if (tooLong) {
        m_startFailure = kRefusedEntry;
        ShowMessage(nullptr, L"卸载信息中的数值过长,无法卸载!", 0);
        return 0;
    }
    if (!complete) {
        return 0;
    }
    // The language is stored as text in the registry, unlike the version numbers, and is converted
    // here.
    info.Language = TextToUInt(language);
    std::wstring reason;
    // Besides the verdict this yields the folder's path and identity. Stopping programs works from
    // both, and DeleteInstallFolder compares against them before it removes anything.
    if (!CheckInstallFolder(info.InstallLocation, m_installFolder, reason, &m_installIdentity)) {
        m_startFailure = kRefusedEntry;
        ShowMessage(
            nullptr,
            L"卸载信息中的安装目录无效(" + reason + L"),为安全起见不做任何删除:\n" + info.InstallLocation, 0);
        return 0;
    }
    *m_info = info;
    return 1;
}

int CUnInstallProcessCtrl::ShowPage(int page) {
    if (page < 0 || page > 3) {
        return 0;
    }
    // Stored even without a window, because the worker reads the page number to decide whether to
    // go on.
    m_page.store(page);
    if (m_window == nullptr) {
        return 1;
    }
    // All controls but the close button are hidden first, so the step from one page to another
    // needs no knowledge of the page before.
    for (int i = 0; i < CMainWindow::kControlCount; ++i) {
        CSkinControlUI* control = m_window->GetControl(CMainWindow::kControlNames[i]);
        if (control != nullptr && std::wstring(CMainWindow::kControlNames[i]) != L"CloseBtn") {
            control->setVisible(false);
        }
    }
    for (const std::wstring& name : kPageControls[page]) {
        if (CSkinControlUI* control = m_window->GetControl(name)) {
            control->setVisible(true);
        }
    }
    if (CSkinControlUI* close = m_window->GetControl(L"CloseBtn")) {
        // The close button is there only on pages 0 and 1, before the removal starts.
        close->setVisible(page < 2);
    }
    return 1;
}

// Has to run on the window's thread, since it reads controls and shows message boxes. It succeeds
// once: m_workerStarted is never reset, but it stays 0 when the thread cannot be created, so the
// user can try again.
int CUnInstallProcessCtrl::StartUninstall() {
    if (m_workerStarted || !m_info || m_window == nullptr) {
        return 0;
    }
    // What the feedback reports, copied while the controls are the window thread's.
    m_ticked.clear();
    for (int i = 1; i <= 5; ++i) {
        CSkinOptionUI* box = m_window->GetOption(L"CauseCbx" + std::to_wstring(i));
        if (box != nullptr && box->GetCheck()) {
            m_ticked.push_back(i);
        }
    }
    CSkinEditUI* contact = m_window->GetContactEdit();
    m_contact = contact != nullptr ? contact->GetText() : std::wstring();

    // The user's trade records go only when the user says so, by name.
    m_deleteTradeDatabase = 0;
    // The paths found are relative to the data folder; DeleteDataFolder later compares them in
    // that form.
    FindTradeDatabases(WideToUtf8(DataFolder()), m_tradeDatabases);
    if (!m_tradeDatabases.empty()) {
        std::wstring list;
        for (const std::string& relative : m_tradeDatabases) {
            list += DataFolder() + Utf8ToWide(relative) + L"\n";
        }
        // Only a Yes sets the flag. With No, or with no message box hook, the databases are kept.
        m_deleteTradeDatabase = ShowMessage(m_window->GetWindow(),
                                            L"卸载将删除您的交易数据库:\n" + list +
                                                L"删除后交易记录将无法恢复。是否同时删除交易数据库?\n"
                                                L"(选择“否”将保留交易数据库)",
                                            1);
    }

    StopRunningPrograms();
    // The page must be 2 before the thread starts, because the worker returns as soon as it sees
    // another page.
    ShowPage(2);
    try {
        m_worker = std::thread(&CUnInstallProcessCtrl::UninstallThreadProc, this);
    } catch (const std::system_error&) {
        ShowMessage(m_window->GetWindow(), L"无法启动卸载任务,请稍后重试!", 0);
        ShowPage(1);
        return 0;
    }
    m_workerStarted = 1;
    return 1;
}

int CUnInstallProcessCtrl::StopRunningPrograms() {
    std::vector<std::wstring> names;
    SplitText(kProgramList, L"|", names);
    // Without an environment the wait is 3000 milliseconds.
    const int waitMs = m_env != nullptr ? m_env->GetSettings().processWaitMs : 3000;
    m_endedPrograms.clear();
    std::vector<ProgramLeftRunning> leftRunning;
    // A process that cannot be ended stays; the removal goes on all the same, and the finish page
    // names what still runs.
    const int result = StopInstalledPrograms(names, m_installFolder, m_installIdentity, waitMs,
                                             &m_endedPrograms, &leftRunning);
    const std::wstring location = m_info ? m_info->InstallLocation : Utf8ToWide(m_installFolder);
    if (result == kStopProgramsFolderChanged) {
        // Nothing is ended in a folder other than the one checked.
        AddLeftOver(location + L"(安装目录在检查后已被更换,其中的程序未被结束)");
    } else if (result == kStopProgramsFailed) {
        AddLeftOver(location + L"(无法读取正在运行的程序,其中的程序未被结束)");
    }
    // Each program left running gets its own line: process 1234 that could not be ended reads as
    // its path followed by "(进程 1234 无法结束,仍在运行)".
    for (const ProgramLeftRunning& program : leftRunning) {
        const std::wstring process = L"进程 " + std::to_wstring(program.pid) + L" ";
        AddLeftOver(Utf8ToWide(program.exePath) + L"(" + process +
                    (program.reason == ProgramLeftRunning::kExecutableDeleted
                         ? L"的程序文件已被删除,无法确认属于本软件,未被结束)"
                         : L"无法结束,仍在运行)"));
    }
    return 1;
}

int CUnInstallProcessCtrl::WaitForWorker() {
    if (m_worker.joinable()) {
        // Leaving page 2 makes the worker return at its next check. Once the removal steps have
        // begun they run to their end, and join waits for them. A second call finds nothing to
        // join.
        m_page.store(0);
        m_worker.join();
    }
    return 1;
}

int CUnInstallProcessCtrl::FreeUninstallInfo() {
    // The worker reads m_info without a lock, so this must not run while it is active. Afterwards
    // StartUninstall refuses to start, and DeleteInstallFolder leaves the folder alone.
    m_info.reset();
    return 1;
}

int CUnInstallProcessCtrl::OpenDownloadPage() {
    std::wstring host = m_env != nullptr ? m_env->GetSettings().downloadHost : L"";
    int port = m_env != nullptr ? m_env->GetSettings().downloadPort : 80;
    // Port 80 is left out of the address, while 8080 would add ":8080" after the host.
    std::wstring url =
        L"http://" + host + (port == 80 ? L"" : L":" + std::to_wstring(port)) + L"/software/download.php";
    UnInstallHooks& hooks = GetUnInstallHooks();
    if (hooks.openUrl) {
        hooks.openUrl(url);
    }
    return 1;
}

int CUnInstallProcessCtrl::RestoreInitialState() {
    ShowMessage(m_window != nullptr ? m_window->GetWindow() : nullptr,
                L"恢复到初始状态没有可执行的操作,未做任何更改。\n如需修复客户端,请选择“我需要重新安装.”。",
                0);
    return 0;
}

void CUnInstallProcessCtrl::PostProgress(int width) {
    if (m_window == nullptr) {
        return;
    }
    // The pointer is copied so that the queued call depends on the window and not on this object.
    CMainWindow* window = m_window;
    window->PostToWindow([window, width] {
        if (CSkinControlUI* middle = window->GetControl(L"ProgressMiddleImage")) {
            // QRect includes both corner points, hence the - 1. A width of 9 puts the middle piece
            // at x 54 to 62 and the tail right after it at 63 to 72.
            middle->SetPos(QRect(QPoint(54, 263), QPoint(54 + width - 1, 279)));
        }
        if (CSkinControlUI* tail = window->GetControl(L"ProgressTailImage")) {
            tail->SetPos(QRect(QPoint(54 + width, 263), QPoint(64 + width - 1, 279)));
        }
    });
}

void CUnInstallProcessCtrl::UninstallThreadProc(CUnInstallProcessCtrl* self) {
    // Sent before the first progress step, so the bar does not move until this call returns.
    self->SendUninstallFeedback();
    const int stepMs = self->m_env != nullptr ? self->m_env->GetSettings().progressStepMs : 30;
    // The bar is only paced and measures no work: 50 steps of 30 milliseconds take about 1.5
    // seconds, and nothing has been removed yet.
    for (int percent = 2; percent <= 100; percent += 2) {
        if (self->m_page.load() != 2) {
            return;
        }
        // Scales percent to pixels and cuts the fraction: 2 gives 9 (from 9.52) and 98 gives 466
        // (from 466.48).
        self->PostProgress(static_cast<int>(percent * 4.76));
        if (stepMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        }
    }
    // Last chance to call the removal off; it catches a page change during the final sleep.
    if (self->m_page.load() != 2) {
        return;
    }
    self->RunRemovalSteps();
    if (self->m_window == nullptr) {
        self->m_page.store(3);
        return;
    }
    // The list is copied into the queued call, which runs on the window's thread after the removal
    // is done.
    const std::vector<std::wstring> leftOver = self->GetLeftOver();
    CMainWindow* window = self->m_window;
    self->m_window->PostToWindow([self, window, leftOver] {
        self->ShowPage(3);
        if (!leftOver.empty()) {
            std::wstring text = L"以下内容没有删除,请确认后手动删除:\n";
            for (const std::wstring& line : leftOver) {
                text += line + L"\n";
            }
            ShowMessage(window->GetWindow(), text, 0);
        }
    });
}

// The results of the steps are not looked at, so one that fails does not hold up the next; what
// could not be removed is noted in the left-over list. The uninstall key can go before the
// installation folder because the folder's location is already held in m_info.
int CUnInstallProcessCtrl::RunRemovalSteps() {
    SendUninstallReport();
    DeleteDataFolder();
    DeleteShortcuts();
    RemoveAssociations();
    DeleteUninstallKey();
    DeleteInstallFolder();
    return 1;
}

std::wstring CUnInstallProcessCtrl::DataFolder() const {
    std::wstring folder;
    GetAppDataFolder(folder, 0);
    // The name is appended directly, so GetAppDataFolder has to deliver a path that ends in a
    // separator.
    return folder + L"BrisqPayData/";
}

int CUnInstallProcessCtrl::DeleteDataFolder() {
    const std::wstring folder = DataFolder();
    std::set<std::string> keep;
    // keep stays empty when the user agreed to the deletion, and then no file is spared.
    if (!m_deleteTradeDatabase) {
        keep.insert(m_tradeDatabases.begin(), m_tradeDatabases.end());
    }
    std::vector<std::wstring> left;
    const int removed = DeleteFolderTree(
        WideToUtf8(folder), [&keep](const std::string& relative) { return keep.count(relative) != 0; },
        nullptr, &left);
    if (!removed) {
        AddLeftOvers(folder, left);
    }
    return 1;
}

// Handles the desktop, the programs menu and the startup folder independently. When one of these
// folders cannot be determined, its part is skipped without a left-over line.
int CUnInstallProcessCtrl::DeleteShortcuts() {
    std::wstring desktop;
    if (GetDesktopFolder(0, desktop)) {
        const std::wstring shortcut = desktop + kShortcutName;
        if (!DeleteShortcutFile(WideToUtf8(shortcut))) {
            AddLeftOver(shortcut);
        }
    }
    std::wstring programs;
    if (GetProgramsFolderPath(0, programs)) {
        // The shortcut, then the folder when it is empty; a link in its place goes as a link.
        const std::wstring menuFolder = programs + kMenuFolderName;
        if (!DeleteMenuFolder(WideToUtf8(menuFolder), WideToUtf8(kShortcutName))) {
            AddLeftOver(menuFolder + L"/" + kShortcutName);
        }
    }
    std::wstring startup;
    if (GetStartupFolderPath(0, startup)) {
        const std::wstring shortcut = startup + kShortcutName;
        if (!DeleteShortcutFile(WideToUtf8(shortcut))) {
            AddLeftOver(shortcut);
        }
    }
    return 1;
}

int CUnInstallProcessCtrl::RemoveAssociations() {
    std::vector<std::wstring> items;
    CRegisteryCtrl registry;
    if (kClassesRootKeys[0] != L'\0') {
        SplitText(kClassesRootKeys, L"|", items);
        for (const std::wstring& item : items) {
            std::vector<std::wstring> fields;
            SplitText(item, L"#", fields);
            // Only the first field names a key. An empty one is skipped, so that no empty name
            // reaches DeleteKeyTree directly under HKEY_CLASSES_ROOT.
            if (!fields.empty() && !fields[0].empty()) {
                registry.DeleteKeyTree(HKEY_CLASSES_ROOT, fields[0]);
            }
        }
    }
    (void)kFileAssociations;
    // Both start-with-the-session values, the system's and the console's own: the value, and its
    // autostart entry reached through handles like the shortcuts.
    std::wstring startup;
    const int haveStartup = GetStartupFolderPath(0, startup);
    HKEY run = registry.OpenKey(HKEY_LOCAL_MACHINE, kRunKey);
    for (const wchar_t* name : {kSystemAutoRunName, kConsoleAutoRunName}) {
        // The registry value and the autostart entry are handled separately, so the entry is still
        // deleted when the key cannot be opened.
        if (run != nullptr) {
            registry.DeleteValue(run, name);
        }
        const std::wstring entry = startup + name + L".desktop";
        if (haveStartup && !DeleteShortcutFile(WideToUtf8(entry))) {
            AddLeftOver(entry);
        }
    }
    registry.CloseKey(run);
    return 1;
}

int CUnInstallProcessCtrl::DeleteUninstallKey() {
    CRegisteryCtrl registry;
    HKEY parent = registry.OpenKey(HKEY_LOCAL_MACHINE, kUninstallKey);
    if (parent != nullptr) {
        // A key that cannot be deleted is listed by its full registry path, so the user can find
        // it by hand.
        if (!registry.DeleteKeyTree(parent, kProductKeyName)) {
            AddLeftOver(std::wstring(L"HKEY_LOCAL_MACHINE\\") + kUninstallKey + L"\\" + kProductKeyName);
        }
        registry.CloseKey(parent);
    }
    // Comes after RemoveAssociations and the key deletion, so the notice goes out when the
    // registry changes are done.
    registry.NotifyAssocChanged();
    return 1;
}

int CUnInstallProcessCtrl::DeleteInstallFolder() {
    if (!m_info) {
        return 1;
    }
    // Checked again: the folder may have changed since the entry was read.
    std::string folder;
    std::wstring reason;
    FolderIdentity identity;
    // Three things must hold: the folder still passes the check, its path is the one found at the
    // start, and its identity is the same. The identity catches another folder that was put at the
    // same path.
    if (!CheckInstallFolder(m_info->InstallLocation, folder, reason, &identity) ||
        folder != m_installFolder || !(identity == m_installIdentity)) {
        // The reason is empty when the check itself passed but the path or identity differs, so
        // the text for a replaced folder is filled in.
        if (reason.empty()) {
            reason = L"安装目录在检查后已被更换";
        }
        AddLeftOver(m_info->InstallLocation + L"(" + reason + L")");
        return 1;
    }
    UnInstallHooks& hooks = GetUnInstallHooks();
    if (hooks.beforeFolderRemoval) {
        hooks.beforeFolderRemoval(folder);
    }
    // Removed through handles from "/" on: only the folder the check saw.
    std::vector<std::wstring> left;
    if (!DeleteFolderTree(folder, {}, &identity, &left)) {
        AddLeftOvers(m_info->InstallLocation, left);
    }
    return 1;
}

void CUnInstallProcessCtrl::AddLeftOver(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(g_leftOverMutex);
    m_leftOver.push_back(text);
}

void CUnInstallProcessCtrl::AddLeftOvers(const std::wstring& folder, const std::vector<std::wstring>& lines) {
    // A removal can fail without naming any item; the folder itself is then listed, so the failure
    // still reaches the user.
    if (lines.empty()) {
        AddLeftOver(folder);
        return;
    }
    for (const std::wstring& line : lines) {
        AddLeftOver(line);
    }
}

std::vector<std::wstring> CUnInstallProcessCtrl::GetLeftOver() const {
    // Returns a copy made under the lock, so the caller can go through it while other lines are
    // added.
    std::lock_guard<std::mutex> lock(g_leftOverMutex);
    return m_leftOver;
}

std::wstring CUnInstallProcessCtrl::BuildCauseText(const std::vector<int>& ticked) {
    std::wstring cause;
    for (int number : ticked) {
        // Each number brings its own comma, so ticks 1 and 3 make "1,3,"; the TrimText call is
        // there for the comma at the end.
        cause += std::to_wstring(number) + L",";
    }
    return TrimText(cause, L",", -1, 1);
}

int CUnInstallProcessCtrl::BuildFeedbackTarget(const std::wstring& type, const std::wstring& cause,
                                               const std::wstring& contact, const std::wstring& signText,
                                               std::wstring& target) {
    // Cleared first and filled only at the end, so after a return of 0 the target is empty.
    target.clear();
    const std::wstring content;
    // The site reads UTF-8; the text goes as it is, so a character outside code page 936 is not
    // lost on the way.
    const std::wstring encodedContent = Utf8ToWide(UrlEncode(WideToUtf8(content), 1, 1));
    const std::wstring encodedContact = Utf8ToWide(UrlEncode(WideToUtf8(contact), 1, 1));
    // An empty encoding of a contact that is not empty means the conversion failed; no target is
    // built then, rather than one that silently lacks the contact.
    if (!contact.empty() && encodedContact.empty()) {
        return 0;
    }
    // The hash covers the type as given, before any encoding for the query, followed by the cause
    // and the sign text.
    const std::string signedBytes = WideToNarrow(type + cause + signText);
    if (signedBytes.empty()) {
        return 0;
    }
    const std::wstring signs = Md5BytesHexW(signedBytes.data(), signedBytes.size());
    // A program name that would split the query goes encoded; a plain one stays as it is.
    const std::wstring typeText =
        IsPlainQueryValue(type) ? type : Utf8ToWide(UrlEncode(WideToUtf8(type), 1, 1));
    // The cause goes in unencoded, which suits the digits and commas BuildCauseText produces;
    // other text would need encoding first.
    std::wstring filled = L"ios/datacenter.php?function=delsoft&type=" + typeText + L"&cause=" + cause +
                          L"&content=" + encodedContent + L"&contact=" + encodedContact + L"&signs=" + signs;
    // A target of exactly 254 characters still passes. Encoding lengthens the contact, since each
    // encoded byte takes three characters.
    if (filled.size() > kMaxFeedbackTargetChars) {
        return 0;
    }
    target = filled;
    return 1;
}
