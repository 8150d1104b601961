#include "console/ConsoleWindow.h"
#include "console/LoginWindow.h"
#include "console/PublicModule.h"
#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationDumpManage.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/ConsoleExitCodes.h"
#include "console/core/TessmorUser.h"
#include "foundation/TextHelpers.h"
#include "platform/ClipboardProvider.h"
#include "platform/MessageBoxProvider.h"
#include "tests/support/console/ConsoleFixture.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIResources.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

extern char** environ;

namespace {

const std::vector<std::wstring> kBuildOrder = {L"Com",
                                               L"MemoryPool",
                                               L"ApplicationEnv",
                                               L"DumpManage",
                                               L"ConfigFile",
                                               L"AccountAuthEngine",
                                               L"TessmorEngine",
                                               L"SupportEngine",
                                               L"DataBaseEngine",
                                               L"ODBCDriverList",
                                               L"SystemConfig",
                                               L"TessmorService",
                                               L"MerchantManage",
                                               L"TessmorUser",
                                               L"SkinManager",
                                               L"FirstRun",
                                               L"DateTimeWindow",
                                               L"LoginWindow",
                                               L"RegisterWindow",
                                               L"LoadWindow",
                                               L"MainWindow"};

// Every step replaced by a fake that records its build and teardown; the step named failing fails.
void FakeAllSteps(CPublicModule& module, const std::wstring& failing, std::vector<std::wstring>& log) {
    for (const std::wstring& name : module.GetStepNames()) {
        module.ReplaceStep(
            name,
            [name, failing, &log] {
                log.push_back(L"+" + name);
                return name == failing ? 0 : 1;
            },
            [name, &log] { log.push_back(L"-" + name); });
    }
}

TEST(PublicModuleTest, BuildsInTheFixedOrder) {
    CPublicModule module;
    EXPECT_EQ(kBuildOrder, module.GetStepNames());
}

TEST(PublicModuleTest, WindowsReachTheBuiltObjectsOnlyWhileTheModuleIsInitialised) {
    CApplicationObjects previous;
    CApplicationObjectsScope scope(previous);
    CPublicModule module;
    std::vector<std::wstring> log;
    FakeAllSteps(module, L"", log);
    ASSERT_EQ(1, module.Init(GetProgramInstance()));
    EXPECT_EQ(&GetApplicationObjects(), static_cast<CApplicationObjects*>(&module));
    module.Uninit();
    EXPECT_EQ(&GetApplicationObjects(), &previous);

    // A failed build puts the previous objects back as well.
    CPublicModule failing;
    FakeAllSteps(failing, L"SkinManager", log);
    EXPECT_EQ(0, failing.Init(GetProgramInstance()));
    EXPECT_EQ(&GetApplicationObjects(), &previous);
}

TEST(PublicModuleTest, AFailingStepStopsTheBuildAndTearsDownWhatWasBuiltInReverse) {
    const std::vector<std::wstring> names = CPublicModule().GetStepNames();
    for (size_t failing = 0; failing < names.size(); ++failing) {
        CPublicModule module;
        std::vector<std::wstring> log;
        FakeAllSteps(module, names[failing], log);
        EXPECT_EQ(0, module.Init(GetProgramInstance())) << WideToUtf8(names[failing]);
        std::vector<std::wstring> expected;
        for (size_t i = 0; i <= failing; ++i) {
            expected.push_back(L"+" + names[i]);
        }
        for (size_t i = failing; i-- > 0;) {
            expected.push_back(L"-" + names[i]);
        }
        EXPECT_EQ(expected, log) << "failing step " << WideToUtf8(names[failing]);
        EXPECT_EQ(0, module.IsInitialized());
        EXPECT_EQ(nullptr, GetClipboardProvider());
        EXPECT_EQ(nullptr, GetMessageBoxProvider());
        // A later Uninit finds nothing left to tear down.
        log.clear();
        module.Uninit();
        EXPECT_TRUE(log.empty());
    }
}

TEST(PublicModuleTest, ExitCodes) {
    {
        CPublicModule module;
        std::vector<std::wstring> log;
        FakeAllSteps(module, L"", log);
        EXPECT_EQ(ConsoleExit_Normal, module.Main(GetProgramInstance()));
        // Torn down in exactly the reverse order of the build.
        ASSERT_EQ(2 * kBuildOrder.size(), log.size());
        for (size_t i = 0; i < kBuildOrder.size(); ++i) {
            EXPECT_EQ(L"-" + kBuildOrder[kBuildOrder.size() - 1 - i], log[kBuildOrder.size() + i]);
        }
    }
    CPublicModule module;
    std::vector<std::wstring> log;
    FakeAllSteps(module, L"MemoryPool", log);
    EXPECT_EQ(ConsoleExit_BuildFailed, module.Main(GetProgramInstance()));
    EXPECT_EQ((std::vector<std::wstring>{L"+Com", L"+MemoryPool", L"-Com"}), log);
    EXPECT_NE(ConsoleExit_BuildFailed, ConsoleExit_StartupJobFailed);
    EXPECT_NE(ConsoleExit_Normal, ConsoleExit_StartupJobFailed);
}

TEST(PublicModuleTest, RealBuildRunsAndTearsDownAndInstallsTheProviders) {
    CConsoleFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CUITestServices services;
    CMessageBoxProvider* const fixtureBoxes = GetMessageBoxProvider();
    CPublicModule module;
    ASSERT_EQ(1, module.Init(GetProgramInstance()));
    EXPECT_EQ(0, module.IsRestarted());
    EXPECT_NE(fixtureBoxes, GetMessageBoxProvider());
    ASSERT_NE(nullptr, module.m_pApplicationEnv);
    ASSERT_NE(nullptr, module.m_pConfigFile);
    EXPECT_EQ(0, module.m_pConfigFile->IsFirstRun());
    EXPECT_EQ(CConsoleFixture::kClientIdentity, module.m_pConfigFile->GetClientIdentity());
    EXPECT_NE(nullptr, module.m_pMemoryPool);
    EXPECT_EQ(1, module.m_pDumpManage->IsInitialized());
    EXPECT_NE(nullptr, module.m_pAccountEngine);
    EXPECT_NE(nullptr, module.m_pTessmorEngine);
    EXPECT_NE(nullptr, module.m_pSupportEngine);
    EXPECT_NE(nullptr, module.m_pDataBaseEngine);
    EXPECT_NE(nullptr, module.m_pSystemConfig);
    EXPECT_NE(nullptr, module.m_pMerchantManage);
    EXPECT_NE(nullptr, module.m_pTessmorUser);
    EXPECT_NE(nullptr, module.m_pSkinManager);
    EXPECT_NE(nullptr, module.m_pLoginWindow);
    EXPECT_EQ(1, services.clock.GetTimerCount());

    // The account engine reaches the stand-in the settings name.
    std::wstring error;
    EXPECT_EQ(1, module.m_pTessmorUser->Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"",
                                              L"NULL", error))
        << WideToUtf8(error);

