#pragma once

#include <memory>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

class CADORecordset;
class CDataBaseCtrl;
class CDataBaseTableCtrl;
class CMutexCtrl;

// A column of a monthly table as its kind declares it.
struct CMonthColumnSpec {
    const wchar_t* name;
    int type;
    int size;
};

// How one record field is read from a row: the column, the field's kind, where it lies in the
// record and (for texts) its size in characters, terminator included.
struct CMonthFieldRead {
    enum Kind { Text, Int, Double, Float, DateText, SystemTime };
    const wchar_t* column;
    Kind kind;
    size_t offset;
    size_t capacity;
};

// How a page of count rows at offset is read when total rows match: forward (the page's own
// order and offset) or, for a page in the back half, from the other end (the reversed order, with
// offset and count the rows from there). empty: the page lies at or past total and nothing is read.
struct CMonthPagePlan {
    int offset = 0;
    int count = 0;
    bool fromEnd = false;
    bool empty = false;
    static CMonthPagePlan Make(int offset, int count, int total);
};

// How a query reaches the rows of its month table: as one statement, the database choosing its
// way (Plain), or with the page's identities found first and only the page's rows read in full:
// in the table's own order without an index (Scan), or, from 0 on, through that sort index of the
// kind. Every way gives the same rows in the same order.
enum MonthRead : int {
    MonthRead_Plain = -2,
    MonthRead_Scan = -1,
};

// What the five monthly table classes share: naming, opening (creating a missing month's table
// with its columns and indexes), closing, the object's mutex, condition texts, the row-reading
// query and the counting query.
class CMonthTableCore {
public:
    CMonthTableCore();
    ~CMonthTableCore();
    CMonthTableCore(const CMonthTableCore&) = delete;
    CMonthTableCore& operator=(const CMonthTableCore&) = delete;

