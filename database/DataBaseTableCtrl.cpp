/*
 * Turns a list of columns and the values of a row into SQL for one table and runs it over a
 * connection that it borrows. Init names the table, AddColumn or Open fills m_columns, and Create
 * or Open sets m_open, without which WriteRow, UpdateRow and Select refuse. The order of m_columns
 * is the contract between the parts: the caller's values are matched to it by position. The Make
 * methods only build text for the server kind in use, while the Insert, Update and Select methods
 * run it. A recordset handed out belongs to the caller, who releases it with CloseRecordset.
 */
#include "database/DataBaseTableCtrl.h"

#include "database/ADOCommand.h"
#include "database/ADOConnection.h"
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADOParameter.h"
#include "database/ADOParameters.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/SQLText.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <mutex>

namespace {

// Shared by the selects, the count and the recordset insert. @JoinTable stands directly behind the
// table name, so it can take a SQLite index hint as well as a join. @TopVal stays empty for SQLite
// and MySQL, which limit rows at the end of the statement.
const wchar_t* const kSelectTemplate = L"Select @TopVal @FieldList From @TableName@SubName @JoinTable \n";

// Gives a column's type as it stands in a Create Table, or with parameter set as it stands in a
// procedure's parameter list, where a comma closes it. A VarChar of size 20 gives " VarChar(20) "
// or " VarCHAR(20),". An unknown type gives an empty text, without the comma.
std::wstring TypeText(int type, int size, int kind, bool parameter) {
    switch (type) {
    case DataBaseColumnType_SmallInt:
        return parameter ? L" SmallInt," : L" SmallInt ";
    case DataBaseColumnType_Integer:
        return parameter ? L" Integer," : L" Integer ";
    case DataBaseColumnType_VarChar:
        return parameter ? L" VarCHAR(" + std::to_wstring(size) + L"),"
                         : L" VarChar(" + std::to_wstring(size) + L") ";
    case DataBaseColumnType_DateTime:
        return parameter ? L" DateTime," : L" DateTime ";
    case DataBaseColumnType_Bit:
        return parameter ? L" Bit," : L" Bit ";
    case DataBaseColumnType_Double:
        // SQL Server has no type named Double; Float is its double-precision type.
        if (kind == DataBaseKind_SQLServer) {
            return parameter ? L" Float," : L" Float ";
        }
        return parameter ? L" Double," : L" Double ";
    case DataBaseColumnType_Bigint:
        return parameter ? L" Bigint," : L" Bigint ";
    default:
        return std::wstring();
    }
}

int64_t ValueAsInteger(const CDataBaseTableValue& v) {
    switch (v.kind) {
    case CDataBaseTableValue::Real:
        return std::isfinite(v.real) ? static_cast<int64_t>(v.real) : 0;
    case CDataBaseTableValue::Text:
        // Reads leading digits and stops at the first other character: "12abc" gives 12 and "abc"
        // gives 0. A number too large for 64 bits ends at the limit of the type.
        return wcstoll(v.text.c_str(), nullptr, 10);
    default:
        return v.integer;
    }
}

double ValueAsReal(const CDataBaseTableValue& v) {
    switch (v.kind) {
    case CDataBaseTableValue::Real:
        return v.real;
    case CDataBaseTableValue::Text:
        return TextToDouble(v.text);
    default:
        return static_cast<double>(v.integer);
    }
}

std::wstring ValueAsText(const CDataBaseTableValue& v) {
    switch (v.kind) {
    case CDataBaseTableValue::Text:
        return v.text;
    case CDataBaseTableValue::Real:
        // A real put into a text column carries four decimals, so 1.5 becomes "1.5000".
        return FormatText(64, L"%.4f", v.real);
    default:
        return std::to_wstring(v.integer);
    }
}

void RemoveLastChar(std::wstring& text) {
    if (!text.empty()) {
        text.pop_back();
    }
}

// The texts of one column of a catalogue statement's rows, appended in their order. 1 on success.
int ReadCatalogueTexts(CDataBaseCtrl* connection, const std::wstring& statement, const wchar_t* column,
                       std::vector<std::wstring>& texts) {
    // OpenRecordset hands over ownership, so the recordset is freed on each return. A result
    // without rows still counts as success and leaves texts as it was.
    std::unique_ptr<CADORecordset> recordset(connection->OpenRecordset(statement));
    if (recordset == nullptr) {
        return 0;
    }
    const int rows = recordset->GetRecordCount();
    if (rows > 0) {
        recordset->MoveFirst();
        for (int i = 0; i < rows; i++) {
            CADOFields* fields = recordset->GetFields();
            CADOField* field = fields != nullptr ? fields->GetItemByName(column) : nullptr;
            std::wstring text;
            // A row whose column is missing or cannot be read as text is left out, so texts may
            // grow by fewer entries than there are rows.
            if (field != nullptr && field->GetString(text)) {
                texts.push_back(text);
            }
            recordset->MoveNext();
        }
    }
    recordset->Close();
    return 1;
}

} // namespace

CDataBaseTableCtrl::CDataBaseTableCtrl() = default;

CDataBaseTableCtrl::~CDataBaseTableCtrl() {
    // The owner calls Uninit first; column records are released here only as a safety net.
    ClearColumns();
}

int CDataBaseTableCtrl::Kind() const {
    return m_connection != nullptr ? m_connection->GetKind() : 0;
}

// Has to come before AddColumn, because it empties the column list. The connection is borrowed: it
// must outlive this object's use of it, and Uninit forgets the pointer without deleting it.
int CDataBaseTableCtrl::Init(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    m_connection = connection;
    m_tableName = std::move(tableName);
    m_subName = std::move(subName);
    ClearColumns();
    m_haveColumnList = true;
    m_initialised = 1;
    return 1;
}

int CDataBaseTableCtrl::Uninit() {
    m_initialised = 0;
    m_open = 0;
    if (m_haveColumnList) {
        ClearColumns();
        m_haveColumnList = false;
    }
    m_tableName.clear();
    m_subName.clear();
    m_connection = nullptr;
    return 1;
}

// The sub name is part of the table's name but not of its identity column. With table "Log" and
// sub name "7" the table is Log7, while the key made in MakeCreateTableSQL is Log_ID.
std::wstring CDataBaseTableCtrl::GetFullTableName() {
    return m_tableName + m_subName;
}

int CDataBaseTableCtrl::Exists() {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    return m_connection->TableExists(GetFullTableName());
}

// Returns the answer of TableExists, so 0 means that there is no such table and nothing was
// opened. A second call on an open table returns 1 without asking the server.
int CDataBaseTableCtrl::Open() {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    if (m_open) {
        return 1;
    }
    int exists = TableExists(GetFullTableName());
    if (exists == 1) {
        LoadColumns();
        m_open = 1;
    }
    return exists;
}

