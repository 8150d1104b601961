// The ways a remover reaches outside its own installation, each set up as an attacker or a
// careless user would leave the tree, and each run as an unprivileged user: a test runner that is
// root runs every case again in a copy of this program as "nobody". Each case shows that nothing
// outside the installation is touched.
#include "tests/uninstall/UnInstallFixture.h"

#include "foundation/TextHelpers.h"
#include "platform/SpecialFolders.h"
#include "uninstall/FolderRemoval.h"
#include "uninstall/PublicModule.h"
#include "uninstall/UnInstallHooks.h"
#include "uninstall/UnInstallProcessCtrl.h"

#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <fstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// In the copy that runs as the unprivileged user: the pipe on which a case that cannot run there
// says why, so that the runner reports it as skipped.
const char* const kSkipPipeVariable = "BRISQ_UNINSTALL_SKIP_FD";
// Exit codes of a child that could not become the user, run the copy or make its namespaces.
const int kCannotDrop = 90;
const int kCannotExec = 91;
const int kNoNamespace = 92;

void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

bool ListMentions(const std::vector<std::wstring>& lines, const fs::path& path, const wchar_t* why = L"") {
    for (const std::wstring& line : lines) {
        if (line.find(Utf8ToWide(path.string())) != std::wstring::npos &&
            line.find(why) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

class RemoverFaultTest;

struct FaultCase {
    const char* name;
    void (*run)(RemoverFaultTest& test);
};

void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class RemoverFaultTest : public UnInstallFixture, public ::testing::WithParamInterface<FaultCase> {
public:
    static void RaceThroughAParentLink(RemoverFaultTest& t);
    static void MountPointsInside(RemoverFaultTest& t);
    static void AnyFolderHoldingTheConsole(RemoverFaultTest& t);
    static void LinksInPlaceOfTheMenuAndDataFolders(RemoverFaultTest& t);
    static void ExitCodeTellsWhatWasLeft(RemoverFaultTest& t);
    static void ProgramsOfAnotherInstallationThroughALink(RemoverFaultTest& t);
    static void FoldersExchangedWhileAProgramIsLookedAt(RemoverFaultTest& t);
    static void AnotherConsoleStartedThroughAMountOnTheInstallPath(RemoverFaultTest& t);

    // Runs this one case again in a copy of the program as "nobody"; its result is this case's.
    void RunAsUnprivilegedUser();
    // A case that cannot run here: skipped, and the runner is told why.
    static void SkipBecause(const std::string& why);
};

void RemoverFaultTest::SkipBecause(const std::string& why) {
    if (const char* fd = getenv(kSkipPipeVariable)) {
        const std::string line = why + "\n";
        [[maybe_unused]] ssize_t written = write(atoi(fd), line.data(), line.size());
    }
    GTEST_SKIP() << why;
}

void RemoverFaultTest::RunAsUnprivilegedUser() {
    const passwd* user = getpwnam("nobody");
    if (user == nullptr) {
        GTEST_SKIP() << "the test runner is root and there is no user \"nobody\" to run the case as";
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    int skipPipe[2];
    ASSERT_EQ(pipe(skipPipe), 0);
    fcntl(skipPipe[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, kSkipPipeVariable, std::strlen(kSkipPipeVariable)) != 0) {
            environment.emplace_back(*entry);
        }
    }
    environment.push_back(std::string(kSkipPipeVariable) + "=" + std::to_string(skipPipe[1]));
    std::vector<char*> envp;
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = self;
    std::vector<char*> argv = {program.data(), const_cast<char*>(filter.c_str()), nullptr};

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
            _exit(kCannotDrop);
        }
        execve(program.c_str(), argv.data(), envp.data());
        _exit(kCannotExec);
    }
    close(skipPipe[1]);
    std::string skipped;
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(skipPipe[0], buffer, sizeof(buffer))) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            break;
        }
        skipped.append(buffer, static_cast<size_t>(got));
    }
    close(skipPipe[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged run ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotDrop) {
        GTEST_SKIP() << "the test runner is root and cannot become \"nobody\"";
    }
    ASSERT_NE(WEXITSTATUS(status), kCannotExec) << "\"nobody\" cannot run " << self;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed as \"nobody\" (its output is above)";
    if (!skipped.empty()) {
        GTEST_SKIP() << skipped;
    }
}