    static std::wstring MakeTableName(const wchar_t* prefix, std::wstring merchantId, int year, int month,
                                      std::wstring& tableName, std::wstring& subName);
    // The table name must be letters, digits and underscores (it becomes part of table, index and
    // column names); the sub-name too, or empty. indexes and sortIndexes (column lists, "@ID" standing
    // for the identity column; the latter serve the readers' orders, named as the full name followed by
    // "_Order" and the number) are made only together with a new table, while it is empty. On a table
    // that exists nothing is made: one look at the database's catalogue finds which sort indexes it
    // has, and only those are used.
    int Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName,
             const wchar_t* mutexLabel, const std::vector<CMonthColumnSpec>& columns,
             const std::vector<const wchar_t*>& indexes, const std::vector<const wchar_t*>& sortIndexes = {});
    int Close();
    int IsOpen() const { return m_open; }
    std::wstring GetFullTableName();
    CDataBaseTableCtrl* GetTable() { return m_table.get(); }

    // Under the object's mutex: selects and appends one record per row to records. 1 also with
    // no rows; 0 when not open, when the lock, the count or the select fails, or when memory runs
    // out (records untouched then). Rows come in a total order (the order field, then the identity in the
    // same direction). A page in the back half of the matches is read from the other end (the reversed order
    // with a small offset) and put back in order, so it costs no more than the middle page. total is the
    // number of rows of the condition as the caller counted them, or -1: then a page that is not the first is
    // counted here first. A page at or past total gives 1 and no rows. read (MonthRead) is the way
    // to the rows; fields are then every column.
    int ReadRows(const std::wstring& fields, const std::wstring& condition, const std::wstring& orderField,
                 int ascending, int offset, int count, const std::vector<CMonthFieldRead>& reads,
                 size_t recordSize, std::vector<void*>& records, int total = -1, int read = MonthRead_Plain);
    template <typename Record>
    int ReadRecords(const std::wstring& fields, const std::wstring& condition, const std::wstring& orderField,
                    int ascending, int offset, int count, const std::vector<CMonthFieldRead>& reads,
                    std::vector<Record*>* records, int total = -1, int read = MonthRead_Plain) {
        if (records == nullptr) {
            return 0;
        }
        std::vector<void*> rows;
        int result = ReadRows(fields, condition, orderField, ascending, offset, count, reads, sizeof(Record),
                              rows, total, read);
        for (void* row : rows) {
            records->push_back(static_cast<Record*>(row));
        }
        return result;
    }
    // Without the lock: the number of rows that match the condition, the rows reached as read says
    // (Plain: the database's choice).
    int CountRows(const std::wstring& condition, int* count, int read = MonthRead_Plain);
    // Under the mutex: the page of the order (column, identity) for a column of few values, without
    // sorting the matches: the rows per value are counted first (reached as countRead says), then the
    // rows of the values that hold the page are read in the table's own order, each run from its
    // nearer end. The rows and their order are those of the plain page. 1 also with no rows; 0 as
    // ReadRows.
    int ReadRunRows(const std::wstring& condition, const std::wstring& column, int ascending, int offset,
                    int count, int countRead, const std::vector<CMonthFieldRead>& reads, size_t recordSize,
                    std::vector<void*>& records);
    template <typename Record>
    int ReadRunRecords(const std::wstring& condition, const std::wstring& column, int ascending, int offset,
                       int count, int countRead, const std::vector<CMonthFieldRead>& reads,
                       std::vector<Record*>* records) {
        if (records == nullptr) {
            return 0;
        }
        std::vector<void*> rows;
        int result =
            ReadRunRows(condition, column, ascending, offset, count, countRead, reads, sizeof(Record), rows);
        for (void* row : rows) {
            records->push_back(static_cast<Record*>(row));
        }
        return result;
    }
    // Under the mutex: opens a select (the rows reached as way says) and hands it to read, then
    // gives the recordset back.
    template <typename Reader>
    int WithSelect(const std::wstring& fields, const std::wstring& condition, int offset, int count,
                   Reader read, int way = MonthRead_Plain) {
        CADORecordset* recordset = nullptr;
        if (!LockAndSelect(fields, condition, offset, count, &recordset, way)) {
            return 0;
        }
        int result = read(recordset);
        ReleaseSelect(&recordset);
        return result;
    }

    // The name of a sort index and whether the table has it (a way that names a missing one reads the
    // table in its own order instead, without sorting whole rows).
    std::wstring GetSortIndexName(size_t index);
    int IsSortIndexReady(size_t index) const { return index < m_sortReady.size() && m_sortReady[index]; }
    // Whether the sort index in use holds every column of its layout (one of the previous release
    // may lack the trailing TotalAmount), and its name.
    int IsSortIndexComplete(size_t index) const {
        return IsSortIndexReady(index) && index < m_sortComplete.size() && m_sortComplete[index];
    }
    std::wstring GetSortIndexInUse(size_t index);

    // Reads the fields of the current row into a zeroed record.
    static void ReadRecord(CADORecordset* recordset, const std::vector<CMonthFieldRead>& reads, void* record);

private:
    int LockAndSelect(const std::wstring& fields, const std::wstring& condition, int offset, int count,
                      CADORecordset** recordset, int way);
    // The dialect's hint for a way to the rows; empty for Plain and for a sort index not made.
    std::wstring HintFor(int read);
    // Whether the rows can be reached as read says: Plain and Scan always, a sort index when present.
    bool IsReadReady(int read) const;
    void ReleaseSelect(CADORecordset** recordset);
    // Reads every row of a select made under the mutex into new records appended to records, then
    // closes the select and unlocks. 0 when memory runs out (this call's records given back).
    int TakeRecords(CADORecordset** recordset, const std::vector<CMonthFieldRead>& reads, size_t recordSize,
                    std::vector<void*>& records);

    int m_open = 0;
    std::wstring m_tableName;
    std::wstring m_subName;
    std::unique_ptr<CMutexCtrl> m_mutex;
    std::unique_ptr<CDataBaseTableCtrl> m_table;
    std::vector<bool> m_sortReady;
    std::vector<bool> m_sortComplete;
    std::vector<std::wstring> m_sortNames; // empty: the current name
};

// Condition parts; every text value is a quoted literal.
std::wstring MonthEquals(const std::wstring& column, const std::wstring& value);
std::wstring MonthEquals(const std::wstring& column, int value);
// The amount comparisons of the record windows (0 equal, 1 less, 2 at most, 3 greater, 4 at least,
// 5 from amount to upperAmount); empty for any other code.
std::wstring MonthAmountCondition(const std::wstring& column, int code, double amount, double upperAmount);