// Only the flag is cleared. The columns stay, and LoadColumns relies on that when the table is
// opened again.
int CDataBaseTableCtrl::Close() {
    m_open = 0;
    return 1;
}

// Appends to the end of m_columns, and that position is where WriteRow later expects the column's
// value. Names are compared with their case here, so "State" and "state" count as two columns.
int CDataBaseTableCtrl::AddColumn(std::wstring name, int type, int size) {
    // The name is stored in an array of 50 characters including the terminator, so 49 is the
    // longest that fits. A longer name is refused rather than cut, since a cut name would no
    // longer match the table.
    if (name.size() >= 50) {
        return 0;
    }
    for (const auto& column : m_columns) {
        if (name == column->name) {
            return 0;
        }
    }
    auto column = std::make_unique<DATABASETABLECTRL_COLUMN>();
    swprintf(column->name, 50, L"%ls", name.c_str());
    column->type = type;
    column->size = size;
    m_columns.push_back(std::move(column));
    return 1;
}

int CDataBaseTableCtrl::GetColumn(std::wstring name, int& type, int& size) {
    for (const auto& column : m_columns) {
        if (name == column->name) {
            type = column->type;
            size = column->size;
            return 1;
        }
    }
    return 0;
}

int CDataBaseTableCtrl::ClearColumns() {
    m_columns.clear();
    return 1;
}

// Makes the table only when it is missing. An existing table gives back the answer of TableExists
// and is not marked open here, so the caller still has to call Open for it.
int CDataBaseTableCtrl::Create(int withProcedures) {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    int exists = m_connection->TableExists(GetFullTableName());
    if (exists != 0) {
        return exists;
    }
    int created = CreateTable();
    if (!created) {
        return created;
    }
    if (withProcedures == 1 && !CreateProcedures()) {
        return 0;
    }
    m_open = 1;
    return 1;
}

// The identity column always comes first and is not part of m_columns. Its type is written as
// Integer for all kinds, and SQLite accepts autoincrement only on a column declared exactly
// Integer Primary Key.
std::wstring CDataBaseTableCtrl::MakeCreateTableSQL() {
    std::wstring ident;
    if (Kind() == DataBaseKind_SQLite) {
        ident = L"autoincrement";
    } else if (Kind() == DataBaseKind_MySQL) {
        ident = L"auto_increment";
    } else {
        ident = L"Identity(1,1)";
    }
    std::wstring fields;
    for (size_t i = 0; i < m_columns.size(); i++) {
        fields += std::wstring(m_columns[i]->name) + L" " +
                  TypeText(m_columns[i]->type, m_columns[i]->size, Kind(), false);
        // Only the last column goes without a comma. Columns A and B of type Integer give "A
        // Integer  not null," and then "B Integer  not null".
        fields += i + 1 < m_columns.size() ? L" not null,\n" : L" not null\n";
    }
    return FillSQLTemplate(L" Create Table @TableName@SubName (\n@TableName_ID Integer Primary Key "
                           L"@TableIdent, \n@TableFields);\n",
                           {{L"@TableName", m_tableName},
                            {L"@SubName", m_subName},
                            {L"@TableIdent", ident},
                            {L"@TableFields", fields}});
}

int CDataBaseTableCtrl::CreateTable() {
    // Without columns the comma behind the identity column would be followed by the closing
    // bracket, which is no valid statement.
    if (m_connection == nullptr || m_columns.empty()) {
        return 0;
    }
    return m_connection->Execute(MakeCreateTableSQL(), nullptr);
}

// Learns the columns from the fields of a one-row select, which has its field list even when the
// table is empty. Columns already added by AddColumn keep their type, size and place; the ones not
// yet known are appended in the table's order.
int CDataBaseTableCtrl::LoadColumns() {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    const std::wstring identity = m_tableName + L"_ID";
    // Offset 0 and count 1 become "Top 1" on SQL Server and "Limit 0,1" on SQLite and MySQL, so a
    // large table is not read just for its field names.
    std::unique_ptr<CADORecordset> recordset(
        m_connection->OpenRecordset(MakeSelectSQL(L"*", L"", L"", 0, 1, L"", 1)));
    if (recordset == nullptr) {
        return 0;
    }
    CADOFields* fields = recordset->GetFields();
    int count = fields != nullptr ? fields->GetCount() : 0;
    for (int i = 0; i < count; i++) {
        CADOField* field = fields->GetItemByIndex(i);
        std::wstring name;
        // The identity column is left out because the server fills it. If it were in m_columns,
        // each insert would need a value for it.
        if (field == nullptr || !field->GetName(name) || name == identity || name.size() >= 50) {
            continue;
        }
        // Opened again after a Close: the columns learned before stay once.
        int knownType = 0;
        int knownSize = 0;
        if (GetColumn(name, knownType, knownSize)) {
            continue;
        }
        int adoType = 0;
        int size = 0;
        field->GetType(adoType);
        field->GetDefinedSize(size);
        int code = 0;
        switch (adoType) {
        case adSmallInt:
            code = DataBaseColumnType_SmallInt;
            break;
        case adInteger:
            code = DataBaseColumnType_Integer;
            break;
        case adDouble:
            code = DataBaseColumnType_Double;
            break;
        case adBoolean:
            code = DataBaseColumnType_Bit;
            break;
        case adBigInt:
            code = DataBaseColumnType_Bigint;
            break;
        case adDBTimeStamp:
            code = DataBaseColumnType_DateTime;
            break;
        case adVarChar:
        case adVarWChar:
            code = DataBaseColumnType_VarChar;
            break;
        default:
            // A type outside this list keeps the code 0. The column is still recorded, so that it
            // holds its place in the row's values.
            code = 0;
            break;
        }
        auto column = std::make_unique<DATABASETABLECTRL_COLUMN>();
        swprintf(column->name, 50, L"%ls", name.c_str());
        column->type = code;
        column->size = size;
        m_columns.push_back(std::move(column));
    }
    recordset->Close();
    return 1;
}

// Stops at the first procedure that fails and returns 0; those made before it remain. A new run is
// possible, since each Create method drops its procedure first.
int CDataBaseTableCtrl::CreateProcedures() {
    return CreateAppendProc() && CreateModifyProc() && CreateRemoveProc() && CreateQueryProc() ? 1 : 0;
}

// Gives "@Name Type," for each column, in column order. The last comma stays when another
// parameter follows the list, as in the append procedure, and is dropped when the list ends the
// parameters, as in the modify procedure.
std::wstring CDataBaseTableCtrl::ProcParamList(bool dropLastComma) {
    std::wstring list;
    for (const auto& column : m_columns) {
        list += L"@" + std::wstring(column->name) + TypeText(column->type, column->size, Kind(), true);
    }
    if (dropLastComma) {
        RemoveLastChar(list);
    }
    return list;
}

