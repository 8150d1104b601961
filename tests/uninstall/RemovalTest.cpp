// The removal's safety rules: which installation folders are refused, that a refused entry
// removes nothing, that no link is followed and which processes are ended.
#include "tests/uninstall/UnInstallFixture.h"

#include "foundation/TextHelpers.h"
#include "platform/KeyStore.h"
#include "platform/SpecialFolders.h"
#include "uninstall/FolderRemoval.h"
#include "uninstall/ProgramStopper.h"
#include "uninstall/PublicModule.h"
#include "uninstall/UnInstallHooks.h"
#include "uninstall/UnInstallProcessCtrl.h"

#include <QTest>

#include <csignal>
#include <fstream>

#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class RemovalTest : public UnInstallFixture {};

void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST_F(RemovalTest, BadInstallFoldersRemoveNothing) {
    LayOutInstallation();
    // Folders that would otherwise pass: they exist and hold the console program.
    const fs::path quoted = Root() / "opt" / "Brisq\"Pay&Co";
    Touch(quoted / "BrisqPayClient");
    const fs::path linked = Root() / "opt" / "BrisqPayLink";
    fs::create_directory_symlink(m_install, linked);
    Touch(m_home / "BrisqPayClient");
    Touch(Root() / "BrisqPayClient");
    Touch(m_home / ".local" / "share" / "BrisqPayClient");
    std::string deep = m_install.string();
    while (deep.size() <= kMaxInstallPathChars) {
        deep += "/deeper";
    }
    fs::create_directories(deep);
    Touch(fs::path(deep) / "BrisqPayClient");

    const std::vector<std::string> bad = {
        "",
        "/",
        m_home.string(),
        m_home.string() + "/",
        "opt/BrisqPay",
        m_install.string() + "/../BrisqPay",
        Root().string() + "/opt/./BrisqPay",
        Root().string() + "//opt/BrisqPay",
        deep,
        quoted.string(),
        linked.string(),
        Root().string(),                        // above the home folder
        (m_home / ".local" / "share").string(), // an XDG base folder
        m_sibling.string() + "-missing",
        (Root() / "outside").string(), // exists, but holds no program
        "/usr",
        "/tmp",
        "/usr/bin",
    };
    for (const std::string& location : bad) {
        SCOPED_TRACE(location);
        WriteUninstallEntry(Utf8ToWide(location));
        const auto withEntry = Snapshot();
        m_messages.clear();
        CPublicModule module;
        const int code = module.RunUnInstall(nullptr, 1);
        EXPECT_EQ(code, kUnInstallExitRefusedEntry);
        // The user is told why (an over-long value is refused as such before the folder checks).
        ASSERT_EQ(m_messages.size(), 1u);
        EXPECT_TRUE(m_messages[0].find(L"安装目录无效") != std::wstring::npos ||
                    m_messages[0].find(L"过长") != std::wstring::npos);
        EXPECT_EQ(Snapshot(), withEntry);

        std::string folder;
        std::wstring reason;
        EXPECT_EQ(CheckInstallFolder(Utf8ToWide(location), folder, reason), 0);
        EXPECT_FALSE(reason.empty());
        EXPECT_TRUE(folder.empty());
    }
    EXPECT_TRUE(fs::exists(m_install / "BrisqPayClient"));
}

TEST_F(RemovalTest, TheInstallFolderPassesWithOrWithoutItsTrailingSlash) {
    LayOutInstallation();
    for (const std::string& location : {m_install.string(), m_install.string() + "/"}) {
        std::string folder;
        std::wstring reason;
        EXPECT_EQ(CheckInstallFolder(Utf8ToWide(location), folder, reason), 1) << WideToUtf8(reason);
        EXPECT_EQ(folder, m_install.string());
    }
    // A folder with blanks in its name is one folder.
    const fs::path spaced = Root() / "Program Files" / "Brisq Pay";
    Touch(spaced / "BrisqPayClient");
    Touch(spaced / "UnInstall");
    GetUnInstallHooks().programFile = [&spaced] { return (spaced / "UnInstall").string(); };
    std::string folder;
    std::wstring reason;
    ASSERT_EQ(CheckInstallFolder(Utf8ToWide(spaced.string()), folder, reason), 1);
    EXPECT_EQ(DeleteFolderTree(folder), 1);
    EXPECT_FALSE(fs::exists(spaced));
    EXPECT_TRUE(fs::exists(Root() / "Program Files"));
}

