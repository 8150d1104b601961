/*
 * Opens one merchant's table for a month, creating it when missing, and reads pages of its rows
 * into zeroed C structs. Open has to succeed first, since it sets up the table, the mutex and the
 * record of which sort indexes can be used; the reads return 0 without it. A page read turns
 * offset and count into a short walk, from either end of the order or run by run through groups of
 * equal values, and selects under the mutex. TakeRecords then copies the rows, closes the
 * recordset and releases the mutex. The caller frees the records.
 */
#include "database/MonthTableCore.h"

#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/SQLText.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/MutexCtrl.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>

CMonthTableCore::CMonthTableCore() = default;

CMonthTableCore::~CMonthTableCore() {
    Close();
}

// The month goes into the second part of the name, padded to a fixed width: prefix Trade, merchant
// M1, year 2024 and month 5 give TradeM1 and D202405, together TradeM1D202405. Both parts are
// handed back because Open takes them separately.
std::wstring CMonthTableCore::MakeTableName(const wchar_t* prefix, std::wstring merchantId, int year,
                                            int month, std::wstring& tableName, std::wstring& subName) {
    tableName = std::wstring(prefix) + merchantId;
    subName = FormatText(32, L"D%04d%02d", year, month);
    return tableName + subName;
}

int CMonthTableCore::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName,
                          const wchar_t* mutexLabel, const std::vector<CMonthColumnSpec>& columns,
                          const std::vector<const wchar_t*>& indexes,
                          const std::vector<const wchar_t*>& sortIndexes) {
    // The pointers are tested as well as m_open, because an Open that failed halfway leaves the
    // table and mutex objects behind with m_open still 0.
    if (m_open || m_table != nullptr || m_mutex != nullptr) {
        Close();
    }
    // These names are joined into the CREATE INDEX statements below without quotes, so they are
    // checked before any object is made. The third test covers the longer name that an index gets
    // from its suffix; an empty subName is allowed.
    if (!IsSQLIdentifier(tableName) || (!subName.empty() && !IsSQLIdentifier(subName)) ||
        !IsSQLIdentifier(tableName + subName + L"_Index9")) {
        return 0;
    }
    m_mutex = std::make_unique<CMutexCtrl>();
    m_mutex->Create(mutexLabel, L"", 0, nullptr);
    m_table = std::make_unique<CDataBaseTableCtrl>();
    m_table->Init(connection, tableName, subName);
    // The three lists run parallel to sortIndexes. An index starts as not ready; an empty name
    // means that GetSortIndexInUse falls back to the current naming, and complete turns false only
    // for an older index that lacks a column.
    m_sortReady.assign(sortIndexes.size(), false);
    m_sortComplete.assign(sortIndexes.size(), true);
    m_sortNames.assign(sortIndexes.size(), std::wstring());
    if (m_table->Exists() == 0) {
        for (const auto& column : columns) {
            m_table->AddColumn(column.name, column.type, column.size);
        }
        if (!m_table->Create(0)) {
            return 0;
        }
        // Create leaves the object open only when it made the table: then the table is empty and its
        // indexes cost nothing to make. A table made meanwhile by the payment service is opened as it is.
        if (m_table->IsOpen()) {
            const std::wstring full = m_table->GetFullTableName();
            // The results of these statements are not looked at: a table without one of its plain
            // indexes still opens.
            for (size_t i = 0; i < indexes.size(); i++) {
                m_table->ExecuteSQL(L"CREATE INDEX " + full + L"_Index" + std::to_wstring(i) + L" ON " +
                                        full + L"(" + indexes[i] + L")",
                                    nullptr);
            }
            for (size_t i = 0; i < sortIndexes.size(); i++) {
                // @ID stands for the identity column, whose name only the table object knows.
                const std::wstring columnList =
                    ReplaceAllText(sortIndexes[i], L"@ID", m_table->GetIdentityName());
                // A sort index that could not be made does not fail Open either. It stays marked
                // as not ready, and ReadRows and ReadRunRows then switch to a scan.
                m_sortReady[i] = m_table->ExecuteSQL(L"CREATE INDEX " + GetSortIndexName(i) + L" ON " + full +
                                                         L"(" + columnList + L")",
                                                     nullptr) != 0;
            }
            m_tableName = tableName;
            m_subName = subName;
            m_open = 1;
            return 1;
        }
        // Create succeeded without leaving the table open, so it is opened here and goes through
        // the same index check as a table that was there from the start.
        if (!m_table->Open()) {
            return 0;
        }
    } else if (!m_table->Open()) {
        return 0;
    }
    // An existing table keeps the indexes it has: building one would hold the database's write lock
    // for seconds on a large month, while the payment service writes.
    if (!sortIndexes.empty()) {
        std::vector<std::wstring> present;
        m_table->GetIndexNames(present);
        // Both sides are lowered, so an index is found even if the database reports its name in
        // another case.
        const auto has = [&](const std::wstring& wanted) {
            const std::wstring name = ToLowerText(wanted);
            return std::any_of(present.begin(), present.end(),
                               [&](const std::wstring& p) { return ToLowerText(p) == name; });
        };
        for (size_t i = 0; i < sortIndexes.size(); i++) {
            if (has(GetSortIndexName(i))) {
                m_sortReady[i] = true;
                continue;
            }
            // A month the previous release opened carries its sort index under the earlier name. It
            // serves the pages when it holds the same columns; the one without TotalAmount too, since
            // only the summary's count reads that column (and asks for the complete index).
            const std::wstring legacy = GetFullTableName() + L"_Sort" + std::to_wstring(i);
            std::wstring have;
            if (!has(legacy) || !m_table->GetIndexColumns(legacy, have)) {
                continue;
            }
            // The wanted list is brought to lower case without spaces before it is compared. With
            // an identity column named ID, "TradeStatus, @ID, TotalAmount" becomes
            // "tradestatus,id,totalamount".
            const std::wstring wanted = ToLowerText(ReplaceAllText(
                ReplaceAllText(sortIndexes[i], L"@ID", m_table->GetIdentityName()), L" ", L""));
            const std::wstring totals = L",totalamount";
            const bool complete = have == wanted;
            // In that example an old index on "tradestatus,id" is accepted as ready but not
            // complete, and one on "tradestatus" alone is refused. The size test comes first
            // because the subtraction after it would wrap around for a shorter list.
            if (complete || (wanted.size() > totals.size() &&
                             wanted.compare(wanted.size() - totals.size(), totals.size(), totals) == 0 &&
                             have == wanted.substr(0, wanted.size() - totals.size()))) {
                m_sortReady[i] = true;
                m_sortComplete[i] = complete;
                // The old name has to be kept, since a hint built from the current naming would
                // name an index that this table does not have.
                m_sortNames[i] = legacy;
            }
        }
    }
    m_tableName = tableName;
    m_subName = subName;
    m_open = 1;
    return 1;
}

