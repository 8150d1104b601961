#include "console/LoadWindow.h"
#include "console/LoginWindow.h"
#include "console/PublicModule.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ConsoleExitCodes.h"
#include "console/core/TessmorUser.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfoManage.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_SupportServer.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "ui/UIResources.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/console/PaymentServiceRunner.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The test program's private ODBC driver list, with the SQLite driver of the build (registered
// again each time: a job under test may have pointed it elsewhere).
void PrepareDriverList() {
    PrepareConsoleDriverList();
    RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, BuildProgramFolder() + L"sqlite3odbc.so");
}

// A loopback port on which nothing listens.
int ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

// Stands for the main window: counts its shows.
class CCountingWindow : public IConsoleWindow {
public:
    int Init() override { return 1; }
    int Show() override { return ++shows, 1; }
    int Uninit() override { return 1; }
    int shows = 0;
};

const std::wstring kBlack = L"#FF000000";
const std::wstring kRed = L"#FFFF0000";

// One run of the console from its build to its teardown, with the automatic login prepared; the
// steps and progress values the loading window showed, the boxes, the exit code and what the
// operator's stand-in received.
struct ConsoleRun {
    std::vector<std::wstring> steps; // text + colour
    std::vector<int> progress;
    std::vector<std::wstring> boxes;
    int exitCode = -1;
    int mainShows = 0;
    int loginShown = 0;
    int loginFrameShows = 0;
    int certificateKept = 0;
    // The database-environment window's turn: the steps the loading window had shown by then.
    int envSetShown = 0;
    size_t stepsBeforeEnvSet = 0;
    int envSetStored = -1; // what the runner was asked to open on: 1 the stored setting
    // The real window's engine and its shown edits ("*" before a masked one), as it opened.
    std::vector<std::wstring> envSetFields;
    std::vector<CConsoleFixture::Request> requests;
    // The programs the console started: the path and the argument vector.
    std::vector<std::vector<std::string>> started;
    std::wstring programFolder;

    int Received(const std::string& server, int command) const {
        int count = 0;
        for (const auto& request : requests)
            count += request.server == server && request.command == command ? 1 : 0;
        return count;
    }
};

struct RunOptions {
    std::vector<std::pair<std::string, std::string>> env; // set before the stand-in starts
    std::string closedServer;                             // BRISQPAY_..._SERVER pointed at a closed port
    int boxAnswer = IDOK;
    bool blockDataBaseFolder = false;
    bool loginWindowExpected = false; // the automatic login fails: the window is closed at once
    bool firstRun = false;            // no Config.ini before the start
    bool brokenSettingsTable = false; // the account's database holds a SystemConfig it cannot read
    int dataBaseKind = 0;             // a database kind for Config.ini (0: the seeded one)
    int mySQLPort = 0;                // a MySQL server on 127.0.0.1 at that port in Config.ini
    bool realEnvSetWindow = false;    // the console's own database-environment window, closed at once
};

// Counts the times a widget is shown.
class CShowCounter : public QObject {
public:
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

ConsoleRun RunConsole(const RunOptions& options) {
    ConsoleRun run;
    PrepareDriverList();
    std::vector<std::unique_ptr<CScopedEnv>> env;
    for (const auto& [name, value] : options.env)
        env.push_back(std::make_unique<CScopedEnv>(name, value));
    CConsoleFixture fixture(CConsoleFixture::Options{!options.firstRun, true, ""});
    if (!fixture.Ready()) {
        ADD_FAILURE() << "fixture";
        return run;
    }
    CUITestServices services;
    services.messageBoxes.SetDefaultAnswer(options.boxAnswer);
    CPublicModule module;
    module.ReplaceStep(
        L"DataBaseEngine",
        [&module] {
            module.m_pDataBaseEngine = new CDataBaseEngine();
            return module.m_pDataBaseEngine->Init(BuildProgramFolder(), BuildProgramFolder() + L"Resource/");
        },
        [&module] {
            module.m_pDataBaseEngine->Uninit();
            delete module.m_pDataBaseEngine;
            module.m_pDataBaseEngine = nullptr;
        });
    if (module.Init(GetProgramInstance()) != 1) {
        ADD_FAILURE() << "build";
        return run;
    }
    run.programFolder = module.m_pApplicationEnv->GetProgramPath();
    // The automatic login of the next start: a login's certificate stored with the flag.
    std::wstring error;
    CTessmorUser& user = *module.m_pTessmorUser;
    EXPECT_EQ(1, user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error))
        << WideToUtf8(error);
    EXPECT_EQ(1, module.m_pConfigFile->SaveCertificate(1, user.GetUserAccountID(), user.GetUserMobile(),
                                                       user.GetUserCertificat()));
    const std::wstring certificate = user.GetUserCertificat();
    user.Logout();

