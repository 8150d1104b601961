/*
 * Drives CDataBaseEngine against real SQLite files and the shared MariaDB server. Open connects to
 * a database or makes it, fills SystemConfig when that table is new, and the tests read the table
 * back to see what was stored. The account id passed to Open works as a marker: it is stored when
 * the table is made and kept on later opens, so it tells which database is being read and when it
 * was filled. Further tests cover failed opens, driver registration and the second connection
 * behind WithWorkerConnection.
 */
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/ODBCDriverList.h"
#include "database/SystemConfigTable.h"
#include "foundation/MapCtrl.h"
#include "foundation/TextHelpers.h"
#include "tests/database/DataBaseTestEnv.h"
#include "tests/support/MariaDbServer.h"

#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The trailing slash matters because file names are appended directly, as in ProgramPath() +
// kSQLiteDriverFile.
std::wstring ProgramPath() {
    return Utf8ToWide(dbtest::ProgramFolder().string()) + L"/";
}

// Each test gets its own initialised engine, while the driver list and the MariaDB server are
// shared with the other tests.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_engine.Init(ProgramPath(), ProgramPath() + L"Resource/"), 1); }
    void TearDown() override { m_engine.Uninit(); }
    std::map<std::wstring, std::wstring> Load() {
        std::map<std::wstring, std::wstring> values;
        // The result is dropped here: a failed read shows up as missing values, which the callers'
        // checks on size or content catch.
        m_engine.GetSystemConfigTable()->LoadRows(values);
        return values;
    }
    // The account id is fixed at 77, the value the server tests look for afterwards.
    int OpenMariaDb(const std::wstring& name, const std::wstring& password, std::wstring* error) {
        CMariaDbServer& server = CMariaDbServer::Shared();
        return m_engine.Open(DataBaseKind_MySQL, CDataBaseEngine::kMySQLDriverName, L"127.0.0.1",
                             server.Port(), Utf8ToWide(server.User()), password, name, 77, error);
    }
    CDataBaseEngine m_engine;
};

} // namespace

TEST(Engine, NothingBeforeInit) {
    CDataBaseEngine engine;
    std::wstring error = L"untouched";
    // Before Init the open fails without writing an error text, so a 0 does not promise that the
    // text was set.
    EXPECT_EQ(engine.Open(2, L"", L"", 0, L"", L"", L"/tmp/x.sqlite", 1, &error), 0);
    EXPECT_EQ(error, L"untouched");
    EXPECT_EQ(engine.CloseDataBase(), 0);
    // Unlike the calls above, this one returns 1 without Init.
    EXPECT_EQ(engine.RegisterSQLServerDriver(), 1);
}