// Each part is checked before it is released, so Close can run on an object that is closed or only
// half opened; Open and the destructor rely on this. Clearing the sort lists keeps one month's
// index state from being applied to the next table.
int CMonthTableCore::Close() {
    if (m_table != nullptr) {
        m_table->Close();
        m_table->Uninit();
        m_table.reset();
    }
    if (m_mutex != nullptr) {
        m_mutex->Close();
        m_mutex.reset();
    }
    m_tableName.clear();
    m_subName.clear();
    m_sortReady.clear();
    m_sortComplete.clear();
    m_sortNames.clear();
    m_open = 0;
    return 1;
}

std::wstring CMonthTableCore::GetSortIndexName(size_t index) {
    return GetFullTableName() + L"_Order" + std::to_wstring(index);
}

std::wstring CMonthTableCore::GetSortIndexInUse(size_t index) {
    return index < m_sortNames.size() && !m_sortNames[index].empty() ? m_sortNames[index]
                                                                     : GetSortIndexName(index);
}

// Negative values are read modes that name no sort index, so they need none and count as ready.
bool CMonthTableCore::IsReadReady(int read) const {
    return read < 0 || IsSortIndexReady(static_cast<size_t>(read));
}

// An empty result means a statement without a hint. That is also the answer for a sort index that
// is not ready, because a hint must not name an index that may be absent.
std::wstring CMonthTableCore::HintFor(int read) {
    if (m_table == nullptr || read == MonthRead_Plain) {
        return std::wstring();
    }
    if (read == MonthRead_Scan) {
        return m_table->MakeIndexHint(L"");
    }
    return read >= 0 && IsSortIndexReady(static_cast<size_t>(read))
               ? m_table->MakeIndexHint(GetSortIndexInUse(static_cast<size_t>(read)))
               : std::wstring();
}

