/*
 * Runs the built BrisqPayService program as a child process and checks it from outside, through
 * its exit codes, its install record and what a CNetWorkEngine_PaymentServer client gets back over
 * the loopback network. The tests either spawn the program themselves or let ServingProgram own
 * the process and a client engine together. Starting the child does not mean it is listening yet,
 * so each serving test first repeats a request until one succeeds. RunToEnd covers the runs that
 * are expected to finish on their own. Behaviour is scripted by command-line options or by a
 * control file that is rewritten while the program runs.
 */
#include "platform/ServiceTable.h"
#include "platform/Spawn.h"
#include "protocol/NetWorkEngine_PaymentServer.h"
#include "standin/StandinHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace {

const std::string kProgram = std::string(BRISQ_BINARY_DIR) + "/bin/BrisqPayService";

// Starts the program serving on a free port with the given options; the engine is pointed at it,
// logged in as account 10001 session S1 and started for merchant M1.
class ServingProgram {
public:
    // Construction only spawns the process and configures the engine. It neither waits for the
    // port nor reports a failed spawn, so a test has to call LogInAndStart and check its result
    // before using the other methods.
    explicit ServingProgram(const std::vector<std::string>& options) : m_port(StandinClosedPort()) {
        SpawnRequest request;
        request.program = kProgram;
        request.arguments = {kProgram, "/execute", "-ip=127.0.0.1", "-port=" + std::to_string(m_port)};
        // The options go after the fixed arguments, and the first entry repeats the program path
        // because it becomes the child's argv[0].
        request.arguments.insert(request.arguments.end(), options.begin(), options.end());
        request.quietStdio = 1;
        int error = 0;
        m_started = SpawnProcess(request, m_pid, error);
        engine.Init(nullptr);
        engine.SetServer(L"127.0.0.1", m_port, L"", L"");
        engine.SetTimeout(2000);
    }
    ~ServingProgram() {
        // The guard matters because kill with pid 0 would signal the whole process group of the
        // test. It also skips a child that WaitEnd has already collected.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            int exitCode = 0;
            // Waiting after the kill collects the child, so no zombie process stays behind for the
            // tests that follow.
            WaitChildProcess(m_pid, 5000, exitCode);
        }
        engine.Uninit();
    }
    // Returns 1 only when the spawn, the login and the merchant start all succeeded. The merchant
    // start is skipped when login never worked, because && stops at the first 0.
    int LogInAndStart() {
        std::wstring renewed;
        int code = 0;
        int ok = 0;
        // A failed spawn ends the loop before its first pass, so the test fails at once instead of
        // retrying for 5 s. The pauses alone make 100 x 50 ms; the time spent in failing requests
        // comes on top.
        for (int i = 0; m_started && i < 100 && !ok; ++i) { // up to 5 s for the program to listen
            ok = engine.LoginService(10001, L"S1", L"13800000000", L"CERT", renewed, &code);
            if (!ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return ok && engine.StartMerchantService(10001, L"S1", L"M1", &code);
    }
    // The exit code once the program ended by itself (-1 while it runs).
    int WaitEnd(int waitMs) {
        int exitCode = -1;
        if (!WaitChildProcess(m_pid, waitMs, exitCode))
            return -1;
        // The process is gone and its number may be reused, so it is cleared to keep the
        // destructor from killing an unrelated process.
        m_pid = 0;
        return exitCode;
    }
    // Fixes every argument of a transfer except the account, which is what the transfer scripts
    // are matched on. The number handed back in transferNo is the one Query needs.
    int Submit(const std::wstring& account, std::wstring& transferNo, std::wstring& desc, int& code) {
        std::wstring token;
        return engine.SubmitTransfer(10001, L"S1", L"M1", 1, 10.0, 1, 0, account, L"王五", L"货款",
                                     transferNo, token, desc, &code);
    }
    // Passes on only the status and the code; the other outputs are required by the engine call
    // and dropped here.
    int Query(const std::wstring& transferNo, int& status, int& code) {
        std::wstring token, desc, account, name;
        int type = 0, bank = 0, method = 0, expire = 0;
        double amount = 0;
        SYSTEMTIME begin{}, end{};
        return engine.QueryTransfer(10001, L"S1", L"M1", transferNo, token, desc, type, bank, account, name,
                                    amount, method, expire, begin, end, status, &code);
    }

    // Public so that a test can change the time-out midway or make calls that have no wrapper
    // here.
    CNetWorkEngine_PaymentServer engine;

private:
    unsigned short m_port;
    int m_pid = 0;
    int m_started = 0;
};

// Polls up to 200 times with 25 ms between tries, about 5 s plus the time the condition itself
// takes. The condition runs again on each try, so any request it makes is sent repeatedly.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Returns the program's exit code, or -1 when it could not be started or did not end within 10 s.
// The tests expect 0 or 2, so -1 cannot be mistaken for either.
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
    // The port is chosen by the test and passed to both sides, so the child and the engine agree
    // on it without any exchange.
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
    // The exit command is acknowledged before the process is gone, so the test waits up to 5 s for
    // the end and only then looks at the exit code and the closed port.
    ASSERT_EQ(1, WaitChildProcess(pid, 5000, exitCode));
    EXPECT_EQ(0, exitCode);
    // Stopped: the port is closed now.
    EXPECT_EQ(0, engine.LogoutService(10001, L"S1", &code));
    // Code 5 is what the engine reports when the request could not be sent, here because nothing
    // listens on the port any more.
    EXPECT_EQ(5, code);
    engine.Uninit();
}

