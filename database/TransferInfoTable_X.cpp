/*
 * Searches one merchant's monthly transfers by building SQL conditions and choosing, for each
 * search and order, the index through which the shared core should reach the rows. Open gives the
 * core the columns and the sort indexes, whose positions in the list later serve as the read
 * choice. Each search joins the merchant and time range with its own test in Condition, then goes
 * to a page query or a count. Pages pass through Page, which splits off the orders of few values,
 * except for the search by transfer number, which uses SelectPage. A search and its count build
 * the same condition, so the count can be passed back as the page's total.
 */
#include "database/TransferInfoTable_X.h"

#include "database/DataBaseTableCtrl.h"
#include "database/SQLText.h"
#include "foundation/TextHelpers.h"

#include <cstddef>

namespace {

// The sort indexes, made with a new month: the orders the record window is read in most, each
// followed by the identity (the order of equal values), by the columns of the shared condition and by
// the pay methods and states the window searches by, so that the rows of a page are found in the index
// alone, without reading the rows before it. The begin-time and amount indexes also hold the kind of
// account, so that the rows per value of each order of few values are counted in them.
constexpr int kSortTransferNo = 0, kSortBegin = 1, kSortEnd = 2, kSortAmount = 3;
// The kSort constants are positions in this list, so a new index belongs at the end and a
// reordering has to change the constants too. The amount entry is written as two adjacent literals
// that join into one string, which makes four entries, with TransferAmount at position 3.
const std::vector<const wchar_t*>& SortIndexes() {
    static const std::vector<const wchar_t*> indexes = {
        L"TransferNo,@ID,MerchantID,TransferBeginTime,TransferEndinTime,TransferPayMethod,TransferStatus",
        L"TransferBeginTime,@ID,MerchantID,TransferEndinTime,TransferPayMethod,TransferStatus,TransferType",
        L"TransferEndinTime,@ID,MerchantID,TransferBeginTime,TransferPayMethod,TransferStatus",
        L"TransferAmount,@ID,MerchantID,TransferBeginTime,TransferEndinTime,TransferPayMethod,TransferStatus,"
        L"TransferType",
    };
    return indexes;
}

// The orders of few values (pay methods, states, kinds of account): their pages are read value by
// value, the rows of each value counted through the index that holds the search's condition.
bool IsRunOrder(const std::wstring& orderField) {
    // Compared in lower case, so TransferStatus and transferstatus take the same path. A name with
    // a table prefix would not match and would be read as an ordinary order.
    const std::wstring field = ToLowerText(orderField);
    return field == L"transferpaymethod" || field == L"transferstatus" || field == L"transfertype";
}

// The way to a page whose condition the sort indexes hold (the shared condition alone or with a
// pay method or a state): the sort index of its order, or the table's own order (the identity, and
// the orders without an index).
int OrderRead(const std::wstring& orderField) {
    // The result is either a position in SortIndexes or a MonthRead value, both carried in one
    // int, so the two sets of numbers must not overlap. TransferAmount, for example, gives 3.
    const std::wstring field = ToLowerText(orderField);
    if (field == L"transferno")
        return kSortTransferNo;
    if (field == L"transferbegintime")
        return kSortBegin;
    if (field == L"transferendintime")
        return kSortEnd;
    if (field == L"transferamount")
        return kSortAmount;
    // Orders such as TransferDesc end here, as does an empty order field. The orders of few values
    // do too, but Page does not use the read choice for them.
    return MonthRead_Scan;
}

// Names and text widths here have to agree with Reads, and the index entries and conditions use
// the same names. The list is built at the first call and lives until the program ends, so the
// reference stays valid.
const std::vector<CMonthColumnSpec>& Columns() {
    static const std::vector<CMonthColumnSpec> columns = {
        {L"MerchantID", DataBaseColumnType_VarChar, 50},
        {L"TransferNo", DataBaseColumnType_VarChar, 50},
        {L"TransferPayMethod", DataBaseColumnType_Integer, 0},
        {L"TransferAmount", DataBaseColumnType_Double, 0},
        {L"TransferDesc", DataBaseColumnType_VarChar, 100},
        {L"TransferType", DataBaseColumnType_Integer, 0},
        {L"TransferBankType", DataBaseColumnType_Integer, 0},
        {L"TransferAccount", DataBaseColumnType_VarChar, 100},
        {L"TransferRealName", DataBaseColumnType_VarChar, 80},
        {L"TransferBeginTime", DataBaseColumnType_DateTime, 0},
        {L"TransferEndinTime", DataBaseColumnType_DateTime, 0},
        {L"TransferExpire", DataBaseColumnType_Integer, 0},
        {L"TransferToken", DataBaseColumnType_VarChar, 50},
        {L"TransferStatus", DataBaseColumnType_Integer, 0},
    };
    return columns;
}

// Each entry pairs a column with a byte offset in the record, so the kind has to fit the member's
// type: the two times are read as SystemTime, the amount as Double. A column added to the table
// reaches the record only when it is listed here as well.
const std::vector<CMonthFieldRead>& Reads() {
    using R = TransferInfoRecord;
    static const std::vector<CMonthFieldRead> reads = {
        {L"MerchantID", CMonthFieldRead::Text, offsetof(R, MerchantID), 50},
        {L"TransferNo", CMonthFieldRead::Text, offsetof(R, TransferNo), 50},
        {L"TransferPayMethod", CMonthFieldRead::Int, offsetof(R, TransferPayMethod), 0},
        {L"TransferAmount", CMonthFieldRead::Double, offsetof(R, TransferAmount), 0},
        {L"TransferDesc", CMonthFieldRead::Text, offsetof(R, TransferDesc), 100},
        {L"TransferType", CMonthFieldRead::Int, offsetof(R, TransferType), 0},
        {L"TransferBankType", CMonthFieldRead::Int, offsetof(R, TransferBankType), 0},
        {L"TransferAccount", CMonthFieldRead::Text, offsetof(R, TransferAccount), 100},
        {L"TransferRealName", CMonthFieldRead::Text, offsetof(R, TransferRealName), 80},
        {L"TransferBeginTime", CMonthFieldRead::SystemTime, offsetof(R, TransferBeginTime), 0},
        {L"TransferEndinTime", CMonthFieldRead::SystemTime, offsetof(R, TransferEndinTime), 0},
        {L"TransferExpire", CMonthFieldRead::Int, offsetof(R, TransferExpire), 0},
        {L"TransferToken", CMonthFieldRead::Text, offsetof(R, TransferToken), 50},
        {L"TransferStatus", CMonthFieldRead::Int, offsetof(R, TransferStatus), 0},
    };
    return reads;
}

} // namespace