    std::unique_ptr<CScopedEnv> closed;
    if (!options.closedServer.empty()) {
        const int port = ClosedPort();
        if (options.closedServer == "account")
            module.m_pAccountEngine->SetServer(CConsoleFixture::kClientIdentity, L"TESSMORCLIENT",
                                               L"127.0.0.1", port, L"", L"");
        else if (options.closedServer == "support")
            module.m_pSupportEngine->SetServer(L"127.0.0.1", port, L"", L"");
        else
            module.m_pTessmorEngine->SetServer(L"127.0.0.1", port, L"", L"");
    }
    if (options.blockDataBaseFolder) {
        // A file where the account's database folder goes: the folder cannot be made.
        const fs::path folder = fixture.UserDataFolder() / WideToUtf8(CConsoleFixture::kMobile);
        fs::remove_all(folder);
        std::ofstream(folder) << "x";
    }
    if (options.brokenSettingsTable) {
        // A settings table of another shape: the settings cannot be read from it.
        const fs::path folder = fixture.UserDataFolder() / WideToUtf8(CConsoleFixture::kMobile);
        fs::create_directories(folder);
        CDataBaseEngine engine;
        std::wstring error;
        EXPECT_EQ(1, engine.Init(BuildProgramFolder(), BuildProgramFolder() + L"Resource/"));
        EXPECT_EQ(1, engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                                 Utf8ToWide((folder / "BrisqPayDataBaseR01.db").string()), 1, &error))
            << WideToUtf8(error);
        EXPECT_EQ(1, engine.GetDataBaseCtrl()->Execute(L"DROP TABLE SystemConfig", nullptr));
        EXPECT_EQ(1, engine.GetDataBaseCtrl()->Execute(L"CREATE TABLE SystemConfig (Other TEXT)", nullptr));
        engine.Uninit();
    }
    if (options.dataBaseKind != 0)
        module.m_pConfigFile->SetDataBaseType(options.dataBaseKind);
    if (options.mySQLPort != 0) {
        CApplicationConfigFile& config = *module.m_pConfigFile;
        EXPECT_EQ(1, config.SetDataBaseType(DataBaseKind_MySQL));
        EXPECT_EQ(1, config.SetDataBaseIP(L"127.0.0.1"));
        EXPECT_EQ(1, config.SetDataBasePort(unsigned(options.mySQLPort)));
        EXPECT_EQ(1, config.SetDataBaseUserName(L"shop_owner"));
        EXPECT_EQ(1, config.SetDataBaseUserPass(L"s3cret;}"));
    }

    std::mutex lock;
    module.m_pLoadWindow->SetStepObserver(
        [&](const std::wstring& step, ARGB colour) {
            std::lock_guard<std::mutex> guard(lock);
            run.steps.push_back(step + FormatText(16, L"#%08X", colour));
        },
        [&](int percent) {
            std::lock_guard<std::mutex> guard(lock);
            run.progress.push_back(percent);
        });
    module.m_pLoginWindow->SetSleepFunction([](int) {});
    module.m_pLoginWindow->SetProgramStarter(
        [&](const std::string& program, const std::vector<std::string>& arguments, const std::string&) {
            std::vector<std::string> start{program};
            start.insert(start.end(), arguments.begin(), arguments.end());
            run.started.push_back(start);
            return 1;
        });
    CCountingWindow mainWindow;
    module.m_pLoginWindow->SetMainWindow(&mainWindow);
    if (options.realEnvSetWindow) {
        UITestWhenModalWindow(
            L"初始运行环境设置",
            [&](CWindowsUI_Window* window) {
                ++run.envSetShown;
                QWidget* frame = window->GetFrameWidget();
                for (QComboBox* combo : frame->findChildren<QComboBox*>())
                    run.envSetFields.push_back(combo->currentText().toStdWString());
                // Top to bottom.
                QList<QLineEdit*> edits = frame->findChildren<QLineEdit*>();
                std::sort(edits.begin(), edits.end(), [frame](QLineEdit* a, QLineEdit* b) {
                    return a->mapTo(frame, QPoint()).y() < b->mapTo(frame, QPoint()).y();
                });
                for (QLineEdit* edit : edits) {
                    if (edit->isVisible())
                        run.envSetFields.push_back((edit->echoMode() == QLineEdit::Normal ? L"" : L"*") +
                                                   edit->text().toStdWString());
                }
                UITestCloseWindow(window);
            },
            UITextMatch::Exact, 60000);
    } else {
        module.m_pLoginWindow->SetEnvSetWindowRunner([&](CWindowsUI_Window* owner, int storedSetting) {
            EXPECT_EQ(module.m_pLoginWindow->GetWindow(), owner);
            std::lock_guard<std::mutex> guard(lock);
            ++run.envSetShown;
            run.stepsBeforeEnvSet = run.steps.size();
            run.envSetStored = storedSetting;
            return 1;
        });
    }
    CShowCounter loginFrame;
    module.m_pLoginWindow->GetWindow()->GetHwnd()->window()->installEventFilter(&loginFrame);
    // A login window that comes up (the automatic login failed) is closed at once.
    if (options.loginWindowExpected) {
        UITestWhenShown(module.m_pLoginWindow->GetWindow(), [&] {
            run.loginShown = 1;
            UITestCloseWindow(module.m_pLoginWindow->GetWindow());
        });
    }
    EXPECT_EQ(1, module.Run(run.exitCode));
    run.mainShows = mainWindow.shows;
    run.loginFrameShows = loginFrame.shows;
    int flag = 0;
    unsigned id = 0;
    std::wstring mobile;
    std::wstring stored;
    module.m_pConfigFile->LoadCertificate(flag, id, mobile, stored);
    run.certificateKept = flag == 1 && stored == certificate ? 1 : 0;
    module.Uninit();
    for (const auto& shown : services.messageBoxes.GetShown())
        run.boxes.push_back(shown.text);
    run.requests = fixture.StopOperator();
    return run;
}

