/*
 * Exercises the database layer from error texts and connections through recordsets and commands to
 * variant arrays. The dialect tests run the same statements on SQLite and MySQL, each on a newly
 * created table T, to hold both to the same results. Stored procedures are tested on MariaDB
 * alone. Recordsets are deleted by the test that opened them, before the connection is closed.
 */
#include "database/ADOCommand.h"
#include "database/ADOConnection.h"
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADOParameter.h"
#include "database/ADOParameters.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/ErrorCtrl.h"
#include "database/VariantArrayCtrl.h"
#include "tests/database/DataBaseTestEnv.h"

#include <gtest/gtest.h>

TEST(ErrorCtrl, TextFormAndUntouchedBeforeAnyError) {
    CErrorCtrl error;
    std::wstring text = L"keep";
    EXPECT_EQ(error.GetErrorText(text), 1);
    // The call reports success although no error is stored, and leaves the caller's text as it
    // was.
    EXPECT_EQ(text, L"keep");
    error.SetFromComError(E_FAIL, L"", L"");
    error.GetErrorText(text);
    // The number is the unsigned decimal form of the code: E_FAIL is 0x80004005, which is
    // 2147500037.
    EXPECT_EQ(text,
              L"ErrorNumber=2147500037\nErrorMessage=Unspecified error\nErrorDescription=\nErrorSource=");
    error.SetFromComError(static_cast<HRESULT>(0x80001234u), L"d", L"s");
    error.GetErrorText(text);
    EXPECT_NE(text.find(L"ErrorMessage=Unknown error 0x80001234"), std::wstring::npos);
}

TEST(AdoConnection, MissingDriverGivesEFail) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    EXPECT_EQ(
        db.Open(CDataBaseCtrl::MakeSQLiteConnectString(L"BrisqPay No Such Driver", L"/tmp/x.sqlite", L"")),
        0);
    EXPECT_NE(dbtest::LastError(db).find("ErrorNumber=2147500037\n"), std::string::npos)
        << dbtest::LastError(db);
    // An empty connection string fails the same way.
    EXPECT_EQ(db.Open(L""), 0);
    EXPECT_EQ(dbtest::LastError(db).rfind("ErrorNumber=2147500037", 0), 0u);
    db.Uninit();
}

class AdoDialect : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        m_db.Init(GetParam());
        ASSERT_EQ(dbtest::OpenDialect(m_db, GetParam()), 1) << dbtest::LastError(m_db);
        // Covers the five value kinds used below. No column is declared NOT NULL, since the tests
        // store NULL in them.
        ASSERT_EQ(
            m_db.Execute(L"create table T(a Integer, b VarChar(20), c DateTime, d Bit, e Double)", nullptr),
            1);
    }
    void TearDown() override { m_db.Uninit(); }
    CDataBaseCtrl m_db;
};

TEST_P(AdoDialect, NullValuesReadAsEmptyAndTextRoundTrips) {
    ASSERT_EQ(m_db.Execute(L"insert into T values(NULL, NULL, NULL, NULL, NULL)", nullptr), 1);
    // After C++ escaping the SQL literal holds a doubled quote and one backslash before the
    // percent sign. Both dialects must give back a single quote and keep the backslash.
    ASSERT_EQ(m_db.Execute(L"insert into T values(7, '中文''\\%', '2024-03-05 10:11:12', 1, 12.5)", nullptr),
              1);
    // Both dialects sort NULL before 7, so the row of NULLs is read first.
    CADORecordset* rs = m_db.OpenRecordset(L"select a, b, c, d, e from T order by a");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->GetRecordCount(), 2);
    CADOFields* fields = rs->GetFields();
    // The variables start with values other than the expected ones, so the checks show that
    // reading NULL really writes 0, an empty text or a zero date.
    int i = 99;
    std::wstring s = L"x";
    SYSTEMTIME t{};
    t.wYear = 1;
    double d = 1;
    EXPECT_EQ(fields->GetItemByName(L"a")->GetInt(i), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(fields->GetItemByName(L"b")->GetString(s), 1);
    EXPECT_EQ(s, L"");
    EXPECT_EQ(fields->GetItemByName(L"c")->GetDateTime(t), 1);
    EXPECT_EQ(t.wYear, 0);
    EXPECT_EQ(fields->GetItemByName(L"d")->GetBool(i), 1);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(fields->GetItemByName(L"e")->GetDouble(d), 1);
    EXPECT_EQ(d, 0.0);
    ASSERT_EQ(rs->MoveNext(), 1);
    fields->GetItemByName(L"b")->GetString(s);
    EXPECT_EQ(s, L"中文'\\%");
    fields->GetItemByName(L"c")->GetDateTime(t);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wSecond, 12);
    fields->GetItemByName(L"d")->GetBool(i);
    EXPECT_EQ(i, 1);
    // Stepping off the last row succeeds and reaches the end; a further step from there is what
    // fails.
    EXPECT_EQ(rs->MoveNext(), 1);
    EXPECT_EQ(rs->IsEOF(), 1);
    EXPECT_EQ(rs->MoveNext(), 0);
    delete rs;
}

