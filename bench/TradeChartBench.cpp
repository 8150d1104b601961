// Trade chart benchmark: twelve months of trades (100,000 a month by default) with one to three
// product lines each in a SQLite file (tables made by the table classes, rows filled through the raw
// SQLite C API in one transaction). For the chart's figures over the year, by month and by week,
// the window's path (the tables listed, the statement built, run through our ODBC layer and its
// rows bucketed into the grid) against the raw SQLite C API running the same statement in the same
// run, with the month tables as the console makes them and again with two more indexes. Prints the
// ratios, the times and the plan. Run by hand: build/default/bench/trade_chart_bench [trades]

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "database/TradeInfoTable_X.h"
#include "database/TradeProductInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "windows/trade/TradeChartQuery.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace {

// Builds a throwaway SQLite file, fills it and times the same statement by two routes. The
// connection db and the handle raw share that file and take turns: db makes the tables and closes,
// raw seeds them and commits, and db opens again for the measurements. In runCases the window's
// route leaves behind the statement text that RawQuery then runs, so the order of the two timings
// matters. The cases run once on the plain tables and once more after raw has added the indexes
// and db has been reopened.
const wchar_t* const kMerchant = L"M1";
const wchar_t* const kDriver = L"BrisqPay SQLite ODBC Driver";

// Returns the shortest of the repeated runs, not the mean, so a run slowed by other activity on
// the machine does not count; 1e9 is only a start value above any plausible time.
double Seconds(const std::function<void()>& work, int repeat) {
    double best = 1e9;
    for (int i = 0; i < repeat; i++) {
        auto start = std::chrono::steady_clock::now();
        work();
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

// Runs the statement and reads every value of every row.
long RawQuery(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        exit(1);
    }
    long cells = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); c++) {
            // Asking for text makes SQLite convert and hand over each value; a null pointer stands
            // for SQL NULL, which is read but not counted.
            if (sqlite3_column_text(stmt, c) != nullptr)
                ++cells;
        }
    }
    sqlite3_finalize(stmt);
    return cells;
}

