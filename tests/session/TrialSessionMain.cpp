// brisq-trial-session: one session of the console, scripted through its windows, against the
// stand-ins that scripts/run.sh started (the server addresses come from BRISQPAY_ACCOUNT_SERVER,
// BRISQPAY_CLOUD_SERVER and BRISQPAY_SUPPORT_SERVER, the data folder from HOME and XDG_DATA_HOME):
// login with the trial account and the SMS code the operator's stand-in printed, the start-up
// job, the main window, the merchant window, the payment service started for the trial merchant,
// two status polls, the stop and the exit. Offscreen; a picture of every window passed.
//   brisq-trial-session --mobile <m> --password <p> --operator-log <file> --service-journal <file>
//                       --shots <folder> [--real-waits]
// --operator-log: the stand-in's output, where it prints "sms <mobile> <event> <code>";
// --service-journal: the journal the payment-service stand-in writes (its control file names it);
// --real-waits: the console's own pauses instead of waits for what they stand for.
// Exit codes: 0 the session completed and the console ended with 0, 1 it did not, 2 bad arguments.
#include "foundation/TextHelpers.h"
#include "standin/StandinTrialData.h"
#include "tests/support/console/ConsoleSession.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/ui/UITestMain.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <QApplication>

namespace {

// The last login code (event 1) the operator's stand-in printed for the mobile number.
std::wstring LoginCodeFrom(const std::string& log, const std::wstring& mobile) {
    std::ifstream file(log);
    std::string line;
    std::wstring code;
    const std::string prefix = "sms " + WideToUtf8(mobile) + " 1 ";
    while (std::getline(file, line)) {
        if (line.rfind(prefix, 0) == 0)
            code = Utf8ToWide(line.substr(prefix.size()));
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> values;
    bool realWaits = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--real-waits") {
            realWaits = true;
        } else if (argument.rfind("--", 0) == 0 && i + 1 < argc) {
            values[argument.substr(2)] = argv[++i];
        } else {
            values.clear();
            break;
        }
    }
    for (const char* needed : {"mobile", "password", "operator-log", "service-journal", "shots"}) {
        if (values[needed].empty()) {
            fprintf(stderr,
                    "usage: %s --mobile <m> --password <p> --operator-log <file> --service-journal <file> "
                    "--shots <folder> [--real-waits]\n",
                    argv[0]);
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(values["shots"], ec);

    UITestPrepareEnvironment();
    QApplication application(argc, argv);
    UITestConfigureApplication();

    const std::wstring mobile = Utf8ToWide(values["mobile"]);
    const std::string operatorLog = values["operator-log"];
    const std::wstring journal = Utf8ToWide(values["service-journal"]);
    ConsoleSessionOptions options;
    options.mobile = mobile;
    options.password = Utf8ToWide(values["password"]);
    options.smsCode = [operatorLog, mobile] { return LoginCodeFrom(operatorLog, mobile); };
    options.merchantName = StandinTrialAccount().merchantName;
    options.statusPolls = [journal] { return CountJournalCommands(journal, 831); };
    options.programFolder = BuildProgramFolder();
    options.shortWaits = !realWaits;
    options.shotsFolder = Utf8ToWide(values["shots"]);
    options.timeoutMs = realWaits ? 180000 : 120000;
    ConsoleSessionResult result;
    RunConsoleSession(options, result);

    for (const std::wstring& step : result.steps)
        printf("step %s\n", WideToUtf8(step).c_str());
    for (const std::wstring& box : result.boxes)
        printf("box %s\n", WideToUtf8(box).c_str());
    for (const std::wstring& shot : result.shots)
        printf("picture %s\n", WideToUtf8(shot).c_str());
    printf("main window shown after %.0f ms\n", result.mainWindowShownMs);
    printf("console exit code %d\n", result.exitCode);
    for (const std::wstring& failure : result.failures)
        fprintf(stderr, "failed: %s\n", WideToUtf8(failure).c_str());
    UITestReleaseSkinManager();
    return result.completed && result.exitCode == 0 ? 0 : 1;
}
