/*
 * Searches, counts and totals the trades of one merchant in one month's table. Open hands the
 * column list and the indexes to CMonthTableCore, which runs the statements; it must succeed
 * before the searches are used. A search joins the shared merchant, product and time condition
 * with at most one further test, then picks a way of reading: a position in SortIndexes or a
 * MonthRead value. Page sends it on to the core's run reading or its ordinary reading, and the
 * matching count method builds the same condition so that page and count agree. The two statistics
 * methods skip Page and let the database sum in one statement.
 */
#include "database/TradeInfoTable_X.h"

#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseTableCtrl.h"
#include "database/SQLText.h"
#include "foundation/TextHelpers.h"

#include <cstddef>
#include <type_traits>

namespace {

const wchar_t* const kPrefix = L"TradeInfo_";
const wchar_t* const kMutexLabel = L"TradeInfoTable";

// Built at the first call and shared by all objects of the class. Text columns carry their length;
// numbers and times carry 0. A new column reaches the records only when Reads names it too.
const std::vector<CMonthColumnSpec>& Columns() {
    static const std::vector<CMonthColumnSpec> columns = {
        {L"MerchantID", DataBaseColumnType_VarChar, 50},
        {L"TradeNo", DataBaseColumnType_VarChar, 50},
        {L"TradeName", DataBaseColumnType_VarChar, 120},
        {L"TradePromotion", DataBaseColumnType_VarChar, 120},
        {L"TradeProduct", DataBaseColumnType_VarChar, 500},
        {L"TradeStoreID", DataBaseColumnType_VarChar, 30},
        {L"TradeOperatorID", DataBaseColumnType_VarChar, 30},
        {L"TradeTerminalID", DataBaseColumnType_VarChar, 30},
        {L"OrigalPrice", DataBaseColumnType_Double, 0},
        {L"OfferAmount", DataBaseColumnType_Double, 0},
        {L"TradeAmount", DataBaseColumnType_Double, 0},
        {L"TradeCurrency", DataBaseColumnType_Integer, 0},
        {L"TradeClientIP", DataBaseColumnType_VarChar, 20},
        {L"TradeGuestMobile", DataBaseColumnType_VarChar, 20},
        {L"TradeGuestAddress", DataBaseColumnType_VarChar, 100},
        {L"TradeGuestRemarks", DataBaseColumnType_VarChar, 200},
        {L"TradeBeginTime", DataBaseColumnType_DateTime, 0},
        {L"TradeEndinTime", DataBaseColumnType_DateTime, 0},
        {L"TradeExpire", DataBaseColumnType_Integer, 0},
        {L"TradePayMode", DataBaseColumnType_Integer, 0},
        {L"TradePayMethod", DataBaseColumnType_Integer, 0},
        {L"TradeCustomParam", DataBaseColumnType_VarChar, 500},
        {L"TradeStatus", DataBaseColumnType_Integer, 0},
        {L"TradeReturnURL", DataBaseColumnType_VarChar, 300},
        {L"TradeLink", DataBaseColumnType_VarChar, 300},
        {L"TotalAmount", DataBaseColumnType_Double, 0},
        {L"TradeToken", DataBaseColumnType_VarChar, 50},
        {L"TradeBuyer", DataBaseColumnType_VarChar, 130},
        {L"TradeNotifyURL", DataBaseColumnType_VarChar, 300},
        {L"TradeOption", DataBaseColumnType_VarChar, 50},
    };
    return columns;
}

// The sort indexes, made with a new month: the orders the record window is read in most, each
// followed by the identity (the order of equal values), by the columns of the shared condition and by
// the states, pay methods and pay modes the window searches and sorts by, so that the rows of a page
// are found in the index alone, without reading the rows before it. The begin-time index also holds
// the amount paid, so that the month's and a day's totals are read from it alone.
constexpr int kSortTradeNo = 0, kSortBegin = 1, kSortEnd = 2, kSortAmount = 3;
// The kSort constants are positions in this list, so kSortAmount = 3 means the fourth string, the
// one led by TradeAmount. Inserting or moving an entry without changing the constants would send
// searches to the wrong index.
const std::vector<const wchar_t*>& SortIndexes() {
    static const std::vector<const wchar_t*> indexes = {
        L"TradeNo,@ID,MerchantID,TradeBeginTime,TradeEndinTime,TradeStatus,TradePayMethod,TradePayMode",
        L"TradeBeginTime,@ID,MerchantID,TradeEndinTime,TradeStatus,TradePayMethod,TradePayMode,TotalAmount",
        L"TradeEndinTime,@ID,MerchantID,TradeBeginTime,TradeStatus,TradePayMethod,TradePayMode",
        L"TradeAmount,@ID,MerchantID,TradeBeginTime,TradeEndinTime,TradeStatus,TradePayMethod,TradePayMode",
    };
    return indexes;
}

// The orders of few values (states, pay methods, pay modes): their pages are read value by value,
// the rows of each value counted through the index that holds the search's condition.
bool IsRunOrder(const std::wstring& orderField) {
    // Lower case on both sides lets callers write the field in any case; the names compared with
    // must therefore stay in lower case.
    const std::wstring field = ToLowerText(orderField);
    return field == L"tradepaymethod" || field == L"tradepaymode" || field == L"tradestatus";
}

// The way to a page whose condition the sort indexes hold: the sort index of its order, or the
// table's own order (the identity, and the orders without an index).
int OrderRead(const std::wstring& orderField) {
    // For example, TradeBeginTime in any case gives kSortBegin, while TradeName matches none of
    // the tests and falls through to MonthRead_Scan.
    const std::wstring field = ToLowerText(orderField);
    if (field == L"tradeno")
        return kSortTradeNo;
    if (field == L"tradebegintime")
        return kSortBegin;
    if (field == L"tradeendintime")
        return kSortEnd;
    if (field == L"tradeamount")
        return kSortAmount;
    return MonthRead_Scan;
}

// The way to a page, and to the count, of a family whose condition the sort indexes hold (the
// shared condition alone or with a state, a pay method or a pay mode). A product is found in a
// column no index holds: a search by product reads the rows in their own order.
int PageRead(const std::wstring& productId, const std::wstring& orderField) {
    // The word ALL is compared exactly, case included, and MakeBaseCondition uses the same test to
    // leave out the product. Both must agree: with a product in the condition, the sort indexes
    // lack a column that has to be checked.
    return productId == L"ALL" ? OrderRead(orderField) : MonthRead_Scan;
}
int CountRead(const std::wstring& productId) {
    // A count has no order, so one index serves every order. The begin-time index holds all
    // columns of the shared condition, and its leading column is the one bounded by beginTime.
    return productId == L"ALL" ? kSortBegin : MonthRead_Scan;
}

// One name serves as column name and as member of TradeInfoRecord, so the two must be spelled
// alike. The last value is the room in characters, not bytes: a member declared as wchar_t[50]
// gives 50. The member must be an array, since a pointer would give the size of the pointer.
#define TEXT_FIELD(name)                                                                                     \
    {                                                                                                        \
        L## #name, CMonthFieldRead::Text, offsetof(TradeInfoRecord, name),                                   \
            sizeof(TradeInfoRecord::name) / sizeof(wchar_t)                                                  \
    }
// Only the offset is kept, not the member's type, so kind has to match the member: Int for an int,
// Double for a double. The 0 stands where text fields give their room.
#define NUMBER_FIELD(name, kind)                                                                             \
    { L## #name, CMonthFieldRead::kind, offsetof(TradeInfoRecord, name), 0 }

// Maps columns to places in TradeInfoRecord for the core to fill. TradeProduct is a column that
// can be searched but is not listed here, so it is not filled in by these reads. The two times are
// written out by hand because they use DateText, with 30 as their length.
const std::vector<CMonthFieldRead>& Reads() {
    static const std::vector<CMonthFieldRead> reads = {
        TEXT_FIELD(MerchantID),
        TEXT_FIELD(TradeNo),
        TEXT_FIELD(TradeName),
        TEXT_FIELD(TradePromotion),
        TEXT_FIELD(TradeStoreID),
        TEXT_FIELD(TradeOperatorID),
        TEXT_FIELD(TradeTerminalID),
        NUMBER_FIELD(OrigalPrice, Double),
        NUMBER_FIELD(OfferAmount, Double),
        NUMBER_FIELD(TradeAmount, Double),
        NUMBER_FIELD(TradeCurrency, Int),
        TEXT_FIELD(TradeClientIP),
        TEXT_FIELD(TradeGuestMobile),
        TEXT_FIELD(TradeGuestAddress),
        TEXT_FIELD(TradeGuestRemarks),
        {L"TradeBeginTime", CMonthFieldRead::DateText, offsetof(TradeInfoRecord, TradeBeginTime), 30},
        {L"TradeEndinTime", CMonthFieldRead::DateText, offsetof(TradeInfoRecord, TradeEndinTime), 30},
        NUMBER_FIELD(TradeExpire, Int),
        NUMBER_FIELD(TradePayMode, Int),
        NUMBER_FIELD(TradePayMethod, Int),
        NUMBER_FIELD(TradeStatus, Int),
        TEXT_FIELD(TradeLink),
        NUMBER_FIELD(TotalAmount, Double),
        TEXT_FIELD(TradeToken),
        TEXT_FIELD(TradeBuyer),
        TEXT_FIELD(TradeCustomParam),
        TEXT_FIELD(TradeNotifyURL),
        TEXT_FIELD(TradeReturnURL),
        TEXT_FIELD(TradeOption),
    };
    return reads;
}

} // namespace

CTradeInfoTable_X::CTradeInfoTable_X() = default;

// Covers owners that never call Close; for those that do, the core's Close runs a second time
// here.
CTradeInfoTable_X::~CTradeInfoTable_X() {
    Close();
}

std::wstring CTradeInfoTable_X::MakeTableName(std::wstring merchantId, int year, int month,
                                              std::wstring& tableName, std::wstring& subName) {
    return CMonthTableCore::MakeTableName(kPrefix, merchantId, year, month, tableName, subName);
}

// The list with TradeNo and MerchantID,TradeNo is an argument of its own, apart from the sort
// indexes, so its entries do not count in the kSort positions.
int CTradeInfoTable_X::Open(CDataBaseCtrl* connection, std::wstring tableName, std::wstring subName) {
    m_connection = connection;
    return m_core.Open(connection, tableName, subName, kMutexLabel, Columns(),
                       {L"TradeNo", L"MerchantID,TradeNo"}, SortIndexes());
}

int CTradeInfoTable_X::Close() {
    return m_core.Close();
}

int CTradeInfoTable_X::CreateMonthTable() {
    // Open creates a missing month's table; asking again opens the same table.
    return m_core.IsOpen() ? 1 : 0;
}

std::wstring CTradeInfoTable_X::GetFullTableName() {
    return m_core.GetFullTableName();
}

int CTradeInfoTable_X::MakeBaseCondition(std::wstring merchantId, std::wstring productId,
                                         std::wstring beginTime, std::wstring endTime,
                                         std::wstring& condition) {
    // Assigns rather than appends, so whatever the caller's string held is lost.
    condition = MonthEquals(L"MerchantID", merchantId);
    if (productId != L"ALL") {
        condition += L" And TradeProduct LIKE " + MakeSQLContainsPattern(productId);
    }
    // A trade has to lie wholly inside the range: one begun before endTime but ended after it is
    // left out. A row whose end time is NULL is left out as well, since a SQL comparison with NULL
    // is not true.
    condition += L" And TradeBeginTime>=" + QuoteSQLText(beginTime);
    condition += L" And TradeEndinTime<=" + QuoteSQLText(endTime);
    return 1;
}

// The extra test comes without a leading And. It is joined without brackets, so a test that
// contains Or must bring its own; otherwise the Or would let in rows outside the merchant and time
// range.
std::wstring CTradeInfoTable_X::Condition(const std::wstring& merchantId, const std::wstring& productId,
                                          const std::wstring& beginTime, const std::wstring& endTime,
                                          const std::wstring& extra) {
    std::wstring condition;
    MakeBaseCondition(merchantId, productId, beginTime, endTime, condition);
    if (!extra.empty()) {
        condition += L" And " + extra;
    }
    return condition;
}

// Takes a condition the caller has already finished and gives the core no way of reading, unlike
// Page.
int CTradeInfoTable_X::SelectPage(std::wstring condition, std::wstring orderField, int ascending, int offset,
                                  int count, std::vector<TradeInfoRecord*>* records, int total) {
    return m_core.ReadRecords(L"", condition, orderField, ascending, offset, count, Reads(), records, total);
}

// The read value is for fetching rows in order, countRead for counting them. An order by
// TradeStatus with countRead kSortBegin goes to ReadRunRecords, which counts the rows of each
// state through that index and takes neither total nor read. An order by TradeName goes to
// ReadRecords with both.
int CTradeInfoTable_X::Page(const std::wstring& condition, const std::wstring& orderField, int ascending,
                            int offset, int count, std::vector<TradeInfoRecord*>* records, int total,
                            int read, int countRead) {
    if (countRead != MonthRead_Plain && IsRunOrder(orderField)) {
        return m_core.ReadRunRecords(condition, orderField, ascending, offset, count, countRead, Reads(),
                                     records);
    }
    return m_core.ReadRecords(L"", condition, orderField, ascending, offset, count, Reads(), records, total,
                              read);
}

// With product ALL and an order by TradeNo, rows are read through kSortTradeNo and counted through
// kSortBegin; with any other product both become MonthRead_Scan. CountAll with the same first four
// arguments counts the rows that total refers to.
int CTradeInfoTable_X::SelectPageAll(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                     std::wstring endTime, std::wstring orderField, int ascending, int offset,
                                     int count, std::vector<TradeInfoRecord*>* records, int total) {
    return Page(Condition(merchantId, productId, beginTime, endTime, L""), orderField, ascending, offset,
                count, records, total, PageRead(productId, orderField), CountRead(productId));
}

// Must keep the condition of SelectPageAll, or the count would no longer describe the rows being
// paged.
int CTradeInfoTable_X::CountAll(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                std::wstring endTime, int* count) {
    return m_core.CountRows(Condition(merchantId, productId, beginTime, endTime, L""), count,
                            CountRead(productId));
}

// The column is qualified with the full table name, which comes from the core, so the table has to
// be open when the condition is made. No way of reading is passed, so the defaults declared for
// Page apply.
int CTradeInfoTable_X::SelectPageByTradeNo(std::wstring merchantId, std::wstring productId,
                                           std::wstring beginTime, std::wstring endTime, std::wstring tradeNo,
                                           std::wstring orderField, int ascending, int offset, int count,
                                           std::vector<TradeInfoRecord*>* records, int total) {
    return Page(Condition(merchantId, productId, beginTime, endTime,
                          MonthEquals(GetFullTableName() + L".TradeNo", tradeNo)),
                orderField, ascending, offset, count, records, total);
}

// Uses the same qualified test as SelectPageByTradeNo and likewise leaves the way of reading to
// the default.
int CTradeInfoTable_X::CountByTradeNo(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                      std::wstring endTime, std::wstring tradeNo, int* count) {
    return m_core.CountRows(Condition(merchantId, productId, beginTime, endTime,
                                      MonthEquals(GetFullTableName() + L".TradeNo", tradeNo)),
                            count);
}

// TradePayMethod is in every sort index, so adding this test does not change which index fits: the
// order and the product decide, as in SelectPageAll. Here payMethod 0 is searched for as a value,
// whereas GetTradeStatistics takes 0 as no filter.
int CTradeInfoTable_X::SelectPageByPayMethod(std::wstring merchantId, std::wstring productId,
                                             std::wstring beginTime, std::wstring endTime, int payMethod,
                                             std::wstring orderField, int ascending, int offset, int count,
                                             std::vector<TradeInfoRecord*>* records, int total) {
    return Page(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradePayMethod", payMethod)),
        orderField, ascending, offset, count, records, total, PageRead(productId, orderField),
        CountRead(productId));
}

// The count goes through the begin-time index even when the page uses another one; only the
// condition has to be the same for the numbers to agree.
int CTradeInfoTable_X::CountByPayMethod(std::wstring merchantId, std::wstring productId,
                                        std::wstring beginTime, std::wstring endTime, int payMethod,
                                        int* count) {
    return m_core.CountRows(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradePayMethod", payMethod)),
        count, CountRead(productId));
}

// Works like the pay method search, since TradePayMode is also held by every sort index.
int CTradeInfoTable_X::SelectPageByPayMode(std::wstring merchantId, std::wstring productId,
                                           std::wstring beginTime, std::wstring endTime, int payMode,
                                           std::wstring orderField, int ascending, int offset, int count,
                                           std::vector<TradeInfoRecord*>* records, int total) {
    return Page(Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradePayMode", payMode)),
                orderField, ascending, offset, count, records, total, PageRead(productId, orderField),
                CountRead(productId));
}

// Counts the rows of SelectPageByPayMode; a change to one condition has to be made in the other.
int CTradeInfoTable_X::CountByPayMode(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                      std::wstring endTime, int payMode, int* count) {
    return m_core.CountRows(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradePayMode", payMode)), count,
        CountRead(productId));
}

// Every state is matched literally, 10 included, whereas GetTradeStatistics takes 10 as no filter.
int CTradeInfoTable_X::SelectPageByStatus(std::wstring merchantId, std::wstring productId,
                                          std::wstring beginTime, std::wstring endTime, int status,
                                          std::wstring orderField, int ascending, int offset, int count,
                                          std::vector<TradeInfoRecord*>* records, int total) {
    return Page(Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradeStatus", status)),
                orderField, ascending, offset, count, records, total, PageRead(productId, orderField),
                CountRead(productId));
}

// Shares its condition with SelectPageByStatus, and reads through an index only when the product
// is ALL.
int CTradeInfoTable_X::CountByStatus(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                     std::wstring endTime, int status, int* count) {
    return m_core.CountRows(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradeStatus", status)), count,
        CountRead(productId));
}

// No sort index holds TradeGuestMobile, so the scan is asked for whatever the product and order
// are. An order by state, pay method or pay mode still takes the run reading in Page, with the
// scan as its way of counting.
int CTradeInfoTable_X::SelectPageByGuestMobile(std::wstring merchantId, std::wstring productId,
                                               std::wstring beginTime, std::wstring endTime,
                                               std::wstring mobile, std::wstring orderField, int ascending,
                                               int offset, int count, std::vector<TradeInfoRecord*>* records,
                                               int total) {
    return Page(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradeGuestMobile", mobile)),
        orderField, ascending, offset, count, records, total, MonthRead_Scan, MonthRead_Scan);
}

// Scans for the same reason as SelectPageByGuestMobile: the mobile number has to be checked in the
// row itself.
int CTradeInfoTable_X::CountByGuestMobile(std::wstring merchantId, std::wstring productId,
                                          std::wstring beginTime, std::wstring endTime, std::wstring mobile,
                                          int* count) {
    return m_core.CountRows(
        Condition(merchantId, productId, beginTime, endTime, MonthEquals(L"TradeGuestMobile", mobile)), count,
        MonthRead_Scan);
}

int CTradeInfoTable_X::SelectPageByAmount(std::wstring merchantId, std::wstring productId,
                                          std::wstring beginTime, std::wstring endTime, int amountCondition,
                                          double amount, double upperAmount, std::wstring orderField,
                                          int ascending, int offset, int count,
                                          std::vector<TradeInfoRecord*>* records, int total) {
    std::wstring extra = MonthAmountCondition(L"TradeAmount", amountCondition, amount, upperAmount);
    // No text means that no test could be made from amountCondition. Going on would drop the
    // amount filter and return every trade of the range, so the search stops with 0 and leaves
    // records untouched.
    if (extra.empty()) {
        return 0;
    }
    // Only the amount index holds TradeAmount, so it is chosen by the condition and not by the
    // order: a page ordered by TradeBeginTime uses it too. The same value serves as read and
    // countRead.
    const int read = productId == L"ALL" ? kSortAmount : MonthRead_Scan;
    return Page(Condition(merchantId, productId, beginTime, endTime, extra), orderField, ascending, offset,
                count, records, total, read, read);
}

int CTradeInfoTable_X::CountByAmount(std::wstring merchantId, std::wstring productId, std::wstring beginTime,
                                     std::wstring endTime, int amountCondition, double amount,
                                     double upperAmount, int* count) {
    std::wstring extra = MonthAmountCondition(L"TradeAmount", amountCondition, amount, upperAmount);
    // As in SelectPageByAmount, a missing test ends the call with 0, and count is not written.
    if (extra.empty()) {
        return 0;
    }
    return m_core.CountRows(Condition(merchantId, productId, beginTime, endTime, extra), count,
                            productId == L"ALL" ? kSortAmount : MonthRead_Scan);
}

// The number of trade numbers does not limit the page: offset and count still apply to the rows
// found, and trades outside the merchant, product or time range are dropped even when listed.
int CTradeInfoTable_X::SelectByTradeNoList(std::wstring merchantId, std::wstring productId,
                                           std::wstring beginTime, std::wstring endTime,
                                           std::vector<std::wstring> tradeNos, std::wstring orderField,
                                           int ascending, int offset, int count,
                                           std::vector<TradeInfoRecord*>* records) {
    if (!m_core.IsOpen() || records == nullptr) {
        return 0;
    }
    // Nothing asked for is a success with no rows. The early return is also needed because an
    // empty IN () is not valid SQL.
    if (tradeNos.empty()) {
        return 1;
    }
    std::wstring list;
    for (const auto& no : tradeNos) {
        // The comma goes in front of each entry but the first, so A1 and B2 become two quoted
        // texts with one comma between them and none at the end.
        list += (list.empty() ? L"" : L",") + QuoteSQLText(no);
    }
    return Page(Condition(merchantId, productId, beginTime, endTime,
                          GetFullTableName() + L".TradeNo IN (" + list + L")"),
                orderField, ascending, offset, count, records);
}

int CTradeInfoTable_X::GetTradeStatistics(std::wstring merchantId, std::wstring beginTime,
                                          std::wstring endTime, int payMethod, int status, int* tradeCount,
                                          double* totalAmount) {
    std::wstring condition = MonthEquals(L"MerchantID", merchantId);
    // The range applies only when both times are given; with one of them empty, the other is
    // ignored and the whole table is covered.
    if (!beginTime.empty() && !endTime.empty()) {
        condition += L" And TradeBeginTime>=" + QuoteSQLText(beginTime) + L" And TradeEndinTime<=" +
                     QuoteSQLText(endTime);
    }
    // 10 means every state and, below, payMethod 0 means every pay method. With status 10,
    // payMethod 0 and empty times, the merchant alone is left as the condition.
    if (status != 10) {
        condition += L" And " + MonthEquals(L"TradeStatus", status);
    }
    if (payMethod != 0) {
        condition += L" And " + MonthEquals(L"TradePayMethod", payMethod);
    }
    // Every row of the range is read for its amount: in the table's own order.
    return m_core.WithSelect(
        L"Count(*) as TradeCount, Sum(TotalAmount) as TradeTotalAmountCount", condition, 0, 0,
        [&](CADORecordset* recordset) {
            // Each output is written only when its field is found and its pointer is not null.
            // Otherwise the caller's variable keeps its old value while the result is still 1, so
            // callers should set the variables beforehand.
            if (recordset->GetRecordCount() > 0) {
                recordset->MoveFirst();
                CADOFields* fields = recordset->GetFields();
                if (fields != nullptr) {
                    if (CADOField* f = fields->GetItemByName(L"TradeCount");
                        f != nullptr && tradeCount != nullptr) {
                        f->GetInt(*tradeCount);
                    }
                    if (CADOField* f = fields->GetItemByName(L"TradeTotalAmountCount");
                        f != nullptr && totalAmount != nullptr) {
                        f->GetDouble(*totalAmount);
                    }
                }
            }
            return 1;
        },
        MonthRead_Scan);
}

// Gets the totals of the table and of a range inside it from one pass. With amounts 10, 20 and 30,
// of which only the 20 lies in the range, the results are tradeCount 3, totalAmount 60, rangeCount
// 1 and rangeAmount 20.
int CTradeInfoTable_X::GetMonthAndDayStatistics(std::wstring merchantId, std::wstring beginTime,
                                                std::wstring endTime, int* tradeCount, double* totalAmount,
                                                int* rangeCount, double* rangeAmount) {
    // The range is a test inside the sums and not part of the condition, since filtering by it
    // would shrink the overall totals too. Using one text for both Case expressions keeps the
    // range count and the range amount on the same rows.
    const std::wstring inRange =
        L"TradeBeginTime>=" + QuoteSQLText(beginTime) + L" And TradeEndinTime<=" + QuoteSQLText(endTime);
    const std::wstring fields = L"Count(*) as TradeCount, Sum(TotalAmount) as TradeTotalAmountCount, "
                                L"Sum(Case When " +
                                inRange + L" Then 1 Else 0 End) as RangeTradeCount, Sum(Case When " +
                                inRange + L" Then TotalAmount Else 0 End) as RangeTotalAmount";
    // Every row of the merchant is read once: from the begin-time sort index, which holds every
    // column the statement reads, when the month has it complete; else the database chooses the way.
    return m_core.WithSelect(
        fields, MonthEquals(L"MerchantID", merchantId), 0, 0,
        [&](CADORecordset* recordset) {
            // Values are gathered in locals and handed out at the end, so a failed read leaves all
            // of the caller's variables as they were. When no record comes back, the zeros set
            // here are handed out.
            int count = 0, range = 0;
            double amount = 0.0, rangeSum = 0.0;
            if (recordset->GetRecordCount() > 0) {
                recordset->MoveFirst();
                CADOFields* values = recordset->GetFields();
                if (values == nullptr) {
                    return 0;
                }
                // Each field is read before the next is looked up (a lookup may reuse the object).
                const auto read = [&](const wchar_t* name, auto& value) {
                    CADOField* field = values->GetItemByName(name);
                    if (field == nullptr) {
                        return 0;
                    }
                    // decltype gives a reference type here, so decay is needed for the comparison
                    // with int to hold. The choice is made at compile time because the branch for
                    // the other type must not be compiled for this one.
                    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, int>) {
                        return field->GetInt(value);
                    } else {
                        return field->GetDouble(value);
                    }
                };
                // The fields are read from left to right and the first failure ends the reading,
                // so partial totals are not reported.
                if (!read(L"TradeCount", count) || !read(L"TradeTotalAmountCount", amount) ||
                    !read(L"RangeTradeCount", range) || !read(L"RangeTotalAmount", rangeSum)) {
                    return 0;
                }
            }
            // Each output is optional; a null pointer skips that value alone.
            if (tradeCount != nullptr)
                *tradeCount = count;
            if (totalAmount != nullptr)
                *totalAmount = amount;
            if (rangeCount != nullptr)
                *rangeCount = range;
            if (rangeAmount != nullptr)
                *rangeAmount = rangeSum;
            return 1;
        },
        m_core.IsSortIndexComplete(kSortBegin) ? kSortBegin : MonthRead_Plain);
}