// The install folder's parent is swapped for a link to another folder that holds a folder of the
// same name, after the last check and before the removal.
void RemoverFaultTest::RaceThroughAParentLink(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path otherParent = t.Root() / "other";
    WriteFile(otherParent / "BrisqPay" / "BrisqPayClient", "another installation");
    WriteFile(otherParent / "BrisqPay" / "ledger" / "2026.txt", "someone's records");
    const auto otherBefore = t.Snapshot(otherParent);

    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    const fs::path opt = t.Root() / "opt";
    const fs::path moved = t.Root() / "opt-moved";
    GetUnInstallHooks().beforeFolderRemoval = [&](const std::string&) {
        fs::rename(opt, moved);
        fs::create_directory_symlink(otherParent, opt);
    };
    controller.DeleteInstallFolder();

    EXPECT_EQ(t.Snapshot(otherParent), otherBefore);
    // The installation itself is left where it went, and the user is told.
    EXPECT_TRUE(fs::exists(moved / "BrisqPay" / "BrisqPayClient"));
    EXPECT_TRUE(ListMentions(controller.GetLeftOver(), t.m_install));
}

// A file system mounted inside the install folder and another inside the data folder (a bind
// mount of a folder outside, as a backup disk or a network share would be).
void RemoverFaultTest::MountPointsInside(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path backup = t.m_install / "Backup";
    const fs::path share = t.m_dataFolder / "Share";
    const fs::path shared = t.Root() / "shared";
    fs::create_directories(backup);
    fs::create_directories(share);
    WriteFile(shared / "accounts.xlsx", "outside the installation");
    const auto sharedBefore = t.Snapshot(shared);
    const std::string uidMap = OwnUidMap();
    const std::string gidMap = OwnGidMap();
    const bool failedBefore = HasFailure();

    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A user and mount namespace of its own: the mounts vanish with this child.
        if (!EnterOwnMountNamespace(uidMap, gidMap) ||
            mount("brisq-backup", backup.c_str(), "tmpfs", 0, nullptr) != 0 ||
            mount(shared.c_str(), share.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(kNoNamespace);
        }
        WriteFile(backup / "backup.dat", "on the backup disk");
        CUnInstallProcessCtrl controller;
        EXPECT_EQ(controller.Start(), 1);
        controller.DeleteDataFolder();
        controller.DeleteInstallFolder();
        // Both mounts are whole; the rest of both folders went; both mount points are reported.
        EXPECT_TRUE(fs::exists(backup / "backup.dat"));
        EXPECT_TRUE(fs::exists(share / "accounts.xlsx"));
        EXPECT_FALSE(fs::exists(t.m_install / "BrisqPayClient"));
        EXPECT_FALSE(fs::exists(t.m_install / "Resource"));
        EXPECT_FALSE(fs::exists(t.m_dataFolder / "Config.ini"));
        EXPECT_FALSE(fs::exists(t.m_dataFolder / "CrashDump"));
        EXPECT_TRUE(ListMentions(controller.GetLeftOver(), backup, L"另一个文件系统"));
        EXPECT_TRUE(ListMentions(controller.GetLeftOver(), share, L"另一个文件系统"));
        fflush(nullptr);
        _exit(HasFailure() && !failedBefore ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) {
        SkipBecause("no user and mount namespace can be made here: the mount case is not run");
        return;
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the removal inside the mount namespace failed (output above)";
    EXPECT_EQ(t.Snapshot(shared), sharedBefore);
}

// Folders holding a file named like the console, which the checks of the folder's own form let
// through: the user's downloads, documents and key store, and other folders of the tree.
void RemoverFaultTest::AnyFolderHoldingTheConsole(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path home = t.m_home;
    // A localised download folder named by the user-dirs file.
    WriteFile(GetConfigFolder() / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    const fs::path store = t.Root() / "registry";
    struct Planted {
        fs::path folder;
        bool removerThere; // the user ran the remover from that folder
    };
    const std::vector<Planted> planted = {
        {home / "Downloads", false},
        {home / "Downloads", true},
        {home / "下载", true},
        {home / "Documents", true},
        {home / "Music", true},
        {home / "Public", true},
        {t.Root() / "elsewhere", false},
        {t.m_sibling, false},
        {store, true},
        {store / "k-hkey_local_machine", true},
        {GetConfigFolder() / "someapp", true},
        {GetApplicationsFolder(), true},
        {t.m_dataFolder / "UserData", true},
    };
    for (const Planted& place : planted) {
        WriteFile(place.folder / "BrisqPayClient", "planted");
        WriteFile(place.folder / "notes.txt", "the user's own file");
        if (place.removerThere) {
            WriteFile(place.folder / "UnInstall", "remover");
        }
    }
    for (const Planted& place : planted) {
        SCOPED_TRACE(place.folder.string() + (place.removerThere ? " (remover there)" : ""));
        GetUnInstallHooks().programFile = [&place, &t] {
            return ((place.removerThere ? place.folder : t.m_install) / "UnInstall").string();
        };
        std::string folder;
        std::wstring reason;
        EXPECT_EQ(CheckInstallFolder(Utf8ToWide(place.folder.string()), folder, reason), 0);
        t.WriteUninstallEntry(Utf8ToWide(place.folder.string()));
        const auto before = t.Snapshot();
        // Refused at the start; were it not, the user would cancel at once.
        CPublicModule module;
        EXPECT_EQ(RunProgram(module, [](CPublicModule& m) { Click(m, L"CancelBtn"); }),
                  kUnInstallExitRefusedEntry);
        EXPECT_EQ(t.Snapshot(), before);
    }
    // The product's own folders pass: the installation, and a per-user one in the data home.
    const fs::path perUser = GetDataHomeFolder() / "BrisqPay";
    WriteFile(perUser / "BrisqPayClient", "console");
    WriteFile(perUser / "UnInstall", "remover");
    for (const fs::path& own : {t.m_install, perUser}) {
        GetUnInstallHooks().programFile = [&own] { return (own / "UnInstall").string(); };
        std::string folder;
        std::wstring reason;
        EXPECT_EQ(CheckInstallFolder(Utf8ToWide(own.string()), folder, reason), 1) << WideToUtf8(reason);
    }
}

// A link in place of the product's menu folder (to another menu with a shortcut of the same name)
// and in place of the data folder (to a folder of someone else's).
void RemoverFaultTest::LinksInPlaceOfTheMenuAndDataFolders(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path menu = GetApplicationsFolder() / "Brisq支付系统";
    const fs::path otherMenu = t.Root() / "othermenu";
    fs::remove_all(menu);
    WriteFile(otherMenu / "Brisq支付控制台.desktop", "[Desktop Entry]\n");
    fs::create_directory_symlink(otherMenu, menu);
    const fs::path otherData = t.Root() / "otherdata";
    fs::remove_all(t.m_dataFolder);
    WriteFile(otherData / "notes.txt", "someone's notes");
    fs::create_directory_symlink(otherData, t.m_dataFolder);
    const auto otherMenuBefore = t.Snapshot(otherMenu);
    const auto otherDataBefore = t.Snapshot(otherData);

    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    controller.SendUninstallReport();
    controller.DeleteDataFolder();
    controller.DeleteShortcuts();
    EXPECT_EQ(t.Snapshot(otherMenu), otherMenuBefore);
    EXPECT_EQ(t.Snapshot(otherData), otherDataBefore);
    // The links went as links.
    EXPECT_FALSE(fs::exists(fs::symlink_status(menu)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.m_dataFolder)));
    EXPECT_TRUE(controller.GetLeftOver().empty());
    // With the data folder gone, the report creates nothing.
    controller.SendUninstallReport();
    EXPECT_FALSE(fs::exists(fs::symlink_status(t.m_dataFolder)));
}

// Read-only folders in the install and data folders: the removal finishes, says what was left,
// and the exit code tells.
void RemoverFaultTest::ExitCodeTellsWhatWasLeft(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path lockedInstall = t.m_install / "Locked";
    const fs::path lockedData = t.m_dataFolder / "Locked";
    WriteFile(lockedInstall / "in-use.log", "log");
    WriteFile(lockedData / "in-use.log", "log");
    fs::permissions(lockedInstall, fs::perms(0555));
    fs::permissions(lockedData, fs::perms(0555));
    const auto before = t.Snapshot();

    CPublicModule module;
    const int exitCode = RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        Click(m, L"UnInstallBtn");
        ASSERT_TRUE(WaitForPage(m, 3));
        QTest::qWait(20);
        Click(m, L"FinishBtn");
    });
    const auto after = t.Snapshot();
    fs::permissions(lockedInstall, fs::perms(0755));
    fs::permissions(lockedData, fs::perms(0755));

    EXPECT_EQ(exitCode, kUnInstallExitLeftOver);
    ASSERT_FALSE(t.m_messages.empty());
    const std::wstring& finish = t.m_messages.back();
    EXPECT_NE(finish.find(L"以下内容没有删除"), std::wstring::npos);
    EXPECT_TRUE(ListMentions({finish}, t.m_install));
    EXPECT_TRUE(ListMentions({finish}, t.m_dataFolder));
    EXPECT_TRUE(fs::exists(lockedInstall / "in-use.log"));
    EXPECT_FALSE(fs::exists(t.m_install / "BrisqPayClient"));
    EXPECT_EQ(t.ChangedOutside(before, after), std::vector<std::string>());
}