CTransferInfoTable_X::CTransferInfoTable_X() = default;

CTransferInfoTable_X::~CTransferInfoTable_X() {
    // Runs even when the caller has closed the table before or never opened it.
    Close();
}

std::wstring CTransferInfoTable_X::MakeTableName(std::wstring merchantId, int year, int month,
                                                 std::wstring& tableName, std::wstring& subName) {
    return CMonthTableCore::MakeTableName(L"TransferInfo_", merchantId, year, month, tableName, subName);
}

int CTransferInfoTable_X::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    // The sort indexes are passed in the order the kSort constants count on; the read choices
    // given to the core later refer to this list.
    return m_core.Open(connection, tableName, subName, L"TransferInfoTable", Columns(),
                       {L"TransferNo", L"MerchantID,TransferNo"}, SortIndexes());
}

int CTransferInfoTable_X::Close() {
    return m_core.Close();
}

// Makes no table: it only reports whether Open left the core open, 1 or 0.
int CTransferInfoTable_X::CreateMonthTable() {
    return m_core.IsOpen() ? 1 : 0;
}

std::wstring CTransferInfoTable_X::GetFullTableName() {
    return m_core.GetFullTableName();
}

// Both ends of the range are included, but they test different columns: a transfer must begin and
// end within it. One that begins at 23:50 and ends at 00:10 is in neither day's range, and a row
// whose end time is null is left out as well. The times go into the SQL as quoted text without a
// check of their form, and the result is 1 in every case.
int CTransferInfoTable_X::MakeBaseCondition(std::wstring merchantId, std::wstring beginTime,
                                            std::wstring endTime, std::wstring& condition) {
    condition = MonthEquals(L"MerchantID", merchantId) + L" And TransferBeginTime>=" +
                QuoteSQLText(beginTime) + L" And TransferEndinTime<=" + QuoteSQLText(endTime);
    return 1;
}