TEST_F(EngineFixture, MissingSQLiteFileIsMadeWithTheDefaultRows) {
    auto file = dbtest::NewSQLitePath("engine");
    std::wstring error;
    ASSERT_EQ(m_engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                            Utf8ToWide(file.string()), 4242, &error),
              1)
        << WideToUtf8(error);
    auto values = Load();
    EXPECT_EQ(values.size(), 12u);
    EXPECT_EQ(values[L"DataBaseVersion"], L"01000001");
    EXPECT_EQ(values[L"UserAccountID"], L"4242");
    EXPECT_EQ(values[L"TessmorServicePort"], L"8888");
    EXPECT_EQ(values[L"TessmorServiceStatus"], L"NULL");
    EXPECT_FALSE(values[L"TessmorServiceIP"].empty());
    CSystemConfigTable* config = m_engine.GetSystemConfigTable();
    EXPECT_EQ(config->UpdateTessmorServicePort(9000), 1);
    // The guard is stored as a word: 5 is not zero and becomes "true".
    EXPECT_EQ(config->UpdateTessmorServiceGuard(5), 1);
    // The value is p'w\d. It has to come back unchanged, although a quote ends a SQL literal and
    // some servers treat a backslash as an escape.
    EXPECT_EQ(config->UpdateTessmorLockPassword(L"p'w\\d"), 1);
    EXPECT_EQ(config->UpdateTessmorDomain(L"pay.example.com"), 1);
    values = Load();
    EXPECT_EQ(values[L"TessmorServicePort"], L"9000");
    EXPECT_EQ(values[L"TessmorServiceGuard"], L"true");
    EXPECT_EQ(values[L"TessmorLockPassword"], L"p'w\\d");
    // A disabled row is not loaded; the map type of the settings object works too.
    ASSERT_EQ(
        m_engine.GetDataBaseCtrl()->Execute(
            L"Update SystemConfig Set SystemConfigStatus=0 Where SystemConfigName='TessmorDomain'", nullptr),
        1);
    CMapCtrl<std::wstring, std::wstring> map;
    EXPECT_EQ(config->LoadAll(&map), 1);
    // The 12 default rows less the disabled TessmorDomain.
    EXPECT_EQ(map.Size(), 11);
    // After closing, setters refuse; the settings of the last open stay.
    EXPECT_EQ(m_engine.CloseDataBase(), 1);
    // The table object outlives the connection, so the pointer taken earlier can still be called
    // and answers 0.
    EXPECT_EQ(config->UpdateTessmorServicePort(1), 0);
    // Reading a closed table is a failure, not an empty table.
    CMapCtrl<std::wstring, std::wstring> closedMap;
    EXPECT_EQ(config->LoadAll(&closedMap), 0);
    EXPECT_EQ(closedMap.Size(), 0);
    // A plain close keeps the kind, whereas a failed login resets it to 0, as
    // FailuresResetTheSettingsAndLeaveNothingOpen checks.
    EXPECT_EQ(m_engine.GetKind(), DataBaseKind_SQLite);
    // Reopening the existing file creates nothing and keeps the values.
    ASSERT_EQ(m_engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                            Utf8ToWide(file.string()), 1, &error),
              1);
    values = Load();
    // The second open passed account 1, but the stored 4242 stays, because the default rows are
    // written when the table is made and not on a later open.
    EXPECT_EQ(values[L"UserAccountID"], L"4242");
    EXPECT_EQ(values[L"TessmorServicePort"], L"9000");
}

TEST_F(EngineFixture, MariaDbIsCreatedOnceThenUsed) {
    ASSERT_TRUE(CMariaDbServer::Shared().IsRunning()) << CMariaDbServer::Shared().Failure();
    // The process id makes the name new for this run, so the first open has to create the database
    // and the second finds it.
    const std::wstring name = L"brisq_engine_" + std::to_wstring(getpid());
    const std::wstring password = Utf8ToWide(CMariaDbServer::Shared().Password());
    std::wstring error;
    ASSERT_EQ(OpenMariaDb(name, password, &error), 1) << WideToUtf8(error);
    EXPECT_EQ(m_engine.GetDataBaseCtrl()->GetDataBaseName(), name);
    EXPECT_EQ(Load()[L"UserAccountID"], L"77");
    EXPECT_EQ(m_engine.GetSystemConfigTable()->UpdateTessmorServiceMode(L"Service"), 1);
    m_engine.CloseDataBase();
    ASSERT_EQ(OpenMariaDb(name, password, &error), 1) << WideToUtf8(error);
    auto values = Load();
    // Still 12 rows and not 24: the second open neither adds the defaults again nor overwrites the
    // changed mode.
    EXPECT_EQ(values.size(), 12u);
    EXPECT_EQ(values[L"TessmorServiceMode"], L"Service");
}