    // Messages of the lower layers reach the toolkit's boxes; the clipboard is the desktop's.
    ShowPlatformMessage(L"支付服务启动失败", L"信息");
    EXPECT_EQ(L"支付服务启动失败", services.messageBoxes.LastText());
    CClipboardProvider* clipboard = GetClipboardProvider();
    ASSERT_NE(nullptr, clipboard);
    ASSERT_EQ(1, clipboard->Open(nullptr));
    EXPECT_EQ(0, clipboard->Open(nullptr));
    EXPECT_EQ(1, clipboard->SetText(L"http://127.0.0.1/tradepayment?MerchantID=1"));
    EXPECT_EQ(1, clipboard->Close());
    EXPECT_EQ(QStringLiteral("http://127.0.0.1/tradepayment?MerchantID=1"),
              QGuiApplication::clipboard()->text());

    // No login is stored: the run shows the login window, and closing it ends the run.
    int loginShown = 0;
    UITestWhenShown(module.m_pLoginWindow->GetWindow(), [&] {
        loginShown = 1;
        UITestCloseWindow(module.m_pLoginWindow->GetWindow());
    });
    int exitCode = -1;
    EXPECT_EQ(1, module.Run(exitCode));
    EXPECT_EQ(1, loginShown);
    EXPECT_EQ(ConsoleExit_Normal, exitCode);
    EXPECT_EQ(1, module.Uninit());
    EXPECT_EQ(nullptr, module.m_pApplicationEnv);
    EXPECT_EQ(nullptr, module.m_pConfigFile);
    EXPECT_EQ(nullptr, module.m_pTessmorUser);
    EXPECT_EQ(nullptr, module.m_pSkinManager);
    EXPECT_EQ(nullptr, module.m_pLoginWindow);
    EXPECT_EQ(nullptr, module.m_pMainWindow);
    EXPECT_EQ(0, services.clock.GetTimerCount());
    EXPECT_EQ(nullptr, GetClipboardProvider());
    EXPECT_EQ(fixtureBoxes, GetMessageBoxProvider());

