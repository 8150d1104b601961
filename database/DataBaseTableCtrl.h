#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataBaseCtrl;
class CADORecordset;

// Column type codes through which every table is described, created and queried.
enum DataBaseColumnType {
    DataBaseColumnType_SmallInt = 0,
    DataBaseColumnType_Integer = 1,
    DataBaseColumnType_VarChar = 2,
    DataBaseColumnType_DateTime = 3,
    DataBaseColumnType_Bit = 4,
    DataBaseColumnType_Double = 5,
    DataBaseColumnType_Bigint = 6,
};

// How a row operation reaches its table: a statement, a stored procedure (SQL Server), or an
// updatable recordset.
enum DataBaseAccessMode {
    DataBaseAccessMode_SQL = 0,
    DataBaseAccessMode_Procedure = 1,
    DataBaseAccessMode_Recordset = 2,
};

struct DATABASETABLECTRL_COLUMN {
    wchar_t name[50];
    int type;
    int size;
};

// One value of a row, in the order of the table's columns; converted as the column's type says.
struct CDataBaseTableValue {
    enum Kind { Integer, Integer64, Real, Text };
    CDataBaseTableValue(int value) : kind(Integer), integer(value) {}
    CDataBaseTableValue(unsigned value) : kind(Integer64), integer(value) {}
    CDataBaseTableValue(int64_t value) : kind(Integer64), integer(value) {}
    CDataBaseTableValue(double value) : kind(Real), real(value) {}
    CDataBaseTableValue(const wchar_t* value) : kind(Text), text(value != nullptr ? value : L"") {}
    CDataBaseTableValue(std::wstring value) : kind(Text), text(std::move(value)) {}

    Kind kind;
    int64_t integer = 0;
    double real = 0.0;
    std::wstring text;
};
using CDataBaseTableValues = std::vector<CDataBaseTableValue>;

// One run of a page read value by value: the rows whose column holds value, in identity order
// (ascending 1, else descending), count of them from offset.
struct CPageRun {
    long long value = 0;
    int offset = 0;
    int count = 0;
    int ascending = 1;
};

// The one class through which a table is described, created and reached: its columns, the
// statements of its dialect (SQLite, SQL Server, MySQL), its rows and queries. Values enter
// statements only as quoted literals or numbers; templates are filled in one pass.
class CDataBaseTableCtrl {
public:
    CDataBaseTableCtrl();
    virtual ~CDataBaseTableCtrl();
    CDataBaseTableCtrl(const CDataBaseTableCtrl&) = delete;
    CDataBaseTableCtrl& operator=(const CDataBaseTableCtrl&) = delete;

    int Init(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName);
    int Uninit();
    std::wstring GetFullTableName();
    std::wstring GetIdentityName() const { return m_tableName + L"_ID"; }
    int Exists();
    int Open();
    int Close();
    int IsOpen() const { return m_open; }

