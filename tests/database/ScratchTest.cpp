/*
 * Tries the database layer on a real SQLite file and a real MariaDB server: create a table, insert
 * one row, read it back by column name and print how each column's type and size are reported. The
 * error text is fetched before the assertion on opening so that a failure can show it.
 */
#include "database/ADORecordset.h"
#include "database/ADOFields.h"
#include "database/ADOField.h"
#include "database/DataBaseCtrl.h"
#include "tests/database/DataBaseTestEnv.h"
#include "tests/support/MariaDbServer.h"
#include <gtest/gtest.h>

TEST(Scratch, SQLite) {
    CDataBaseCtrl db;
    db.Init(2);
    auto path = dbtest::TempRoot() / "plain.sqlite";
    int ok = dbtest::OpenSQLite(db, path);
    std::wstring err;
    db.GetLastErrorText(err);
    ASSERT_EQ(ok, 1) << std::string(err.begin(), err.end());
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(db.Execute(L"create table T(a Integer, b VarChar(20), c DateTime, d Bit, e Double)", nullptr), 1);
    long n = 0;
    // The doubled quote is SQL's way to write one quote inside a text, so the value read back is
    // 中文'x.
    ASSERT_EQ(db.Execute(L"insert into T values(1, '中文''x', '2024-03-05 10:11:12', 1, 12.5)", &n), 1);
    EXPECT_EQ(n, 1);
    CADORecordset* rs = db.OpenRecordset(L"select a, b, c, d, e, count(*) as n from T");
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetRecordCount(), 1);
    auto* f = rs->GetFields();
    std::wstring s; int i = 0; SYSTEMTIME t{}; double d = 0;
    f->GetItemByName(L"b")->GetString(s);
    EXPECT_EQ(s, L"中文'x");
    f->GetItemByName(L"c")->GetDateTime(t);
    EXPECT_EQ(t.wHour, 10);
    f->GetItemByName(L"d")->GetBool(i);
    EXPECT_EQ(i, 1);
    f->GetItemByName(L"e")->GetDouble(d);
    EXPECT_EQ(d, 12.5);
    f->GetItemByName(L"n")->GetInt(i);
    EXPECT_EQ(i, 1);
    // The bound is the number of selected columns, here six. The types are only printed, not
    // checked.
    for (int k = 0; k < 6; k++) { int ty=0, sz=0; f->GetItemByIndex(k)->GetType(ty); f->GetItemByIndex(k)->GetDefinedSize(sz); printf("col %d type %d size %d\n", k, ty, sz); }
    // The caller owns the recordset. Its fields, reached through f, must not be used after this,
    // and it is released before the connection is shut down.
    delete rs;
    CDataBaseCtrl bad; bad.Init(2);
    bad.SetKind(2);
    // An unknown driver has to make Open return 0 and leave an error text, not throw.
    EXPECT_EQ(bad.Open(CDataBaseCtrl::MakeSQLiteConnectString(L"No Such Driver", L"/tmp/x.sqlite", L"")), 0);
    bad.GetLastErrorText(err);
    printf("%ls\n", err.c_str());
    bad.Uninit();
    db.Uninit();
}

TEST(Scratch, Maria) {
    CDataBaseCtrl db;
    db.Init(4);
    ASSERT_TRUE(CMariaDbServer::Shared().IsRunning()) << CMariaDbServer::Shared().Failure();
    std::wstring name;
    int ok = dbtest::OpenMariaDb(db, &name);
    std::wstring err;
    db.GetLastErrorText(err);
    ASSERT_EQ(ok, 1) << std::string(err.begin(), err.end());
    ASSERT_EQ(db.Execute(L"create table T(a Integer, b VarChar(20), c DateTime, d Bit, e Double)", nullptr), 1);
    // The SQL holds a single backslash right before the closing quote. The insert works only if
    // the connection treats a backslash as an ordinary character; as an escape it would swallow
    // that quote.
    ASSERT_EQ(db.Execute(L"insert into T values(1, '中文''x\\', '2024-03-05 10:11:12', 1, 12.5)", nullptr), 1);
    CADORecordset* rs = db.OpenRecordset(L"select a, b, c, d, e, count(*) as n, sum(e) as s from T");
    ASSERT_NE(rs, nullptr);
    auto* f = rs->GetFields();
    std::wstring s; int i = 0; SYSTEMTIME t{};
    f->GetItemByName(L"b")->GetString(s);
    EXPECT_EQ(s, L"中文'x\\");
    f->GetItemByName(L"c")->GetDateTime(t);
    EXPECT_EQ(t.wHour, 10);
    f->GetItemByName(L"d")->GetBool(i);
    EXPECT_EQ(i, 1);
    // Seven columns here, since sum(e) was added to show the type the server gives a sum.
    for (int k = 0; k < 7; k++) { int ty=0, sz=0; f->GetItemByIndex(k)->GetType(ty); f->GetItemByIndex(k)->GetDefinedSize(sz); printf("col %d type %d size %d\n", k, ty, sz); }
    delete rs;
    EXPECT_EQ(db.TableExists(L"T"), 1);
    EXPECT_EQ(db.DataBaseExists(name), 1);
    db.Uninit();
}