// While the user reads the pages, after the start-up check and before the programs are ended, a
// parent of the install folder is swapped for a link to the parent of another installation whose
// console and service run under the same names (and then the install folder itself for a link to
// that installation). No program is ended, neither there nor in the installation that moved away,
// and the finish page and the exit code tell.
void RemoverFaultTest::ProgramsOfAnotherInstallationThroughALink(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path otherParent = t.Root() / "other";
    const fs::path otherInstall = otherParent / "BrisqPay";
    fs::create_directories(otherInstall);
    fs::copy_file(BRISQ_PROBE_PATH, otherInstall / "BrisqPayClient");
    fs::copy_file(BRISQ_PROBE_PATH, otherInstall / "BrisqPayService");
    const int otherClient = t.StartProgram(otherInstall / "BrisqPayClient");
    const int otherService = t.StartProgram(otherInstall / "BrisqPayService");
    const int ownClient = t.StartProgram(t.m_install / "BrisqPayClient");
    const auto otherBefore = t.Snapshot(otherParent);
    const fs::path opt = t.Root() / "opt";
    const fs::path moved = t.Root() / "opt-moved";

    CPublicModule module;
    const int exitCode = RunProgram(module, [&](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        fs::rename(opt, moved);
        fs::create_directory_symlink(otherParent, opt);
        Click(m, L"UnInstallBtn");
        ASSERT_TRUE(WaitForPage(m, 3));
        QTest::qWait(20);
        Click(m, L"FinishBtn");
    });

    EXPECT_TRUE(t.IsRunning(otherClient));
    EXPECT_TRUE(t.IsRunning(otherService));
    EXPECT_TRUE(t.IsRunning(ownClient));
    EXPECT_EQ(t.Snapshot(otherParent), otherBefore);
    EXPECT_TRUE(fs::exists(moved / "BrisqPay" / "BrisqPayClient"));
    EXPECT_EQ(exitCode, kUnInstallExitLeftOver);
    ASSERT_FALSE(t.m_messages.empty());
    EXPECT_TRUE(ListMentions({t.m_messages.back()}, t.m_install, L"其中的程序未被结束"));

    // The same with a link in place of the install folder itself.
    fs::remove(opt);
    fs::rename(moved, opt);
    t.WriteUninstallEntry(Utf8ToWide(t.m_install.string()));
    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    const fs::path movedInstall = t.Root() / "opt" / "BrisqPay-moved";
    fs::rename(t.m_install, movedInstall);
    fs::create_directory_symlink(otherInstall, t.m_install);
    controller.StopRunningPrograms();
    EXPECT_TRUE(controller.GetEndedPrograms().empty());
    EXPECT_TRUE(t.IsRunning(otherClient));
    EXPECT_TRUE(t.IsRunning(otherService));
    EXPECT_TRUE(t.IsRunning(ownClient));
    EXPECT_TRUE(ListMentions(controller.GetLeftOver(), t.m_install, L"其中的程序未被结束"));
}

