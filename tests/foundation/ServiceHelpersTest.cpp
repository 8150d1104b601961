#include "foundation/ServiceHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/MessageBoxProvider.h"
#include "platform/ProcessTable.h"
#include "platform/ServiceTable.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class CRecordingMessageBox : public CMessageBoxProvider {
public:
    int Show(const std::wstring& text, const std::wstring& caption) override {
        messages.push_back(caption + L"|" + text);
        return 1;
    }
    std::vector<std::wstring> messages;
};

// A fresh home and key store per test, a copy of the probe as the service program, and a message
// box that records instead of showing.
class ServiceHelpersTest : public ::testing::Test {
protected:
    ServiceHelpersTest()
        : m_folder("brisq-service"), m_home("HOME", (m_folder / "home").string()),
          m_root("BRISQPAY_REGISTRY_ROOT", (m_folder / "registry").string()) {
        fs::create_directories(m_folder / "home");
        fs::create_directories(m_folder / "bin");
        m_program = m_folder / "bin" / "BrisqPayService";
        fs::copy_file(BRISQ_PROBE_PATH, m_program);
        fs::permissions(m_program, fs::perms::owner_all);
        SetMessageBoxProvider(&m_messages);
    }
    ~ServiceHelpersTest() override {
        CServiceTable table;
        for (const char* name : {"BrisqPayService", "Stubborn"}) {
            table.Stop(name, 1000);
        }
        SetMessageBoxProvider(nullptr);
    }

    CTempFolder m_folder;
    CScopedEnv m_home;
    CScopedEnv m_root;
    fs::path m_program;
    CRecordingMessageBox m_messages;
};

} // namespace

TEST_F(ServiceHelpersTest, InstalledProgramStartsReportsRunningAndStops) {
    CServiceTable table;
    ASSERT_EQ(1, table.Install("BrisqPayService", m_program.string() + ".exe", {"sleep", "30"}));
    EXPECT_EQ(0, table.Install("BrisqPayService", m_program.string(), {})) << "a name is installed once";
    EXPECT_EQ(1, IsWinServiceInstalled(L"BrisqPayService"));
    EXPECT_EQ(1, IsWinServiceInstalled(L"brisqpayservice")) << "service names ignore case";

    int state = -1, pid = -1;
    ASSERT_EQ(1, table.Query("BrisqPayService", state, pid));
    EXPECT_EQ(CServiceTable::kStopped, state);
    EXPECT_EQ(0, StopWinService(L"BrisqPayService")) << "nothing to stop";

    ASSERT_EQ(1, StartWinService(L"BrisqPayService"));
    ASSERT_EQ(1, table.Query("BrisqPayService", state, pid));
    EXPECT_EQ(CServiceTable::kRunning, state);
    ASSERT_GT(pid, 0);
    std::string exe;
    ASSERT_EQ(1, ReadProcessExePath(pid, exe));
    EXPECT_EQ(CanonicalProcessPath(m_program.string()), CanonicalProcessPath(exe));
    EXPECT_NE(getpgid(0), getpgid(pid)) << "the service runs detached in its own session";

    const int firstPid = pid;
    EXPECT_EQ(1, StartWinService(L"BrisqPayService")) << "an already running service counts as started";
    table.Query("BrisqPayService", state, pid);
    EXPECT_EQ(firstPid, pid);

    EXPECT_EQ(1, StopWinService(L"BrisqPayService"));
    table.Query("BrisqPayService", state, pid);
    EXPECT_EQ(CServiceTable::kStopped, state);
    EXPECT_EQ(1, WaitProcessGone(firstPid, 2000));

    EXPECT_EQ(1, table.Uninstall("BrisqPayService"));
    EXPECT_EQ(0, IsWinServiceInstalled(L"BrisqPayService"));
    EXPECT_TRUE(m_messages.messages.empty());
}

TEST_F(ServiceHelpersTest, UnknownServiceFailsQuietlyAndAFailedStartIsShown) {
    EXPECT_EQ(0, StartWinService(L"NoSuchService"));
    EXPECT_EQ(0, StopWinService(L"NoSuchService"));
    EXPECT_EQ(0, IsWinServiceInstalled(L"NoSuchService"));
    EXPECT_TRUE(m_messages.messages.empty());

    CServiceTable table;
    ASSERT_EQ(1, table.Install("BrisqPayService", m_program.string(), {"sleep", "30"}));
    fs::remove(m_program);
    EXPECT_EQ(0, StartWinService(L"BrisqPayService"));
    ASSERT_EQ(1u, m_messages.messages.size());
    EXPECT_EQ(L"info|ERROR:2", m_messages.messages[0]);
}

TEST_F(ServiceHelpersTest, StopEndsAProgramThatIgnoresTheRequest) {
    CServiceTable table;
    ASSERT_EQ(1, table.Install("Stubborn", m_program.string(), {"sleep", "30", "ignore-term"}));
    int error = 0;
    ASSERT_EQ(1, table.Start("Stubborn", error));
    int state = 0, pid = 0;
    table.Query("Stubborn", state, pid);
    ASSERT_EQ(CServiceTable::kRunning, state);
    usleep(200000); // let the program set its SIGTERM handling
    EXPECT_EQ(1, table.Stop("Stubborn", 300));
    EXPECT_EQ(1, WaitProcessGone(pid, 2000));
}

TEST_F(ServiceHelpersTest, APidFileOfAnotherProgramDoesNotCountAsRunning) {
    CServiceTable table;
    ASSERT_EQ(1, table.Install("BrisqPayService", m_program.string(), {"sleep", "30"}));
    // A stale pid file naming a live process of another program (this test).
    fs::create_directories(m_folder / "registry" / "service-pids");
    std::ofstream(m_folder / "registry" / "service-pids" / "brisqpayservice.pid") << getpid() << "\n";
    int state = 0, pid = 0;
    table.Query("BrisqPayService", state, pid);
    EXPECT_EQ(CServiceTable::kStopped, state);
    EXPECT_EQ(0, StopWinService(L"BrisqPayService"))
        << "a process that is not the service is never signalled";
    ASSERT_EQ(1, StartWinService(L"BrisqPayService"));
    table.Query("BrisqPayService", state, pid);
    EXPECT_EQ(CServiceTable::kRunning, state);
    EXPECT_NE(getpid(), pid);
}

TEST_F(ServiceHelpersTest, RefusesNamesAndArgumentsThatCannotBeStored) {
    CServiceTable table;
    for (const char* name : {"", ".hidden", "../escape", "a/b", "a\\b", "with space"}) {
        EXPECT_EQ(0, table.Install(name, m_program.string(), {})) << name;
        int state = 0, pid = 0;
        EXPECT_EQ(0, table.Query(name, state, pid)) << name;
    }
    EXPECT_EQ(0, table.Install("Missing", (m_folder / "bin" / "nothing").string(), {}));
    EXPECT_EQ(0, table.Install("EmptyArgument", m_program.string(), {"sleep", ""}));
    EXPECT_EQ(0, table.IsInstalled("EmptyArgument"));

    ASSERT_EQ(1, table.Install("Args", m_program.string(), {"-ip=127.0.0.1", "-port=8080", "名字"}));
    std::string program;
    std::vector<std::string> arguments;
    ASSERT_EQ(1, table.ReadRecord("Args", program, arguments));
    EXPECT_EQ(m_program.string(), program);
    EXPECT_EQ((std::vector<std::string>{"-ip=127.0.0.1", "-port=8080", "名字"}), arguments);
}