// Joins the extra test without brackets, so one that holds a bare Or has to bring its own;
// otherwise the Or would let in rows of other merchants or times.
std::wstring CTransferInfoTable_X::Condition(const std::wstring& merchantId, const std::wstring& beginTime,
                                             const std::wstring& endTime, const std::wstring& extra) {
    std::wstring condition;
    MakeBaseCondition(merchantId, beginTime, endTime, condition);
    // An empty extra means the shared condition alone. Without this test the text would end in
    // And, which is not valid SQL.
    if (!extra.empty()) {
        condition += L" And " + extra;
    }
    return condition;
}

// Takes a finished condition and names no index, so it suits conditions the sort indexes were not
// chosen for. Unlike Page, it reads an order of few values as an ordinary order.
int CTransferInfoTable_X::SelectPage(std::wstring condition, std::wstring orderField, int ascending,
                                     int offset, int count, std::vector<TransferInfoRecord*>* records,
                                     int total) {
    return m_core.ReadRecords(L"", condition, orderField, ascending, offset, count, Reads(), records, total);
}

int CTransferInfoTable_X::Page(const std::wstring& condition, const std::wstring& orderField, int ascending,
                               int offset, int count, std::vector<TransferInfoRecord*>* records, int total,
                               int read, int countRead) {
    // Only one of the two read choices is used per call. Here countRead picks the index for
    // counting the rows of each value, while total and read are ignored; below, total and read
    // count and countRead is ignored.
    if (IsRunOrder(orderField)) {
        return m_core.ReadRunRecords(condition, orderField, ascending, offset, count, countRead, Reads(),
                                     records);
    }
    return m_core.ReadRecords(L"", condition, orderField, ascending, offset, count, Reads(), records, total,
                              read);
}

int CTransferInfoTable_X::SelectPageAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                                        std::wstring orderField, int ascending, int offset, int count,
                                        std::vector<TransferInfoRecord*>* records, int total) {
    // Order and count choose separately. TransferAmount reads through index 3, TransferDesc
    // through the table's own order, and TransferStatus takes the value-by-value path, counting
    // through the begin-time index. That index holds the whole shared condition and all three
    // columns of few values.
    return Page(Condition(merchantId, beginTime, endTime, L""), orderField, ascending, offset, count, records,
                total, OrderRead(orderField), kSortBegin);
}

int CTransferInfoTable_X::CountAll(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                                   int* count) {
    // Same condition as SelectPageAll, so this count is a valid total for its pages as long as the
    // inputs are equal.
    return m_core.CountRows(Condition(merchantId, beginTime, endTime, L""), count, kSortBegin);
}

int CTransferInfoTable_X::SelectPageByTransferNo(std::wstring merchantId, std::wstring beginTime,
                                                 std::wstring endTime, std::wstring transferNo,
                                                 std::wstring orderField, int ascending, int offset,
                                                 int count, std::vector<TransferInfoRecord*>* records,
                                                 int total) {
    // The column carries the full table name, which comes from the core, so the table has to be
    // open before the condition is built. No index is named here, and the order is passed on
    // unchanged whatever column it names.
    return SelectPage(Condition(merchantId, beginTime, endTime,
                                MonthEquals(GetFullTableName() + L".TransferNo", transferNo)),
                      orderField, ascending, offset, count, records, total);
}

int CTransferInfoTable_X::CountByTransferNo(std::wstring merchantId, std::wstring beginTime,
                                            std::wstring endTime, std::wstring transferNo, int* count) {
    // Builds the condition exactly as the page query does, prefix included; keep the two alike, or
    // the total will not fit the pages.
    return m_core.CountRows(Condition(merchantId, beginTime, endTime,
                                      MonthEquals(GetFullTableName() + L".TransferNo", transferNo)),
                            count);
}

