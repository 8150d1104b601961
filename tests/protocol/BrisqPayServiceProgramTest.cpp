#include "platform/ServiceTable.h"
#include "platform/Spawn.h"
#include "protocol/NetWorkEngine_PaymentServer.h"
#include "standin/StandinHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

const std::string kProgram = std::string(BRISQ_BINARY_DIR) + "/bin/BrisqPayService";

int RunToEnd(const std::vector<std::string>& arguments) {
    SpawnRequest request;
    request.program = kProgram;
    request.arguments = arguments;
    request.arguments.insert(request.arguments.begin(), kProgram);
    request.quietStdio = 1;
    int pid = 0, error = 0, exitCode = -1;
    if (!SpawnProcess(request, pid, error) || !WaitChildProcess(pid, 10000, exitCode))
        return -1;
    return exitCode;
}

TEST(BrisqPayServiceProgramTest, ExecuteServesUntilTheExitCommand) {
    unsigned short port = StandinClosedPort();
    SpawnRequest request;
    request.program = kProgram;
    request.arguments = {kProgram, "/execute", "-ip=127.0.0.1", "-port=" + std::to_string(port),
                         "-transfer-states=51,54"};
    request.quietStdio = 1;
    int pid = 0, error = 0;
    ASSERT_EQ(1, SpawnProcess(request, pid, error)) << error;

    CNetWorkEngine_PaymentServer engine;
    ASSERT_EQ(1, engine.Init(nullptr));
    engine.SetServer(L"127.0.0.1", port, L"", L"");
    engine.SetTimeout(2000);
    std::wstring renewed;
    int code = 0;
    int ok = 0;
    for (int i = 0; i < 100 && !ok; ++i) { // up to 5 s for the program to listen
        ok = engine.LoginService(10001, L"S1", L"13800000000", L"CERT", renewed, &code);
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(1, ok) << code;
    EXPECT_FALSE(renewed.empty());
    EXPECT_EQ(1, engine.ExitService(10001, L"S1", &code));
    int exitCode = -1;
    ASSERT_EQ(1, WaitChildProcess(pid, 5000, exitCode));
    EXPECT_EQ(0, exitCode);
    // Stopped: the port is closed now.
    EXPECT_EQ(0, engine.LogoutService(10001, L"S1", &code));
    EXPECT_EQ(5, code);
    engine.Uninit();
}

TEST(BrisqPayServiceProgramTest, InstallRecordsTheServiceAndUninstallRemovesIt) {
    CTempFolder root;
    CScopedEnv env("BRISQPAY_REGISTRY_ROOT", root.Path().string());
    EXPECT_EQ(0, RunToEnd({"/install", "-ip=127.0.0.1", "-port=18931", "-fault-status=19"}));
    CServiceTable table(root.Path());
    std::string program;
    std::vector<std::string> arguments;
    ASSERT_EQ(1, table.ReadRecord("BrisqPayService", program, arguments));
    EXPECT_EQ((std::vector<std::string>{"/execute", "-ip=127.0.0.1", "-port=18931", "-fault-status=19"}),
              arguments);
    EXPECT_EQ(0, RunToEnd({"/uninstall"}));
    EXPECT_EQ(0, table.IsInstalled("BrisqPayService"));
    EXPECT_EQ(2, RunToEnd({"/execute", "-ip=127.0.0.1"}));
    EXPECT_EQ(2, RunToEnd({"/start"}));
}

TEST(BrisqPayServiceProgramTest, ListensOnTheGivenAddressOnly) {
    unsigned short port = StandinClosedPort();
    SpawnRequest request;
    request.program = kProgram;
    request.arguments = {kProgram, "/execute", "-ip=127.0.0.2", "-port=" + std::to_string(port)};
    request.quietStdio = 1;
    int pid = 0, error = 0;
    ASSERT_EQ(1, SpawnProcess(request, pid, error)) << error;

    CNetWorkEngine_PaymentServer engine;
    ASSERT_EQ(1, engine.Init(nullptr));
    engine.SetTimeout(2000);
    engine.SetServer(L"127.0.0.2", port, L"", L"");
    int code = 0;
    int ok = 0;
    std::vector<std::wstring> trades, refunds;
    std::wstring state, session, merchant;
    int serviceAccount = 0;
    for (int i = 0; i < 100 && !ok; ++i) { // up to 5 s for the program to listen
        ok = engine.GetServiceStatus(10001, L"S1", state, serviceAccount, session, merchant, trades, refunds,
                                     &code);
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(1, ok) << code;
    engine.SetServer(L"127.0.0.1", port, L"", L"");
    EXPECT_EQ(0, engine.ExitService(10001, L"S1", &code));
    EXPECT_EQ(5, code);
    engine.SetServer(L"127.0.0.2", port, L"", L"");
    EXPECT_EQ(1, engine.ExitService(10001, L"S1", &code));
    int exitCode = -1;
    ASSERT_EQ(1, WaitChildProcess(pid, 5000, exitCode));
    EXPECT_EQ(0, exitCode);
    engine.Uninit();

    // Addresses this machine cannot listen on are refused by both actions.
    CTempFolder root;
    CScopedEnv env("BRISQPAY_REGISTRY_ROOT", root.Path().string());
    for (const char* address : {"-ip=0.0.0.0", "-ip=192.0.2.1", "-ip=localhost", "-ip="}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(2, RunToEnd({"/execute", address, "-port=" + std::to_string(port)}));
        EXPECT_EQ(2, RunToEnd({"/install", address, "-port=18931"}));
    }
    EXPECT_EQ(0, CServiceTable(root.Path()).IsInstalled("BrisqPayService"));
}

} // namespace