TEST_F(RemovalTest, AnOverLongValueIsRefusedNotCut) {
    LayOutInstallation();
    CKeyStore store;
    ASSERT_TRUE(store.SetString(kUninstallEntryKey, "DisplayName", std::string(50, 'N')));
    const auto before = Snapshot();
    CPublicModule module;
    EXPECT_EQ(module.RunUnInstall(nullptr, 1), kUnInstallExitRefusedEntry);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find(L"过长"), std::wstring::npos);
    EXPECT_EQ(Snapshot(), before);

    // 49 characters fit, and are kept whole.
    ASSERT_TRUE(store.SetString(kUninstallEntryKey, "DisplayName", std::string(49, 'N')));
    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    EXPECT_EQ(controller.GetUninstallInfo()->DisplayName, std::wstring(49, L'N'));
    EXPECT_EQ(controller.GetUninstallInfo()->Language, 2052u);
    EXPECT_EQ(controller.GetInstallFolder(), m_install.string());
}

TEST_F(RemovalTest, TheInstallFolderIsCheckedAgainBeforeItGoes) {
    LayOutInstallation();
    CUnInstallProcessCtrl controller;
    ASSERT_EQ(controller.Start(), 1);
    // Between the start and the removal the folder was swapped for a link to another folder.
    const fs::path real = Root() / "opt" / "Real";
    fs::rename(m_install, real);
    fs::create_directory_symlink(real, m_install);
    controller.DeleteInstallFolder();
    EXPECT_TRUE(fs::exists(real / "BrisqPayClient"));
    EXPECT_TRUE(fs::is_symlink(m_install));
    ASSERT_EQ(controller.GetLeftOver().size(), 1u);
    EXPECT_NE(controller.GetLeftOver()[0].find(Utf8ToWide(m_install.string())), std::wstring::npos);

    // With the folder back in place it goes.
    fs::remove(m_install);
    fs::rename(real, m_install);
    controller.DeleteInstallFolder();
    EXPECT_FALSE(fs::exists(m_install));
    EXPECT_TRUE(fs::exists(m_sibling / "BrisqPayClient"));
    EXPECT_TRUE(fs::exists(m_outside / "keep.txt"));
}

TEST_F(RemovalTest, TreeRemovalNeverFollowsLinks) {
    const fs::path tree = Root() / "tree";
    const fs::path target = Root() / "target";
    Touch(target / "file.txt");
    Touch(tree / "a" / "b" / "c.txt");
    fs::create_directory_symlink(target, tree / "a" / "dirlink");
    fs::create_symlink(target / "file.txt", tree / "filelink");
    fs::create_symlink(Root() / "nowhere", tree / "dangling");
    EXPECT_EQ(DeleteFolderTree(tree.string()), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(target / "file.txt"));

    // A link in place of the folder itself goes as a link.
    fs::create_directory_symlink(target, tree);
    EXPECT_EQ(DeleteFolderTree(tree.string()), 1);
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    EXPECT_TRUE(fs::exists(target / "file.txt"));

    // What is kept stays, with the folders that hold it.
    Touch(tree / "keep" / "me.db");
    Touch(tree / "drop" / "x.txt");
    EXPECT_EQ(DeleteFolderTree(tree.string(), [](const std::string& path) { return path == "keep/me.db"; }),
              1);
    EXPECT_TRUE(fs::exists(tree / "keep" / "me.db"));
    EXPECT_FALSE(fs::exists(tree / "drop"));

    // A file written into the tree while it goes (a console still running elsewhere) is not
    // something that was kept: the removal is incomplete.
    fs::remove_all(tree);
    Touch(tree / "logs" / "old.log");
    EXPECT_EQ(DeleteFolderTree(tree.string(),
                               [&tree](const std::string& path) {
                                   if (path == "logs/old.log") {
                                       Touch(tree / "logs" / "new.log");
                                   }
                                   return false;
                               }),
              0);
    EXPECT_TRUE(fs::exists(tree / "logs" / "new.log"));

    EXPECT_EQ(DeleteFolderTree("relative/path"), 0);
    EXPECT_EQ(DeleteFolderTree("/"), 0);
}