std::wstring CMonthTableCore::GetFullTableName() {
    return m_table != nullptr ? m_table->GetFullTableName() : std::wstring();
}

// On success the mutex stays locked, and the caller has to end the read with ReleaseSelect. On
// failure nothing is left locked, so ReleaseSelect must not be called.
int CMonthTableCore::LockAndSelect(const std::wstring& fields, const std::wstring& condition, int offset,
                                   int count, CADORecordset** recordset, int way) {
    if (!m_open || m_mutex == nullptr || m_table == nullptr) {
        return 0;
    }
    if (m_mutex->Lock(INFINITE) != 0) {
        return 0;
    }
    if (!m_table->Select(recordset, DataBaseAccessMode_SQL, fields, HintFor(way), condition, offset, count,
                         L"", 1)) {
        m_mutex->Unlock();
        return 0;
    }
    return 1;
}

// Valid only after a successful LockAndSelect, as neither pointer is checked here. The recordset
// is closed while the mutex is still held, so the next holder does not start with this one open.
void CMonthTableCore::ReleaseSelect(CADORecordset** recordset) {
    m_table->CloseRecordset(recordset);
    m_mutex->Unlock();
}

static void CopyText(const std::wstring& text, wchar_t* target, size_t capacity) {
    if (capacity == 0) {
        return;
    }
    // The capacity counts characters and includes the terminator: a text of 60 characters going
    // into wchar_t[50] is cut to 49, with the zero at index 49. A capacity of 0 has to leave
    // earlier, since capacity - 1 would wrap to a huge size.
    size_t n = std::min(text.size(), capacity - 1);
    wmemcpy(target, text.data(), n);
    target[n] = L'\0';
}

// Fills one struct from the current row. The reads list maps each column to a byte offset and a
// kind, so the kind and the capacity must match the member at that offset. A column missing from
// the recordset is skipped and its member keeps the zero it was allocated with.
void CMonthTableCore::ReadRecord(CADORecordset* recordset, const std::vector<CMonthFieldRead>& reads,
                                 void* record) {
    CADOFields* fields = recordset->GetFields();
    if (fields == nullptr) {
        return;
    }
    auto* base = static_cast<char*>(record);
    // The first column is taken as the identity and stored at offset 0, so a record struct has to
    // begin with an int.
    if (CADOField* id = fields->GetItemByIndex(0)) {
        int value = 0;
        id->GetInt(value);
        *reinterpret_cast<int*>(base) = value;
    }
    for (const auto& read : reads) {
        CADOField* field = fields->GetItemByName(read.column);
        if (field == nullptr) {
            continue;
        }
        char* target = base + read.offset;
        switch (read.kind) {
        case CMonthFieldRead::Text: {
            std::wstring text;
            field->GetString(text);
            CopyText(text, reinterpret_cast<wchar_t*>(target), read.capacity);
            break;
        }
        case CMonthFieldRead::Int: {
            int value = 0;
            field->GetInt(value);
            *reinterpret_cast<int*>(target) = value;
            break;
        }
        case CMonthFieldRead::Double: {
            double value = 0;
            field->GetDouble(value);
            *reinterpret_cast<double*>(target) = value;
            break;
        }
        case CMonthFieldRead::Float: {
            // The value is fetched as a double and narrowed, because the target member holds only
            // four bytes; writing a double there would overrun the next member.
            double value = 0;
            field->GetDouble(value);
            *reinterpret_cast<float*>(target) = static_cast<float>(value);
            break;
        }
        case CMonthFieldRead::DateText: {
            SYSTEMTIME time = {};
            // A date that cannot be read or has year 0 leaves the text empty instead of formatting
            // a meaningless time.
            if (field->GetDateTime(time) && time.wYear != 0) {
                CopyText(FormatDateTime(time, 0), reinterpret_cast<wchar_t*>(target), read.capacity);
            }
            break;
        }
        case CMonthFieldRead::SystemTime: {
            SYSTEMTIME time = {};
            field->GetDateTime(time);
            *reinterpret_cast<SYSTEMTIME*>(target) = time;
            break;
        }
        }
    }
}