int CTransferInfoTable_X::SelectPageByPayMethod(std::wstring merchantId, std::wstring beginTime,
                                                std::wstring endTime, int payMethod, std::wstring orderField,
                                                int ascending, int offset, int count,
                                                std::vector<TransferInfoRecord*>* records, int total) {
    // All four sort indexes hold TransferPayMethod, so the extra test does not force a read of the
    // rows, and the index can still be chosen by the order alone.
    return Page(Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferPayMethod", payMethod)),
                orderField, ascending, offset, count, records, total, OrderRead(orderField), kSortBegin);
}

int CTransferInfoTable_X::CountByPayMethod(std::wstring merchantId, std::wstring beginTime,
                                           std::wstring endTime, int payMethod, int* count) {
    return m_core.CountRows(
        Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferPayMethod", payMethod)), count,
        kSortBegin);
}

int CTransferInfoTable_X::SelectPageByAmount(std::wstring merchantId, std::wstring beginTime,
                                             std::wstring endTime, int amountCondition, double amount,
                                             double upperAmount, std::wstring orderField, int ascending,
                                             int offset, int count, std::vector<TransferInfoRecord*>* records,
                                             int total) {
    std::wstring extra = MonthAmountCondition(L"TransferAmount", amountCondition, amount, upperAmount);
    // An empty text means no amount test could be made from these inputs. Going on would drop the
    // filter and return every transfer in the range, so the search ends with 0 and leaves records
    // untouched.
    if (extra.empty()) {
        return 0;
    }
    // TransferAmount is held only by index 3, so that index is used whatever the order: a page
    // ordered by TransferBeginTime still reads through it instead of index 1. It also holds
    // TransferType, so the value-by-value orders can be counted in it.
    return Page(Condition(merchantId, beginTime, endTime, extra), orderField, ascending, offset, count,
                records, total, kSortAmount, kSortAmount);
}

int CTransferInfoTable_X::CountByAmount(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                                        int amountCondition, double amount, double upperAmount, int* count) {
    std::wstring extra = MonthAmountCondition(L"TransferAmount", amountCondition, amount, upperAmount);
    // Refuses the same inputs as SelectPageByAmount and leaves count unwritten, so callers have to
    // look at the result before using it.
    if (extra.empty()) {
        return 0;
    }
    return m_core.CountRows(Condition(merchantId, beginTime, endTime, extra), count, kSortAmount);
}

int CTransferInfoTable_X::SelectPageByAccount(std::wstring merchantId, std::wstring beginTime,
                                              std::wstring endTime, std::wstring account,
                                              std::wstring orderField, int ascending, int offset, int count,
                                              std::vector<TransferInfoRecord*>* records, int total) {
    // No sort index holds TransferAccount, so a search through one would have to fetch each row to
    // test it. Both the page and the value counts use the scan instead.
    return Page(Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferAccount", account)),
                orderField, ascending, offset, count, records, total, MonthRead_Scan, MonthRead_Scan);
}

int CTransferInfoTable_X::CountByAccount(std::wstring merchantId, std::wstring beginTime,
                                         std::wstring endTime, std::wstring account, int* count) {
    // Scans for the same reason as the page query: the account is in none of the indexes.
    return m_core.CountRows(
        Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferAccount", account)), count,
        MonthRead_Scan);
}

int CTransferInfoTable_X::SelectPageByStatus(std::wstring merchantId, std::wstring beginTime,
                                             std::wstring endTime, int status, std::wstring orderField,
                                             int ascending, int offset, int count,
                                             std::vector<TransferInfoRecord*>* records, int total) {
    // The begin-time index holds TransferStatus and TransferType together, so a page ordered by
    // type can be counted per value under this filter. The transfer-number and end-time indexes
    // lack the type and could not serve here.
    return Page(Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferStatus", status)), orderField,
                ascending, offset, count, records, total, OrderRead(orderField), kSortBegin);
}

int CTransferInfoTable_X::CountByStatus(std::wstring merchantId, std::wstring beginTime, std::wstring endTime,
                                        int status, int* count) {
    // Counts through the begin-time index whatever order the pages use, since the order does not
    // change the number of rows.
    return m_core.CountRows(Condition(merchantId, beginTime, endTime, MonthEquals(L"TransferStatus", status)),
                            count, kSortBegin);
}
