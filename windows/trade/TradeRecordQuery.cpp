/*
 * Runs one filtered search over a merchant's month table and pages through the matches. Search
 * derives the table names and sort column, counts, and reads the first page; ReadPage reopens the
 * same table and reads the page that pageIndex names. Names, sort column and count stay in the
 * object, so Search must come first and the search values must not change between pages. Count and
 * Page switch over the same kinds and must apply the same condition for each, or totals and pages
 * disagree. Records returned on success are left to the caller.
 */
#include "windows/trade/TradeRecordQuery.h"

#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "windows/trade/TradeFieldTexts.h"

#include <cstdlib>

namespace {

const wchar_t* const kOpenFailed = L"打开交易记录表失败!\n";
const wchar_t* const kQueryFailed = L"查询交易记录失败!\n";

void FreeRecords(std::vector<TradeInfoRecord*>& records) {
    // Records are released with free, not delete. Clearing the list afterwards leaves the caller
    // no dangling pointers.
    for (TradeInfoRecord* record : records)
        free(record);
    records.clear();
}

} // namespace

// Assigning a fresh object brings back the member initializers, so a field added later with an
// initializer is reset too.
void CTradeRecordQuery::Reset() {
    *this = CTradeRecordQuery();
}

std::wstring CTradeRecordQuery::GetSortColumn(int sortField, const std::wstring& tableName) {
    // Field 0 depends on the table: a table named "T" sorts by "T_ID". Fields 1 and 5 share a
    // column, and an unlisted number such as 10 gives an empty string.
    switch (sortField) {
    case 0:
        return tableName + L"_ID";
    case 1:
    case 5:
        return L"TradeProduct";
    case 2:
        return L"TradeNo";
    case 3:
        return L"TradePayMethod";
    case 4:
        return L"TradePayMode";
    case 6:
        return L"TradeAmount";
    case 7:
        return L"TradeBeginTime";
    case 8:
        return L"TradeEndinTime";
    case 9:
        return L"TradeStatus";
    case 11:
        return L"TradeGuestMobile";
    default:
        return L"";
    }
}

int CTradeRecordQuery::Count(CTradeInfoTable_X& table, int& count) {
    const std::wstring begin = FormatDateTime(beginTime, 0);
    const std::wstring end = FormatDateTime(endTime, 0);
    switch (kind) {
    case TradeSearchKind_All:
        return table.CountAll(merchantId, productId, begin, end, &count);
    case TradeSearchKind_TradeNo:
        return table.CountByTradeNo(merchantId, productId, begin, end, tradeNo, &count);
    case TradeSearchKind_PayMethod:
        return table.CountByPayMethod(merchantId, productId, begin, end, payMethod, &count);
    case TradeSearchKind_PayMode:
        return table.CountByPayMode(merchantId, productId, begin, end, payMode, &count);
    case TradeSearchKind_Amount:
        return table.CountByAmount(merchantId, productId, begin, end, compare, amount, upperAmount, &count);
    case TradeSearchKind_GuestMobile:
        return table.CountByGuestMobile(merchantId, productId, begin, end, guestMobile, &count);
    case TradeSearchKind_Status:
        return table.CountByStatus(merchantId, productId, begin, end, tradeStatus, &count);
    // An unknown kind runs no query and returns 0, which Search reports as a failed query.
    default:
        return 0;
    }
}

