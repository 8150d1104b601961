/*
 * Checks what CDataBaseCtrl and the ODBC driver list functions give back, from plain text building
 * up to live connections. The first tests need no database: they compare connection strings, kind
 * keys and entries of odbcinst.ini. The later ones open SQLite files or the shared MariaDB server,
 * mostly through the dbtest helpers, run statements and look at the 1 or 0 that comes back. The
 * driver list serves the whole test program, so a test that changes it has to put it back.
 */
#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "tests/database/DataBaseTestEnv.h"
#include "tests/support/MariaDbServer.h"
#include "tests/support/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(ConnectString, ServerKindsBraceQuoteEveryValue) {
    // The password p;w}d comes out as {p;w}}d}: inside braces the semicolon does not end the
    // value, and the closing brace is doubled so that it does not end the quoting.
    std::wstring sql = CDataBaseCtrl::MakeSQLServerConnectString(L"10.0.0.5", 1433, L"sa", L"p;w}d", L"");
    EXPECT_NE(sql.find(L";Server={10.0.0.5};Port=1433;UID={sa};PWD={p;w}}d};"), std::wstring::npos) << sql;
    EXPECT_EQ(sql.find(L"Database="), std::wstring::npos);
    EXPECT_NE(
        CDataBaseCtrl::MakeSQLServerConnectString(L"h", 1, L"u", L"p", L"shop").find(L";Database={shop}"),
        std::wstring::npos);
    // A host holding a semicolon is refused with an empty string, unlike the password above, which
    // is quoted.
    EXPECT_EQ(CDataBaseCtrl::MakeSQLServerConnectString(L"h;Driver=x", 1, L"u", L"p", L""), L"");

    EXPECT_EQ(CDataBaseCtrl::MakeMySQLConnectString(L"D", L"127.0.0.1", 3306, L"root", L"a}b", L""),
              L"DRIVER={D};Server={127.0.0.1};Port=3306;Uid={root};Pwd={a}}b};CHARSET=utf8mb4;");
    EXPECT_NE(CDataBaseCtrl::MakeMySQLConnectString(L"D", L"h", 1, L"u", L"p", L"db").find(L"Database={db};"),
              std::wstring::npos);
    // A closing brace is doubled in the password but refused in the driver name, and then the
    // whole result is empty.
    EXPECT_EQ(CDataBaseCtrl::MakeMySQLConnectString(L"D}", L"h", 1, L"u", L"p", L""), L"");
}

TEST(ConnectString, SQLiteDefaultsAndRefusals) {
    // An empty driver name falls back to SQLite3 ODBC Driver, and an empty password leaves out the
    // PWD part.
    EXPECT_EQ(CDataBaseCtrl::MakeSQLiteConnectString(L"", L"/data/a.sqlite", L""),
              L"DRIVER={SQLite3 ODBC Driver};Timeout=1000;NoTXN=0;SyncPragma=NORMAL;StepAPI=0;Database=/data/"
              L"a.sqlite;");
    EXPECT_NE(CDataBaseCtrl::MakeSQLiteConnectString(L"D", L"/a", L"pw").find(L"PWD=pw;"),
              std::wstring::npos);
    // The SQLite driver knows no braces: values that would end the value early are refused.
    EXPECT_EQ(CDataBaseCtrl::MakeSQLiteConnectString(L"D", L"/a;Database=/etc/x", L""), L"");
    EXPECT_EQ(CDataBaseCtrl::MakeSQLiteConnectString(L"D", L"/a", L"p;x"), L"");
}

TEST(KindKeys, TableAndCaseSensitivity) {
    const std::pair<int, const wchar_t*> table[] = {
        {1, L"db_access"}, {2, L"db_sqlite"}, {3, L"db_sqlserver"}, {4, L"db_mysql"}};
    for (const auto& [kind, key] : table) {
        std::wstring text;
        EXPECT_EQ(CDataBaseCtrl::GetKindKey(kind, text), 1);
        EXPECT_EQ(text, key);
        int back = 0;
        CDataBaseCtrl::ParseKindKey(key, back);
        EXPECT_EQ(back, kind);
    }
    // Kind 5 has no key, yet the call returns 1 and leaves the text alone, so a caller must look
    // at the text and not at the result.
    std::wstring key = L"keep";
    EXPECT_EQ(CDataBaseCtrl::GetKindKey(5, key), 1);
    EXPECT_EQ(key, L"keep");
    // 7 lies outside the kinds 1 to 4, so finding it unchanged shows that the upper-case key
    // matched nothing.
    int kind = 7;
    EXPECT_EQ(CDataBaseCtrl::ParseKindKey(L"DB_SQLITE", kind), 1);
    EXPECT_EQ(kind, 7);
}