const std::vector<int> kAllProgress = {10, 20, 30, 40, 50, 60, 70, 80, 100};

TEST(StartupJobTest, TheAutomaticLoginRunsEveryStepAndReachesTheMainWindow) {
    const ConsoleRun run = RunConsole({});
    EXPECT_EQ(1, run.mainShows);
    EXPECT_EQ(0, run.loginFrameShows);
    EXPECT_EQ(0, run.envSetShown);
    EXPECT_EQ(ConsoleExit_Normal, run.exitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"开始加载环境" + kBlack, L"打开用户本地数据" + kBlack,
                                         L"加载网络配置数据" + kBlack, L"读取系统配置数据" + kBlack,
                                         L"读取服务网络配置数据" + kBlack, L"加载用户商户信息" + kBlack,
                                         L"同步服务运行状态" + kBlack, L"提交启动日志信息" + kBlack,
                                         L"完成加载环境" + kBlack}),
              run.steps);
    EXPECT_EQ(kAllProgress, run.progress);
    EXPECT_TRUE(run.boxes.empty());
    // The automatic login sent the fixed code and the certificate, no SMS code.
    bool automatic = false;
    for (const auto& request : run.requests)
        automatic =
            automatic || (request.server == "account" && request.command == 11 &&
                          request.Field("UserPass") == "90697019" && request.Field("VerifyCode") == "NULL");
    EXPECT_TRUE(automatic);
    // The job: bind, merchants, start log; the sign-off at the teardown: unbind and logout.
    EXPECT_EQ(1, run.Received("cloud", 4));
    EXPECT_EQ(1, run.Received("cloud", 13));
    EXPECT_EQ(1, run.Received("support", 4));
    EXPECT_EQ(1, run.Received("cloud", 5));
    EXPECT_LE(2, run.Received("account", 12));
}