    // Teardown logged the account out and closed the crypt session.
    bool logout = false;
    bool close = false;
    for (const auto& request : fixture.StopOperator()) {
        logout = logout || (request.server == "account" && request.command == 12);
        close = close || (request.server == "account" && request.command == 5);
    }
    EXPECT_TRUE(logout);
    EXPECT_TRUE(close);
}

TEST(PublicModuleTest, ARealStepFailingLeavesNothingBuilt) {
    CConsoleFixture fixture;
    CUITestServices services;
    CPublicModule module;
    module.ReplaceStep(
        L"SkinManager", [] { return 0; }, [] {});
    EXPECT_EQ(0, module.Init(GetProgramInstance()));
    EXPECT_EQ(nullptr, module.m_pMemoryPool);
    EXPECT_EQ(nullptr, module.m_pApplicationEnv);
    EXPECT_EQ(nullptr, module.m_pDumpManage);
    EXPECT_EQ(nullptr, module.m_pConfigFile);
    EXPECT_EQ(nullptr, module.m_pAccountEngine);
    EXPECT_EQ(nullptr, module.m_pDataBaseEngine);
    EXPECT_EQ(nullptr, module.m_pTessmorUser);
    EXPECT_EQ(nullptr, module.m_pLoginWindow);
    EXPECT_EQ(0, services.clock.GetTimerCount());
}

// A server setting that is not an address stops the start before anything is shown; the
// operator's own host is not reached in its place.
TEST(PublicModuleTest, AMalformedServerSettingStopsTheBuild) {
    CConsoleFixture fixture;
    ASSERT_TRUE(fixture.Ready());
    CUITestServices services;
    CScopedEnv cloud("BRISQPAY_CLOUD_SERVER", "127.0.0.1:99999");
    CPublicModule module;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConsoleExit_BuildFailed, module.Main(GetProgramInstance()));
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, reported.find("BRISQPAY_CLOUD_SERVER=\"127.0.0.1:99999\"")) << reported;
    EXPECT_TRUE(services.messageBoxes.GetShown().empty());
}

// Starts the console program with the arguments; its pid (-1 when it could not be started).
pid_t StartConsole(const std::vector<std::string>& arguments) {
    const std::string program = CConsoleFixture::BuiltProgram("bin/BrisqPayClient");
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// Waits for the program's end; its exit status (-1 when it did not end normally).
int WaitConsole(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Stores a login of the stand-in's account with the automatic-login flag, as a start with
// "自动登录" ticked leaves it.
void StoreAutomaticLogin() {
    CUITestServices services;
    CPublicModule module;
    ASSERT_EQ(1, module.Init(GetProgramInstance()));
    std::wstring error;
    CTessmorUser& user = *module.m_pTessmorUser;
    ASSERT_EQ(1, user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error))
        << WideToUtf8(error);
    EXPECT_EQ(1, module.m_pConfigFile->SaveCertificate(1, user.GetUserAccountID(), user.GetUserMobile(),
                                                       user.GetUserCertificat()));
    module.Uninit();
}

// Waits until the file holds the text (1), or the program has ended or the time is up (0).
// The text may also lie in the database's write-ahead log (a SQLite file in WAL mode keeps what was
// written there until a checkpoint).
int WaitForFileText(pid_t pid, const std::filesystem::path& file, const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (ReadFileBytes(file).find(text) != std::string::npos ||
            ReadFileBytes(file.string() + "-wal").find(text) != std::string::npos)
            return 1;
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return 0;
        usleep(20000);
    }
    return 0;
}