TEST(BrisqPayServiceProgramTest, InstallRecordsTheServiceAndUninstallRemovesIt) {
    CTempFolder root;
    // Has to be set before the program runs, so that the install record lands in the temporary
    // folder where the table below looks for it.
    CScopedEnv env("BRISQPAY_REGISTRY_ROOT", root.Path().string());
    EXPECT_EQ(0, RunToEnd({"/install", "-ip=127.0.0.1", "-port=18931", "-fault-status=19"}));
    CServiceTable table(root.Path());
    std::string program;
    std::vector<std::string> arguments;
    ASSERT_EQ(1, table.ReadRecord("BrisqPayService", program, arguments));
    // The record holds the arguments for a later run: /install has become /execute, and the other
    // options follow unchanged and in their given order.
    EXPECT_EQ((std::vector<std::string>{"/execute", "-ip=127.0.0.1", "-port=18931", "-fault-status=19"}),
              arguments);
    EXPECT_EQ(0, RunToEnd({"/uninstall"}));
    EXPECT_EQ(0, table.IsInstalled("BrisqPayService"));
    // Exit code 2 marks a refused command line: /execute without a port, and /start, which is not
    // accepted as an action here.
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
        // A status request serves as the probe because it is answered without a login before it.
        ok = engine.GetServiceStatus(10001, L"S1", state, serviceAccount, session, merchant, trades, refunds,
                                     &code);
        if (!ok)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(1, ok) << code;
    // Same port, other loopback address: the exit command must fail to connect here. If the
    // program listened on all addresses, it would take this command and stop, and the second
    // ExitService would fail.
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
    // The cases are the wildcard address, an address from a range reserved for documentation, a
    // host name instead of a numeric address, and an empty value.
    for (const char* address : {"-ip=0.0.0.0", "-ip=192.0.2.1", "-ip=localhost", "-ip="}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(2, RunToEnd({"/execute", address, "-port=" + std::to_string(port)}));
        EXPECT_EQ(2, RunToEnd({"/install", address, "-port=18931"}));
    }
    // None of the refused installs may leave a record behind.
    EXPECT_EQ(0, CServiceTable(root.Path()).IsInstalled("BrisqPayService"));
}