// Another installation's console runs beside this one's. While the remover looks at it, between
// reading its executable and opening that executable's folder, the two installation folders trade
// places in one step. The other console is not ended; this installation's console is, wherever
// its folder now lies.
void RemoverFaultTest::FoldersExchangedWhileAProgramIsLookedAt(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path otherInstall = t.Root() / "other" / "BrisqPay";
    fs::create_directories(otherInstall);
    fs::copy_file(BRISQ_PROBE_PATH, otherInstall / "BrisqPayClient");
    const int otherClient = t.StartProgram(otherInstall / "BrisqPayClient");
    const int ownClient = t.StartProgram(t.m_install / "BrisqPayClient");

    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    bool exchanged = false;
    GetUnInstallHooks().beforeProgramFolderOpen = [&](int pid, const std::string&) {
        if (pid == otherClient && !exchanged) {
            exchanged = renameat2(AT_FDCWD, t.m_install.c_str(), AT_FDCWD, otherInstall.c_str(),
                                  RENAME_EXCHANGE) == 0;
        }
    };
    controller.StopRunningPrograms();

    ASSERT_TRUE(exchanged);
    EXPECT_TRUE(t.IsRunning(otherClient));
    EXPECT_FALSE(t.IsRunning(ownClient));
    EXPECT_EQ(controller.GetEndedPrograms(), std::vector<int>{ownClient});
    EXPECT_EQ(controller.GetLeftOver(), std::vector<std::wstring>());
}