// Builds the insert procedure that InsertByProc calls. The new key comes back through an output
// parameter, which is set to 0 at the start and gets @@Identity after the commit, so a rolled-back
// insert leaves 0. The check follows the Insert directly, because every T-SQL statement sets
// @@Error and @@RowCount anew.
std::wstring CDataBaseTableCtrl::MakeAppendProcSQL() {
    std::wstring values;
    for (const auto& column : m_columns) {
        values += L"@" + std::wstring(column->name) + L",";
    }
    RemoveLastChar(values);
    // The column names are the parameter names without their "@": "@State,@Amount" becomes
    // "State,Amount". Both lists therefore have the same order, which the Insert depends on.
    std::wstring names = ReplaceAllText(values, L"@", L"");
    return FillSQLTemplate(
        L" Create Proc Append@TableName@SubName \n@ProcParamList \n@@TableName_ID Integer Output \nWith "
        L"Encryption "
        L"\nAs \nBegin \n\tSet @@TableName_ID=0 \n    Begin Transaction TA_@TableName \n\tInsert Into "
        L"@TableName@SubName(@FieldNameList) Values(@FieldValueList) \n\tif @@Error!=0 or @@RowCount=0 "
        L"\n\tBegin "
        L"\n\t\tRollback Transaction TA_@TableName \n\t\tprint 'Proc_Append@TableName@SubName Error' "
        L"\n\t\tPRINT "
        L"@@Error \n\t\tPRINT @@RowCount \n\t\treturn \n\tEnd\t\tCommit Transaction TA_@TableName \n    Set "
        L"@@TableName_ID=@@Identity \n\treturn \nEnd\n",
        {{L"@TableName", m_tableName},
         {L"@SubName", m_subName},
         {L"@ProcParamList", ProcParamList(false)},
         {L"@FieldValueList", values},
         {L"@FieldNameList", names}});
}

// In "@@TableName_ID" the second "@" begins the marker and the first one stays. With table "Log"
// this gives the parameter @Log_ID, next to the column Log_ID from "@TableName_ID".
std::wstring CDataBaseTableCtrl::MakeRemoveProcSQL() {
    return FillSQLTemplate(
        L" Create Proc Remove@TableName@SubName \n@@TableName_ID Integer \nWith Encryption \nAs \nBegin \n   "
        L" Begin "
        L"Transaction TR_@TableName \n\tDelete From @TableName@SubName Where @TableName_ID=@@TableName_ID "
        L"\n\tif "
        L"@@Error!=0 or @@RowCount=0 \n\tBegin \n\t\tRollback Transaction TR_@TableName \n\t\tprint "
        L"'Proc_Remove@TableName@SubName Error' \n\t\tPRINT @@Error \n\t\tPRINT @@RowCount \n\t\treturn "
        L"\n\tEnd\t\n  "
        L"  Commit Transaction TR_@TableName \n\treturn \nEnd\n",
        {{L"@TableName", m_tableName}, {L"@SubName", m_subName}});
}

// Sets all columns at once, each from the parameter of its own name ("State=@State"), for the row
// with the given key. A key that matches no row counts as an error and is rolled back, because
// @@RowCount is then 0.
std::wstring CDataBaseTableCtrl::MakeModifyProcSQL() {
    std::wstring assignments;
    for (const auto& column : m_columns) {
        assignments += std::wstring(column->name) + L"=@" + column->name + L",";
    }
    RemoveLastChar(assignments);
    return FillSQLTemplate(
        L" Create Proc Modify@TableName@SubName \n@@TableName_ID Integer, \n@ProcParamList \nWith Encryption "
        L"\nAs "
        L"\nBegin \n    Begin Transaction TM_@TableName \n\tUpdate @TableName@SubName Set "
        L"@ModifyFieldValueList "
        L"Where @TableName_ID=@@TableName_ID \n\tif @@Error!=0 or @@RowCount=0 \n\tBegin \n\t\tRollback "
        L"Transaction TM_@TableName \n\t\tprint 'Proc_Modify@TableName@SubName Error' \n\t\tPRINT @@Error "
        L"\n\t\tPRINT @@RowCount \n\t\treturn \n\tEnd\t    Commit Transaction TM_@TableName \n\treturn "
        L"\nEnd\n",
        {{L"@TableName", m_tableName},
         {L"@SubName", m_subName},
         {L"@ProcParamList", ProcParamList(true)},
         {L"@ModifyFieldValueList", assignments}});
}

// @QuerySQL is no marker but the procedure's own parameter, so it is not in the replacement list.
// Its length of 1024 has to agree with the parameter that SelectByProc creates.
std::wstring CDataBaseTableCtrl::MakeQueryProcSQL() {
    return FillSQLTemplate(
        L" Create Proc Query@TableName@SubName \n@QuerySQL Varchar(1024) \nAs \nBegin \nexec "
        L"(@QuerySQL) \nEnd\n",
        {{L"@TableName", m_tableName}, {L"@SubName", m_subName}});
}

int CDataBaseTableCtrl::CreateAppendProc() {
    if (m_connection == nullptr) {
        return 0;
    }
    // Create Proc fails when the name is taken, so an older procedure is dropped first. The result
    // of the drop is ignored, as it fails whenever there was none. The three Create methods below
    // work in the same way.
    DropAppendProc();
    return m_connection->Execute(MakeAppendProcSQL(), nullptr);
}

int CDataBaseTableCtrl::CreateModifyProc() {
    if (m_connection == nullptr) {
        return 0;
    }
    DropModifyProc();
    return m_connection->Execute(MakeModifyProcSQL(), nullptr);
}

int CDataBaseTableCtrl::CreateRemoveProc() {
    if (m_connection == nullptr) {
        return 0;
    }
    DropRemoveProc();
    return m_connection->Execute(MakeRemoveProcSQL(), nullptr);
}

int CDataBaseTableCtrl::CreateQueryProc() {
    if (m_connection == nullptr) {
        return 0;
    }
    DropQueryProc();
    return m_connection->Execute(MakeQueryProcSQL(), nullptr);
}

// Builds the name from the same parts as the Make methods, for example "Drop Proc AppendLog7" for
// table "Log" with sub name "7". Both have to change together.
static std::wstring DropText(const wchar_t* which, const std::wstring& table, const std::wstring& sub) {
    return FillSQLTemplate(std::wstring(L"Drop Proc ") + which + L"@TableName@SubName\n",
                           {{L"@TableName", table}, {L"@SubName", sub}});
}

int CDataBaseTableCtrl::DropAppendProc() {
    return m_connection != nullptr
               ? m_connection->Execute(DropText(L"Append", m_tableName, m_subName), nullptr)
               : 0;
}

int CDataBaseTableCtrl::DropRemoveProc() {
    return m_connection != nullptr
               ? m_connection->Execute(DropText(L"Remove", m_tableName, m_subName), nullptr)
               : 0;
}