TEST_P(AdoDialect, FieldLookupsRebindOneWrapperAndUnknownColumnsStayLocal) {
    ASSERT_EQ(m_db.Execute(L"insert into T values(1, 'x', '2024-01-01 00:00:00', 0, 1.0)", nullptr), 1);
    std::wstring before;
    // Kept to show later that looking up an unknown column does not touch the connection's error
    // text.
    m_db.GetLastErrorText(before);
    CADORecordset* rs = m_db.OpenRecordset(L"select a, b from T");
    ASSERT_NE(rs, nullptr);
    CADOFields* fields = rs->GetFields();
    CADOField* first = fields->GetItemByName(L"a");
    CADOField* second = fields->GetItemByName(L"B");
    // Both lookups return the same object, now bound to column b, so a field pointer must be used
    // before the next lookup. Asking for "B" also shows that letter case is ignored.
    EXPECT_EQ(first, second);
    std::wstring name;
    second->GetName(name);
    EXPECT_EQ(name, L"b");
    EXPECT_EQ(fields->GetItemByName(L"nope"), nullptr);
    // Two columns have the indexes 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(fields->GetItemByIndex(2), nullptr);
    std::wstring after;
    m_db.GetLastErrorText(after);
    EXPECT_EQ(before, after);
    delete rs;
}

TEST_P(AdoDialect, FailedStatementRecordsAnErrorAndOpenRecordsetGivesNull) {
    EXPECT_EQ(m_db.OpenRecordset(L"select nonsense from NoSuchTable"), nullptr);
    EXPECT_EQ(dbtest::LastError(m_db).rfind("ErrorNumber=", 0), 0u);
    EXPECT_EQ(m_db.Execute(L"this is not sql", nullptr), 0);
}

TEST_P(AdoDialect, NewRowThroughRecordsetAndEmptyTextStoresNull) {
    // The condition is false for every row, so the recordset brings the column layout without
    // data, ready for AddNew.
    CADORecordset* rs = m_db.OpenRecordset(L"select a, b, c, d, e from T where 1=0");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->AddNew(), 1);
    CADOFields* fields = rs->GetFields();
    // SYSTEMTIME puts the weekday before the day, so the 0 is the weekday and 29 the day, a leap
    // day in 2024.
    SYSTEMTIME t{2024, 2, 0, 29, 23, 59, 58, 0};
    EXPECT_EQ(fields->GetItemByName(L"a")->SetInt(5), 1);
    EXPECT_EQ(fields->GetItemByName(L"b")->SetString(L""), 1);
    EXPECT_EQ(fields->GetItemByName(L"c")->SetDateTime(&t), 1);
    // The value 2 is read back as 0 below, so it does not count as true.
    EXPECT_EQ(fields->GetItemByName(L"d")->SetBool(2), 1);
    EXPECT_EQ(fields->GetItemByName(L"e")->SetDouble(0.25), 1);
    // The lambda is called just when the update failed, and narrows the error text for the test
    // output.
    ASSERT_EQ(rs->Update(), 1) << [&] {
        std::wstring e;
        rs->GetErrorCtrl()->GetErrorText(e);
        return std::string(e.begin(), e.end());
    }();
    delete rs;
    // The row is found through "b is null", so an empty text stored as such would give no row
    // here.
    rs = m_db.OpenRecordset(
        L"select a, b, c, d, e, count(*) as n from T where b is null group by a, b, c, d, e");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->GetRecordCount(), 1);
    fields = rs->GetFields();
    int i = 0;
    SYSTEMTIME back{};
    fields->GetItemByName(L"a")->GetInt(i);
    EXPECT_EQ(i, 5);
    fields->GetItemByName(L"d")->GetBool(i);
    EXPECT_EQ(i, 0);
    fields->GetItemByName(L"c")->GetDateTime(back);
    EXPECT_EQ(back.wDay, 29);
    EXPECT_EQ(back.wSecond, 58);
    delete rs;
}

// Each dialect test runs once per database, with the dialect's name as its suffix.
INSTANTIATE_TEST_SUITE_P(Dialects, AdoDialect, ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const auto& info) { return dbtest::DialectName(info.param); });

