#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "platform/ProcessTable.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinTrialData.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/console/ConsoleSession.h"
#include "tests/support/console/PaymentServiceRunner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

const char* const kSmsCode = "135790";

// What one session left behind: the session's own account, the operator's journal and the
// payment service's commands.
struct EndToEndRun {
    ConsoleSessionResult session;
    std::vector<CConsoleFixture::Request> requests;
    std::vector<int> serviceCommands;
    bool configMade = false;

    // The commands one server received, in order.
    std::vector<int> Commands(const std::string& server) const {
        std::vector<int> commands;
        for (const auto& request : requests)
            if (request.server == server)
                commands.push_back(request.command);
        return commands;
    }
};

// The service settings of the account's database before the console first opens it: the
// payment service on a free loopback port, as a process.
void SeedServiceSettings(const fs::path& database, unsigned short port) {
    fs::create_directories(database.parent_path());
    CDataBaseEngine engine;
    std::wstring error;
    ASSERT_TRUE(engine.Init(BuildProgramFolder(), BuildProgramFolder() + L"Resource/") &&
                engine.RegisterSQLiteDriver() &&
                engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                            Utf8ToWide(database.string()), 0, &error))
        << WideToUtf8(error);
    CSystemConfig config;
    config.Init(&engine);
    ASSERT_TRUE(config.LoadSystemConfig());
    EXPECT_TRUE(config.SetTessmorServiceIP(L"127.0.0.1"));
    EXPECT_TRUE(config.SetTessmorServicePort(port));
    EXPECT_TRUE(config.SetTessmorServiceMode(L"Process"));
    config.Uninit();
    engine.Uninit();
}

// The console in this process against brisq-standin-operator (with the trial account) and the
// BrisqPayService stand-in program, through one whole session; pictures go to shotsFolder when one
// is given.
EndToEndRun RunEndToEnd(bool firstRun, const fs::path& shotsFolder = fs::path()) {
    EndToEndRun run;
    PrepareConsoleDriverList();
    RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, BuildProgramFolder() + L"sqlite3odbc.so");
    CScopedEnv trialData("BRISQ_STANDIN_TRIAL", "1");
    CScopedEnv smsCode("BRISQ_STANDIN_SMS_CODE", kSmsCode);
    CConsoleFixture fixture(CConsoleFixture::Options{!firstRun, true, ""});
    if (!fixture.Ready()) {
        ADD_FAILURE() << "the console's world could not be set up";
        return run;
    }
    const StandinTrialAccount trial;
    // The payment-service program in a folder of its own, with its journal.
    CTempFolder service("brisq-e2e-service");
    const fs::path serviceFolder = service.Path() / "prog";
    PlaceProgram(serviceFolder);
    const fs::path journal = service.Path() / "service-journal.txt";
    std::ofstream(serviceFolder / "BrisqPayService.control") << "journal=" << journal.string() << "\n";
    SeedServiceSettings(fixture.UserDataFolder() / WideToUtf8(trial.mobile) / "BrisqPayDataBaseR01.db",
                        StandinClosedPort());

    ConsoleSessionOptions options;
    options.mobile = trial.mobile;
    options.password = trial.password;
    options.smsCode = [] { return Utf8ToWide(kSmsCode); };
    options.merchantName = trial.merchantName;
    options.statusPolls = [journal] { return CountJournalCommands(Utf8ToWide(journal.string()), 831); };
    options.programFolder = BuildProgramFolder();
    options.serviceFolder = Utf8ToWide(serviceFolder.string());
    options.shotsFolder = Utf8ToWide(shotsFolder.string());
    RunConsoleSession(options, run.session);
    run.configMade = fs::exists(fixture.ConfigPath());
    run.requests = fixture.StopOperator();
    run.serviceCommands = ReadJournalCommands(Utf8ToWide(journal.string()));
    // Nothing of the session is left running.
    int killed = 0;
    KillProcessesInFolder(serviceFolder.string(), "BrisqPayService", 3000, killed);
    EXPECT_EQ(0, killed);
    return run;
}

