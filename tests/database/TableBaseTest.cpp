/*
 * Pins down the SQL that CDataBaseTableCtrl produces and then runs the same kind of table through
 * a live connection. The text tests need no connection: they set a dialect on a CDataBaseCtrl, or
 * pass none, and compare the built statements. The parameterised suite takes its connection m_db
 * from DialectTest and repeats create, write, update, count and select for SQLite and MySQL. Its
 * steps depend on each other, since later ids and counts rely on the rows written before them.
 */
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/SQLText.h"
#include "tests/database/DataBaseTestEnv.h"

#include <gtest/gtest.h>

namespace {

void Declare(CDataBaseTableCtrl& table) {
    table.AddColumn(L"Name", DataBaseColumnType_VarChar, 50);
    table.AddColumn(L"Amount", DataBaseColumnType_Double, 0);
    table.AddColumn(L"Flag", DataBaseColumnType_Bit, 0);
}

} // namespace

TEST(TableStatements, DialectTextsOfCreateAndSelect) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLServer);
    CDataBaseTableCtrl table;
    // The table name joins both texts, while the key column is built from the first one alone:
    // TradeInfo_1001D202403 has the key TradeInfo_1001_ID.
    table.Init(&db, L"TradeInfo_1001", L"D202403");
    table.AddColumn(L"Amount", DataBaseColumnType_Double, 0);
    EXPECT_EQ(table.MakeCreateTableSQL(),
              L" Create Table TradeInfo_1001D202403 (\nTradeInfo_1001_ID Integer Primary "
              L"Key Identity(1,1), \nAmount  Float  not null\n);\n");
    EXPECT_EQ(table.MakeSelectSQL(L"", L"", L"", 0, 1, L"", 1),
              L"Select Top 1 * From TradeInfo_1001D202403  \n");
    // The numbers are a row offset and a row count, not a page number, so 40 and 20 give OFFSET 40
    // and NEXT 20. The last argument picks the direction: 0 is DESC, 1 is ASC.
    EXPECT_EQ(table.MakeSelectSQL(L"a", L"", L"x=1", 40, 20, L"Amount", 0),
              L"Select  a From TradeInfo_1001D202403  \n Where x=1 Order By Amount DESC OFFSET 40 ROWS FETCH "
              L"NEXT 20 "
              L"ROWS ONLY");
    EXPECT_NE(table.MakeAppendProcSQL().find(L"@Amount Float,"), std::wstring::npos);
    EXPECT_NE(table.MakeAppendProcSQL().find(L"Set @TradeInfo_1001_ID=@@Identity"), std::wstring::npos);
    // The dialect is read when a statement is built, so the table declared under SQL Server yields
    // MySQL text without a new Init or AddColumn.
    db.SetKind(DataBaseKind_MySQL);
    EXPECT_NE(table.MakeCreateTableSQL().find(L"auto_increment"), std::wstring::npos);
    EXPECT_NE(table.MakeCreateTableSQL().find(L"Amount  Double  not null\n"), std::wstring::npos);
    // A row count of 0 means no limit clause at all.
    EXPECT_EQ(table.MakeSelectSQL(L"", L"", L"", 0, 0, L"", 1), L"Select  * From TradeInfo_1001D202403  \n");
    EXPECT_EQ(table.MakeSelectSQL(L"", L"", L"", 0, 1, L"Amount", 1),
              L"Select  * From TradeInfo_1001D202403  \n Order By Amount ASC  Limit 0,1");
    table.Uninit();
    db.Uninit();
}

TEST(TableStatements, ValuesAndTemplates) {
    EXPECT_EQ(CDataBaseTableCtrl::ValueToSQL(DataBaseColumnType_Double, 12.5), L"12.5000");
    EXPECT_EQ(CDataBaseTableCtrl::ValueToSQL(DataBaseColumnType_Bit, 7), L"1");
    // A SmallInt keeps the low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(CDataBaseTableCtrl::ValueToSQL(DataBaseColumnType_SmallInt, 70000), L"4464");
    EXPECT_EQ(CDataBaseTableCtrl::ValueToSQL(DataBaseColumnType_VarChar, L"it's"), L"'it''s'");
    // Replacement is a single pass that prefers the longest name. @AB becomes x although @A is
    // listed first, and the @B that comes in as the value of @A is not replaced again.
    EXPECT_EQ(FillSQLTemplate(L"@A-@AB-@B", {{L"@A", L"@B"}, {L"@AB", L"x"}, {L"@B", L"y"}}), L"@B-x-y");
    // The exclamation mark is the escape character, so it must itself be doubled along with
    // escaping % and _. The quote is doubled for the SQL literal around the pattern.
    EXPECT_EQ(MakeSQLContainsPattern(L"a%_!'"), L"'%a!%!_!!''%' ESCAPE '!'");
    EXPECT_EQ(IsSQLIdentifier(L"Trade_1001"), 1);
    for (const wchar_t* bad : {L"", L"a b", L"a'", L"a-b", L"a[b", L"中"}) {
        EXPECT_EQ(IsSQLIdentifier(bad), 0) << bad;
    }
}