TEST(AdoCommand, StoredProcedureWithInputOutputAndRows) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_MySQL);
    ASSERT_EQ(dbtest::OpenMariaDb(db), 1) << dbtest::LastError(db);
    // The column refuses NULL, which makes the empty text in the loop below a real check: as a
    // parameter it has to arrive as an empty string, unlike an empty text set through a recordset.
    ASSERT_EQ(
        db.Execute(L"create table P(id Integer Primary Key auto_increment, v VarChar(20) not null)", nullptr),
        1);
    ASSERT_EQ(
        db.Execute(L"create procedure AppendP(IN pv VarChar(20), OUT pid Integer) begin insert into P(v) "
                   L"values(pv); set pid = last_insert_id(); end",
                   nullptr),
        1)
        << dbtest::LastError(db);
    ASSERT_EQ(
        db.Execute(L"create procedure QueryP(IN pv VarChar(20)) begin select id, v from P where v = pv; end",
                   nullptr),
        1);
    // The quote checks that values travel as parameters and not as SQL text. It is inserted twice,
    // which gives the two rows the query expects later.
    for (const wchar_t* value : {L"a'b", L"", L"a'b"}) {
        CADOCommand command;
        command.SetCommandText(L"AppendP");
        command.SetActiveConnection(db.GetConnection());
        command.SetCommandTimeout();
        command.SetStoredProcedure();
        command.SetNamedParameters();
        CADOParameters* parameters = command.GetParameters();
        // Parameters are appended in the order of the procedure's arguments. The second number is
        // the direction: 1 for the IN argument and 2 for the OUT argument.
        ASSERT_EQ(parameters->Append(command.CreateVarCharParameter(L"@pv", 1, 20, value)), 1);
        ASSERT_EQ(parameters->Append(command.CreateIntParameter(L"@pid", 2, 0)), 1);
        EXPECT_EQ(command.MakeCallText(), L"{call AppendP(?,?)}");
        ASSERT_EQ(command.Execute(nullptr), 1) << [&] {
            std::wstring e;
            command.GetErrorCtrl()->GetErrorText(e);
            return std::string(e.begin(), e.end());
        }();
        int id = 0;
        // The new row's ID can be read from the output parameter after Execute, and the name is
        // found regardless of letter case.
        ASSERT_EQ(parameters->GetItemByName(L"@PID")->GetInt(id), 1);
        EXPECT_GT(id, 0);
    }
    CADOCommand query;
    query.SetCommandText(L"QueryP");
    query.SetActiveConnection(db.GetConnection());
    query.SetStoredProcedure();
    query.GetParameters()->Append(query.CreateVarCharParameter(L"@pv", 1, 20, L"a'b"));
    CADORecordset* rs = query.ExecuteQuery(nullptr);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetRecordCount(), 2);
    delete rs;
    // A null parameter cannot be appended; a name that is not an identifier is not called.
    EXPECT_EQ(query.GetParameters()->Append(nullptr), 0);
    CADOCommand bad;
    bad.SetCommandText(L"QueryP; drop table P");
    bad.SetActiveConnection(db.GetConnection());
    bad.SetStoredProcedure();
    EXPECT_EQ(bad.Execute(nullptr), 0);
    // The table must still be there, which shows that the second statement in the name was not
    // run.
    EXPECT_EQ(db.TableExists(L"P"), 1);
    db.Uninit();
}

TEST(AdoCommand, CreatorsKeepTheirValues) {
    CADOCommand command;
    CADOParameter* p = command.CreateVarCharParameter(L"@t", 1, 10, L"");
    ASSERT_NE(p, nullptr);
    // An empty text stays a string in the parameter and does not turn into a null variant.
    EXPECT_EQ(p->GetComObject()->value.vt, VT_BSTR);
    p = command.CreateBoolParameter(L"@b", 1, 1);
    EXPECT_EQ(p->GetComObject()->value.vt, VT_BOOL);
    // A true VARIANT_BOOL is -1 and not 1, so the check is for a value other than 0.
    EXPECT_NE(p->GetComObject()->value.boolVal, 0);
    EXPECT_EQ(command.Execute(nullptr), 0); // no connection
}

TEST(VariantArrayCtrl, BoundsTypesAndLending) {
    CVariantArrayCtrl ints;
    // Three by two elements: the first index runs from 0 to 2 and the second from 0 to 1, so 3,0
    // and 0,2 are refused below.
    ASSERT_EQ(ints.Create(3, 2, VT_I4), 1);
    EXPECT_EQ(ints.SetInt(2, 1, 42), 1);
    EXPECT_EQ(ints.SetInt(3, 0, 1), 0);
    EXPECT_EQ(ints.SetInt(0, 2, 1), 0);
    // The position is valid; the call is refused because the array holds integers.
    EXPECT_EQ(ints.SetDouble(0, 0, 1.0), 0);
    VARIANT v;
    // The variant borrows the array, which still belongs to the controller. It is read before
    // Destroy, and the test does not release it.
    ints.GetVariant(v);
    EXPECT_EQ(v.vt, VT_I4 | VT_ARRAY);
    int32_t idx[2] = {2, 1};
    int32_t value = 0;
    ASSERT_EQ(SafeArrayGetElement(v.parray, idx, &value), S_OK);
    EXPECT_EQ(value, 42);
    ints.Destroy();
    ints.GetVariant(v);
    // After Destroy the controller hands out a null array and not the old pointer.
    EXPECT_EQ(v.parray, nullptr);

    CVariantArrayCtrl doubles;
    ASSERT_EQ(doubles.Create(2, 2, VT_R8), 1);
    // The type check works in the other direction too: an integer is not converted for an array of
    // doubles.
    EXPECT_EQ(doubles.SetInt(0, 0, 1), 0);
    EXPECT_EQ(doubles.SetDouble(2, 0, 1.0), 0);
    EXPECT_EQ(doubles.SetDouble(1, 1, 2.5), 1);
    doubles.Destroy();
}