TEST(DriverList, RegisterCheckAndRemove) {
    const std::wstring name = L"BrisqPay Test Driver";
    const std::wstring path = L"/opt/brisq/test1.so";
    int registered = 0;
    IsODBCDriverRegistered(name, path, registered);
    EXPECT_EQ(registered, 0);
    ASSERT_EQ(RegisterODBCDriver(name, path), 1);
    IsODBCDriverRegistered(name, path, registered);
    EXPECT_EQ(registered, 1);
    // Linux file names are case-sensitive: another case is another file.
    registered = 0;
    IsODBCDriverRegistered(name, L"/opt/brisq/TEST1.so", registered);
    EXPECT_EQ(registered, 0);
    // Never set back to 0 by the check.
    registered = 1;
    IsODBCDriverRegistered(name, L"/elsewhere.so", registered);
    EXPECT_EQ(registered, 1);
    RemoveODBCDriver(name);
    registered = 0;
    IsODBCDriverRegistered(name, path, registered);
    EXPECT_EQ(registered, 0);
    // The list is an ini file: a ] would end the section header early, and a line break would
    // start a new line that could pass for a section such as [x].
    EXPECT_EQ(RegisterODBCDriver(L"Bad]Name", path), 0);
    EXPECT_EQ(RegisterODBCDriver(L"Bad\nName", path), 0);
    EXPECT_EQ(RegisterODBCDriver(name, L"/a\n[x]"), 0);
}

TEST(DriverList, InstalledValueIsCaseSensitiveAndMissingListFails) {
    const std::string file = WideToUtf8(GetODBCDriverListFolder()) + "/odbcinst.ini";
    // Other tests open their drivers through this list, so its bytes are kept here and written
    // back at the end. The checks in between are EXPECT and not ASSERT, so a failed one still
    // reaches that last step.
    const std::string saved = ReadFileBytes(file);
    {
        // The inner block closes the stream, so the text is on disk before the check reads it.
        // Name and path both match; the lower-case "installed" alone makes the answer 0.
        std::ofstream out(file, std::ios::trunc);
        out << "[ODBC Drivers]\nCase Driver=installed\n\n[Case Driver]\nDriver=/x.so\n";
    }
    int registered = 0;
    IsODBCDriverRegistered(L"Case Driver", L"/x.so", registered);
    EXPECT_EQ(registered, 0);
    {
        std::ofstream out(file, std::ios::trunc);
        out << "[Other]\nDriver=/y.so\n";
    }
    // Without an [ODBC Drivers] section the call returns 0, but the driver's own section has been
    // written by then, as the search below shows.
    EXPECT_EQ(RegisterODBCDriver(L"Case Driver", L"/x.so"), 0);
    std::string text = ReadFileBytes(file);
    EXPECT_NE(text.find("Driver=/x.so"), std::string::npos);
    // The empty file unixODBC leaves behind is a fresh list, not a damaged one.
    std::ofstream(file, std::ios::trunc).flush();
    EXPECT_EQ(RegisterODBCDriver(L"Case Driver", L"/x.so"), 1);
    registered = 0;
    IsODBCDriverRegistered(L"Case Driver", L"/x.so", registered);
    EXPECT_EQ(registered, 1);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file.
    std::ofstream(file, std::ios::trunc) << saved;
}

// The empty subclass gives these tests a suite name of their own, so the dialects listed below
// apply to them and not to other users of DialectTest.
class ConnectionDialect : public dbtest::DialectTest {};

TEST_P(ConnectionDialect, TablesAreListedAndAppended) {
    ASSERT_EQ(m_db.Execute(L"create table Alpha_1(a Integer)", nullptr), 1);
    EXPECT_EQ(m_db.TableExists(L"Alpha_1"), 1);
    EXPECT_EQ(m_db.TableExists(L"Alpha_2"), 0);
    // Taken as plain text this names no table. If its quote ended the literal, the or-part would
    // be true for each row and the answer could be 1.
    EXPECT_EQ(m_db.TableExists(L"x' or '1'='1"), 0);
    std::vector<std::wstring> names = {L"already"};
    ASSERT_EQ(m_db.GetTableNames(names), 1);
    // The fresh database holds just Alpha_1, so one name joins the entry already there. This is an
    // ASSERT because names[1] must not be read from a shorter list.
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], L"already");
    EXPECT_EQ(names[1], L"Alpha_1");
}

TEST_P(ConnectionDialect, CloseThenStatementsFail) {
    EXPECT_EQ(m_db.Close(), 1);
    EXPECT_EQ(m_db.Execute(L"select 1", nullptr), 0);
    EXPECT_EQ(m_db.TableExists(L"Alpha_1"), 0);
    // Closing a closed connection counts as success.
    EXPECT_EQ(m_db.Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dialects, ConnectionDialect,
                         ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const auto& info) { return dbtest::DialectName(info.param); });

