// Month table benchmark: one million trades in a SQLite month table (made by the table class,
// filled in one transaction), then count, first page, last page and totals for one merchant and
// time range through CTradeInfoTable_X, against the same SQL text through the raw SQLite C API.
// Prints the ratios and the peak memory. Run by hand: build/default/bench/month_table_bench [rows]

#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/ODBCDriverList.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <sqlite3.h>
#include <sys/resource.h>

namespace {

const wchar_t* const kMerchant = L"M1";
const wchar_t* const kBegin = L"2024-03-01 00:00:00";
const wchar_t* const kEnd = L"2024-03-31 23:59:59";
const int kPage = 20;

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

// Runs a statement and reads every value of every row, as a reader would.
long RawQuery(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "raw prepare failed: %s\n", sqlite3_errmsg(db));
        exit(1);
    }
    long cells = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); c++) {
            cells += sqlite3_column_bytes(stmt, c) >= 0 ? 1 : 0;
            sqlite3_column_text(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    return cells;
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "brisq-month-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "odbc");
    SetODBCDriverListFolder(Utf8ToWide((folder / "odbc").string()));
    PrepareODBCDriverList();
    RegisterODBCDriver(L"BrisqPay SQLite ODBC Driver", Utf8ToWide(BRISQ_PROGRAM_DIR "/sqlite3odbc.so"));
    const std::string file = (folder / "bench.sqlite").string();

    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLite);
    auto open = [&] {
        return db.Open(
            CDataBaseCtrl::MakeSQLiteConnectString(L"BrisqPay SQLite ODBC Driver", Utf8ToWide(file), L""));
    };
    if (!open()) {
        std::wstring error;
        db.GetLastErrorText(error);
        fprintf(stderr, "cannot open: %ls\n", error.c_str());
        return 1;
    }
    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(kMerchant, 2024, 3, tableName, subName);
    {
        CTradeInfoTable_X schema;
        if (!schema.Open(&db, tableName, subName)) {
            fprintf(stderr, "cannot create the month table\n");
            return 1;
        }
    }
    db.Close();

    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    auto seedStart = std::chrono::steady_clock::now();
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    std::string insert =
        "Insert Into " + WideToUtf8(tableName + subName) +
        "(MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
        "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
        "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
        "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
        "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption) Values("
        "?1,?2,'商品','','P1,P2','S1','O1','T1',?3,0,?3,0,'127.0.0.1','13800000000','','',?4,?5,"
        "30,1,?6,'',13,'','https://pay.example.com/x',?3,'tok','buyer','','')";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, insert.c_str(), -1, &stmt, nullptr);
    char text[64];
    for (int i = 0; i < rows; i++) {
        sqlite3_bind_text(stmt, 1, i % 2 == 0 ? "M1" : "M2", -1, SQLITE_STATIC);
        snprintf(text, sizeof(text), "T%09d", i);
        sqlite3_bind_text(stmt, 2, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 3, (i % 10000) / 100.0);
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + i % 28, i % 24, i % 60,
                 (i / 60) % 60);
        sqlite3_bind_text(stmt, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 6, 1 + i % 3);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    printf("seeded %d trades in %.2f s\n", rows,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count());

    if (!open()) {
        fprintf(stderr, "cannot reopen\n");
        return 1;
    }
    CTradeInfoTable_X trades;
    trades.Open(&db, tableName, subName);
    int total = 0;
    trades.CountAll(kMerchant, L"ALL", kBegin, kEnd, &total);
    const int lastOffset = total > kPage ? total - kPage : 0;

    // The same statement texts through the raw API.
    CDataBaseTableCtrl texts;
    texts.Init(&db, tableName, subName);
    std::wstring condition;
    trades.MakeBaseCondition(kMerchant, L"ALL", kBegin, kEnd, condition);
    const std::string countSql = "Select Count(" + WideToUtf8(tableName) + "_ID) as RecordCount From " +
                                 WideToUtf8(tableName + subName) + " Where " + WideToUtf8(condition);
    const std::string firstSql =
        WideToUtf8(texts.MakeSelectSQL(L"", L"", condition, 0, kPage, L"TradeBeginTime", 1));
    const std::string lastSql =
        WideToUtf8(texts.MakeSelectSQL(L"", L"", condition, lastOffset, kPage, L"TradeBeginTime", 1));
    const std::string totalSql = WideToUtf8(
        texts.MakeSelectSQL(L"Count(*) as TradeCount, Sum(TotalAmount) as TradeTotalAmountCount", L"",
                            L"MerchantID='M1' And TradeBeginTime>='2024-03-01 00:00:00' And "
                            L"TradeEndinTime<='2024-03-31 23:59:59'",
                            0, 0, L"", 1));
    texts.Uninit();

    struct Case {
        const char* name;
        std::function<void()> ours;
        std::string sql;
    };
    std::vector<TradeInfoRecord*> records;
    auto page = [&](int offset) {
        trades.SelectPageAll(kMerchant, L"ALL", kBegin, kEnd, L"TradeBeginTime", 1, offset, kPage, &records);
        for (auto* r : records) {
            free(r);
        }
        records.clear();
    };
    std::vector<Case> cases = {
        {"count",
         [&] {
             int n = 0;
             trades.CountAll(kMerchant, L"ALL", kBegin, kEnd, &n);
         },
         countSql},
        {"first page", [&] { page(0); }, firstSql},
        {"last page", [&] { page(lastOffset); }, lastSql},
        {"totals",
         [&] {
             int n = 0;
             double s = 0;
             trades.GetTradeStatistics(kMerchant, kBegin, kEnd, 0, 10, &n, &s);
         },
         totalSql},
    };
    printf("merchant rows matched: %d\n", total);
    printf("%-12s %12s %12s %8s\n", "query", "ours (ms)", "raw (ms)", "ratio");
    for (auto& c : cases) {
        // The last page walks half the table in both; once is enough.
        const int repeat = c.sql == lastSql ? 1 : 3;
        double ours = Seconds(c.ours, repeat);
        double rawTime = Seconds([&] { RawQuery(raw, c.sql); }, repeat);
        printf("%-12s %12.2f %12.2f %8.2f\n", c.name, ours * 1000, rawTime * 1000, ours / rawTime);
    }
    printf("peak memory: %.1f MB (target under 150 MB)\n", PeakKiB() / 1024.0);
    trades.Close();
    db.Uninit();
    sqlite3_close(raw);
    std::filesystem::remove_all(folder);
    return 0;
}
