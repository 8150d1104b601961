// Month table benchmark: one million trades in a SQLite month table (made by the table class,
// filled through the raw SQLite C API in one transaction), then for three condition/sort mixes the
// count and the first, middle and last pages through CTradeInfoTable_X's count and page calls,
// against the same SQL text through the raw SQLite C API in the same run; also the month's totals.
// Then the same mixes through the trade record window's query path (CTradeRecordQuery: the month
// table opened, counted and its first page read for a search; opened and one page read for a page
// button), against the raw statements of the same steps.
// Prints the ratios, the page times and the peak memory. Run by hand:
// build/default/bench/month_table_bench [rows]

#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/MonthTableCore.h"
#include "database/ODBCDriverList.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#ifdef BRISQ_WITH_TRADE_WINDOWS
#include "windows/trade/TradeRecordQuery.h"
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

// The process's peak resident size since the last ResetPeak (Linux: VmHWM), in KiB.
long StatusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return atol(line.c_str() + strlen(key));
        }
    }
    return 0;
}

bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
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
        "30,1,?6,'',?7,'','https://pay.example.com/x',?3,'tok','buyer','','')";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(raw, insert.c_str(), -1, &stmt, nullptr);
    char text[64];
    for (int i = 0; i < rows; i++) {
        sqlite3_bind_text(stmt, 1, "M1", -1, SQLITE_STATIC);
        snprintf(text, sizeof(text), "T%09d", i);
        sqlite3_bind_text(stmt, 2, text, -1, SQLITE_TRANSIENT);
        // Amounts repeat (ties) and do not follow the identity.
        sqlite3_bind_double(stmt, 3, (static_cast<long long>(i) * 7919 % 10000) / 100.0);
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + i % 28, i % 24, i % 60,
                 (i / 60) % 60);
        sqlite3_bind_text(stmt, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 6, 1 + i % 3);
        sqlite3_bind_int(stmt, 7, 11 + i % 4);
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
    CDataBaseTableCtrl texts;
    texts.Init(&db, tableName, subName);
    const std::string fullName = WideToUtf8(tableName + subName);

    // A mix: one search family of the record window with its own inputs, sort field and mode.
    struct Mix {
        const char* name;
        std::wstring condition; // the condition text the family builds
        std::function<int(int*)> count;
        std::function<int(int offset, int total, std::vector<TradeInfoRecord*>*)> page;
        std::wstring orderField;
        int ascending;
    };
    auto condition = [&](const wchar_t* begin, const wchar_t* end, const std::wstring& extra) {
        std::wstring text;
        trades.MakeBaseCondition(kMerchant, L"ALL", begin, end, text);
        return extra.empty() ? text : text + L" And " + extra;
    };
    const std::wstring idField = tableName + L"_ID";
    const wchar_t* const rangeBegin = L"2024-03-05 00:00:00";
    const wchar_t* const rangeEnd = L"2024-03-20 23:59:59";
    std::vector<Mix> mixes = {
        {"all, by id", condition(kBegin, kEnd, L""),
         [&](int* n) { return trades.CountAll(kMerchant, L"ALL", kBegin, kEnd, n); },
         [&](int offset, int total, auto* r) {
             return trades.SelectPageAll(kMerchant, L"ALL", kBegin, kEnd, idField, 1, offset, kPage, r,
                                         total);
         },
         idField, 1},
        {"state 13, by amount desc", condition(kBegin, kEnd, MonthEquals(L"TradeStatus", 13)),
         [&](int* n) { return trades.CountByStatus(kMerchant, L"ALL", kBegin, kEnd, 13, n); },
         [&](int offset, int total, auto* r) {
             return trades.SelectPageByStatus(kMerchant, L"ALL", kBegin, kEnd, 13, L"TradeAmount", 0, offset,
                                              kPage, r, total);
         },
         L"TradeAmount", 0},
        {"dates + method 2, by begin", condition(rangeBegin, rangeEnd, MonthEquals(L"TradePayMethod", 2)),
         [&](int* n) { return trades.CountByPayMethod(kMerchant, L"ALL", rangeBegin, rangeEnd, 2, n); },
         [&](int offset, int total, auto* r) {
             return trades.SelectPageByPayMethod(kMerchant, L"ALL", rangeBegin, rangeEnd, 2,
                                                 L"TradeBeginTime", 1, offset, kPage, r, total);
         },
         L"TradeBeginTime", 1},
    };

    const bool peakResets = ResetPeak();
    const long baseKiB = StatusKiB("VmRSS:");
    long peakKiB = 0;
    size_t mostRecords = 0;
    std::vector<TradeInfoRecord*> records;
    double worstRatio = 0;
    printf("%-28s %-12s %10s %10s %7s %10s\n", "mix", "query", "ours (ms)", "raw (ms)", "ratio", "rows");
    for (auto& mix : mixes) {
        int total = 0;
        if (!mix.count(&total)) {
            fprintf(stderr, "count failed for %s\n", mix.name);
            return 1;
        }
        const int lastOffset = total > 0 ? (total - 1) / kPage * kPage : 0;
        const int middleOffset = total / 2 / kPage * kPage;
        // The statement the layer runs for a page: its plan's order, offset and count.
        auto pageSql = [&](int offset) {
            CMonthPagePlan plan = CMonthPagePlan::Make(offset, kPage, total);
            int ascending = plan.fromEnd ? (mix.ascending == 1 ? 0 : 1) : mix.ascending;
            return WideToUtf8(
                texts.MakePageSQL(L"", mix.condition, plan.offset, plan.count, mix.orderField, ascending));
        };
        auto ourPage = [&](int offset) {
            if (!mix.page(offset, total, &records)) {
                fprintf(stderr, "page failed for %s\n", mix.name);
                exit(1);
            }
            mostRecords = std::max(mostRecords, records.size());
            for (auto* r : records) {
                free(r);
            }
            records.clear();
        };
        struct Case {
            const char* name;
            std::function<void()> ours;
            std::string sql;
            int repeat;
        };
        std::vector<Case> cases = {
            {"count",
             [&] {
                 int n = 0;
                 mix.count(&n);
             },
             "Select Count(" + WideToUtf8(idField) + ") as RecordCount From " + fullName + " Where " +
                 WideToUtf8(mix.condition),
             3},
            {"first page", [&] { ourPage(0); }, pageSql(0), 3},
            {"middle page", [&] { ourPage(middleOffset); }, pageSql(middleOffset), 2},
            {"last page", [&] { ourPage(lastOffset); }, pageSql(lastOffset), 3},
        };
        for (auto& c : cases) {
            double ours = Seconds(c.ours, c.repeat);
            peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
            double rawTime = Seconds([&] { RawQuery(raw, c.sql); }, c.repeat);
            worstRatio = std::max(worstRatio, ours / rawTime);
            printf("%-28s %-12s %10.2f %10.2f %7.2f %10d\n", mix.name, c.name, ours * 1000, rawTime * 1000,
                   ours / rawTime, total);
        }
        // What the last page cost before: the forward statement walking the whole offset.
        const std::string walking = WideToUtf8(
            texts.MakePageSQL(L"", mix.condition, lastOffset, kPage, mix.orderField, mix.ascending));
        printf("%-28s %-12s %10s %10.2f %7s %10s\n", mix.name, "last, walked", "-",
               Seconds([&] { RawQuery(raw, walking); }, 1) * 1000, "-", "");
    }
    {
        std::wstring totalsCondition;
        trades.MakeBaseCondition(kMerchant, L"ALL", kBegin, kEnd, totalsCondition);
        const std::string totalSql =
            "Select  Count(*) as TradeCount, Sum(TotalAmount) as TradeTotalAmountCount From " + fullName +
            "  \n Where MerchantID='M1' And TradeBeginTime>='2024-03-01 00:00:00' And "
            "TradeEndinTime<='2024-03-31 23:59:59'";
        double ours = Seconds(
            [&] {
                int n = 0;
                double sum = 0;
                trades.GetTradeStatistics(kMerchant, kBegin, kEnd, 0, 10, &n, &sum);
            },
            3);
        peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
        double rawTime = Seconds([&] { RawQuery(raw, totalSql); }, 3);
        worstRatio = std::max(worstRatio, ours / rawTime);
        printf("%-28s %-12s %10.2f %10.2f %7.2f\n", "month", "totals", ours * 1000, rawTime * 1000,
               ours / rawTime);
    }