// Another installation's console started, in a mount namespace of its own, from its folder
// mounted on this installation's path: its executable's path reads as this installation's
// console, and the installation folder still passes its check, but the file is the other one.
// It is not ended.
void RemoverFaultTest::AnotherConsoleStartedThroughAMountOnTheInstallPath(RemoverFaultTest& t) {
    t.LayOutInstallation();
    const fs::path otherInstall = t.Root() / "other" / "BrisqPay";
    fs::create_directories(otherInstall);
    fs::copy_file(BRISQ_PROBE_PATH, otherInstall / "BrisqPayClient");
    struct stat otherFile {};
    ASSERT_EQ(stat((otherInstall / "BrisqPayClient").c_str(), &otherFile), 0);

    const std::string uidMap = OwnUidMap();
    const std::string gidMap = OwnGidMap();
    std::string program = (t.m_install / "BrisqPayClient").string();
    std::string sleep = "sleep";
    std::string seconds = "30";
    std::vector<char*> argv = {program.data(), sleep.data(), seconds.data(), nullptr};
    fflush(nullptr);
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        if (!EnterOwnMountNamespace(uidMap, gidMap) ||
            mount(otherInstall.c_str(), t.m_install.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            _exit(kNoNamespace);
        }
        execv(program.c_str(), argv.data());
        _exit(kCannotExec);
    }
    t.m_children.push_back(other);
    const std::string otherExe = "/proc/" + std::to_string(other) + "/exe";
    bool running = false;
    for (int i = 0; i < 300 && !running; ++i) {
        struct stat exe {};
        running = stat(otherExe.c_str(), &exe) == 0 && exe.st_dev == otherFile.st_dev &&
                  exe.st_ino == otherFile.st_ino;
        int status = 0;
        if (!running && waitpid(other, &status, WNOHANG) == other) {
            std::erase(t.m_children, other);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
                << "the other console did not start";
            SkipBecause("no user and mount namespace can be made here: the mount case is not run");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(running);
    ASSERT_EQ(fs::read_symlink(otherExe), t.m_install / "BrisqPayClient");
    const int ownClient = t.StartProgram(t.m_install / "BrisqPayClient");

    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    controller.StopRunningPrograms();
    EXPECT_TRUE(t.IsRunning(other));
    EXPECT_FALSE(t.IsRunning(ownClient));
    EXPECT_EQ(controller.GetEndedPrograms(), std::vector<int>{ownClient});
}

TEST_P(RemoverFaultTest, NothingOutsideTheInstallationIsTouched) {
    if (geteuid() == 0) {
        RunAsUnprivilegedUser();
        return;
    }
    GetParam().run(*this);
}

const FaultCase kFaults[] = {
    {"RaceThroughAParentLink", &RemoverFaultTest::RaceThroughAParentLink},
    {"MountPointsInside", &RemoverFaultTest::MountPointsInside},
    {"AnyFolderHoldingTheConsole", &RemoverFaultTest::AnyFolderHoldingTheConsole},
    {"LinksInPlaceOfTheMenuAndDataFolders", &RemoverFaultTest::LinksInPlaceOfTheMenuAndDataFolders},
    {"ExitCodeTellsWhatWasLeft", &RemoverFaultTest::ExitCodeTellsWhatWasLeft},
    {"ProgramsOfAnotherInstallationThroughALink",
     &RemoverFaultTest::ProgramsOfAnotherInstallationThroughALink},
    {"FoldersExchangedWhileAProgramIsLookedAt", &RemoverFaultTest::FoldersExchangedWhileAProgramIsLookedAt},
    {"AnotherConsoleStartedThroughAMountOnTheInstallPath",
     &RemoverFaultTest::AnotherConsoleStartedThroughAMountOnTheInstallPath},
};

INSTANTIATE_TEST_SUITE_P(Faults, RemoverFaultTest, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

} // namespace