CMonthPagePlan CMonthPagePlan::Make(int offset, int count, int total) {
    CMonthPagePlan plan;
    plan.offset = offset;
    plan.count = count;
    // A count of 0 means every row and an offset of 0 has nothing to walk past, so both leave
    // before total is used; ReadRows can therefore pass an unknown total in these cases.
    if (count <= 0 || offset <= 0) {
        return plan;
    }
    if (offset >= total) {
        plan.empty = true;
        return plan;
    }
    // The offset walks every row before the page: from the back half it is shorter to walk from
    // the other end and turn the page around.
    const int behind = total - offset; // the page's rows and every row after them
    // With total 100, offset 60 and count 10, behind is 40, which is less than 70. The plan
    // becomes offset 30 from the other end, and rows 30 to 39 counted from there are rows 69 down
    // to 60. The sum is done in long long so that a large offset and count cannot overflow.
    if (behind < static_cast<long long>(offset) + count) {
        plan.fromEnd = true;
        // The last page may be short: offset 90 and count 20 of 100 rows leave 10, so the plan
        // reads 10 from offset 0. Without this limit the new offset would turn negative.
        plan.count = std::min(count, behind);
        plan.offset = behind - plan.count;
    }
    return plan;
}

// Must be called with the mutex held and the recordset open; it ends both, whether it succeeds or
// fails, so callers must not unlock again. New records are added behind those already in the list,
// and an empty recordset is a success that adds none.
int CMonthTableCore::TakeRecords(CADORecordset** recordset, const std::vector<CMonthFieldRead>& reads,
                                 size_t recordSize, std::vector<void*>& records) {
    const size_t first = records.size();
    int result = 1;
    const int rows = (*recordset)->GetRecordCount();
    if (rows > 0) {
        (*recordset)->MoveFirst();
        for (int i = 0; i < rows; i++) {
            // The zeroed memory matters, because ReadRecord leaves members untouched when it finds
            // no value for them.
            void* record = calloc(1, recordSize);
            if (record == nullptr) {
                // A page cut short is no page: give back what this call read.
                for (size_t k = first; k < records.size(); k++) {
                    free(records[k]);
                }
                records.resize(first);
                result = 0;
                break;
            }
            ReadRecord(*recordset, reads, record);
            records.push_back(record);
            (*recordset)->MoveNext();
        }
    }
    m_table->CloseRecordset(recordset);
    m_mutex->Unlock();
    return result;
}

