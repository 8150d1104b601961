#pragma once

#include "foundation/WinTypes.h"

#include <string>
#include <utility>
#include <vector>

class CDataBaseCtrl;

// The figures of the trade chart: the month tables a date range reads, the one statement of each
// database kind, the grid of time units (rows) by products (columns) and the row labels. Rows are
// counted from the start by calendar arithmetic: months as calendar months, weeks as 7-day steps,
// days as day differences, so that trades after a year end land in their own row.
class CTradeChartQuery {
public:
    enum Unit { Unit_Month = 0, Unit_Week = 1, Unit_Day = 2 };
    // A trade table of the range and the product table of the same month, as the database names them.
    using TablePair = std::pair<std::wstring, std::wstring>;

    // The number of rows for the whole days between start and end.
    static int GetRowCount(int unit, int days);
    // "%d-%02d" of the row's month, or the date of the row's first day for weeks and days.
    static std::wstring GetRowLabel(int unit, const SYSTEMTIME& start, int row);
    // The row of a trade that began on that day (a negative number before the start).
    static int GetRowIndex(int unit, const SYSTEMTIME& start, const SYSTEMTIME& day);
    // The merchant's trade tables whose month lies between the months of start and end, each with
    // its month's product table, in the order of names (the database's own list). Names that are
    // no plain identifiers, other merchants' tables and months without a product table are left
    // out. 1 when at least one pair was found.
    static int FindTradeTables(const std::vector<std::wstring>& names, const std::wstring& merchantId,
                               const SYSTEMTIME& start, const SYSTEMTIME& end,
                               std::vector<TablePair>& tables);
    // The statement of the database kind (2 SQLite, 3 SQL Server, 4 MySQL): one row per product and
    // day with the figure. 0 for another kind or without tables or products.
    static int BuildStatement(int kind, const std::vector<TablePair>& tables, const std::wstring& merchantId,
                              const std::vector<std::wstring>& productIds, int figure,
                              const SYSTEMTIME& start, const SYSTEMTIME& end, std::wstring& statement);
    // 1 for the sales amount (doubles); the other figures are whole numbers.
    static int IsAmountFigure(int figure) { return figure == 5 ? 1 : 0; }
    // Runs the statement and adds each result row into grid[row][column of its product]; rows outside
    // the grid are dropped. grid must be rows × productIds. 0 with the database's error text when the
    // statement fails.
    static int Fill(CDataBaseCtrl* db, const std::wstring& statement, int unit, const SYSTEMTIME& start,
                    const std::vector<std::wstring>& productIds, int figure,
                    std::vector<std::vector<double>>& grid, std::wstring& error);
};