// Fatal failures: the job stops at the step, the main window never comes, the console ends through
// its teardown (logout, no unbind) with the start-up job's exit code, after a box that tells why.
TEST(StartupJobTest, FatalFailuresEndTheConsoleThroughItsTeardown) {
    struct Case {
        const char* name;
        RunOptions options;
        std::wstring lastStep;
        std::wstring box; // empty: the database step's red text and the database question
        int lastProgress;
        int envSetShown;
    };
    RunOptions unwritable;
    unwritable.blockDataBaseFolder = true;
    RunOptions unknownKind;
    unknownKind.dataBaseKind = DataBaseKind_Access;
    unknownKind.boxAnswer = IDYES;
    RunOptions cloudClosed;
    cloudClosed.closedServer = "cloud";
    RunOptions tooOld;
    tooOld.env = {{"BRISQ_STANDIN_CLOUD_CONFIG", "TessmorVersionExpired=9.9.9.9"}};
    tooOld.boxAnswer = IDNO;
    RunOptions paused;
    paused.env = {{"BRISQ_STANDIN_CLOUD_CONFIG", "TessmorServiceStatus=false"}};
    RunOptions bindRefused;
    bindRefused.env = {{"BRISQ_STANDIN_CLOUD_REFUSE", "4:20"}};
    const std::vector<Case> cases = {
        {"database folder unwritable", unwritable, L"打开用户本地数据失败!\n", L"", 20, 0},
        // "Yes" opens the database-environment window, so that the next start can go another way.
        {"unknown database kind", unknownKind, L"打开用户本地数据失败!\n", L"", 20, 1},
        {"cloud port closed", cloudClosed, L"读取服务网络配置数据" + kBlack,
         L"Brisq支付服务器握手失败!网络连接失败!", 50, 0},
        {"version too old", tooOld, L"读取服务网络配置数据" + kBlack,
         L"此版本过于陈旧,是否需要现在更新至最新版本?\n", 50, 0},
        {"service paused", paused, L"读取服务网络配置数据" + kBlack, L"Brisq支付已暂停服务,系统正在更新!", 50,
         0},
        {"bind refused", bindRefused, L"读取服务网络配置数据" + kBlack,
         L"Brisq支付服务器握手失败!" + CNetProtocol_TessmorServer::GetResultText(20), 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConsoleRun run = RunConsole(c.options);
        EXPECT_EQ(ConsoleExit_StartupJobFailed, run.exitCode);
        EXPECT_EQ(0, run.mainShows);
        EXPECT_EQ(c.envSetShown, run.envSetShown);
        if (c.envSetShown) {
            EXPECT_EQ(1, run.envSetStored) << "opened on the setting that failed";
        }
        ASSERT_FALSE(run.steps.empty());
        ASSERT_EQ(1u, run.boxes.size());
        if (c.box.empty()) {
            // The failure is the red step with the database's own error text, and the box says it
            // again with the question.
            const std::wstring& step = run.steps.back();
            EXPECT_EQ(0u, step.rfind(c.lastStep, 0)) << WideToUtf8(step);
            EXPECT_NE(std::wstring::npos, step.find(L"ErrorNumber=")) << WideToUtf8(step);
            ASSERT_EQ(kRed, step.substr(step.size() - kRed.size()));
            EXPECT_EQ(step.substr(0, step.size() - kRed.size()) + L"\n是否重新设置数据库环境?", run.boxes[0]);
        } else {
            EXPECT_EQ(c.lastStep, run.steps.back());
            EXPECT_EQ(c.box, run.boxes[0]);
        }
        EXPECT_EQ(c.lastProgress, run.progress.back());
        EXPECT_EQ(0, run.Received("cloud", 5));
        EXPECT_EQ(0, run.Received("cloud", 13));
        EXPECT_LE(2, run.Received("account", 12));
        EXPECT_TRUE(run.started.empty());
    }
}

// The updater that the version question offers starts as the main window's command starts it.
TEST(StartupJobTest, TheVersionQuestionStartsTheUpdaterWithItsArgument) {
    RunOptions tooOld;
    tooOld.env = {{"BRISQ_STANDIN_CLOUD_CONFIG", "TessmorVersionExpired=9.9.9.9"}};
    tooOld.boxAnswer = IDYES;
    const ConsoleRun run = RunConsole(tooOld);
    EXPECT_EQ(ConsoleExit_StartupJobFailed, run.exitCode);
    ASSERT_EQ(1u, run.started.size());
    const std::string program = WideToUtf8(run.programFolder) + "BrisqPayUpdate.exe";
    EXPECT_EQ((std::vector<std::string>{program, program, "BrisqPay"}), run.started[0]);
}

// Failures that only turn their step red: the job goes on to the main window.
TEST(StartupJobTest, NonFatalFailuresTurnTheirStepRedAndGoOn) {
    RunOptions supportClosed;
    supportClosed.closedServer = "support";
    ConsoleRun run = RunConsole(supportClosed);
    EXPECT_EQ(1, run.mainShows);
    EXPECT_EQ(ConsoleExit_Normal, run.exitCode);
    EXPECT_EQ(kAllProgress, run.progress);
    ASSERT_LE(4u, run.steps.size());
    EXPECT_EQ(L"加载网络配置数据" + kBlack, run.steps[2]);
    EXPECT_EQ(L"加载网络配置数据失败!\n网络连接失败!" + kRed, run.steps[3]);
    EXPECT_EQ(L"完成加载环境" + kBlack, run.steps.back());
    EXPECT_EQ(1, run.Received("cloud", 5));

    RunOptions merchantsRefused;
    merchantsRefused.env = {{"BRISQ_STANDIN_CLOUD_REFUSE", "13:20"}};
    run = RunConsole(merchantsRefused);
    EXPECT_EQ(1, run.mainShows);
    EXPECT_EQ(kAllProgress, run.progress);
    // The merchant list's own refusal, not another step's text.
    ASSERT_LE(7u, run.steps.size());
    EXPECT_EQ(L"加载用户商户信息" + kBlack, run.steps[5]);
    EXPECT_EQ(L"加载用户商户信息失败!\n" + CNetProtocol_TessmorServer::GetResultText(20) + kRed,
              run.steps[6]);
    EXPECT_EQ(L"同步服务运行状态" + kBlack, run.steps[7]);
    EXPECT_EQ(1, run.Received("cloud", 5));

    // Settings that cannot be read are told with the database's own reason.
    RunOptions brokenSettings;
    brokenSettings.brokenSettingsTable = true;
    run = RunConsole(brokenSettings);
    EXPECT_EQ(1, run.mainShows);
    ASSERT_LE(5u, run.steps.size());
    EXPECT_EQ(L"读取系统配置数据" + kBlack, run.steps[3]);
    EXPECT_EQ(0u, run.steps[4].rfind(L"读取系统配置数据失败!\nErrorNumber=", 0)) << WideToUtf8(run.steps[4]);
    EXPECT_NE(std::wstring::npos, run.steps[4].find(L"SystemConfigStatus")) << WideToUtf8(run.steps[4]);
}

// Without an answer of the account server the automatic login fails, the login window comes up and
// the stored certificate stays for the next start.
TEST(StartupJobTest, ANetworkFailureOfTheAutomaticLoginKeepsTheCertificate) {
    RunOptions accountClosed;
    accountClosed.closedServer = "account";
    accountClosed.loginWindowExpected = true;
    const ConsoleRun run = RunConsole(accountClosed);
    EXPECT_EQ(1, run.loginShown);
    EXPECT_EQ(0, run.mainShows);
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(1, run.certificateKept);
    EXPECT_EQ(ConsoleExit_Normal, run.exitCode);
}

// On the first run the database-environment window comes between the login and the job.
TEST(StartupJobTest, TheFirstRunShowsTheDataBaseEnvironmentWindowBeforeTheJob) {
    RunOptions first;
    first.firstRun = true;
    const ConsoleRun run = RunConsole(first);
    EXPECT_EQ(1, run.envSetShown);
    EXPECT_EQ(0, run.envSetStored);
    EXPECT_EQ(0u, run.stepsBeforeEnvSet);
    EXPECT_FALSE(run.steps.empty());
}

// The console's own window: the first run opens it on the SQLite default; "Yes" to the question
// after a database that could not be opened opens it on that setting (kind, server, port, account,
// and the password only in its masked edit), so a server that merely moved is not typed anew.
TEST(StartupJobTest, TheDataBaseEnvironmentWindowOpensOnTheSettingThatFailed) {
    RunOptions first;
    first.firstRun = true;
    first.realEnvSetWindow = true;
    const ConsoleRun firstRun = RunConsole(first);
    EXPECT_EQ(1, firstRun.envSetShown);
    ASSERT_FALSE(firstRun.envSetFields.empty());
    EXPECT_EQ(L"SQLite数据库(默认-轻量便携)", firstRun.envSetFields[0]);

    RunOptions moved;
    moved.mySQLPort = ClosedPort();
    moved.boxAnswer = IDYES;
    moved.realEnvSetWindow = true;
    const ConsoleRun failed = RunConsole(moved);
    EXPECT_EQ(ConsoleExit_StartupJobFailed, failed.exitCode);
    ASSERT_EQ(1u, failed.boxes.size());
    EXPECT_EQ(0u, failed.boxes[0].rfind(L"打开用户本地数据失败!\n", 0)) << WideToUtf8(failed.boxes[0]);
    EXPECT_EQ(1, failed.envSetShown);
    EXPECT_EQ((std::vector<std::wstring>{L"MySQL数据库(中型-普通商户)", L"127.0.0.1",
                                         std::to_wstring(moved.mySQLPort), L"shop_owner", L"*s3cret;}"}),
              failed.envSetFields);
}

// The job's end and the main window race no more: the main window comes every time.
TEST(StartupJobTest, TheMainWindowFollowsEveryAutomaticLogin) {
    for (int i = 0; i < 15; ++i) {
        const ConsoleRun run = RunConsole({});
        ASSERT_EQ(1, run.mainShows) << "run " << i;
        ASSERT_EQ(ConsoleExit_Normal, run.exitCode);
    }
}

class LoadWindowTest : public CWindowFixture {};

struct HeldJob {
    CLoadWindow* window = nullptr;
    std::atomic<int> release{0};
    std::atomic<int> runs{0};
};

int HeldJobRoutine(void* parameter) {
    auto* job = static_cast<HeldJob*>(parameter);
    ++job->runs;
    job->window->SetStep(L"开始加载环境", CLoadWindow::kStepColour);
    while (!job->release)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    job->window->SetProgress(100);
    job->window->EndJob();
    return 0;
}

TEST_F(LoadWindowTest, ASecondJobIsRefusedWhileOneRunsAndTheWindowServesTheNextOne) {
    CLoadWindow window;
    ASSERT_EQ(1, window.Init());
    HeldJob job;
    job.window = &window;
    HeldJob other;
    other.window = &window;
    int second = -1;
    std::wstring title;
    UITestWhenShown(window.GetWindow(), [&] {
        title = window.GetTitleLabel()->GetText();
        second = window.RunJob(L"正在提交您的需求", nullptr, HeldJobRoutine, &other);
        job.release = 1;
    });
    EXPECT_EQ(1, window.RunJob(L"正在加载运行环境", nullptr, HeldJobRoutine, &job));
    EXPECT_EQ(L"正在加载运行环境", title);
    EXPECT_EQ(0, second);
    EXPECT_EQ(0, other.runs.load());
    EXPECT_EQ(1, job.runs.load());
    EXPECT_EQ(0, window.IsBusy());
    EXPECT_EQ(100, window.GetProgress());
    // A job that ends before its window could show ends the run all the same.
    EXPECT_EQ(1, window.RunJob(L"正在加载运行环境", nullptr, HeldJobRoutine, &job));
    EXPECT_EQ(2, job.runs.load());
    window.Uninit();
    EXPECT_EQ(0, window.RunJob(L"正在加载运行环境", nullptr, HeldJobRoutine, &job));
}

} // namespace