TEST(PublicModuleTest, ProgramStartsIntoTheLoginAndMendsItsDriverListOnEveryStart) {
    CConsoleFixture fixture(CConsoleFixture::Options{false, true, ""});
    ASSERT_TRUE(fixture.Ready());
    CScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
    // The first start makes Config.ini and registers the console's ODBC drivers, then waits in the
    // login window (ended here).
    const pid_t first = StartConsole({});
    ASSERT_GT(first, 0);
    const std::filesystem::path driverList = fixture.DataFolder() / "ODBC" / "odbcinst.ini";
    for (int i = 0;
         i < 1000 && ReadFileBytes(driverList).find("BrisqPay Mysql ODBC Driver") == std::string::npos; ++i) {
        usleep(10000);
    }
    kill(first, SIGKILL);
    WaitConsole(first);
    EXPECT_TRUE(std::filesystem::exists(fixture.ConfigPath()));
    const std::string drivers = ReadFileBytes(driverList);
    EXPECT_NE(std::string::npos, drivers.find("BrisqPay SQLite ODBC Driver"));
    EXPECT_NE(std::string::npos, drivers.find("BrisqPay Mysql ODBC Driver"));

    // Later starts, with any arguments, start the same way: the stored login logs in by itself and
    // the start-up job opens the account's database, also when the driver list is gone or names
    // the drivers of a program folder that has moved (the driver manager reads the list once per
    // process: the start mends it before its first connection).
    StoreAutomaticLogin();
    const std::string movedList = "[ODBC Drivers]\n"
                                  "BrisqPay SQLite ODBC Driver=Installed\n"
                                  "BrisqPay Mysql ODBC Driver=Installed\n\n"
                                  "[BrisqPay SQLite ODBC Driver]\nUsageCount=1\n"
                                  "Driver=/opt/moved/BrisqPay/sqlite3odbc.so\n"
                                  "Setup=/opt/moved/BrisqPay/sqlite3odbc.so\n\n"
                                  "[BrisqPay Mysql ODBC Driver]\nUsageCount=1\n"
                                  "Driver=/opt/moved/BrisqPay/mysql5odbc.so\n"
                                  "Setup=/opt/moved/BrisqPay/mysql5odbc.so\n";
    struct Case {
        const char* name;
        const char* list; // null: no driver list
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"no driver list", nullptr, {"REBOOT"}},
        {"a list of a moved program folder", movedList.c_str(), {"--anything", "/install"}},
    };
    const std::filesystem::path database =
        fixture.UserDataFolder() / WideToUtf8(CConsoleFixture::kMobile) / "BrisqPayDataBaseR01.db";
    const std::string program =
        std::filesystem::path(CConsoleFixture::BuiltProgram("bin/BrisqPayClient")).parent_path().string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* part : {"", "-wal", "-shm"})
            std::filesystem::remove(database.string() + part);
        std::filesystem::remove(driverList);
        if (c.list != nullptr)
            std::ofstream(driverList) << c.list;
        const pid_t pid = StartConsole(c.arguments);
        ASSERT_GT(pid, 0);
        // The database holds its settings table once the job has opened it.
        EXPECT_EQ(1, WaitForFileText(pid, database, "SystemConfig", 60000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        EXPECT_NE(std::string::npos, ReadFileBytes(driverList).find("Driver=" + program + "/sqlite3odbc.so"));
    }
    int logins = 0;
    for (const auto& request : fixture.StopOperator()) {
        logins +=
            request.server == "account" && request.command == 11 && request.Field("UserPass") == "90697019";
    }
    EXPECT_EQ(2, logins);
}

} // namespace