    // A name of 50 characters or more does not fit the column record and is refused.
    int AddColumn(std::wstring name, int type, int size);
    int GetColumn(std::wstring name, int& type, int& size);
    int ClearColumns();
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }

    int Create(int withProcedures);
    int CreateTable();
    int LoadColumns();
    int CreateProcedures();
    int CreateAppendProc();
    int CreateModifyProc();
    int CreateRemoveProc();
    int CreateQueryProc();
    int DropAppendProc();
    int DropRemoveProc();
    int DropModifyProc();
    int DropQueryProc();
    std::wstring MakeSelectSQL(std::wstring fields, std::wstring join, std::wstring condition, int offset,
                               int count, std::wstring orderField, int ascending);
    // A page in a total order: the order field (empty for none) and then the identity column, both
    // ascending (1) or both descending (any other value), so that equal sort values keep one order
    // and the exact reverse of a page's order is the same text with the other flag.
    std::wstring MakePageSQL(std::wstring fields, std::wstring condition, int offset, int count,
                             std::wstring orderField, int ascending);
    // The same page (same rows, same order) in two steps: a select of the identity alone finds the
    // page's rows, which an index holding the order's and the condition's columns answers without
    // reading a row, and only those rows are read in full. hint is the text that follows the table's
    // name in that select (MakeIndexHint).
    std::wstring MakeKeyedPageSQL(std::wstring condition, int offset, int count, std::wstring orderField,
                                  int ascending, std::wstring hint);
    // The dialect's words, after a table's name, for reading it through one index: SQLite's
    // "INDEXED BY" the index or, for an empty name, "NOT INDEXED" (the rows in their own order, the
    // identity still sought). Other dialects choose from the statistics they keep: empty there, and
    // for a name that is not an identifier.
    std::wstring MakeIndexHint(std::wstring indexName);
    // The names of the table's indexes, from the database's catalogue (one statement). 1 on success.
    int GetIndexNames(std::vector<std::wstring>& names);
    // The columns of one of the table's indexes in their order, joined by "," in lower case, from the
    // catalogue. 1 on success; 0 also for a dialect whose catalogue is not read here (SQL Server).
    int GetIndexColumns(std::wstring indexName, std::wstring& columns);
    // The rows per value of a column: "GroupValue" and "GroupRows", one row per value, in no order.
    std::wstring MakeGroupCountSQL(std::wstring column, std::wstring condition, std::wstring hint);
    // A page put together from runs of rows of one value each (the identities of each run found in the
    // table's own order, hint following the table's name), read in full and ordered by the column and
    // the identity, both ascending (1) or both descending.
    std::wstring MakeRunsPageSQL(std::wstring condition, std::wstring column, int ascending,
                                 const std::vector<CPageRun>& runs, std::wstring hint);
    int TableExists(std::wstring fullName);

    // Statement texts, for the operations above and for tests.
    std::wstring MakeCreateTableSQL();
    std::wstring MakeAppendProcSQL();
    std::wstring MakeRemoveProcSQL();
    std::wstring MakeModifyProcSQL();
    std::wstring MakeQueryProcSQL();

    int WriteRow(int mode, int* identity, const CDataBaseTableValues& values);
    int UpdateRow(const wchar_t* condition, const wchar_t* fieldList, const CDataBaseTableValues& values);
    int InsertBySQL(int* identity, const CDataBaseTableValues& values);
    int InsertByProc(int* identity, const CDataBaseTableValues& values);
    int InsertByRecordset(int* identity, const CDataBaseTableValues& values);
    int UpdateBySQL(const wchar_t* condition, const wchar_t* fieldList, const CDataBaseTableValues& values);
    // The order field must be empty, the identity column or one of the table's columns.
    int Select(CADORecordset** out, int mode, std::wstring fields, std::wstring join, std::wstring condition,
               int offset, int count, std::wstring orderField, int ascending);
    int SelectBySQL(CADORecordset** out, std::wstring fields, std::wstring join, std::wstring condition,
                    int offset, int count, std::wstring orderField, int ascending);
    int SelectByProc(CADORecordset** out, std::wstring fields, std::wstring join, std::wstring condition,
                     int offset, int count, std::wstring orderField, int ascending);
    int SelectByRecordset(CADORecordset** out, std::wstring fields, std::wstring join, std::wstring condition,
                          int offset, int count, std::wstring orderField, int ascending);
    // Opens the statement of MakePageSQL; the checks and the result are those of Select.
    int SelectPage(CADORecordset** out, std::wstring fields, std::wstring condition, int offset, int count,
                   std::wstring orderField, int ascending);
    // Opens the statement of MakeKeyedPageSQL; the checks and the result are those of Select.
    int SelectKeyedPage(CADORecordset** out, std::wstring condition, int offset, int count,
                        std::wstring orderField, int ascending, std::wstring hint);
    // Open the statements of MakeGroupCountSQL and MakeRunsPageSQL; the column must be one of the
    // table's; the checks and the result are those of Select.
    int SelectGroupCounts(CADORecordset** out, std::wstring column, std::wstring condition,
                          std::wstring hint);
    int SelectRunsPage(CADORecordset** out, std::wstring condition, std::wstring column, int ascending,
                       const std::vector<CPageRun>& runs, std::wstring hint);
    int CloseRecordset(CADORecordset** recordset);
    // join is the text after the table's name: a join, or an index hint (MakeIndexHint).
    int Count(std::wstring fields, std::wstring join, std::wstring condition, int* count);
    int ExecuteSQL(std::wstring statement, long* recordsAffected);
    int GetLastIdentity(int& identity, CADORecordset* lent = nullptr);

    // The SQL text of one value for a column of the given type (quoted text, decimal numbers).
    static std::wstring ValueToSQL(int type, const CDataBaseTableValue& value);

private:
    int Kind() const;
    int IsKnownOrderField(const std::wstring& field);
    // The select of one dialect; order is the text after "Order By" (empty for none).
    std::wstring MakeSelectText(const std::wstring& fields, const std::wstring& join,
                                const std::wstring& condition, int offset, int count,
                                const std::wstring& order);
    std::wstring ProcParamList(bool dropLastComma);

    int m_initialised = 0;
    CDataBaseCtrl* m_connection = nullptr;
    int m_open = 0;
    std::wstring m_tableName;
    std::wstring m_subName;
    std::vector<std::unique_ptr<DATABASETABLECTRL_COLUMN>> m_columns;
    bool m_haveColumnList = false;
};
