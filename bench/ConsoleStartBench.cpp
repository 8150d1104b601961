// The console's start: from the start of its process to its main window shown, with the
// operator's stand-in on loopback and an automatic login with a stored certificate, against a bare
// Qt window of the main window's size (1110 x 768) started the same way (a process of this
// program, offscreen, the same Qt set-up). Printed as medians and their ratio, once with the
// console's own fixed pauses (the start-up job waits 1000 ms before its first step) and once with
// that pause cut short.
//   console_start_bench [runs]        (default 7 runs of each)
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinTrialData.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/console/ConsoleSession.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/ui/UITestMain.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

const char* const kSmsCode = "246813";
const int kWidth = 1110;
const int kHeight = 768;

Clock::time_point FromNanoseconds(const char* text) {
    return Clock::time_point(std::chrono::nanoseconds(std::strtoll(text, nullptr, 10)));
}

// A child: the console through its automatic login (or, when storing it, the interactive login
// with "自动登录" ticked) up to its main window, which is closed at once.
int ConsoleChild(Clock::time_point origin, bool store, bool ownPauses) {
    UITestPrepareEnvironment();
    int argc = 1;
    char name[] = "console_start_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    UITestConfigureApplication();
    // The SQLite driver of the build, in a driver list of this process.
    PrepareConsoleDriverList();
    RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, BuildProgramFolder() + L"sqlite3odbc.so");
    const StandinTrialAccount trial;
    ConsoleSessionOptions options;
    options.mobile = trial.mobile;
    options.password = trial.password;
    options.smsCode = [] { return Utf8ToWide(kSmsCode); };
    options.autoLogin = store;
    options.programFolder = BuildProgramFolder();
    options.shortWaits = !ownPauses;
    options.stopAtMainWindow = true;
    options.origin = origin;
    ConsoleSessionResult result;
    RunConsoleSession(options, result);
    for (const std::wstring& failure : result.failures)
        fprintf(stderr, "%s\n", WideToUtf8(failure).c_str());
    if (!result.completed || (!store && result.loginWindowShown))
        return 1;
    printf("shown %.3f\n", result.mainWindowShownMs);
    UITestReleaseSkinManager();
    return 0;
}

// A child: a bare window of the same size, watched the same way (every 10 ms).
int BareChild(Clock::time_point origin) {
    UITestPrepareEnvironment();
    int argc = 1;
    char name[] = "console_start_bench";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    UITestConfigureApplication();
    QWidget window;
    window.resize(kWidth, kHeight);
    double shown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        if (window.isVisible()) {
            shown = std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
            window.close();
            QCoreApplication::quit();
        }
    });
    poll.start(10);
    window.show();
    QApplication::exec();
    printf("shown %.3f\n", shown);
    return shown >= 0 ? 0 : 1;
}

// Runs this program as a child with the arguments; the time it printed (-1 when it failed).
double RunChild(const std::string& self, std::vector<std::string> arguments) {
    const auto stamp = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch());
    arguments.insert(arguments.begin() + 1, std::to_string(stamp.count()));
    std::vector<char*> argv = {const_cast<char*>(self.c_str())};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(got));
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const size_t at = output.rfind("shown ");
    return at == std::string::npos ? -1 : std::atof(output.c_str() + at + 6);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--console")
        return ConsoleChild(FromNanoseconds(argv[2]), false,
                            argc >= 4 && std::string(argv[3]) == "own-pauses");
    if (argc >= 3 && std::string(argv[1]) == "--store")
        return ConsoleChild(FromNanoseconds(argv[2]), true, false);
    if (argc >= 3 && std::string(argv[1]) == "--bare")
        return BareChild(FromNanoseconds(argv[2]));
    const int runs = argc >= 2 ? std::max(1, std::atoi(argv[1])) : 7;

    // The console's world: its own HOME with Config.ini, the operator's stand-in with the trial
    // account, offscreen.
    CScopedEnv trialData("BRISQ_STANDIN_TRIAL", "1");
    CScopedEnv smsCode("BRISQ_STANDIN_SMS_CODE", kSmsCode);
    CScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    CConsoleFixture fixture;
    if (!fixture.Ready()) {
        fprintf(stderr, "the stand-ins could not be started\n");
        return 1;
    }
    const std::string self = "/proc/self/exe";
    char resolved[4096];
    const ssize_t length = readlink(self.c_str(), resolved, sizeof resolved - 1);
    if (length <= 0)
        return 1;
    const std::string program(resolved, size_t(length));
    // The certificate the automatic logins use, stored by one interactive login.
    if (RunChild(program, {"--store"}) < 0) {
        fprintf(stderr, "the interactive login that stores the certificate failed\n");
        return 1;
    }
    std::vector<double> console, consoleOwnPauses, bare;
    for (int i = 0; i < runs; ++i) {
        const double withPauses = RunChild(program, {"--console", "own-pauses"});
        const double cut = RunChild(program, {"--console", "cut-pauses"});
        const double window = RunChild(program, {"--bare"});
        if (withPauses < 0 || cut < 0 || window < 0) {
            fprintf(stderr, "run %d failed\n", i + 1);
            return 1;
        }
        consoleOwnPauses.push_back(withPauses);
        console.push_back(cut);
        bare.push_back(window);
    }
    const double bareMs = Median(bare);
    printf("process start to window shown, median of %d runs (stand-ins on loopback, offscreen):\n", runs);
    printf("  bare Qt window %dx%d                          %8.1f ms\n", kWidth, kHeight, bareMs);
    printf("  console, automatic login, its own pauses       %8.1f ms  ratio %.2f\n",
           Median(consoleOwnPauses), Median(consoleOwnPauses) / bareMs);
    printf("  console, automatic login, fixed pause cut      %8.1f ms  ratio %.2f\n", Median(console),
           Median(console) / bareMs);
    return 0;
}