TEST_F(RemovalTest, ShortcutsAndTheirMenuFolderGoButNothingBesideThem) {
    LayOutInstallation();
    // The menu folder holds something of the user's: it stays, only the shortcut goes.
    Touch(GetApplicationsFolder() / "Brisq支付系统" / "user.txt");
    CUnInstallProcessCtrl controller;
    controller.DeleteShortcuts();
    EXPECT_FALSE(fs::exists(m_desktopShortcut));
    EXPECT_FALSE(fs::exists(m_menuShortcut));
    EXPECT_FALSE(fs::exists(m_autostartShortcut));
    EXPECT_TRUE(fs::exists(GetApplicationsFolder() / "Brisq支付系统" / "user.txt"));
    EXPECT_TRUE(fs::exists(GetApplicationsFolder() / "other.desktop"));
    // Missing shortcuts are no error.
    EXPECT_EQ(controller.DeleteShortcuts(), 1);
}

TEST_F(RemovalTest, OnlyTheUsersProgramsInTheInstallFolderEnd) {
    LayOutInstallation();
    const int client = StartProgram(m_install / "BrisqPayClient");
    const int second = StartProgram(m_install / "BrisqPayClient");
    const int stubborn = StartProgram(m_install / "BRISQPAYSERVICE", true);
    const int elsewhere = StartProgram(m_elsewhereClient);
    // A program of the folder whose name is not on the list.
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "Helper");
    const int helper = StartProgram(m_install / "Helper");
    // A listed program in a folder below the installation folder.
    fs::create_directories(m_install / "bin");
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "bin" / "BrisqPayUpdate");
    const int below = StartProgram(m_install / "bin" / "BrisqPayUpdate");

    std::vector<int> ended;
    FolderIdentity identity;
    CFolderHandle folder;
    ASSERT_EQ(OpenFolderNoFollow(m_install.string(), folder, &identity), kPathOpened);
    ASSERT_EQ(StopInstalledPrograms({L"BrisqPayClient.exe", L"BrisqPayService.exe", L"BrisqPayUpdate.exe"},
                                    m_install.string(), identity, 400, &ended),
              kStopProgramsDone);
    EXPECT_FALSE(IsRunning(client));
    EXPECT_FALSE(IsRunning(second));
    EXPECT_FALSE(IsRunning(stubborn));
    EXPECT_TRUE(IsRunning(elsewhere));
    EXPECT_TRUE(IsRunning(helper));
    EXPECT_FALSE(IsRunning(below));
    EXPECT_EQ(ended.size(), 4u);
    for (int pid : ended) {
        EXPECT_NE(pid, static_cast<int>(getpid()));
    }
    // The remover itself is never ended. (Not tried through its folder: the other test processes
    // of this suite run from there.)
    ProcessTableEntry self;
    self.pid = static_cast<int>(getpid());
    self.uid = static_cast<unsigned>(getuid());
    self.exePath = "/proc/self/exe";
    EXPECT_EQ(TerminateProcessById(self, 100), 0);
    EXPECT_EQ(StopInstalledPrograms({L"BrisqPayClient"}, "relative", identity, 100, &ended),
              kStopProgramsFailed);
}

// Exit codes of a forked child that cannot be traced or cannot make its namespaces.
const int kCannotTrace = 93;
const int kNoNamespace = 92;

bool Mentions(const std::vector<std::wstring>& lines, const std::string& what, const wchar_t* why) {
    for (const std::wstring& line : lines) {
        if (line.find(Utf8ToWide(what)) != std::wstring::npos && line.find(why) != std::wstring::npos) {
            return true;
        }
    }
    return false;
}

