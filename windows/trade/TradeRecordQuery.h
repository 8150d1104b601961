#pragma once

#include "database/MonthRecords.h"
#include "foundation/WinTypes.h"

#include <string>
#include <vector>

class CDataBaseCtrl;
class CTradeInfoTable_X;

// The amount comparisons of the trade record search (codes of their own, not the profit-sharing
// rules' CompareMode): equal, less, at most, greater, at least, or a range with both ends included.
enum TradeAmountCompare : int {
    TradeAmountCompare_Equal = 0,
    TradeAmountCompare_Less = 1,
    TradeAmountCompare_LessEqual = 2,
    TradeAmountCompare_Greater = 3,
    TradeAmountCompare_GreaterEqual = 4,
    TradeAmountCompare_Range = 5,
};

// The search conditions of the trade record window.
enum TradeSearchKind : int {
    TradeSearchKind_All = 0,
    TradeSearchKind_TradeNo = 1,
    TradeSearchKind_PayMethod = 2,
    TradeSearchKind_PayMode = 3,
    TradeSearchKind_Amount = 4,
    TradeSearchKind_GuestMobile = 5,
    TradeSearchKind_Status = 6,
};

// One search of the trade record window over one merchant's month table: its values, its count and
// its pages of at most 20 records, each read from the database with the count of the search (no
// page ever holds more than one page of records). Each step opens the month table on the
// connection, runs and closes it.
class CTradeRecordQuery {
public:
    static constexpr unsigned kPageSize = 20;

    // Every value empty or 0, no table, no count.
    void Reset();

    // The sort column of a sort field (0 the identity column of the table name); empty for a field
    // that has no column.
    static std::wstring GetSortColumn(int sortField, const std::wstring& tableName);

    // Counts the matches (the table names and sort column are made from the values first) and,
    // when there are any, reads the first page into records. 1 on success (records empty for no
    // match); 0 with the database's error text when the table cannot be opened or a query fails.
    // opened (when given) tells whether the month table was opened.
    int Search(CDataBaseCtrl* connection, std::vector<TradeInfoRecord*>& records, std::wstring& error,
               int* opened = nullptr);
    // Reads the page of the page index with the values and count of the last search.
    int ReadPage(CDataBaseCtrl* connection, std::vector<TradeInfoRecord*>& records, std::wstring& error);

    // The values (filled by the window's check).
    std::wstring merchantId;
    std::wstring productId; // "ALL": every product
    SYSTEMTIME beginTime{};
    SYSTEMTIME endTime{};
    int kind = TradeSearchKind_All;
    std::wstring tradeNo;
    int payMethod = 0;
    int payMode = 0;
    TradeAmountCompare compare = TradeAmountCompare_Equal;
    double amount = 0;
    double upperAmount = 0;
    std::wstring guestMobile;
    int tradeStatus = 0;
    int sortField = 0;
    int ascending = 0;

    // Made by Search and kept for the paging.
    std::wstring tableName;
    std::wstring subName;
    std::wstring sortColumn;
    unsigned totalCount = 0;
    unsigned pageCount = 0;
    unsigned pageIndex = 0;

private:
    int Count(CTradeInfoTable_X& table, int& count);
    int Page(CTradeInfoTable_X& table, std::vector<TradeInfoRecord*>& records);
};