int CMonthTableCore::ReadRows(const std::wstring& fields, const std::wstring& condition,
                              const std::wstring& orderField, int ascending, int offset, int count,
                              const std::vector<CMonthFieldRead>& reads, size_t recordSize,
                              std::vector<void*>& records, int total, int read) {
    if (!m_open || m_mutex == nullptr || m_table == nullptr) {
        return 0;
    }
    // A month made without the sort index of the order: its page's identities are still found first
    // (the sorter holds the order's value and the identity, not whole rows), in the table's own order.
    if (read >= 0 && !IsReadReady(read)) {
        read = MonthRead_Scan;
    }
    // The total is needed only to decide from which end to walk. A caller that already knows it
    // passes it in and saves this query; a first page needs no total at all.
    if (count > 0 && offset > 0 && total < 0 && !CountRows(condition, &total, read)) {
        return 0;
    }
    const CMonthPagePlan plan = CMonthPagePlan::Make(offset, count, total);
    if (plan.empty) {
        return 1;
    }
    // Reading from the far end needs the opposite order. Any value other than 1 counts as
    // descending here and is turned into 1.
    const int readAscending = plan.fromEnd ? (ascending == 1 ? 0 : 1) : ascending;
    if (m_mutex->Lock(INFINITE) != 0) {
        return 0;
    }
    CADORecordset* recordset = nullptr;
    // Every row at once (no page) is read as one statement.
    const int selected = read == MonthRead_Plain || !fields.empty() || plan.count == 0
                             ? m_table->SelectPage(&recordset, fields, condition, plan.offset, plan.count,
                                                   orderField, readAscending)
                             : m_table->SelectKeyedPage(&recordset, condition, plan.offset, plan.count,
                                                        orderField, readAscending, HintFor(read));
    if (!selected) {
        m_mutex->Unlock();
        return 0;
    }
    const size_t first = records.size();
    if (!TakeRecords(&recordset, reads, recordSize, records)) {
        return 0;
    }
    if (plan.fromEnd) {
        // Only the rows added by this call are turned back into the requested order; records that
        // the caller already had in the list stay where they are.
        std::reverse(records.begin() + static_cast<std::ptrdiff_t>(first), records.end());
    }
    return 1;
}

// Reads a page ordered by a column with few distinct values without walking all rows before it. It
// first counts the rows of each value, works out which values the page touches and at what offset
// inside each, and then reads just those runs. Values that are not whole numbers send the call to
// the plain statement.
int CMonthTableCore::ReadRunRows(const std::wstring& condition, const std::wstring& column, int ascending,
                                 int offset, int count, int countRead,
                                 const std::vector<CMonthFieldRead>& reads, size_t recordSize,
                                 std::vector<void*>& records) {
    if (!m_open || m_mutex == nullptr || m_table == nullptr || offset < 0 || count < 0) {
        return 0;
    }
    // Every row at once: the plain statement.
    if (count == 0) {
        return ReadRows(L"", condition, column, ascending, offset, count, reads, recordSize, records, -1,
                        MonthRead_Plain);
    }
    // A month without the index that counts the runs counts them in the table itself.
    if (!IsReadReady(countRead)) {
        countRead = MonthRead_Scan;
    }
    if (m_mutex->Lock(INFINITE) != 0) {
        return 0;
    }
    struct Group {
        long long value;
        int rows;
    };
    std::vector<Group> groups;
    bool plain = false;
    CADORecordset* recordset = nullptr;
    if (!m_table->SelectGroupCounts(&recordset, column, condition, HintFor(countRead))) {
        m_mutex->Unlock();
        return 0;
    }
    const int rows = recordset->GetRecordCount();
    if (rows > 0) {
        recordset->MoveFirst();
        for (int i = 0; i < rows; i++) {
            // A field lookup rebinds the one field wrapper: each value is read before the next lookup.
            CADOFields* fields = recordset->GetFields();
            CADOField* value = fields != nullptr ? fields->GetItemByName(L"GroupValue") : nullptr;
            std::wstring text;
            const bool haveValue = value != nullptr && value->GetString(text);
            CADOField* size = fields != nullptr ? fields->GetItemByName(L"GroupRows") : nullptr;
            int n = 0;
            // The flag is used rather than a return, because the recordset and the mutex still
            // have to be released after the loop.
            if (!haveValue || size == nullptr || !size->GetInt(n)) {
                plain = true;
                break;
            }
            // A value that is no whole number (a NULL among them) cannot name its run.
            wchar_t* end = nullptr;
            const long long number = wcstoll(text.c_str(), &end, 10);
            // The whole text has to be consumed: "12" passes, while "12.5" stops at the point and
            // leads to the plain statement.
            if (text.empty() || end == nullptr || *end != L'\0') {
                plain = true;
                break;
            }
            groups.push_back({number, n});
            recordset->MoveNext();
        }
    }
    m_table->CloseRecordset(&recordset);
    if (plain) {
        // ReadRows takes the mutex itself, so this call gives it up first.
        m_mutex->Unlock();
        return ReadRows(L"", condition, column, ascending, offset, count, reads, recordSize, records, -1,
                        MonthRead_Plain);
    }
    // The groups have to stand in the page's own order, since the loop below adds up their rows to
    // find where the offset falls.
    std::sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) {
        return ascending == 1 ? a.value < b.value : a.value > b.value;
    });
    // The runs that hold the page: from the value whose rows hold the offset on, each read from the
    // end of its rows that lies nearer.
    std::vector<CPageRun> runs;
    long long before = 0;
    int wanted = count;
    // Take ascending groups 1, 2 and 3 with 5, 10 and 8 rows, offset 12 and count 6. Group 1 is
    // passed over and before becomes 5. Group 2 gives from 7, take 3 and after 0, so its run is
    // read descending from offset 0. Group 3 starts at from 0 and gives the other 3 in the
    // requested direction.
    for (const Group& group : groups) {
        if (wanted == 0) {
            break;
        }
        if (before + group.rows <= offset) {
            before += group.rows;
            continue;
        }
        // Only the first run can start inside its group. For later ones before is already past the
        // offset, and the maximum turns the negative difference into 0.
        const int from = static_cast<int>(std::max<long long>(0, offset - before));
        const int take = std::min(wanted, group.rows - from);
        const int after = group.rows - from - take;
        CPageRun run;
        run.value = group.value;
        run.count = take;
        if (after < from) {
            run.offset = after;
            run.ascending = ascending == 1 ? 0 : 1;
        } else {
            run.offset = from;
            run.ascending = ascending == 1 ? 1 : 0;
        }
        runs.push_back(run);
        wanted -= take;
        before += group.rows;
    }
    // No group reaches the offset, so the page lies behind the last row; that is an empty success,
    // not an error.
    if (runs.empty()) {
        m_mutex->Unlock();
        return 1;
    }
    if (!m_table->SelectRunsPage(&recordset, condition, column, ascending, runs, HintFor(MonthRead_Scan))) {
        m_mutex->Unlock();
        return 0;
    }
    // TakeRecords releases the mutex that has been held since before the groups were counted.
    return TakeRecords(&recordset, reads, recordSize, records);
}