void ExpectFullSession(const EndToEndRun& run) {
    std::string steps;
    for (const std::wstring& step : run.session.steps)
        steps += WideToUtf8(step) + "; ";
    SCOPED_TRACE("steps done: " + steps);
    for (const std::wstring& failure : run.session.failures)
        ADD_FAILURE() << WideToUtf8(failure);
    EXPECT_EQ(1, run.session.completed);
    EXPECT_EQ(0, run.session.exitCode);
    EXPECT_EQ(1, run.session.loginWindowShown);
    EXPECT_EQ((std::vector<std::wstring>{StandinTrialAccount().merchantName}), run.session.serviceMerchants);
    EXPECT_EQ(L"服务已经开启(正常)", run.session.runningStateText);
    // The only boxes: the exit question while the service ran (answered No) and the stop question.
    EXPECT_EQ((std::vector<std::wstring>{
                  L"当前支付服务正在运行!\n退出控制台后将无法继续监控服务运行情况.\n您确定要退出吗?",
                  L"支付服务正在运行,您确定要停止支付服务吗?"}),
              run.session.boxes);

    // Login: key exchange, SMS code, login, profile; the sign-off at the end logs out and closes
    // the session.
    const std::vector<int> account = run.Commands("account");
    EXPECT_EQ((std::vector<int>{4, 9, 11, 13, 12, 5}), account);
    // The job: the service-config list and the start log.
    EXPECT_EQ((std::vector<int>{3, 4}), run.Commands("support"));
    // The job: public settings, binding, the merchants and the one merchant's lists (products,
    // promotions, SMS, mail and HTTP actions, profit-sharing rules); its pay channels for the
    // start (the merchant window is only looked at: no merchant is chosen there, so no keys are
    // read); the sign-off unbinds.
    EXPECT_EQ((std::vector<int>{3, 4, 13, 33, 110, 53, 43, 63, 128, 21, 21, 21, 5}),
              run.Commands("cloud"));
    // The payment service: login, start for the merchant, at least two polls, logout and exit. A
    // poll begun before the stop may still arrive between the logout and the exit.
    const std::vector<int>& service = run.serviceCommands;
    ASSERT_GE(service.size(), 6u);
    EXPECT_EQ((std::vector<int>{800, 801}), std::vector<int>(service.begin(), service.begin() + 2));
    EXPECT_EQ(888, service.back());
    const auto logout = std::find(service.begin(), service.end(), 802);
    ASSERT_NE(service.end(), logout);
    EXPECT_GE(std::count(service.begin() + 2, logout, 831), 2);
    EXPECT_EQ(size_t(std::count(service.begin(), service.end(), 831)), service.size() - 4);
}

TEST(EndToEndTest, LoginJobMainWindowServiceStartPollsStopAndExit) {
    const EndToEndRun run = RunEndToEnd(false);
    ExpectFullSession(run);
    EXPECT_EQ(0, run.session.envSetWindowShown);
    EXPECT_EQ(0, run.session.wizardWindowShown);
}

TEST(EndToEndTest, TheFirstRunGoesThroughTheDataBaseEnvironmentWindow) {
    CTempFolder shots("brisq-e2e-shots");
    const EndToEndRun run = RunEndToEnd(true, shots.Path());
    ExpectFullSession(run);
    EXPECT_EQ(1, run.session.envSetWindowShown);
    EXPECT_EQ(1, run.session.wizardWindowShown);
    EXPECT_TRUE(run.configMade);
    // A picture of every window passed, in the order they were passed.
    std::vector<std::string> pictures;
    for (const std::wstring& shot : run.session.shots) {
        EXPECT_GT(fs::file_size(WideToUtf8(shot)), 1000u) << WideToUtf8(shot);
        pictures.push_back(fs::path(WideToUtf8(shot)).filename().string());
    }
    EXPECT_EQ((std::vector<std::string>{"Login.png", "EnvSet.png", "Load.png", "Wizard.png", "MainWindow.png",
                                        "MerchantWindow.png", "ServiceWindow_Ready.png",
                                        "ServiceWindow_Running.png", "MainWindow_ServiceRunning.png",
                                        "ServiceWindow_Stopped.png"}),
              pictures);
}

} // namespace