int CDataBaseTableCtrl::DropModifyProc() {
    return m_connection != nullptr
               ? m_connection->Execute(DropText(L"Modify", m_tableName, m_subName), nullptr)
               : 0;
}

int CDataBaseTableCtrl::DropQueryProc() {
    return m_connection != nullptr
               ? m_connection->Execute(DropText(L"Query", m_tableName, m_subName), nullptr)
               : 0;
}

// Adds no identity to the order, so rows with equal values in orderField may change places between
// two calls. MakePageSQL is the one for paging. An ascending of 1 sorts upwards, any other value
// downwards.
std::wstring CDataBaseTableCtrl::MakeSelectSQL(std::wstring fields, std::wstring join, std::wstring condition,
                                               int offset, int count, std::wstring orderField,
                                               int ascending) {
    return MakeSelectText(fields, join, condition, offset, count,
                          orderField.empty() ? std::wstring()
                                             : orderField + (ascending == 1 ? L" ASC " : L" DESC"));
}

// Puts the identity behind the wanted field, which makes the order unique, so that no row appears
// on two pages or on none while the table is unchanged. Sorting by State in table "Log" gives
// "State ASC,Log_ID ASC".
std::wstring CDataBaseTableCtrl::MakePageSQL(std::wstring fields, std::wstring condition, int offset,
                                             int count, std::wstring orderField, int ascending) {
    const std::wstring direction = ascending == 1 ? L" ASC" : L" DESC";
    const std::wstring identity = GetIdentityName();
    std::wstring order;
    // When the wanted field is the identity itself, in whatever case, it is named once only: SQL
    // Server refuses a column that appears twice in Order By.
    if (!orderField.empty() && ToLowerText(orderField) != ToLowerText(identity)) {
        order = orderField + direction + L",";
    }
    order += identity + direction;
    return MakeSelectText(fields, L"", condition, offset, count, order);
}

// Picks the page in two steps. The inner select finds only the keys of the page, and the join then
// fetches the whole rows for those keys. Rows that are skipped by the offset are therefore passed
// as keys and not as full rows, which pays off for wide rows and high offsets.
std::wstring CDataBaseTableCtrl::MakeKeyedPageSQL(std::wstring condition, int offset, int count,
                                                  std::wstring orderField, int ascending, std::wstring hint) {
    const std::wstring direction = ascending == 1 ? L" ASC" : L" DESC";
    const std::wstring identity = GetIdentityName();
    const std::wstring full = GetFullTableName();
    const bool byField = !orderField.empty() && ToLowerText(orderField) != ToLowerText(identity);
    // The order is needed twice: inside to choose the page, outside because a join does not
    // promise to keep the order of its input. Outside, the names carry the table name, as the
    // identity exists in both the table and PageKeys.
    auto order = [&](const std::wstring& qualifier) {
        return (byField ? qualifier + orderField + direction + L"," : std::wstring()) + qualifier + identity +
               direction;
    };
    const std::wstring keys = MakeSelectText(identity, hint, condition, offset, count, order(L""));
    return L"Select " + full + L".* From " + full + L" Join (" + keys + L") PageKeys On " + full + L"." +
           identity + L"=PageKeys." + identity + L" Order By " + order(full + L".");
}

// Gives the SQLite clause that forces one index, or for an empty name forbids index use. SQLite
// rejects a statement that names an index it does not have, so the name should be one that
// GetIndexNames returned. Other kinds, and names that are no plain identifier, give an empty text
// and leave the choice to the server.
std::wstring CDataBaseTableCtrl::MakeIndexHint(std::wstring indexName) {
    if (Kind() != DataBaseKind_SQLite) {
        return std::wstring();
    }
    if (indexName.empty()) {
        return L"NOT INDEXED";
    }
    return IsSQLIdentifier(indexName) ? L"INDEXED BY " + indexName : std::wstring();
}

// Appends the names to the vector without clearing it. Each catalogue query renames its column to
// IndexName, so that one reader serves all three kinds.
int CDataBaseTableCtrl::GetIndexNames(std::vector<std::wstring>& names) {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    const std::wstring full = QuoteSQLText(GetFullTableName());
    std::wstring statement;
    switch (Kind()) {
    case DataBaseKind_SQLite:
        // SQLite treats table names without regard to case but stores them as they were written,
        // so both sides are lowered before comparing.
        statement =
            L"Select name as IndexName From sqlite_master Where type='index' And lower(tbl_name)=lower(" +
            full + L")";
        break;
    case DataBaseKind_MySQL:
        // MySQL lists an index once for each of its columns. Distinct makes one name of those
        // rows.
        statement = L"Select Distinct index_name as IndexName From information_schema.statistics Where "
                    L"table_schema=Database() And table_name=" +
                    full;
        break;
    case DataBaseKind_SQLServer:
        // SQL Server also has a row without a name for a table that has no clustered index; the
        // last condition leaves it out.
        statement = L"Select name as IndexName From sys.indexes Where object_id=OBJECT_ID(" + full +
                    L") And name Is Not Null";
        break;
    default:
        return 0;
    }
    return ReadCatalogueTexts(m_connection, statement, L"IndexName", names);
}

// Gives the index's columns as one lower-case text with commas and without spaces or name quotes,
// fit for a plain comparison. The output is cleared first, so it is empty after a failure. SQL
// Server is not supported here and gives 0.
int CDataBaseTableCtrl::GetIndexColumns(std::wstring indexName, std::wstring& columns) {
    columns.clear();
    if (m_connection == nullptr || !m_initialised || !IsSQLIdentifier(indexName)) {
        return 0;
    }
    const std::wstring name = QuoteSQLText(indexName);
    std::wstring statement;
    switch (Kind()) {
    case DataBaseKind_SQLite:
        // SQLite keeps the statement that made the index: its column list is what stands in brackets.
        statement =
            L"Select sql as IndexColumn From sqlite_master Where type='index' And lower(name)=lower(" + name +
            L")";
        break;
    case DataBaseKind_MySQL:
        statement = L"Select column_name as IndexColumn From information_schema.statistics Where "
                    L"table_schema=Database() And table_name=" +
                    QuoteSQLText(GetFullTableName()) + L" And index_name=" + name + L" Order By seq_in_index";
        break;
    default:
        return 0;
    }
    std::vector<std::wstring> parts;
    if (!ReadCatalogueTexts(m_connection, statement, L"IndexColumn", parts)) {
        return 0;
    }
    std::wstring text;
    // SQLite delivers one row with the whole statement, MySQL one row for each column in index
    // order. Joined with commas, State and Log_ID become "State,Log_ID".
    for (const auto& part : parts) {
        text += (text.empty() ? L"" : L",") + part;
    }
    if (Kind() == DataBaseKind_SQLite) {
        // From "Create Index IX On Log([State], Log_ID)" the text between the first "(" and the
        // last ")" is "[State], Log_ID", which the loop below reduces to "state,log_id". A
        // direction is kept but loses its space: "Log_ID DESC" becomes "log_iddesc" and so differs
        // from the plain column.
        const size_t open = text.find(L'(');
        const size_t close = text.rfind(L')');
        if (open == std::wstring::npos || close == std::wstring::npos || close < open) {
            return 0;
        }
        text = text.substr(open + 1, close - open - 1);
    }
    for (wchar_t c : text) {
        if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r' && c != L'"' && c != L'`' && c != L'[' &&
            c != L']') {
            columns += static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
        }
    }
    return columns.empty() ? 0 : 1;
}