int CTradeRecordQuery::Page(CTradeInfoTable_X& table, std::vector<TradeInfoRecord*>& records) {
    const std::wstring begin = FormatDateTime(beginTime, 0);
    const std::wstring end = FormatDateTime(endTime, 0);
    // Page numbers start at 0: pageIndex 3 gives offset 60, so the page holds matches 61 to 80.
    const int offset = int(pageIndex * kPageSize);
    const int limit = int(kPageSize);
    const int total = int(totalCount);
    switch (kind) {
    case TradeSearchKind_All:
        return table.SelectPageAll(merchantId, productId, begin, end, sortColumn, ascending, offset, limit,
                                   &records, total);
    case TradeSearchKind_TradeNo:
        return table.SelectPageByTradeNo(merchantId, productId, begin, end, tradeNo, sortColumn, ascending,
                                         offset, limit, &records, total);
    case TradeSearchKind_PayMethod:
        return table.SelectPageByPayMethod(merchantId, productId, begin, end, payMethod, sortColumn,
                                           ascending, offset, limit, &records, total);
    case TradeSearchKind_PayMode:
        return table.SelectPageByPayMode(merchantId, productId, begin, end, payMode, sortColumn, ascending,
                                         offset, limit, &records, total);
    case TradeSearchKind_Amount:
        return table.SelectPageByAmount(merchantId, productId, begin, end, compare, amount, upperAmount,
                                        sortColumn, ascending, offset, limit, &records, total);
    case TradeSearchKind_GuestMobile:
        return table.SelectPageByGuestMobile(merchantId, productId, begin, end, guestMobile, sortColumn,
                                             ascending, offset, limit, &records, total);
    case TradeSearchKind_Status:
        return table.SelectPageByStatus(merchantId, productId, begin, end, tradeStatus, sortColumn, ascending,
                                        offset, limit, &records, total);
    default:
        return 0;
    }
}

int CTradeRecordQuery::Search(CDataBaseCtrl* connection, std::vector<TradeInfoRecord*>& records,
                              std::wstring& error, int* opened) {
    // Set before anything can fail, so the caller can tell a table that did not open from a query
    // that failed; both return 0.
    if (opened != nullptr)
        *opened = 0;
    // The start time alone picks the month table. endTime can narrow the range within it but
    // cannot reach into a later month.
    CTradeInfoTable_X::MakeTableName(merchantId, beginTime.wYear, beginTime.wMonth, tableName, subName);
    // Must follow MakeTableName, because sort field 0 builds its column from tableName.
    sortColumn = GetSortColumn(sortField, tableName);
    // The old paging state is dropped before the first return, so a failed search does not leave
    // the previous count behind. pageIndex 0 also makes Page read the first page.
    totalCount = 0;
    pageCount = 0;
    pageIndex = 0;
    CTradeInfoTable_X table;
    if (connection == nullptr || !table.Open(connection, tableName, subName)) {
        error = kOpenFailed + GetDataBaseErrorText(connection);
        return 0;
    }
    if (opened != nullptr)
        *opened = 1;
    int count = 0;
    int ok = Count(table, count);
    // No matches is a success: ok stays set and no page is read.
    if (ok && count > 0) {
        // Set before the call to Page, which passes totalCount on to the table.
        totalCount = unsigned(count);
        // Rounds up: 41 matches give 2 full pages and one more, 3 in all, while 40 give exactly 2.
        pageCount = totalCount / kPageSize + (totalCount % kPageSize != 0 ? 1 : 0);
        ok = Page(table, records);
    }
    if (!ok) {
        // The error text is fetched before the table is closed. Rows already read are freed, so a
        // failure hands back no partial page.
        error = kQueryFailed + GetDataBaseErrorText(connection);
        FreeRecords(records);
    }
    table.Close();
    return ok;
}

int CTradeRecordQuery::ReadPage(CDataBaseCtrl* connection, std::vector<TradeInfoRecord*>& records,
                                std::wstring& error) {
    CTradeInfoTable_X table;
    // Uses the names made by the last Search. pageIndex is taken as it stands, so the caller keeps
    // it below pageCount.
    if (connection == nullptr || !table.Open(connection, tableName, subName)) {
        error = kOpenFailed + GetDataBaseErrorText(connection);
        return 0;
    }
    const int ok = Page(table, records);
    // A failure empties records but leaves the count and pageIndex alone, so the same page can be
    // asked for again.
    if (!ok) {
        error = kQueryFailed + GetDataBaseErrorText(connection);
        FreeRecords(records);
    }
    table.Close();
    return ok;
}