TEST_F(EngineFixture, FailuresResetTheSettingsAndLeaveNothingOpen) {
    ASSERT_TRUE(CMariaDbServer::Shared().IsRunning()) << CMariaDbServer::Shared().Failure();
    std::wstring error;
    EXPECT_EQ(OpenMariaDb(L"brisq_never", L"wrong password", &error), 0);
    EXPECT_EQ(error.rfind(L"ErrorNumber=", 0), 0u) << WideToUtf8(error);
    EXPECT_EQ(m_engine.GetKind(), 0);
    EXPECT_EQ(m_engine.IsOpen(), 0);
    // A database that cannot be made closes the connection instead of staying on "mysql".
    error.clear();
    // MySQL and MariaDB allow at most 64 characters in a database name, so 80 make the creation
    // fail after the login has succeeded.
    EXPECT_EQ(OpenMariaDb(std::wstring(80, L'x'), Utf8ToWide(CMariaDbServer::Shared().Password()), &error),
              0);
    EXPECT_EQ(error.rfind(L"ErrorNumber=", 0), 0u);
    EXPECT_EQ(m_engine.GetDataBaseCtrl()->IsOpen(), 0);
    // A kind without a connection string fails with the driver manager's error.
    EXPECT_EQ(m_engine.Open(DataBaseKind_Access, L"", L"", 0, L"", L"", L"x", 1, &error), 0);
    EXPECT_NE(error.find(L"2147500037"), std::wstring::npos);
}

TEST_F(EngineFixture, DriverRegistrationRewritesOnlyAMovedEntry) {
    const std::wstring path = ProgramPath() + CDataBaseEngine::kSQLiteDriverFile;
    // The entry is dropped and then written with a path outside the program folder, so the next
    // call finds the right name with a stale path and has to replace it.
    RemoveODBCDriver(CDataBaseEngine::kSQLiteDriverName);
    ASSERT_EQ(RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, L"/moved/away/sqlite3odbc.so"), 1);
    EXPECT_EQ(m_engine.RegisterSQLiteDriver(), 1);
    int registered = 0;
    IsODBCDriverRegistered(CDataBaseEngine::kSQLiteDriverName, path, registered);
    EXPECT_EQ(registered, 1);
    // The entry is correct by now, and a repeated call still returns 1.
    EXPECT_EQ(m_engine.RegisterSQLiteDriver(), 1);
    EXPECT_EQ(m_engine.RegisterMySQLDriver(), 1);
    // The registered driver opens a database.
    std::wstring error;
    EXPECT_EQ(m_engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                            Utf8ToWide(dbtest::NewSQLitePath("reg").string()), 1, &error),
              1)
        << WideToUtf8(error);
}

TEST_F(EngineFixture, AFailedOpenLeavesNoEmptyDataBaseAndATableLessOneIsCompleted) {
    namespace fs = std::filesystem;
    // The driver is not there: the empty database copied for the open goes again.
    const fs::path failed = dbtest::NewSQLitePath("failed");
    std::wstring error;
    EXPECT_EQ(m_engine.Open(DataBaseKind_SQLite, L"BrisqPay No Such Driver", L"", 0, L"", L"",
                            Utf8ToWide(failed.string()), 1, &error),
              0);
    EXPECT_EQ(error.rfind(L"ErrorNumber=", 0), 0u) << WideToUtf8(error);
    EXPECT_FALSE(fs::exists(failed));
    // An existing file is never removed by a failed open.
    const fs::path kept = dbtest::NewSQLitePath("kept");
    // EmptyDB.sqlite has no tables, so the same copy serves twice: first as a file that was there
    // before the open, then as the one to be completed.
    fs::copy_file(dbtest::ProgramFolder() / "Resource" / "EmptyDB.sqlite", kept);
    EXPECT_EQ(m_engine.Open(DataBaseKind_SQLite, L"BrisqPay No Such Driver", L"", 0, L"", L"",
                            Utf8ToWide(kept.string()), 1, &error),
              0);
    EXPECT_TRUE(fs::exists(kept));
    // That file, left without tables by an earlier failed open, gets its settings table as a new one.
    error.clear();
    ASSERT_EQ(m_engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                            Utf8ToWide(kept.string()), 31, &error),
              1)
        << WideToUtf8(error);
    auto values = Load();
    EXPECT_EQ(values.size(), 12u);
    // 31 comes from the last open; the failed one passed 1 and stored nothing.
    EXPECT_EQ(values[L"UserAccountID"], L"31");
}