// Counts the rows for each value of a column. Readers find the results under the names GroupValue
// and GroupRows.
std::wstring CDataBaseTableCtrl::MakeGroupCountSQL(std::wstring column, std::wstring condition,
                                                   std::wstring hint) {
    // Offset and count of 0 and an empty order make the select end with its Where part. That is
    // what allows Group By to be appended; it could not follow an Order By or a Limit.
    std::wstring text =
        MakeSelectText(column + L" as GroupValue, Count(*) as GroupRows", hint, condition, 0, 0, L"");
    return text + L" Group By " + column;
}

// Builds a page from several runs, each being a stretch of rows that share one value of the
// column. Each run selects its keys by itself, Union All collects them, and the outer select
// fetches the rows in the final order. No run has to sort by the column, because it is constant
// within the run.
std::wstring CDataBaseTableCtrl::MakeRunsPageSQL(std::wstring condition, std::wstring column, int ascending,
                                                 const std::vector<CPageRun>& runs, std::wstring hint) {
    const std::wstring identity = GetIdentityName();
    const std::wstring full = GetFullTableName();
    const std::wstring direction = ascending == 1 ? L" ASC" : L" DESC";
    std::wstring keys;
    for (size_t i = 0; i < runs.size(); i++) {
        const CPageRun& run = runs[i];
        // The brackets keep an Or in the condition from reaching past the added And. With
        // condition "A=1 Or B=2", column State and value 3 this gives "(A=1 Or B=2) And State=3".
        const std::wstring runCondition =
            (condition.empty() ? std::wstring() : L"(" + condition + L") And ") + column + L"=" +
            std::to_wstring(run.value);
        // The run has its own direction, which may differ from that of the page, so it can be
        // counted from its nearer end. The outer Order By puts the rows right afterwards.
        const std::wstring walk = MakeSelectText(identity, hint, runCondition, run.offset, run.count,
                                                 identity + (run.ascending == 1 ? L" ASC" : L" DESC"));
        // A part of a union cannot carry its own Order By and Limit directly, so each walk is
        // wrapped as a derived table. The number makes the names differ: PageRun0, PageRun1 and so
        // on.
        keys += (i == 0 ? L"" : L" Union All ") +
                (L"Select " + identity + L" From (" + walk + L") PageRun" + std::to_wstring(i));
    }
    return L"Select " + full + L".* From " + full + L" Join (" + keys + L") PageKeys On " + full + L"." +
           identity + L"=PageKeys." + identity + L" Order By " + full + L"." + column + direction + L"," +
           full + L"." + identity + direction;
}

// The one place where paging is written for each kind of server; the other select builders pass
// through it. Offset and count both 0 mean the whole result. For offset 0 and count 20 SQL Server
// gets "Top 20" and the others "Limit 0,20"; for offset 40 they get "OFFSET 40 ROWS FETCH NEXT 20
// ROWS ONLY" and "Limit 40,20".
std::wstring CDataBaseTableCtrl::MakeSelectText(const std::wstring& fields, const std::wstring& join,
                                                const std::wstring& condition, int offset, int count,
                                                const std::wstring& order) {
    const int kind = Kind();
    const bool limitDialect = kind == DataBaseKind_SQLite || kind == DataBaseKind_MySQL;
    std::wstring top;
    std::wstring paging;
    if (limitDialect) {
        if (offset != 0 || count != 0) {
            paging = L" Limit " + std::to_wstring(offset) + L"," + std::to_wstring(count);
        }
    } else if (offset == 0) {
        if (count != 0) {
            top = L"Top " + std::to_wstring(count);
        }
    } else {
        // Later pages on SQL Server: OFFSET/FETCH, which needs an order.
        paging = L" OFFSET " + std::to_wstring(offset) + L" ROWS";
        if (count != 0) {
            paging += L" FETCH NEXT " + std::to_wstring(count) + L" ROWS ONLY";
        }
    }
    std::wstring text = FillSQLTemplate(kSelectTemplate, {{L"@TableName", m_tableName},
                                                          {L"@SubName", m_subName},
                                                          {L"@TopVal", top},
                                                          {L"@FieldList", fields.empty() ? L"*" : fields},
                                                          {L"@JoinTable", join}});
    // The condition is appended after the template is filled, so a text in it that looks like a
    // marker stays as written.
    if (!condition.empty()) {
        text += L" Where " + condition;
    }
    if (!order.empty()) {
        // SQL Server accepts OFFSET only behind an Order By. The constant satisfies that without
        // asking for a particular order.
        text += L" Order By " + order;
    } else if (!limitDialect && !paging.empty()) {
        text += L" Order By (SELECT NULL)";
    }
    text += paging;
    return text;
}

int CDataBaseTableCtrl::TableExists(std::wstring fullName) {
    return m_connection != nullptr ? m_connection->TableExists(fullName) : 0;
}

// Writes a value as the SQL literal that its column needs, whatever kind the value itself has.
// Text and dates are quoted by QuoteSQLText; a date is passed as the text it came as, so the
// caller has to use a form the server reads.
std::wstring CDataBaseTableCtrl::ValueToSQL(int type, const CDataBaseTableValue& value) {
    switch (type) {
    case DataBaseColumnType_SmallInt:
        // Only the low 16 bits count, read as a signed number: 40000 becomes -25536 and 70000
        // becomes 4464. The procedure and recordset inserts mask in the same way, so that the
        // three modes store the same number.
        return std::to_wstring(static_cast<int16_t>(ValueAsInteger(value) & 0xffff));
    case DataBaseColumnType_Integer:
        return std::to_wstring(static_cast<int32_t>(ValueAsInteger(value)));
    case DataBaseColumnType_VarChar:
    case DataBaseColumnType_DateTime:
        return QuoteSQLText(ValueAsText(value));
    case DataBaseColumnType_Bit:
        // Any number but 0 is written as 1.
        return ValueAsInteger(value) != 0 ? L"1" : L"0";
    case DataBaseColumnType_Double: {
        double d = ValueAsReal(value);
        // Four decimals are kept, so 0.00004 is stored as 0. NaN and infinity have no SQL literal
        // and become 0.
        return FormatText(400, L"%.4f", std::isfinite(d) ? d : 0.0);
    }
    case DataBaseColumnType_Bigint:
        return std::to_wstring(ValueAsInteger(value));
    default:
        return QuoteSQLText(ValueAsText(value));
    }
}