#ifdef BRISQ_WITH_TRADE_WINDOWS
    // The record window's query path: a search (open, count, first page) and the page buttons (open,
    // one page), each against the raw statements of the same steps.
    {
        struct WindowMix {
            const char* name;
            int kind;
            int value;
            int sortField;
            int ascending;
            const wchar_t* begin;
            const wchar_t* end;
            size_t mix; // the layer mix with the same condition and order
        };
        const WindowMix windowMixes[] = {
            {"all, by id", TradeSearchKind_All, 0, 0, 1, kBegin, kEnd, 0},
            {"state 13, by amount desc", TradeSearchKind_Status, 13, 6, 0, kBegin, kEnd, 1},
            {"dates + method 2, by begin", TradeSearchKind_PayMethod, 2, 7, 1, rangeBegin, rangeEnd, 2},
        };
        printf("through the record window's query path:\n");
        printf("%-28s %-12s %10s %10s %7s %10s\n", "mix", "step", "window(ms)", "raw (ms)", "ratio", "rows");
        for (const WindowMix& w : windowMixes) {
            CTradeRecordQuery query;
            query.merchantId = kMerchant;
            query.productId = L"ALL";
            ParseDateTime(w.begin, 0, query.beginTime);
            ParseDateTime(w.end, 0, query.endTime);
            query.kind = w.kind;
            query.tradeStatus = w.value;
            query.payMethod = w.value;
            query.sortField = w.sortField;
            query.ascending = w.ascending;
            std::wstring error;
            auto hold = [&](std::vector<TradeInfoRecord*>& rows) {
                mostRecords = std::max(mostRecords, rows.size());
                for (auto* r : rows) {
                    free(r);
                }
                rows.clear();
            };
            auto search = [&] {
                if (!query.Search(&db, records, error)) {
                    fprintf(stderr, "search failed for %s: %ls\n", w.name, error.c_str());
                    exit(1);
                }
                hold(records);
            };
            search();
            const int total = int(query.totalCount);
            const Mix& mix = mixes[w.mix];
            auto pageSql = [&](int offset) {
                CMonthPagePlan plan = CMonthPagePlan::Make(offset, kPage, total);
                int ascending = plan.fromEnd ? (mix.ascending == 1 ? 0 : 1) : mix.ascending;
                return WideToUtf8(texts.MakePageSQL(L"", mix.condition, plan.offset, plan.count,
                                                    mix.orderField, ascending));
            };
            const std::string countSql = "Select Count(" + WideToUtf8(idField) + ") as RecordCount From " +
                                         fullName + " Where " + WideToUtf8(mix.condition);
            auto page = [&](unsigned index) {
                query.pageIndex = index;
                if (!query.ReadPage(&db, records, error)) {
                    fprintf(stderr, "page failed for %s: %ls\n", w.name, error.c_str());
                    exit(1);
                }
                hold(records);
            };
            const unsigned middle = query.pageCount / 2;
            const unsigned last = query.pageCount > 0 ? query.pageCount - 1 : 0;
            struct Step {
                const char* name;
                std::function<void()> ours;
                std::function<void()> raw;
            };
            const Step steps[] = {
                {"search", search,
                 [&] {
                     RawQuery(raw, countSql);
                     RawQuery(raw, pageSql(0));
                 }},
                {"first page", [&] { page(0); }, [&] { RawQuery(raw, pageSql(0)); }},
                {"middle page", [&] { page(middle); }, [&] { RawQuery(raw, pageSql(int(middle) * kPage)); }},
                {"last page", [&] { page(last); }, [&] { RawQuery(raw, pageSql(int(last) * kPage)); }},
            };
            for (const Step& step : steps) {
                double ours = Seconds(step.ours, 3);
                peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
                double rawTime = Seconds(step.raw, 3);
                worstRatio = std::max(worstRatio, ours / rawTime);
                printf("%-28s %-12s %10.2f %10.2f %7.2f %10d\n", w.name, step.name, ours * 1000,
                       rawTime * 1000, ours / rawTime, total);
            }
        }
    }
#endif
    printf("worst ratio: %.2f (target 1.5 or better)\n", worstRatio);
    printf("records held at most: %zu (one page is %d)\n", mostRecords, kPage);
    if (peakResets) {
        printf("peak memory while querying: %.1f MB (resident before: %.1f MB)\n", peakKiB / 1024.0,
               baseKiB / 1024.0);
    }
    printf("peak memory of the whole run: %.1f MB\n", PeakKiB() / 1024.0);
    texts.Uninit();
    trades.Close();
    db.Uninit();
    sqlite3_close(raw);
    std::filesystem::remove_all(folder);
    return 0;
}
