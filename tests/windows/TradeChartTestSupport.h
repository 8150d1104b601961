#pragma once

#include <string>
#include <vector>

class CDataBaseCtrl;

// Trades for the trade-chart tests, written through the month table classes: a trade row in its
// merchant's table of the month of its begin time, and one product line per product.
struct ChartTestLine {
    std::wstring productID;
    std::wstring productName;
    int quantity = 1;
};

int WriteChartTrade(CDataBaseCtrl* db, const std::wstring& merchantID, const std::wstring& tradeNo,
                    const std::wstring& begin, const std::wstring& end, int status, double total,
                    const std::vector<ChartTestLine>& lines);

// Lists the console's SQLite and MySQL drivers in this test program's driver list (once).
int ListChartTestDrivers();
// Opens db on a fresh database of the test run's MariaDB server; 1 when open.
int OpenChartMariaDb(CDataBaseCtrl& db, std::string& failure);