// A console still running from the file of an installation whose folder was deleted and made
// again at the same path: its executable's path reads as the new folder's console, but its file is
// in no folder any more, so nothing shows that it belongs to this installation. It is not ended;
// the finish page names it and the exit code tells. The new folder's console is ended.
TEST_F(RemovalTest, AConsoleOfADeletedFolderIsNamedNotEnded) {
    LayOutInstallation();
    const int old = StartProgram(m_install / "BrisqPayClient");
    fs::remove_all(m_install);
    fs::create_directories(m_install);
    fs::copy_file(BRISQ_PROBE_PATH, m_install / "BrisqPayClient");
    Touch(m_install / "UnInstall");
    const int current = StartProgram(m_install / "BrisqPayClient");
    ASSERT_EQ(fs::read_symlink("/proc/" + std::to_string(old) + "/exe").string(),
              (m_install / "BrisqPayClient").string() + " (deleted)");

    CPublicModule module;
    const int exitCode = RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        Click(m, L"UnInstallBtn");
        ASSERT_TRUE(WaitForPage(m, 3));
        QTest::qWait(20);
        Click(m, L"FinishBtn");
    });
    EXPECT_TRUE(IsRunning(old));
    EXPECT_FALSE(IsRunning(current));
    EXPECT_EQ(exitCode, kUnInstallExitLeftOver);
    ASSERT_FALSE(m_messages.empty());
    EXPECT_TRUE(Mentions({m_messages.back()},
                         (m_install / "BrisqPayClient").string() + "(进程 " + std::to_string(old),
                         L"程序文件已被删除"));
}

// The service held at its exit by a tracer (this test): neither signal ends it while the remover
// waits. The finish page names it and the exit code tells.
TEST_F(RemovalTest, AProgramThatDoesNotEndIsNamed) {
    LayOutInstallation();
    std::string program = (m_install / "BRISQPAYSERVICE").string();
    std::string sleep = "sleep";
    std::string seconds = "30";
    std::vector<char*> argv = {program.data(), sleep.data(), seconds.data(), nullptr};
    fflush(nullptr);
    const pid_t service = fork();
    ASSERT_GE(service, 0);
    if (service == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) {
            _exit(kCannotTrace);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(service, &status, 0), service);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotTrace) {
        GTEST_SKIP() << "this system lets no program be traced";
    }
    ASSERT_TRUE(WIFSTOPPED(status)) << "the service did not start";
    ASSERT_EQ(ptrace(PTRACE_SETOPTIONS, service, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL), 0);
    ASSERT_EQ(ptrace(PTRACE_CONT, service, nullptr, nullptr), 0);

    // The remover's window runs on this thread, which is the tracer: the service stays held while
    // the remover waits for it.
    CPublicModule module;
    const int exitCode = RunProgram(module, [](CPublicModule& m) {
        Click(m, L"CaseUnInstall");
        Click(m, L"ConfirmBtn");
        Click(m, L"UnInstallBtn");
        ASSERT_TRUE(WaitForPage(m, 3));
        QTest::qWait(20);
        Click(m, L"FinishBtn");
    });

    // Let it go: through its stops until it is gone.
    kill(service, SIGKILL);
    while (waitpid(service, &status, __WALL) == service && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        ptrace(PTRACE_CONT, service, nullptr, nullptr);
    }
    EXPECT_EQ(exitCode, kUnInstallExitLeftOver);
    ASSERT_FALSE(m_messages.empty());
    const std::vector<std::wstring> left = {m_messages.back()};
    EXPECT_TRUE(Mentions(left, program + "(进程 " + std::to_string(service), L"无法结束"));
}

// With no readable process table the remover cannot know which programs run: the finish page says
// that the installation's programs were not ended.
TEST_F(RemovalTest, AnUnreadableProcessTableIsNamed) {
    LayOutInstallation();
    const std::string uidMap = OwnUidMap();
    const std::string gidMap = OwnGidMap();
    const bool failedBefore = HasFailure();
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // /proc covered by a folder nobody may read, and no capability left to read it anyway.
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct none[2] = {};
        if (!EnterOwnMountNamespace(uidMap, gidMap) ||
            mount("brisq-noproc", "/proc", "tmpfs", 0, "mode=000") != 0 ||
            syscall(SYS_capset, &header, none) != 0) {
            _exit(kNoNamespace);
        }
        CUnInstallProcessCtrl controller;
        EXPECT_EQ(controller.Start(), 1);
        controller.StopRunningPrograms();
        EXPECT_TRUE(Mentions(controller.GetLeftOver(), m_install.string(), L"无法读取正在运行的程序"));
        fflush(nullptr);
        _exit(HasFailure() && !failedBefore ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) {
        GTEST_SKIP() << "no user and mount namespace can be made here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the stop without a process table failed (output above)";
}

} // namespace
