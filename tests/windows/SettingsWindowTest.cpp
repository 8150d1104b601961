/*
 * Builds the surroundings of a settings-window test step by step and takes them down in reverse.
 * Each part is entered in the shared objects table only once it works, and TearDown clears those
 * entries before closing what they point to. OpenSettings and LoginAccount are optional, and each
 * sets a flag that tells TearDown whether there is something to close.
 */
#include "tests/windows/SettingsWindowTest.h"

#include "database/DataBaseCtrl.h"
#include "foundation/PrivateProfileCtrl.h"
#include "foundation/TextHelpers.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"
#include "ui/UIResources.h"

#include <gtest/gtest.h>

namespace {

// Made on the first call, so it is ready whether the driver list or a test asks first, and all
// tests share the one folder.
CTempFolder& SettingsTestRoot() {
    static CTempFolder folder("brisq-settingswindows");
    return folder;
}

// The private driver list of this test program, with the console's SQLite and MySQL drivers.
const auto* const g_driverList = ::testing::AddGlobalTestEnvironment(
    new CODBCDriverListEnvironment([] { return SettingsTestRoot().Path() / "odbc"; },
                                   {{CDataBaseEngine::kSQLiteDriverName, "sqlite3odbc.so"},
                                    {CDataBaseEngine::kMySQLDriverName, "mysql5odbc.so"}}));

} // namespace

std::wstring SettingsTestProgramPath() {
    return Utf8ToWide(TestProgramFolder().string()) + L"/";
}

void CSettingsWindowTest::SetUp() {
    CWindowFixture::SetUp();
    if (HasFatalFailure())
        return;
    CConsoleFixture::Options options;
    // Both answers come from virtual methods, so a test class must override them; setting
    // something in the test body would be too late.
    options.startOperator = NeedsOperator();
    options.seedConfig = SeedsConfig();
    console = std::make_unique<CConsoleFixture>(options);
    ASSERT_TRUE(console->Ready());
    // The environment comes first because the config file is opened from its paths.
    ASSERT_EQ(env.Init(GetProgramInstance()), 1);
    ASSERT_EQ(config.Open(env.GetDataPath(), env.GetUserDataPath()), 1);
    objects.m_pApplicationEnv = &env;
    objects.m_pConfigFile = &config;
}

void CSettingsWindowTest::TearDown() {
    objects.m_pTessmorUser = nullptr;
    objects.m_pAccountEngine = nullptr;
    objects.m_pSupportEngine = nullptr;
    objects.m_pSystemConfig = nullptr;
    objects.m_pDataBaseEngine = nullptr;
    objects.m_pConfigFile = nullptr;
    objects.m_pApplicationEnv = nullptr;
    // The user was given both engines, so it is closed before them.
    if (m_bUser) {
        user.Uninit();
        accountEngine.Uninit();
        supportEngine.Uninit();
    }
    if (m_bDatabase) {
        settings.Uninit();
        database.Uninit();
    }
    config.Close();
    env.Uninit();
    // Goes after the config file and environment that live on it. If SetUp stopped early the
    // pointer is null and this does nothing.
    console.reset();
    CWindowFixture::TearDown();
}

int CSettingsWindowTest::OpenSettings() {
    const std::wstring program = SettingsTestProgramPath();
    if (!database.Init(program, program + L"Resource/"))
        return 0;
    // Set before Open, so a database that fails to open is still closed in TearDown.
    m_bDatabase = 1;
    const std::filesystem::path file = NewNumberedPath(SettingsTestRoot().Path(), "settings", ".sqlite");
    std::wstring error;
    if (!database.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                       Utf8ToWide(file.string()), 4242, &error)) {
        ADD_FAILURE() << WideToUtf8(error);
        return 0;
    }
    if (!settings.Init(&database) || !settings.LoadSystemConfig())
        return 0;
    objects.m_pDataBaseEngine = &database;
    objects.m_pSystemConfig = &settings;
    return 1;
}

int CSettingsWindowTest::LoginAccount() {
    accountEngine.SetServer(CConsoleFixture::kClientIdentity, CApplicationEnv::kClientType, L"127.0.0.1",
                            console->AccountPort(), L"", L"");
    supportEngine.SetServer(L"127.0.0.1", console->SupportPort(), L"", L"");
    if (!accountEngine.Init(&pool) || !supportEngine.Init(&pool))
        return 0;
    user.Init(&accountEngine, &supportEngine, &env);
    // Set before the login, so a refused login is still cleaned up.
    m_bUser = 1;
    std::wstring error;
    if (!user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error)) {
        ADD_FAILURE() << WideToUtf8(error);
        return 0;
    }
    objects.m_pAccountEngine = &accountEngine;
    objects.m_pSupportEngine = &supportEngine;
    objects.m_pTessmorUser = &user;
    return 1;
}

std::wstring CSettingsWindowTest::ReadConfigValue(const std::wstring& section, const std::wstring& key) {
    CPrivateProfileCtrl file;
    file.Init();
    std::wstring value;
    // Reads the file from disk and not through the open config object, so it sees what was really
    // saved. The value stays empty if the file cannot be opened.
    if (file.Open(env.GetDataPath() + L"Config.ini"))
        file.ReadString(section, key, value);
    file.Close();
    file.Uninit();
    return value;
}
