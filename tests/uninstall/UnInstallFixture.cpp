/*
 * Builds a throwaway installation in a temporary folder and supplies the helpers that run the
 * remover against it. SetUp redirects the environment, proves the redirection, works out the paths
 * and installs the hooks; LayOutInstallation then fills those paths, so it has to come second.
 * Snapshots taken before and after a run show what the removal touched. StartProgram, IsRunning
 * and TearDown share the list of child processes, which holds the ones not yet known to be reaped.
 * RunProgram, Click and WaitForPage drive the window from inside its event loop.
 */
#include "tests/uninstall/UnInstallFixture.h"

#include "foundation/AutoRun.h"
#include "foundation/TextHelpers.h"
#include "platform/KeyStore.h"
#include "platform/SpecialFolders.h"
#include "platform/Spawn.h"
#include "uninstall/MainWindow.h"
#include "uninstall/PublicModule.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/UnInstallHooks.h"
#include "uninstall/UnInstallProcessCtrl.h"
#include "uninstall/UnInstallSettings.h"

#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The extern declaration in the header, seen first, gives these constants external linkage; const
// pointers defined without it would be private to this file.
const char* const kUninstallEntryKey =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrisqPaySystem";
const char* const kRunKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

namespace {

// Creates the missing parent folders first, since a stream does not. The temporary stream is
// flushed and closed at the end of its statement, so the file is complete when the function
// returns.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Compares the normalized texts only, without touching the disk, and is strict: a folder is not
// inside itself. The slash test keeps siblings out: /t/opt/BrisqPayBackup starts with
// /t/opt/BrisqPay, but the next character is B, so the answer is false, while
// /t/opt/BrisqPay/UnInstall gives true. The root has to come without a slash at its end.
bool IsInside(const fs::path& path, const fs::path& root) {
    const std::string p = path.lexically_normal().string();
    const std::string r = root.lexically_normal().string();
    return p.size() > r.size() && p.compare(0, r.size(), r) == 0 && p[r.size()] == '/';
}

bool WriteProcFile(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The kernel takes an id map only as one single write, so a short write counts as a failure
    // and is not continued.
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

} // namespace

bool EnterOwnMountNamespace(const std::string& uidMap, const std::string& gidMap) {
    // The order matters, and the chain stops at the first failure. The new user namespace brings
    // the right to mount; a process without privileges may write its group map only after
    // setgroups is denied. Making all mounts private comes last and keeps later mounts from
    // spreading to the parent's namespace. A process with several threads cannot enter a new user
    // namespace, which is why this belongs in a forked child.
    return unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteProcFile("/proc/self/setgroups", "deny") &&
           WriteProcFile("/proc/self/uid_map", uidMap) && WriteProcFile("/proc/self/gid_map", gidMap) &&
           mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The three numbers are the id inside the namespace, the id outside and the length of the range,
// so user 1000 gives "1000 1000 1". In a new namespace without a map getuid no longer returns the
// real id, so the text has to be made beforehand.
std::string OwnUidMap() {
    return std::to_string(getuid()) + " " + std::to_string(getuid()) + " 1";
}

std::string OwnGidMap() {
    return std::to_string(getgid()) + " " + std::to_string(getgid()) + " 1";
}

// The variables are set before any folder function is asked. A failed ASSERT leaves SetUp at once
// and GoogleTest then skips the test body, but TearDown still runs.
void UnInstallFixture::SetUp() {
    m_root = std::make_unique<CTempFolder>("brisq-uninstall");
    m_home = Root() / "home";
    fs::create_directories(m_home);
    // Each variable is held by an object in m_env, so the redirection lasts until TearDown clears
    // that list.
    auto set = [this](const char* name, const fs::path& value) {
        m_env.push_back(std::make_unique<CScopedEnv>(name, value.string()));
    };
    set("HOME", m_home);
    set("XDG_CONFIG_HOME", m_home / ".config");
    set("XDG_DATA_HOME", m_home / ".local/share");
    set("XDG_CACHE_HOME", m_home / ".cache");
    set("XDG_STATE_HOME", m_home / ".local/state");
    set("XDG_RUNTIME_DIR", Root() / "runtime");
    set("BRISQPAY_REGISTRY_ROOT", Root() / "registry");
    fs::create_directories(Root() / "runtime");

    // Nothing may run against the real home.
    ASSERT_EQ(GetHomeFolder(), m_home);
    ASSERT_TRUE(IsInside(GetConfigFolder(), Root()));
    ASSERT_TRUE(IsInside(GetDataRootFolder(), Root()));
    ASSERT_TRUE(IsInside(GetDesktopFolderPath(), Root()));
    ASSERT_TRUE(IsInside(GetApplicationsFolder(), Root()));
    ASSERT_TRUE(IsInside(GetAutostartFolder(), Root()));
    ASSERT_TRUE(IsInside(CKeyStore().Root(), Root()));

    // From here on only paths are worked out; the files behind them appear when a test calls
    // LayOutInstallation.
    m_install = Root() / "opt" / "BrisqPay";
    m_sibling = Root() / "opt" / "BrisqPayBackup";
    m_outside = Root() / "outside";
    m_dataFolder = GetDataRootFolder();
    m_tradeDatabase = m_dataFolder / "UserData" / "13800000000" / "BrisqPayDataBaseR01.db";
    m_desktopShortcut = GetDesktopFolderPath() / "Brisq支付控制台.desktop";
    m_menuShortcut = GetApplicationsFolder() / "Brisq支付系统" / "Brisq支付控制台.desktop";
    m_autostartShortcut = GetAutostartFolder() / "Brisq支付控制台.desktop";
    m_elsewhereClient = Root() / "elsewhere" / "BrisqPayClient";

    UnInstallHooks& hooks = GetUnInstallHooks();
    // The hooks hold a pointer to this fixture, so they must be reset before it goes. The answer
    // is read when the question is asked, so a test may change m_questionAnswer after SetUp. A
    // message that is no question gets 1.
    hooks.messageBox = [this](QWidget*, const std::wstring& text, int question) {
        m_messages.push_back(text);
        return question ? m_questionAnswer : 1;
    };
    // The address is only noted; no browser starts.
    hooks.openUrl = [this](const std::wstring& url) {
        m_openedUrls.push_back(url);
        return 1;
    };
    // The remover runs, as installed, from the installation folder.
    hooks.programFile = [this] { return (m_install / "UnInstall").string(); };
    // A test that needs its own ports replaces this function as a whole, so it has to repeat the
    // short wait and step times too.
    hooks.adjustSettings = [](UnInstallSettings& settings) {
        settings.processWaitMs = 400;
        settings.progressStepMs = 1;
        // No report leaves the machine: both go to closed loopback ports unless a test says so.
        settings.downloadHost = L"127.0.0.1";
        settings.downloadPort = 9;
        settings.supportHost = L"127.0.0.1";
        settings.supportPort = 9;
    };
}

// The children go first, because they run from files in the tree; SIGKILL also ends the ones that
// ignore SIGTERM, and waiting for each one reaps it. Next the hooks let go of this fixture, then
// the environment is restored, and the tree is deleted last.
void UnInstallFixture::TearDown() {
    for (int pid : m_children) {
        kill(pid, SIGKILL);
        int code = 0;
        WaitChildProcess(pid, 2000, code);
    }
    ResetUnInstallHooks();
    m_env.clear();
    m_root.reset();
}

// Gathers the values and stores them with a single call. The location is written exactly as given,
// and without the language the entry has ten values instead of eleven.
void UnInstallFixture::WriteUninstallEntry(const std::wstring& location, bool withLanguage) {
    CKeyStore store;
    ASSERT_TRUE(store.CreateKey(kUninstallEntryKey));
    std::vector<KeyStoreValue> values;
    // A string value is stored as UTF-16LE with a two-byte terminator, so "Brisq" takes 5 * 2 + 2
    // = 12 bytes.
    auto text = [&values](const char* name, const std::wstring& value) {
        values.push_back(
            {name, KEYSTORE_SZ, CKeyStore::Utf8ToUtf16LE(WideToUtf8(value)) + std::string(2, '\0')});
    };
    auto dword = [&values](const char* name, uint32_t value) {
        std::string bytes(4, '\0');
        // The lowest byte goes first: the value 1 becomes 01 00 00 00.
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
        values.push_back({name, KEYSTORE_DWORD, bytes});
    };
    text("DisplayName", L"Brisq支付系统");
    text("DisplayVersion", L"1.1.2.5");
    dword("VersionMajor", 1);
    dword("VersionMinor", 1);
    text("UninstallString", Utf8ToWide((m_install / "UnInstall").string()));
    text("DisplayIcon", Utf8ToWide((m_install / "BrisqPayClient").string()));
    text("InstallLocation", location);
    dword("NoModify", 1);
    dword("NoRepair", 1);
    text("Publisher", L"Brisq");
    if (withLanguage) {
        text("Language", L"2052");
    }
    ASSERT_TRUE(store.SetValues(kUninstallEntryKey, values));
}

void UnInstallFixture::LayOutInstallation() {
    // The program folder: the console (a probe copy), the service in another letter case, the
    // updater, the remover, resources and a link that points outside.
    fs::create_directories(m_install / "Resource");
    // These are real programs because tests start them. The copies have to keep the probe's
    // execute permission, or StartProgram could not run them.
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "BrisqPayClient");
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "BRISQPAYSERVICE");
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "BrisqPayUpdate");
    // Plain text is enough here: the remover under test runs inside the test process, and only
    // this file's path is used, through the programFile hook.
    WriteFile(m_install / "UnInstall", "remover");
    WriteFile(m_install / "Resource" / "EmptyDB.sqlite", "empty");
    WriteFile(m_outside / "keep.txt", "outside the installation");
    // A removal that followed this link instead of deleting it would take keep.txt from the folder
    // outside.
    fs::create_directory_symlink(m_outside, m_install / "Resource" / "outside-link");
    // A sibling whose name starts like the program folder's.
    WriteFile(m_sibling / "BrisqPayClient", "an older copy");
    // The same program name outside the program folder.
    fs::create_directories(m_elsewhereClient.parent_path());
    fs::copy_file(BRISQ_PROBE_PATH, m_elsewhereClient);

    // The data folder with its trade database and a link that points outside.
    WriteFile(m_dataFolder / "Config.ini", "[Config]\r\nAccessChannel=CH-TEST\r\n");
    WriteFile(m_tradeDatabase, "SQLite format 3");
    WriteFile(m_dataFolder / "CrashDump" / "crash.dmp", "dump");
    WriteFile(Root() / "outside2" / "precious.txt", "outside the data folder");
    fs::create_directory_symlink(Root() / "outside2", m_dataFolder / "UserData" / "linked");

    // Shortcuts, and another program's menu entry beside them.
    WriteFile(m_desktopShortcut, "[Desktop Entry]\n");
    WriteFile(m_menuShortcut, "[Desktop Entry]\n");
    WriteFile(m_autostartShortcut, "[Desktop Entry]\n");
    WriteFile(GetApplicationsFolder() / "other.desktop", "[Desktop Entry]\n");
    WriteFile(GetDesktopFolderPath() / "notes.txt", "the user's own file");

    // Auto-start values: the system's, the console's and an unrelated one.
    const std::wstring command = Utf8ToWide((m_install / "BrisqPayClient").string());
    // SetAutoRun leaves a value under the run key and also a desktop file in the autostart folder,
    // so the removal has two traces to clear for each name.
    ASSERT_TRUE(SetAutoRun(L"Brisq支付系统", command, 1));
    ASSERT_TRUE(SetAutoRun(L"Brisq支付客户端", command, 1));
    ASSERT_TRUE(SetAutoRun(L"OtherApp", L"/usr/bin/true", 1));

    // Another product's uninstall entry.
    CKeyStore store;
    ASSERT_TRUE(store.CreateKey(
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other"));
    ASSERT_TRUE(
        store.SetString("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other",
                        "DisplayName", "Other"));

    // The location ends in a slash here, so the remover has to cope with that form of the folder's
    // path.
    WriteUninstallEntry(Utf8ToWide(m_install.string() + "/"));
}

// Starts the program and notes its process id before waiting, so TearDown ends it even if the wait
// runs out. The wait is at most about 200 * 10 ms = 2 seconds, and the id is returned in either
// case.
int UnInstallFixture::StartProgram(const fs::path& program, bool ignoreTerm) {
    SpawnRequest request;
    request.program = program.string();
    request.arguments = {program.string(), "sleep", "30"};
    if (ignoreTerm) {
        request.arguments.push_back("ignore-term");
    }
    request.quietStdio = 1;
    int pid = 0;
    int error = 0;
    EXPECT_TRUE(SpawnProcess(request, pid, error)) << error;
    m_children.push_back(pid);
    // Wait (bounded) until the program runs from its own file.
    for (int i = 0; i < 200; ++i) {
        std::error_code ec;
        // Until the new process has loaded its program, this link still names the test program, so
        // a match means the start is complete. If the link cannot be read the result is an empty
        // path, which does not match, and the loop tries again.
        if (fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program) {
            // The probe sets its SIGTERM handling first thing; give it that moment.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

// Works only for children of this process. waitpid gives 0 while the child runs, its id when it
// has just been collected, and -1 when it was collected earlier, so repeated calls stay false. A
// collected child leaves m_children because its number may be reused and TearDown would then
// signal a stranger.
bool UnInstallFixture::IsRunning(int pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    if (result == pid) {
        // Reaped here: remember that it is gone.
        std::erase(m_children, pid);
        return false;
    }
    return result == 0;
}

std::map<std::string, std::string> UnInstallFixture::Snapshot() const {
    return Snapshot(Root());
}

// Records names and kinds, not contents. The iterator does not enter linked folders, and an error
// ends the walk, so a missing folder gives an empty map.
std::map<std::string, std::string> UnInstallFixture::Snapshot(const fs::path& top) const {
    std::map<std::string, std::string> entries;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Lexically: a link must not be named after its target.
        const fs::path relative = it->path().lexically_relative(top);
        // Only the first part of the path is compared, and only for the whole tree: "runtime/x" is
        // left out, "home/runtime" would stay.
        if (top == Root() && relative.begin()->string() == "runtime") {
            continue;
        }
        // Links have to be tested first, because is_directory follows them and would record a link
        // to a folder as "d".
        if (it->is_symlink()) {
            entries[relative.string()] = "l:" + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[relative.string()] = "d";
        } else {
            entries[relative.string()] = "f";
        }
    }
    return entries;
}

// Expects snapshots of the whole tree, since paths are joined to Root() again. The first pass
// finds what was removed or changed its kind, the second what was added.
std::vector<std::string>
UnInstallFixture::ChangedOutside(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) const {
    // A new place that the removal may clear has to be added here, or the comparison reports it as
    // a change outside.
    const std::vector<fs::path> own = {
        m_install,
        m_dataFolder,
        GetApplicationsFolder() / "Brisq支付系统",
        m_desktopShortcut,
        m_autostartShortcut,
        GetAutostartFolder() / "Brisq支付系统.desktop",
        GetAutostartFolder() / "Brisq支付客户端.desktop",
        Root() / "registry",
    };
    auto isOwn = [&](const std::string& relative) {
        const fs::path path = Root() / relative;
        for (const fs::path& place : own) {
            // The equality test is needed because IsInside does not count the place itself.
            if (path == place || IsInside(path, place)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> changes;
    for (const auto& [path, kind] : before) {
        if (isOwn(path)) {
            continue;
        }
        auto found = after.find(path);
        if (found == after.end()) {
            changes.push_back("removed " + path);
        } else if (found->second != kind) {
            changes.push_back("changed " + path);
        }
    }
    for (const auto& [path, kind] : after) {
        if (!isOwn(path) && before.count(path) == 0) {
            changes.push_back("added " + path);
        }
    }
    return changes;
}

// A timer of zero length fires only once an event loop runs, which happens inside RunUnInstall.
// The timer and the captured references stay valid because that call returns only when the program
// has ended.
int RunProgram(CPublicModule& module, const std::function<void(CPublicModule&)>& script) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&module, &script] { script(module); });
    timer.start(0);
    return module.RunUnInstall(nullptr, 1);
}

// Refuses hidden controls, so a script cannot drive a button that belongs to another page. A
// failed ASSERT leaves only this function; the calling script goes on.
void Click(CPublicModule& module, const wchar_t* name) {
    CSkinControlUI* control = module.GetMainWindow()->GetControl(name);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << WideToUtf8(name);
    QTest::mouseClick(control, Qt::LeftButton);
}

// Looks before it waits, so a page already reached returns at once. qWait keeps the event loop
// running, which the window needs to change its page; a plain sleep would hold it up.
bool WaitForPage(CPublicModule& module, int page, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (module.GetController()->GetCurrentPage() == page) {
            return true;
        }
        QTest::qWait(5);
    }
    return false;
}
