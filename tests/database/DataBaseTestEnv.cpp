/*
 * Gives the database tests their throw-away surroundings: one temporary folder, a private driver
 * list in it, and new SQLite files or MariaDB databases to connect to. The environment is
 * registered while globals are initialised, before the tests run, and ties two driver names to
 * driver files. The open helpers build their connection strings with the same two names, so both
 * places must agree.
 */
#include "tests/database/DataBaseTestEnv.h"

#include "foundation/TextHelpers.h"
#include "tests/support/MariaDbServer.h"
#include "tests/support/ODBCTestDrivers.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <gtest/gtest.h>

namespace dbtest {

const wchar_t* const kSQLiteDriver = L"BrisqPay SQLite ODBC Driver";
const wchar_t* const kMySQLDriver = L"BrisqPay Mysql ODBC Driver";

// Built on the first call, so its use does not depend on the order in which globals of different
// files are initialised.
static CTempFolder& Root() {
    static CTempFolder folder("brisq-dbtest");
    return folder;
}

std::filesystem::path ProgramFolder() {
    return TestProgramFolder();
}

std::filesystem::path TempRoot() {
    return Root().Path();
}

std::filesystem::path NewSQLitePath(const std::string& stem) {
    return NewNumberedPath(Root().Path(), stem, ".sqlite");
}

namespace {

// The lambda puts off making the folder until the environment asks for the path. googletest owns
// the environment and deletes it.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(
    new CODBCDriverListEnvironment([] { return Root().Path() / "odbc"; },
                                   {{kSQLiteDriver, "sqlite3odbc.so"}, {kMySQLDriver, "mysql5odbc.so"}}));

} // namespace

int OpenSQLite(CDataBaseCtrl& db, const std::filesystem::path& file) {
    db.SetKind(DataBaseKind_SQLite);
    return db.Open(CDataBaseCtrl::MakeSQLiteConnectString(kSQLiteDriver, Utf8ToWide(file.string()), L""));
}

int OpenMariaDb(CDataBaseCtrl& db, std::wstring* databaseName) {
    CMariaDbServer& server = CMariaDbServer::Shared();
    if (!server.IsRunning()) {
        return 0;
    }
    static std::atomic<int> counter{0};
    // Process id and counter keep names apart: process 4711 gets brisq_test_4711_0, then
    // brisq_test_4711_1.
    std::wstring name = L"brisq_test_" + std::to_wstring(getpid()) + L"_" + std::to_wstring(counter++);
    db.SetKind(DataBaseKind_MySQL);
    // The new database does not exist yet, so the connection starts on mysql and moves once it is
    // created.
    if (!db.Open(CDataBaseCtrl::MakeMySQLConnectString(kMySQLDriver, L"127.0.0.1", server.Port(),
                                                       Utf8ToWide(server.User()),
                                                       Utf8ToWide(server.Password()), L"mysql"))) {
        return 0;
    }
    if (!db.CreateDataBase(name) || !db.UseDataBase(name)) {
        return 0;
    }
    if (databaseName != nullptr) {
        *databaseName = name;
    }
    return 1;
}

} // namespace dbtest

namespace dbtest {

int OpenDialect(CDataBaseCtrl& db, int kind) {
    // A kind other than MySQL ends up on SQLite.
    if (kind == DataBaseKind_MySQL) {
        return OpenMariaDb(db);
    }
    return OpenSQLite(db, NewSQLitePath("dialect"));
}

std::string DialectName(int kind) {
    return kind == DataBaseKind_MySQL ? "MariaDB" : "SQLite";
}

std::string LastError(CDataBaseCtrl& db) {
    std::wstring text;
    db.GetLastErrorText(text);
    return WideToUtf8(text);
}

} // namespace dbtest