namespace {

// The account id the SystemConfig table of the connection's database holds.
std::wstring StoredAccount(CDataBaseCtrl& connection) {
    // The unique_ptr frees the recordset on return. A null recordset or a result without rows
    // gives an empty string, which equals none of the expected accounts.
    std::unique_ptr<CADORecordset> rows(connection.OpenRecordset(
        L"Select SystemConfigValue From SystemConfig Where SystemConfigName='UserAccountID'"));
    std::wstring value;
    if (rows != nullptr && rows->GetRecordCount() > 0) {
        rows->MoveFirst();
        // MoveFirst has made the row current, which reading a field needs. The lookup by name can
        // give null, and then the value stays empty.
        if (CADOField* field = rows->GetFields()->GetItemByName(L"SystemConfigValue"))
            field->GetString(value);
        rows->Close();
    }
    return value;
}

} // namespace

TEST_F(EngineFixture, TheWorkerConnectionIsASecondOneToTheDataBaseOpenNow) {
    ASSERT_TRUE(CMariaDbServer::Shared().IsRunning()) << CMariaDbServer::Shared().Failure();
    std::vector<CDataBaseCtrl*> seen;
    std::vector<std::wstring> accounts;
    // Notes the address of the connection it is handed and the account read through it. Its 1 lets
    // WithWorkerConnection report success; with nothing open the callback is not run at all and
    // the result is 0.
    const auto read = [&](CDataBaseCtrl& connection) {
        seen.push_back(&connection);
        accounts.push_back(StoredAccount(connection));
        return 1;
    };
    EXPECT_EQ(m_engine.WithWorkerConnection(read), 0); // nothing open yet
    EXPECT_TRUE(seen.empty());

    std::wstring error;
    // Each call makes a new file, so the account stored in it tells which database a later reading
    // came from.
    const auto openSQLite = [&](unsigned account) {
        return m_engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                             Utf8ToWide(dbtest::NewSQLitePath("worker").string()), account, &error);
    };
    ASSERT_EQ(openSQLite(501), 1) << WideToUtf8(error);
    ASSERT_EQ(m_engine.WithWorkerConnection(read), 1);
    ASSERT_EQ(m_engine.WithWorkerConnection(read), 1);
    ASSERT_EQ(seen.size(), 2u);
    // The worker does not borrow the engine's own connection; it gets a separate object.
    EXPECT_NE(seen[0], m_engine.GetDataBaseCtrl());
    EXPECT_EQ(seen[0], seen[1]); // kept between readings
    EXPECT_EQ(accounts, (std::vector<std::wstring>{L"501", L"501"}));

    // Closed, then another database: the worker reads the new one.
    ASSERT_EQ(m_engine.CloseDataBase(), 1);
    // Closing the engine cuts off the worker too, so it cannot go on reading the old file through
    // its kept connection.
    EXPECT_EQ(m_engine.WithWorkerConnection(read), 0);
    ASSERT_EQ(openSQLite(502), 1) << WideToUtf8(error);
    ASSERT_EQ(m_engine.WithWorkerConnection(read), 1);
    EXPECT_EQ(accounts.back(), L"502");

    // On a server the worker is switched to the console's database.
    const std::wstring name = L"brisq_worker_" + std::to_wstring(getpid());
    // No close comes before this open, so the worker has to follow the engine straight from the
    // SQLite file to the server.
    ASSERT_EQ(OpenMariaDb(name, Utf8ToWide(CMariaDbServer::Shared().Password()), &error), 1)
        << WideToUtf8(error);
    ASSERT_EQ(m_engine.WithWorkerConnection(read), 1);
    EXPECT_EQ(accounts.back(), L"77");
    // The pointer is used after the callback has returned, which works because the worker
    // connection is kept between calls.
    EXPECT_EQ(seen.back()->GetDataBaseName(), name);
}