TEST(BrisqPayServiceProgramTest, TransferScriptsAnswerEachTransferAsTold) {
    // A script reads account|answer|states|description. States are separated by semicolons and
    // used up one per query, and a state of 0 makes that query's reply broken. A1 leaves the
    // description empty and gets the standard text checked below.
    ServingProgram program({"-transfer-script=A1|accept|51;51;53|",
                            "-transfer-script=A2|refuse:13||收款账户不存在", "-transfer-script=A3|broken",
                            "-transfer-script=A4|accept|51;0;53", "-transfer-script=A5|stall:1500",
                            "-transfer-script=A6|accept,close|53|已转账"});
    ASSERT_TRUE(program.LogInAndStart());
    std::wstring number, desc;
    int code = 0, status = 0;

    // Accepted, then waiting twice, then done.
    ASSERT_EQ(1, program.Submit(L"A1", number, desc, code)) << code;
    EXPECT_EQ(L"转账已受理", desc);
    std::vector<int> states;
    // Four queries against the three states 51;51;53 show that the last state is repeated once the
    // list is used up.
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(1, program.Query(number, status, code));
        states.push_back(status);
    }
    EXPECT_EQ((std::vector<int>{51, 51, 53, 53}), states);

    // Refused with the service's description.
    std::wstring refused;
    EXPECT_EQ(0, program.Submit(L"A2", refused, desc, code));
    EXPECT_EQ(13, code);
    EXPECT_EQ(L"收款账户不存在", desc);

    // Taken but answered with a broken reply; a query answered the same way in the middle.
    EXPECT_EQ(0, program.Submit(L"A3", number, desc, code));
    EXPECT_EQ(12, code);
    ASSERT_EQ(1, program.Submit(L"A4", number, desc, code));
    EXPECT_EQ(1, program.Query(number, status, code));
    EXPECT_EQ(0, program.Query(number, status, code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(1, program.Query(number, status, code));
    EXPECT_EQ(53, status);

    // No answer within the time-out: sent, not refused at the door.
    program.engine.SetTimeout(300);
    EXPECT_EQ(0, program.Submit(L"A5", number, desc, code));
    EXPECT_NE(5, code);
    EXPECT_NE(3, code);
    program.engine.SetTimeout(2000);
    // The stall lasts 1500 ms and the engine gave up after about 300 ms, so this pause outlasts
    // the rest of it before A6 is sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    // Answered, then the port closes: the next request is not even sent.
    ASSERT_EQ(1, program.Submit(L"A6", number, desc, code)) << code;
    EXPECT_EQ(L"已转账", desc);
    bool refusedAtTheDoor = false;
    // The port closes some time after the A6 answer, so queries that still get through are
    // tolerated until one fails with code 5.
    for (int i = 0; i < 100 && !refusedAtTheDoor; ++i) {
        refusedAtTheDoor = !program.Query(number, status, code) && code == 5;
        if (!refusedAtTheDoor)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(refusedAtTheDoor);
}

TEST(BrisqPayServiceProgramTest, ControlFileScriptsStatusClosesThePortAndKills) {
    CTempFolder root;
    const std::string control = (root.Path() / "control").string();
    auto write = [&](const std::string& text) {
        std::string temporary = control + ".tmp";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the rename. The rename then replaces the control file in one step, and the
        // program cannot read a half-written one.
        std::ofstream(temporary) << text;
        std::rename(temporary.c_str(), control.c_str());
    };
    // Written before the program starts, so the script is in place for the first status request.
    write("status-script=OTHER-ACCOUNT,BROKEN,STOP,OTHER-MERCHANT\n");
    ServingProgram program({"-control=" + control});
    ASSERT_TRUE(program.LogInAndStart());

    struct Answer {
        int ok;
        std::wstring state;
        int account;
        std::wstring merchant;
        int code;
    };
    // Each call is a real status request and uses up one entry of the status script. A result that
    // is checked more than once therefore has to be kept in a variable.
    auto poll = [&] {
        Answer answer{0, L"", 0, L"", 0};
        std::wstring session;
        std::vector<std::wstring> trades, refunds;
        answer.ok = program.engine.GetServiceStatus(10001, L"S1", answer.state, answer.account, session,
                                                    answer.merchant, trades, refunds, &answer.code);
        return answer;
    };
    Answer a = poll();
    EXPECT_EQ(1, a.ok);
    EXPECT_EQ(L"START", a.state);
    EXPECT_EQ(10002, a.account);
    // This poll consumes the BROKEN entry. Removing it would shift every expectation that follows
    // by one.
    EXPECT_EQ(0, poll().ok);
    a = poll();
    EXPECT_EQ(L"STOP", a.state);
    a = poll();
    EXPECT_EQ(L"START", a.state);
    EXPECT_EQ(L"M1X", a.merchant);
    // The four entries are used up, so the fifth poll shows the real state with the original
    // account and merchant.
    a = poll();
    EXPECT_EQ(L"START", a.state);
    EXPECT_EQ(10001, a.account);
    EXPECT_EQ(L"M1", a.merchant);

    write("closed=1\n");
    int code = 0;
    // While the port closes a request may still be taken and cut; then none gets in.
    EXPECT_TRUE(WaitFor([&] { return poll().ok == 0 && poll().code == 5; }));
    EXPECT_EQ(0, program.engine.LogoutService(10001, L"S1", &code));
    EXPECT_EQ(5, code);
    write("closed=0\n");
    EXPECT_TRUE(WaitFor([&] { return poll().ok == 1; }));
    EXPECT_EQ(L"M1", poll().merchant) << "closing the port keeps the service's state";

    write("die=1\n");
    // A child ended by a signal is reported as 128 plus the signal number, so SIGKILL (9) gives
    // 137 and cannot be confused with a normal exit.
    EXPECT_EQ(128 + SIGKILL, program.WaitEnd(5000));
}

} // namespace