// A closed table or a null count gives 0 without a query. The read mode selects the hint just as
// it does for a page.
int CMonthTableCore::CountRows(const std::wstring& condition, int* count, int read) {
    if (!m_open || m_table == nullptr || count == nullptr) {
        return 0;
    }
    return m_table->Count(L"", HintFor(read), condition, count);
}

// Only the value is quoted; the column is joined in as written and so has to be valid SQL already.
std::wstring MonthEquals(const std::wstring& column, const std::wstring& value) {
    return column + L"=" + QuoteSQLText(value);
}

std::wstring MonthEquals(const std::wstring& column, int value) {
    return column + L"=" + IntToText(value);
}

// Builds one comparison from a code, with the amounts written to two decimals. Code 5 is a range
// that includes both ends, so 10 to 20 also finds rows of exactly 10 and exactly 20; the other
// codes ignore upperAmount. An unknown code gives an empty text, which the caller has to expect
// when it joins conditions.
std::wstring MonthAmountCondition(const std::wstring& column, int code, double amount, double upperAmount) {
    const std::wstring a = DoubleToText(amount, 2);
    switch (code) {
    case 0:
        return column + L"=" + a;
    case 1:
        return column + L"<" + a;
    case 2:
        return column + L"<=" + a;
    case 3:
        return column + L">" + a;
    case 4:
        return column + L">=" + a;
    case 5:
        return column + L">=" + a + L" And " + column + L"<=" + DoubleToText(upperAmount, 2);
    default:
        return std::wstring();
    }
}