// Inserts one row by the way that mode names. The values must be as many as m_columns and in the
// same order, without the identity. An unknown mode gives 0 and writes nothing.
int CDataBaseTableCtrl::WriteRow(int mode, int* identity, const CDataBaseTableValues& values) {
    if (m_connection == nullptr || !m_initialised || !m_open) {
        return 0;
    }
    switch (mode) {
    case DataBaseAccessMode_SQL:
        return InsertBySQL(identity, values);
    case DataBaseAccessMode_Procedure:
        return InsertByProc(identity, values);
    case DataBaseAccessMode_Recordset:
        return InsertByRecordset(identity, values);
    default:
        return 0;
    }
}

int CDataBaseTableCtrl::UpdateRow(const wchar_t* condition, const wchar_t* fieldList,
                                  const CDataBaseTableValues& values) {
    if (m_connection == nullptr || !m_initialised || !m_open) {
        return 0;
    }
    return UpdateBySQL(condition, fieldList, values);
}

int CDataBaseTableCtrl::InsertBySQL(int* identity, const CDataBaseTableValues& values) {
    // With a different number of values the pairing by position would shift, so the row is refused
    // as a whole.
    if (m_connection == nullptr || identity == nullptr || values.size() != m_columns.size()) {
        return 0;
    }
    std::wstring names;
    std::wstring list;
    for (size_t i = 0; i < m_columns.size(); i++) {
        names += std::wstring(m_columns[i]->name) + L",";
        list += ValueToSQL(m_columns[i]->type, values[i]) + L",";
    }
    RemoveLastChar(names);
    RemoveLastChar(list);
    std::wstring statement =
        FillSQLTemplate(L"Insert Into @TableName@SubName(@FieldNameList) Values(@FieldValueList)\n",
                        {{L"@TableName", m_tableName},
                         {L"@SubName", m_subName},
                         {L"@FieldNameList", names},
                         {L"@FieldValueList", list}});
    // The insert and the reading of its identity are not to be split by another thread's insert.
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    long affected = 0;
    if (!m_connection->Execute(statement, &affected)) {
        return 0;
    }
    // Only an insert that reports a row has a new key to read. Otherwise the call still succeeds
    // and *identity keeps what the caller had put there.
    if (affected > 0) {
        return GetLastIdentity(*identity);
    }
    return 1;
}

// Calls the procedure that CreateAppendProc makes, so that has to exist in the database. The
// parameter names and their order follow MakeAppendProcSQL: the columns first, then the identity
// as output.
int CDataBaseTableCtrl::InsertByProc(int* identity, const CDataBaseTableValues& values) {
    if (m_connection == nullptr || !m_initialised || identity == nullptr ||
        values.size() != m_columns.size()) {
        return 0;
    }
    CADOCommand command;
    command.SetCommandText(L"Append" + m_tableName + m_subName);
    command.SetActiveConnection(m_connection->GetConnection());
    command.SetCommandTimeout();
    command.SetStoredProcedure();
    command.SetNamedParameters();
    CADOParameters* parameters = command.GetParameters();
    if (parameters == nullptr) {
        return 0;
    }
    // ADO expects the return value as the first parameter of a stored procedure, ahead of the real
    // ones.
    parameters->Append(command.CreateIntParameter(L"ReturnValue", adParamReturnValue, 0));
    for (size_t i = 0; i < m_columns.size(); i++) {
        const std::wstring name = L"@" + std::wstring(m_columns[i]->name);
        const CDataBaseTableValue& v = values[i];
        CADOParameter* p = nullptr;
        switch (m_columns[i]->type) {
        case DataBaseColumnType_SmallInt:
            p = command.CreateShortParameter(name, adParamInput,
                                             static_cast<short>(ValueAsInteger(v) & 0xffff));
            break;
        case DataBaseColumnType_Integer:
            p = command.CreateIntParameter(name, adParamInput, static_cast<int>(ValueAsInteger(v)));
            break;
        case DataBaseColumnType_VarChar:
            p = command.CreateVarCharParameter(name, adParamInput, m_columns[i]->size, ValueAsText(v));
            break;
        case DataBaseColumnType_DateTime: {
            SYSTEMTIME t = {};
            TextToSystemTime(ValueAsText(v), t);
            p = command.CreateDateTimeParameter(name, adParamInput, t);
            break;
        }
        case DataBaseColumnType_Bit:
            p = command.CreateBoolParameter(name, adParamInput, static_cast<short>(ValueAsInteger(v)));
            break;
        case DataBaseColumnType_Double:
            p = command.CreateDoubleParameter(name, adParamInput, ValueAsReal(v));
            break;
        case DataBaseColumnType_Bigint:
            p = command.CreateInt64Parameter(name, adParamInput, ValueAsInteger(v));
            break;
        default:
            break;
        }
        parameters->Append(p);
    }
    parameters->Append(command.CreateIntParameter(L"@" + m_tableName + L"_ID", adParamOutput, 0));
    int result = command.Execute(nullptr);
    if (result) {
        // The output is read after the execution, when the procedure has filled it. It is 0 when
        // the procedure rolled the insert back, even though the call itself succeeded.
        CADOParameter* out = parameters->GetItemByName(L"@" + m_tableName + L"_ID");
        int value = 0;
        if (out != nullptr && out->GetInt(value)) {
            *identity = value;
        }
    }
    return result;
}