TEST(Connection, SQLiteHasNoDataBaseStatements) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    ASSERT_EQ(dbtest::OpenSQLite(db, dbtest::NewSQLitePath("nodb")), 1);
    // SQLite itself calls the opened database main, yet the answer for this kind is 0.
    EXPECT_EQ(db.DataBaseExists(L"main"), 0);
    EXPECT_EQ(db.CreateDataBase(L"x"), 0);
    db.Uninit();
}

TEST(Connection, SameStringKeepsTheConnectionAnotherReconnects) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    auto first = dbtest::NewSQLitePath("first");
    auto second = dbtest::NewSQLitePath("second");
    ASSERT_EQ(dbtest::OpenSQLite(db, first), 1);
    ASSERT_EQ(db.Execute(L"create table OnlyInFirst(a Integer)", nullptr), 1);
    ASSERT_EQ(dbtest::OpenSQLite(db, first), 1);
    EXPECT_EQ(db.TableExists(L"OnlyInFirst"), 1);
    // Another path makes another connection string, so the open leaves the first file; the missing
    // table proves the switch.
    ASSERT_EQ(dbtest::OpenSQLite(db, second), 1);
    EXPECT_EQ(db.TableExists(L"OnlyInFirst"), 0);
    db.Uninit();
}

TEST(Connection, MariaDbNamesCompareExactlyAndBackslashesArePlain) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_MySQL);
    std::wstring name;
    ASSERT_EQ(dbtest::OpenMariaDb(db, &name), 1) << dbtest::LastError(db);
    EXPECT_EQ(db.DataBaseExists(name), 1);
    // "_" and "%" are no wildcards, and letter case counts.
    EXPECT_EQ(db.DataBaseExists(ReplaceAllText(name, L"_", L"%")), 0);
    // For example brisq_test_10_0 becomes brisq_test_10__, whose last underscore would match the 0
    // in a LIKE pattern.
    EXPECT_EQ(db.DataBaseExists(name.substr(0, name.size() - 1) + L"_"), 0);
    EXPECT_EQ(db.DataBaseExists(ToUpperText(name)), 0);
    // A value ending in a backslash cannot escape its closing quote.
    ASSERT_EQ(db.Execute(L"create table B(v VarChar(20))", nullptr), 1);
    // The server receives 'a\'. If the backslash were an escape, the quote after it would belong
    // to the text and the literal would have no end.
    ASSERT_EQ(db.Execute(L"insert into B values('a\\')", nullptr), 1) << dbtest::LastError(db);
    // With escapes, the first literal would run on to the quote before b and leave b behind as a
    // syntax error.
    EXPECT_EQ(db.Execute(L"insert into B values('a\\'), ('b')", nullptr), 1);
    db.Uninit();
}

TEST(Connection, MariaDbTableExistsNeedsACurrentDataBase) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_MySQL);
    CMariaDbServer& server = CMariaDbServer::Shared();
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    ASSERT_EQ(db.Open(CDataBaseCtrl::MakeMySQLConnectString(dbtest::kMySQLDriver, L"127.0.0.1", server.Port(),
                                                            Utf8ToWide(server.User()),
                                                            Utf8ToWide(server.Password()), L"mysql")),
              1)
        << dbtest::LastError(db);
    // The connection string names mysql, but UseDataBase has not been called, so there is no
    // current database to look in.
    EXPECT_EQ(db.TableExists(L"user"), 0);
    EXPECT_EQ(db.UseDataBase(L"no such`db"), 0);
    db.Uninit();
}

TEST(Connection, WrongPasswordAndClosedPortFailWithErrorText) {
    CMariaDbServer& server = CMariaDbServer::Shared();
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    CDataBaseCtrl db;
    db.Init(DataBaseKind_MySQL);
    EXPECT_EQ(db.Open(CDataBaseCtrl::MakeMySQLConnectString(dbtest::kMySQLDriver, L"127.0.0.1", server.Port(),
                                                            Utf8ToWide(server.User()), L"wrong", L"")),
              0);
    // A search backwards from position 0 can match just at the start, so this tests that the text
    // begins with the prefix.
    EXPECT_EQ(dbtest::LastError(db).rfind("ErrorNumber=", 0), 0u);
    // SQL Server through FreeTDS: nothing listens here, the open fails and says why.
    db.SetKind(DataBaseKind_SQLServer);
    EXPECT_EQ(db.Open(CDataBaseCtrl::MakeSQLServerConnectString(L"127.0.0.1", 1, L"sa", L"x", L"master")), 0);
    EXPECT_EQ(dbtest::LastError(db).rfind("ErrorNumber=", 0), 0u) << dbtest::LastError(db);
    db.Uninit();
}
