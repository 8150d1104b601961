/*
 * Builds and dismantles the world in which the service's window tests run. SetUp works from the
 * bottom up, because later parts are handed pointers to earlier ones, and TearDown stops the
 * service and its programs before the database, user and engines they depend on. The controller's
 * sleeps are replaced by functions that record the requested time and poll for the awaited event,
 * so tests can check the waits without sitting through them.
 */
#include "tests/console/ServiceTestWorld.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "standin/StandinHttpServer.h"
#include "ui/UIResources.h"

#include <chrono>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

void CServiceWorldFixture::SetUp() {
    CWindowFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the rest has to be
    // skipped here.
    if (HasFatalFailure())
        return;
    console = std::make_unique<CConsoleFixture>();
    ASSERT_TRUE(console->Ready());
    registryEnv = std::make_unique<CScopedEnv>("BRISQPAY_REGISTRY_ROOT", (root.Path() / "registry").string());
    programFolder = root.Path() / "prog";
    PlaceProgram(programFolder);

    ASSERT_EQ(1, env.Init(GetProgramInstance()));
    ASSERT_EQ(1, configFile.Open(env.GetDataPath(), env.GetUserDataPath()));
    ASSERT_EQ(1, userPool.Init(128, 16, 512, 30.0f));
    accountEngine.SetServer(CConsoleFixture::kClientIdentity, L"TESSMORCLIENT", L"127.0.0.1",
                            console->AccountPort(), L"", L"");
    ASSERT_EQ(1, accountEngine.Init(&userPool));
    supportEngine.SetServer(L"127.0.0.1", console->SupportPort(), L"", L"");
    ASSERT_EQ(1, supportEngine.Init(&userPool));
    user.Init(&accountEngine, &supportEngine, &env);
    std::wstring error;
    ASSERT_EQ(1, user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error))
        << WideToUtf8(error);

    PrepareConsoleDriverList();
    ASSERT_EQ(1, database.Init(BuildProgramFolder(), BuildProgramFolder() + L"Resource/"));
    ASSERT_EQ(1, database.RegisterSQLiteDriver());
    ASSERT_EQ(1, database.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                               Utf8ToWide((root.Path() / "console.sqlite").string()), 10001, &error))
        << WideToUtf8(error);
    config.Init(&database);
    ASSERT_EQ(1, config.LoadSystemConfig());
    // One number serves both the settings and the PortAccepts probe below, so the wait watches the
    // port the service is configured with.
    port = StandinClosedPort();
    config.SetTessmorServiceIP(L"127.0.0.1");
    config.SetTessmorServicePort(port);
    config.SetTessmorServiceMode(L"Process");

    ASSERT_EQ(1, service.Init(&userPool, Utf8ToWide(programFolder.string())));
    service.SetSystemConfig(&config);
    // Reads the user at each call, so a login made later in a test is seen without installing the
    // source again.
    service.SetAccountSource([this](int& accountID, std::wstring& sessionID) {
        accountID = user.GetUserAccountID();
        sessionID = user.GetUserSessionID();
        return 1;
    });
    // The lock covers only the recording and is released before the polling, so ControllerWaits
    // never blocks for the length of a wait. Times other than 10000 and 3000 are recorded and
    // return at once.
    service.SetSleepFunction([this](int ms) {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_waits.push_back(ms);
        }
        const auto begun = Clock::now();
        if (ms == 10000) { // the program starts listening (or nothing of ours runs)
            // The 300 ms keep a program that is still being started from being taken for absent:
            // with none found after 100 ms the polling goes on, after 301 ms it ends. An accepting
            // port ends it at any time.
            WaitUntil([&] {
                return PortAccepts(port) || (ProgramsIn(programFolder).empty() &&
                                             Clock::now() - begun > std::chrono::milliseconds(300));
            });
        } else if (ms == 3000) { // the program ends after the exit command
            WaitUntil([&] { return ProgramsIn(programFolder).empty(); }, 5000);
        }
    });
    // A short real sleep keeps the status loop from spinning while its rounds still follow each
    // other quickly.
    service.SetStatusSleepFunction([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });

    objects.m_pApplicationEnv = &env;
    objects.m_pConfigFile = &configFile;
    objects.m_pDataBaseEngine = &database;
    objects.m_pSystemConfig = &config;
    objects.m_pTessmorService = &service;
    objects.m_pTessmorUser = &user;
}

void CServiceWorldFixture::TearDown() {
    // The status thread goes first, since it works on the service that the following calls take
    // apart.
    service.StopStatusThread();
    service.SetStatusCallback(nullptr, nullptr);
    service.Uninit();
    int killed = 0;
    // Catches programs a test left running; naming the folder keeps the search to this test's own
    // copy.
    KillProcessesInFolder(programFolder.string(), "BrisqPayService", 3000, killed);
    config.Uninit();
    database.Uninit();
    user.Uninit();
    accountEngine.Uninit();
    supportEngine.Uninit();
    configFile.Close();
    env.Uninit();
    registryEnv.reset();
    console.reset();
    CWindowFixture::TearDown();
}

std::wstring CServiceWorldFixture::SeedServedMerchant(const std::wstring& name, int channelStatus) {
    const std::wstring merchantID = SeedMerchant(name);
    // A negative status leaves the merchant without a channel. Zero still makes the SetPayChannel
    // call, with 0 as the channel's status.
    if (channelStatus >= 0) {
        int code = 0;
        EXPECT_EQ(1, seed.SetPayChannel(kAccount, kSession, kType, merchantID, 1, L"APP", L"KEY", L"P1",
                                        L"P2", L"P3", L"", 0, 0.0, 0.0, channelStatus, code))
            << code;
    }
    return merchantID;
}

// Writes a temporary file and renames it over the control file, so a program reading at that
// moment finds the old lines or the new ones, not half of them. The inner block closes the stream
// first, which flushes the lines before the rename.
void CServiceWorldFixture::WriteControl(const std::vector<std::string>& lines) {
    fs::path temporary = programFolder / "control.tmp";
    {
        std::ofstream file(temporary);
        for (const std::string& line : lines)
            file << line << "\n";
    }
    fs::rename(temporary, programFolder / "BrisqPayService.control");
}

std::vector<int> CServiceWorldFixture::ControllerWaits() {
    // The copy is made under the lock because the sleep function may be appending from another
    // thread.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waits;
}