// The query plan SQLite chooses for the statement.
void PrintPlan(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // SQLite answers Explain Query Plan with rows whose fourth column, index 3, is the readable
    // step.
    if (sqlite3_prepare_v2(db, ("Explain Query Plan " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        return;
    printf("  plan of the yearly statement, for its first month (the other months alike):\n");
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string step = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        // In a compound statement this row opens the next arm, so the steps printed before it
        // belong to the first month.
        if (step == "UNION ALL")
            break;
        printf("    %s\n", step.c_str());
    }
    sqlite3_finalize(stmt);
}

SYSTEMTIME Date(const wchar_t* text) {
    SYSTEMTIME time{};
    ParseDateTime(text, 0, time);
    return time;
}

} // namespace

int main(int argc, char** argv) {
    const int perMonth = argc > 1 ? atoi(argv[1]) : 100000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brisq-chart-bench";
    // A run that stopped on an error leaves its files behind, so the folder is emptied first; old
    // tables would otherwise bring their rows into this run.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "odbc");
    SetODBCDriverListFolder(Utf8ToWide((folder / "odbc").string()));
    PrepareODBCDriverList();
    RegisterODBCDriver(kDriver, Utf8ToWide(BRISQ_PROGRAM_DIR "/sqlite3odbc.so"));
    const std::string file = (folder / "bench.sqlite").string();

    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    auto open = [&] {
        return db.Open(CDataBaseCtrl::MakeSQLiteConnectString(kDriver, Utf8ToWide(file), L""));
    };
    if (!open()) {
        std::wstring error;
        db.GetLastErrorText(error);
        fprintf(stderr, "cannot open: %ls\n", error.c_str());
        return 1;
    }
    for (int month = 1; month <= 12; ++month) {
        std::wstring table, sub;
        CTradeInfoTable_X trades;
        CTradeInfoTable_X::MakeTableName(kMerchant, 2024, month, table, sub);
        CTradeProductInfoTable_X products;
        // The result is kept for the check below because the next MakeTableName overwrites table
        // and sub; the trade table has to be opened under its own names before that.
        const int made = trades.Open(&db, table, sub);
        CTradeProductInfoTable_X::MakeTableName(kMerchant, 2024, month, table, sub);
        if (!made || !products.Open(&db, table, sub)) {
            fprintf(stderr, "cannot create the month tables\n");
            return 1;
        }
    }
    // Closed while raw writes the rows, so db does not have the file open during the long
    // transaction.
    db.Close();

    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    const auto seedStart = std::chrono::steady_clock::now();
    // Without an open transaction SQLite would commit after each insert, and a default run makes
    // about 3.6 million of them.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    long lines = 0;
    char text[64];
    for (int month = 1; month <= 12; ++month) {
        char suffix[16];
        // The SQL below names the tables itself, so this must give the same ending as
        // MakeTableName: month 3 gives M1D202403, hence TradeInfo_M1D202403.
        snprintf(suffix, sizeof(suffix), "M1D2024%02d", month);
        const std::string tradeSql =
            std::string("Insert Into TradeInfo_") + suffix +
            "(MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
            "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
            "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
            "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
            "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption) Values("
            "'M1',?1,'商品','','P1','S1','O1','T1',?2,0,?2,0,'127.0.0.1','13800000000','','',?3,?4,"
            "30,1,1,'',?5,'','',?2,'tok','buyer','','')";
        const std::string lineSql = std::string("Insert Into TradeProductInfo_") + suffix +
                                    "(MerchantID,TradeNo,ProductID,ProductName,Quantity,Price,Discount) "
                                    "Values('M1',?1,?2,'商品',?3,10,1)";
        sqlite3_stmt* trade = nullptr;
        sqlite3_stmt* line = nullptr;
        if (sqlite3_prepare_v2(raw, tradeSql.c_str(), -1, &trade, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(raw, lineSql.c_str(), -1, &line, nullptr) != SQLITE_OK) {
            fprintf(stderr, "seed prepare failed: %s\n", sqlite3_errmsg(raw));
            return 1;
        }
        for (int i = 0; i < perMonth; i++) {
            snprintf(text, sizeof(text), "T%02d%08d", month, i);
            // Copied out of text because that buffer is used again for the time and the product
            // IDs while the lines still need the trade number; month 3 with i = 42 gives
            // T0300000042.
            const std::string tradeNo = text;
            sqlite3_bind_text(trade, 1, tradeNo.c_str(), -1, SQLITE_TRANSIENT);
            // Amounts run from 0.00 to 99.99 and are the same in each run: i = 1 gives 79.19, i =
            // 2 gives 58.38. The product is taken as long long since a 32-bit int would overflow
            // from i = 271,182.
            sqlite3_bind_double(trade, 2, (static_cast<long long>(i) * 7919 % 10000) / 100.0);
            // The day stays within 1 to 28 so that it exists in February too; i = 100 gives day 17
            // at 04:40:01.
            snprintf(text, sizeof(text), "2024-%02d-%02d %02d:%02d:%02d", month, 1 + i % 28, i % 24, i % 60,
                     (i / 60) % 60);
            sqlite3_bind_text(trade, 3, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(trade, 4, text, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(trade, 5, (i % 10 == 9) ? 23 : (i % 10 == 8 ? 12 : 13));
            sqlite3_step(trade);
            sqlite3_reset(trade);
            const int count = 1 + i % 3;
            for (int l = 0; l < count; ++l) {
                // Neighbouring numbers out of five, so the one to three lines of a trade never
                // name a product twice: i = 4 has two lines, P5 with quantity 1 and P1 with
                // quantity 2.
                snprintf(text, sizeof(text), "P%d", 1 + (i + l) % 5);
                sqlite3_bind_text(line, 1, tradeNo.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(line, 2, text, -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(line, 3, 1 + l);
                sqlite3_step(line);
                sqlite3_reset(line);
                ++lines;
            }
        }
        sqlite3_finalize(trade);
        sqlite3_finalize(line);
    }
    // Other connections see the rows only once they are committed, so this must come before db
    // opens the file again.
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    printf("seeded %d trades and %ld product lines in 12 months in %.2f s\n", perMonth * 12, lines,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count());

    if (!open()) {
        fprintf(stderr, "cannot reopen\n");
        return 1;
    }
    const std::vector<std::wstring> products = {L"P1", L"P2", L"P3"};
    // In the cases below unit is 0 for months, 1 for weeks and 2 for days; it sets the number of
    // grid rows and goes to Fill. The figure goes to both BuildStatement and Fill, which must get
    // the same one.
    struct Case {
        const char* name;
        int unit;
        int figure;
        const wchar_t *start, *end;
    };
    const Case cases[] = {
        {"orders by month, a year", 0, 0, L"2024-01-01", L"2024-12-31"},
        {"sales amount by month, a year", 0, 5, L"2024-01-01", L"2024-12-31"},
        {"units sold by week, 90 days", 1, 4, L"2024-10-01", L"2024-12-30"},
        {"refunds by day, 31 days", 2, 3, L"2024-12-01", L"2025-01-01"},
    };
    // The figures with the month tables as the console makes them, and again with two more indexes
    // that hold every column the statement reads, so that neither table itself is read; with the
    // plan of the yearly statement each time.
    auto runCases = [&](const char* heading) {
        printf("\n%s\n", heading);
        printf("%-34s %12s %12s %8s\n", "figure", "window s", "raw s", "ratio");
        for (const Case& c : cases) {
            const SYSTEMTIME start = Date(c.start), end = Date(c.end);
            const int rows = CTradeChartQuery::GetRowCount(c.unit, GetDaysBetween(start, end));
            // Declared outside the timed work because the text built there is what the plan and
            // the raw query use afterwards.
            std::wstring statement;
            double total = 0;
            const double window = Seconds(
                [&] {
                    std::vector<std::wstring> names;
                    std::vector<CTradeChartQuery::TablePair> tables;
                    std::wstring error;
                    std::vector<std::vector<double>> grid(static_cast<size_t>(rows),
                                                          std::vector<double>(products.size(), 0.0));
                    // Each step needs the one before: the names give the tables, the tables the
                    // statement, and the statement the grid; the first failure ends the program.
                    if (!db.GetTableNames(names) ||
                        !CTradeChartQuery::FindTradeTables(names, kMerchant, start, end, tables) ||
                        !CTradeChartQuery::BuildStatement(DataBaseKind_SQLite, tables, kMerchant, products,
                                                          c.figure, start, end, statement) ||
                        !CTradeChartQuery::Fill(&db, statement, c.unit, start, products, c.figure, grid,
                                                error)) {
                        fprintf(stderr, "window path failed: %ls\n", error.c_str());
                        exit(1);
                    }
                    // Set back in each repetition, or the printed total would be the sum of three
                    // grids.
                    total = 0;
                    for (const auto& row : grid)
                        for (double v : row)
                            total += v;
                },
                3);
            const std::string sql = WideToUtf8(statement);
            // c is a reference into cases, not a copy, so comparing addresses picks out the first
            // case.
            if (&c == &cases[0])
                PrintPlan(raw, sql);
            long cells = 0;
            const double rawTime = Seconds([&] { cells = RawQuery(raw, sql); }, 3);
            printf("%-34s %12.3f %12.3f %8.2f   (grid total %.2f, %ld raw cells)\n", c.name, window, rawTime,
                   window / rawTime, total, cells);
        }
    };
    runCases("month tables as made by the console:");
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    for (int month = 1; month <= 12; ++month) {
        // Two statements in one string, which sqlite3_exec runs in turn; month fills all four
        // number places.
        char sql[512];
        snprintf(
            sql, sizeof(sql),
            "Create Index TradeInfo_M1D2024%02d_Chart On TradeInfo_M1D2024%02d(MerchantID,TradeBeginTime,"
            "TradeEndinTime,TradeStatus,TotalAmount,TradeNo);"
            "Create Index TradeProductInfo_M1D2024%02d_Chart On "
            "TradeProductInfo_M1D2024%02d(TradeNo,ProductID,Quantity);",
            month, month, month, month);
        if (sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fprintf(stderr, "index failed: %s\n", sqlite3_errmsg(raw));
            return 1;
        }
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    // The console's connection sees the new indexes from a fresh start.
    db.Close();
    if (!open()) {
        fprintf(stderr, "cannot reopen\n");
        return 1;
    }
    runCases("with TradeInfo(MerchantID,TradeBeginTime,TradeEndinTime,TradeStatus,TotalAmount,TradeNo) "
             "and TradeProductInfo(TradeNo,ProductID,Quantity):");
    sqlite3_close(raw);
    db.Close();
    db.Uninit();
    std::filesystem::remove_all(folder);
    return 0;
}