TEST(TableStatements, ColumnsAreUniqueAndShort) {
    CDataBaseTableCtrl table;
    // Columns can be declared without a database; only CreateTable below needs one.
    table.Init(nullptr, L"T", L"");
    EXPECT_EQ(table.AddColumn(L"Name", DataBaseColumnType_VarChar, 50), 1);
    EXPECT_EQ(table.AddColumn(L"Name", DataBaseColumnType_Integer, 0), 0);
    // Names are compared case-sensitively here, so name is a new column beside Name.
    EXPECT_EQ(table.AddColumn(L"name", DataBaseColumnType_Integer, 0), 1);
    EXPECT_EQ(table.AddColumn(std::wstring(50, L'x'), DataBaseColumnType_Integer, 0), 0);
    int type = 0, size = 0;
    // The refused second Name must not have changed the type and size of the first.
    ASSERT_EQ(table.GetColumn(L"Name", type, size), 1);
    EXPECT_EQ(type, DataBaseColumnType_VarChar);
    EXPECT_EQ(size, 50);
    EXPECT_EQ(table.CreateTable(), 0); // no connection
    table.Uninit();
}

class TableDialect : public dbtest::DialectTest {};

TEST_P(TableDialect, CreateWriteUpdateCountAndLearn) {
    CDataBaseTableCtrl table;
    table.Init(&m_db, L"Sample", L"D202401");
    int id = 0;
    EXPECT_EQ(table.WriteRow(0, &id, {L"a", 1.0, 1}), 0); // not open
    EXPECT_EQ(table.CreateTable(), 0);                    // no columns
    Declare(table);
    ASSERT_EQ(table.Create(0), 1) << dbtest::LastError(m_db);
    // Only the first argument differs from the accepted calls below; 3 is not a valid way of
    // writing.
    EXPECT_EQ(table.WriteRow(3, &id, {L"a", 1.0, 1}), 0);
    // The text holds a quote and something shaped like a template parameter, and both must be
    // stored literally. The 7 is stored as 1, which the Count with Flag=1 relies on.
    ASSERT_EQ(table.WriteRow(0, &id, {L"it's @Condition", 12.5, 7}), 1);
    EXPECT_EQ(id, 1);
    ASSERT_EQ(table.WriteRow(0, &id, {L"b", 2.0, 0}), 1);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(table.WriteRow(0, &id, {L"too few"}), 0);
    // The column is named in another case than it was declared with, and the value comes as text.
    ASSERT_EQ(table.UpdateRow(L" Name='b'", L"amount", {L"9.75"}), 1);
    int count = -1;
    ASSERT_EQ(table.Count(L"", L"", L"Amount=9.75", &count), 1);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(table.Count(L"", L"", L"Name=" + QuoteSQLText(L"it's @Condition") + L" And Flag=1", &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(table.Count(L"", L"", L"NoSuchColumn=1", &count), 0);
    // A failed count stores 0 rather than leaving the 1 of the previous call.
    EXPECT_EQ(count, 0);
    // A sort field must be one of the table's columns.
    CADORecordset* rs = nullptr;
    EXPECT_EQ(table.Select(&rs, 0, L"", L"", L"", 0, 0, L"Amount; drop table x", 1), 0);
    EXPECT_EQ(rs, nullptr);
    // The generated key column is accepted as a sort field although AddColumn never declared it.
    ASSERT_EQ(table.Select(&rs, 2, L"", L"", L"", 0, 1, L"Sample_ID", 0), 1);
    EXPECT_EQ(rs->GetRecordCount(), 1);
    table.CloseRecordset(&rs);
    // Closing again is harmless and still reports success.
    EXPECT_EQ(table.CloseRecordset(&rs), 1);
    // A second object learns the columns of the existing table, once across Close and Open.
    CDataBaseTableCtrl learned;
    learned.Init(&m_db, L"Sample", L"D202401");
    EXPECT_EQ(learned.Create(0), 1);
    // Create succeeds on an existing table but leaves the object closed, unlike the first object,
    // which could write straight after creating the table.
    EXPECT_EQ(learned.IsOpen(), 0);
    ASSERT_EQ(learned.Open(), 1);
    learned.Close();
    ASSERT_EQ(learned.Open(), 1);
    // Three means that the second Open did not append the columns again and that the key column is
    // not counted.
    EXPECT_EQ(learned.GetColumnCount(), 3);
    int type = -1, size = 0;
    ASSERT_EQ(learned.GetColumn(L"Amount", type, size), 1);
    EXPECT_EQ(type, DataBaseColumnType_Double);
    ASSERT_EQ(learned.GetColumn(L"Flag", type, size), 1);
    EXPECT_EQ(type, DataBaseColumnType_Bit);
    ASSERT_EQ(learned.GetColumn(L"Name", type, size), 1);
    EXPECT_EQ(type, DataBaseColumnType_VarChar);
    EXPECT_EQ(size, 50);
    // This way of writing must return the generated key too; two rows exist, so the next id is 3.
    ASSERT_EQ(learned.WriteRow(2, &id, {L"by recordset", 3.0, 1}), 1) << dbtest::LastError(m_db);
    EXPECT_EQ(id, 3);
    learned.Uninit();
    table.Uninit();
}

INSTANTIATE_TEST_SUITE_P(Dialects, TableDialect, ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const auto& info) { return dbtest::DialectName(info.param); });