// Adds the row through an updatable recordset instead of an Insert text, so values are handed over
// by type and need no quoting.
int CDataBaseTableCtrl::InsertByRecordset(int* identity, const CDataBaseTableValues& values) {
    if (m_connection == nullptr || !m_initialised || identity == nullptr ||
        values.size() != m_columns.size()) {
        return 0;
    }
    // An empty, updatable result of the table: "Top 0" on SQL Server, a false condition elsewhere.
    std::wstring statement = FillSQLTemplate(
        kSelectTemplate,
        {{L"@TableName", m_tableName},
         {L"@SubName", m_subName},
         {L"@TopVal", Kind() == DataBaseKind_SQLite || Kind() == DataBaseKind_MySQL ? L"" : L"Top 0"},
         {L"@FieldList", L"*"},
         {L"@JoinTable", L""}});
    if (Kind() == DataBaseKind_SQLite || Kind() == DataBaseKind_MySQL) {
        // The false condition keeps the existing rows from being fetched, while the field list
        // needed by AddNew is still there.
        statement += L" Where 1=0";
    }
    // Held until the identity is read, so that no other insert on this connection that takes the
    // same lock can come between Update and GetLastIdentity.
    std::lock_guard<std::recursive_mutex> guard(m_connection->GetLock());
    std::unique_ptr<CADORecordset> recordset(m_connection->OpenRecordset(statement));
    if (recordset == nullptr) {
        return 0;
    }
    int ok = recordset->AddNew();
    CADOFields* fields = ok ? recordset->GetFields() : nullptr;
    for (size_t i = 0; fields != nullptr && i < m_columns.size(); i++) {
        CADOField* field = fields->GetItemByName(m_columns[i]->name);
        // A column that the table does not have is passed over. Its value is dropped, and the
        // others keep their pairing because both are taken by the same index.
        if (field == nullptr) {
            continue;
        }
        const CDataBaseTableValue& v = values[i];
        switch (m_columns[i]->type) {
        case DataBaseColumnType_SmallInt:
            field->SetShort(static_cast<short>(ValueAsInteger(v) & 0xffff));
            break;
        case DataBaseColumnType_Integer:
            field->SetInt(static_cast<int>(ValueAsInteger(v)));
            break;
        case DataBaseColumnType_VarChar:
            field->SetString(ValueAsText(v));
            break;
        case DataBaseColumnType_DateTime: {
            SYSTEMTIME t = {};
            TextToSystemTime(ValueAsText(v), t);
            field->SetDateTime(&t);
            break;
        }
        case DataBaseColumnType_Bit:
            field->SetBool(static_cast<int>(ValueAsInteger(v)));
            break;
        case DataBaseColumnType_Double:
            field->SetDouble(ValueAsReal(v));
            break;
        case DataBaseColumnType_Bigint:
            field->SetInt64(ValueAsInteger(v));
            break;
        default:
            break;
        }
    }
    int result = 0;
    if (ok && recordset->Update()) {
        // Closed before it is lent to GetLastIdentity, which opens the same object again with
        // another statement.
        recordset->Close();
        result = GetLastIdentity(*identity, recordset.get());
    } else {
        recordset->Close();
    }
    return result;
}

// Updates the columns named in fieldList, or all columns when it is null or empty. The names are
// compared without case or surrounding spaces.
int CDataBaseTableCtrl::UpdateBySQL(const wchar_t* condition, const wchar_t* fieldList,
                                    const CDataBaseTableValues& values) {
    if (m_connection == nullptr) {
        return 0;
    }
    std::vector<std::wstring> wanted;
    std::wstring list = fieldList != nullptr ? fieldList : L"";
    if (!list.empty()) {
        SplitText(list, L",", wanted);
        for (auto& name : wanted) {
            name = ToLowerText(TrimText(name, L" ", -1, 1));
        }
    }
    std::wstring assignments;
    // Counts the values used so far. Values are taken in the order of m_columns, not in that of
    // fieldList: with columns A, B, C and the list "C,A" the first value goes to A and the second
    // to C.
    size_t next = 0;
    for (const auto& column : m_columns) {
        if (!wanted.empty() &&
            std::find(wanted.begin(), wanted.end(), ToLowerText(column->name)) == wanted.end()) {
            continue;
        }
        if (next >= values.size()) {
            return 0;
        }
        assignments += std::wstring(column->name) + L"=" + ValueToSQL(column->type, values[next++]) + L",";
    }
    // Each value must have found a column. A misspelt or repeated name in the list leaves a value
    // over, and then nothing is written.
    if (assignments.empty() || next != values.size()) {
        return 0;
    }
    RemoveLastChar(assignments);
    std::wstring statement =
        FillSQLTemplate(L"Update @TableName@SubName Set @ModifyFieldValueList Where @Condition\n",
                        {{L"@TableName", m_tableName},
                         {L"@SubName", m_subName},
                         {L"@ModifyFieldValueList", assignments},
                         {L"@Condition", condition != nullptr ? condition : L""}});
    return m_connection->Execute(statement, nullptr);
}

// A field name goes into Order By or Group By without quotes, so it is accepted only if it is a
// plain identifier and names the identity or a column in m_columns. An empty name passes as "no
// order"; callers that need a column test for that themselves.
int CDataBaseTableCtrl::IsKnownOrderField(const std::wstring& field) {
    if (field.empty()) {
        return 1;
    }
    if (!IsSQLIdentifier(field)) {
        return 0;
    }
    const std::wstring lower = ToLowerText(field);
    if (lower == ToLowerText(m_tableName + L"_ID")) {
        return 1;
    }
    for (const auto& column : m_columns) {
        if (ToLowerText(column->name) == lower) {
            return 1;
        }
    }
    return 0;
}

// Checks the arguments once and passes them to the way that mode names. Fields, join and condition
// go into the statement as they are, so the caller has to quote text values in them. On failure
// *out is not written, so it should be set to null beforehand.
int CDataBaseTableCtrl::Select(CADORecordset** out, int mode, std::wstring fields, std::wstring join,
                               std::wstring condition, int offset, int count, std::wstring orderField,
                               int ascending) {
    if (m_connection == nullptr || !m_initialised || !m_open || out == nullptr) {
        return 0;
    }
    if (offset < 0 || count < 0 || !IsKnownOrderField(orderField)) {
        return 0;
    }
    switch (mode) {
    case DataBaseAccessMode_SQL:
        return SelectBySQL(out, fields, join, condition, offset, count, orderField, ascending);
    case DataBaseAccessMode_Procedure:
        return SelectByProc(out, fields, join, condition, offset, count, orderField, ascending);
    case DataBaseAccessMode_Recordset:
        return SelectByRecordset(out, fields, join, condition, offset, count, orderField, ascending);
    default:
        return 0;
    }
}

int CDataBaseTableCtrl::SelectBySQL(CADORecordset** out, std::wstring fields, std::wstring join,
                                    std::wstring condition, int offset, int count, std::wstring orderField,
                                    int ascending) {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    CADORecordset* recordset = m_connection->OpenRecordset(
        MakeSelectSQL(fields, join, condition, offset, count, orderField, ascending));
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

// Reading makes no difference between this mode and plain SQL, as both end in a recordset.
int CDataBaseTableCtrl::SelectByRecordset(CADORecordset** out, std::wstring fields, std::wstring join,
                                          std::wstring condition, int offset, int count,
                                          std::wstring orderField, int ascending) {
    return SelectBySQL(out, fields, join, condition, offset, count, orderField, ascending);
}

// Sends the finished select as a text to the query procedure, which must have been made by
// CreateQueryProc. The text has to fit the 1024 characters declared there.
int CDataBaseTableCtrl::SelectByProc(CADORecordset** out, std::wstring fields, std::wstring join,
                                     std::wstring condition, int offset, int count, std::wstring orderField,
                                     int ascending) {
    if (m_connection == nullptr || !m_initialised) {
        return 0;
    }
    CADOCommand command;
    command.SetCommandText(L"Query" + m_tableName + m_subName);
    command.SetActiveConnection(m_connection->GetConnection());
    command.SetCommandTimeout();
    command.SetStoredProcedure();
    command.SetNamedParameters();
    CADOParameters* parameters = command.GetParameters();
    if (parameters == nullptr) {
        return 0;
    }
    parameters->Append(command.CreateVarCharParameter(
        L"@QuerySQL", adParamInput, 1024,
        MakeSelectSQL(fields, join, condition, offset, count, orderField, ascending)));
    CADORecordset* recordset = command.ExecuteQuery(nullptr);
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

// Like Select, but with the unique order of MakePageSQL, and without a join, as the unqualified
// field names could then be ambiguous.
int CDataBaseTableCtrl::SelectPage(CADORecordset** out, std::wstring fields, std::wstring condition,
                                   int offset, int count, std::wstring orderField, int ascending) {
    if (m_connection == nullptr || !m_initialised || !m_open || out == nullptr) {
        return 0;
    }
    if (offset < 0 || count < 0 || !IsKnownOrderField(orderField)) {
        return 0;
    }
    CADORecordset* recordset =
        m_connection->OpenRecordset(MakePageSQL(fields, condition, offset, count, orderField, ascending));
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

// Returns the same rows as SelectPage with all fields, found through their keys. The hint applies
// to the key search only; it is text from MakeIndexHint, or empty.
int CDataBaseTableCtrl::SelectKeyedPage(CADORecordset** out, std::wstring condition, int offset, int count,
                                        std::wstring orderField, int ascending, std::wstring hint) {
    if (m_connection == nullptr || !m_initialised || !m_open || out == nullptr) {
        return 0;
    }
    if (offset < 0 || count < 0 || !IsKnownOrderField(orderField)) {
        return 0;
    }
    CADORecordset* recordset =
        m_connection->OpenRecordset(MakeKeyedPageSQL(condition, offset, count, orderField, ascending, hint));
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

int CDataBaseTableCtrl::SelectGroupCounts(CADORecordset** out, std::wstring column, std::wstring condition,
                                          std::wstring hint) {
    if (m_connection == nullptr || !m_initialised || !m_open || out == nullptr) {
        return 0;
    }
    // An empty name would pass IsKnownOrderField, but a grouping cannot do without a column.
    if (column.empty() || !IsKnownOrderField(column)) {
        return 0;
    }
    CADORecordset* recordset = m_connection->OpenRecordset(MakeGroupCountSQL(column, condition, hint));
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

// The runs must not overlap, since Union All keeps duplicates and a key found twice would bring
// its row twice.
int CDataBaseTableCtrl::SelectRunsPage(CADORecordset** out, std::wstring condition, std::wstring column,
                                       int ascending, const std::vector<CPageRun>& runs, std::wstring hint) {
    if (m_connection == nullptr || !m_initialised || !m_open || out == nullptr || runs.empty()) {
        return 0;
    }
    if (column.empty() || !IsKnownOrderField(column)) {
        return 0;
    }
    for (const CPageRun& run : runs) {
        // A run without rows has no place in the page. A single bad run refuses the whole call,
        // before any SQL is built.
        if (run.offset < 0 || run.count <= 0) {
            return 0;
        }
    }
    CADORecordset* recordset =
        m_connection->OpenRecordset(MakeRunsPageSQL(condition, column, ascending, runs, hint));
    if (recordset == nullptr) {
        return 0;
    }
    *out = recordset;
    return 1;
}

// Takes the address of the caller's pointer so that it can set it to null. A second call, or one
// after a failed select that left null, then does nothing.
int CDataBaseTableCtrl::CloseRecordset(CADORecordset** recordset) {
    if (recordset != nullptr && *recordset != nullptr) {
        (*recordset)->Close();
        delete *recordset;
        *recordset = nullptr;
    }
    return 1;
}

// Counts by the identity column, which is never null, so each row of the result counts. The table
// need not be open, only initialised.
int CDataBaseTableCtrl::Count(std::wstring /*fields*/, std::wstring join, std::wstring condition,
                              int* count) {
    if (m_connection == nullptr || !m_initialised || count == nullptr) {
        return 0;
    }
    *count = 0;
    std::wstring text =
        FillSQLTemplate(kSelectTemplate, {{L"@TableName", m_tableName},
                                          {L"@SubName", m_subName},
                                          {L"@TopVal", L""},
                                          {L"@FieldList", L"Count(" + m_tableName + L"_ID) as RecordCount"},
                                          {L"@JoinTable", join}});
    if (!condition.empty()) {
        text += L" Where " + condition;
    }
    std::unique_ptr<CADORecordset> recordset(m_connection->OpenRecordset(text));
    if (recordset == nullptr) {
        return 0;
    }
    recordset->MoveFirst();
    CADOFields* fields = recordset->GetFields();
    CADOField* field = fields != nullptr ? fields->GetItemByName(L"RecordCount") : nullptr;
    // The count was set to 0 beforehand, so it stays defined when the field is not found.
    if (field != nullptr) {
        field->GetInt(*count);
    }
    recordset->Close();
    return 1;
}

// Runs the caller's statement unchanged. It need not concern this table, but the table has to be
// open.
int CDataBaseTableCtrl::ExecuteSQL(std::wstring statement, long* recordsAffected) {
    if (m_connection == nullptr || !m_initialised || !m_open) {
        return 0;
    }
    return m_connection->Execute(statement, recordsAffected);
}

// Reads the key of the last insert on this connection. Both servers' functions answer for the
// connection that asks, so this has to run on the connection that inserted and before its next
// insert; the insert methods hold the lock for that.
int CDataBaseTableCtrl::GetLastIdentity(int& identity, CADORecordset* lent) {
    if (m_connection == nullptr || m_connection->GetConnection() == nullptr) {
        return 0;
    }
    const std::wstring statement = Kind() == DataBaseKind_SQLite
                                       ? L"select last_insert_rowid() as RecordIdentity;"
                                       : L"Select @@IDENTITY as RecordIdentity";
    CADORecordset own;
    CADORecordset* recordset = lent != nullptr ? lent : &own;
    // Opened directly on the connection object and not through OpenRecordset, so the statement
    // observer is not told of it.
    if (!recordset->Open(statement, m_connection->GetConnection(), adOpenForwardOnly, adLockReadOnly,
                         adCmdText)) {
        return 0;
    }
    int value = 0;
    if (recordset->GetRecordCount() > 0) {
        recordset->MoveFirst();
        CADOFields* fields = recordset->GetFields();
        CADOField* field = fields != nullptr ? fields->GetItemByName(L"RecordIdentity") : nullptr;
        if (field != nullptr) {
            field->GetInt(value);
        }
    }
    recordset->Close();
    // Without a row or a readable field the identity becomes 0, and the call still returns 1.
    identity = value;
    return 1;
}
