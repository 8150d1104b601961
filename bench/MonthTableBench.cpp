// Month table benchmark: one million trades and one million transfers in SQLite month tables (made
// by the table classes, filled through the raw SQLite C API in one transaction), and an older month of
// the same trades made without the sort indexes. First the file shared with the payment service: the
// month's index sizes, the service's one-trade inserts with and without the sort indexes, the first
// opening of the older month, and the service's writer (a separate process writing every 100 ms)
// while the console repeats each kind of work: its failures and worst wait. For every order of the
// record windows it
// times a search (the month opened, counted and its first page read) and the first, middle and last
// page through the windows' own query path (CTradeRecordQuery for trades; for transfers the table
// calls the transfer record window makes), beside raw SQLite running the same statements and raw
// SQLite running the plain statements of the same steps (one select of every column in the page's
// order, the whole offset walked). Each click also shows the bytes the statements wrote to temporary files
// (the sorter's spill) and whether a statement sorts the matching rows. Then the same for two
// searches with a condition of their own, and the service summary's totals: a status report's full
// count of the day and the month (with and without TotalAmount in the begin-time sort index) beside
// the month counted raw, and the user-interface thread's part of a report.
// Run by hand: build/default/bench/month_table_bench [rows]

#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/MerchantMonthTables.h"
#include "database/MonthTableCore.h"
#include "database/ODBCDriverList.h"
#include "database/TradeInfoTable_X.h"
#include "database/TradeProductInfoTable_X.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#ifdef BRISQ_WITH_TRADE_WINDOWS
#include "windows/trade/RecordExport.h"
#include "windows/trade/TradeChartQuery.h"
#include "windows/trade/TradeRecordQuery.h"
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>
#include <thread>

#include <csignal>
#include <thread>

#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment of this process, passed on unchanged by WithWriter when it starts the writer as
// a child.
extern char** environ;

namespace {

// The merchant of every row made here. The insert texts, the plain month count and the seeding's
// TradeInfo_M1_ID column spell M1 out themselves, so a change here has to be carried into those
// literals too.
const wchar_t* const kMerchant = L"M1";
// The times are stored as text in year-to-second order, so comparing text compares times. The
// seeded days run from 1 to 28, so a search from kBegin to kEnd matches every seeded row of the
// month.
const wchar_t* const kBegin = L"2024-03-01 00:00:00";
const wchar_t* const kEnd = L"2024-03-31 23:59:59";
// Records per page. The operations below ask for page rows / 40 as the middle one: a million
// trades fill 50000 pages of 20, and 1000000 / 40 gives page 25000.
const int kPage = 20;

// Returns the fastest of the runs in seconds, which leaves out runs slowed by other work on the
// machine. With a repeat of 1 it is simply the time of that run, which the report loop near the
// end of main uses to find a worst case instead.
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
    // The length is asked for before the text, and both make SQLite turn a number into text, so
    // each cell costs what a reader of text would pay. A statement that gives no rows is still run
    // to its end and returns 0.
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

// Linux reports ru_maxrss in KiB. The value covers the process since its start, seeding included,
// and does not fall, so it serves the whole-run figure while VmHWM serves the querying part.
long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The process's peak resident size since the last ResetPeak (Linux: VmHWM), in KiB.
long StatusKiB(const char* key) {
    // A line of this file looks like "VmHWM:    123456 kB". The key must therefore carry its colon
    // and stand at the line's start; atol then skips the blanks, reads 123456 and stops at the
    // unit. A key that is not found gives 0.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return atol(line.c_str() + strlen(key));
        }
    }
    return 0;
}

// Writing 5 to clear_refs sets the kernel's peak resident size (VmHWM) back to the present size.
// The flush makes the write happen before the stream's state is tested; when the result is false,
// main leaves out the line about memory while querying.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// Bytes this process has written through write calls so far: SQLite's temporary files (the
// sorter's spill) are the only writer while the statements run.
long long WrittenBytes() {
    // The count runs from the start of the process, so callers read it before and after their work
    // and take the difference. It includes bytes that only reached the page cache. Without the
    // line the result is 0 and so is each spill.
    std::ifstream io("/proc/self/io");
    std::string line;
    while (std::getline(io, line)) {
        if (line.rfind("wchar:", 0) == 0) {
            return atoll(line.c_str() + 6);
        }
    }
    return 0;
}

// Whether SQLite sorts the matching rows for the statement: a temporary B-tree anywhere but at the
// top of a statement that first finds its page's identities (that one holds the page's rows only).
bool SortsMatches(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "plan failed: %s\n", sqlite3_errmsg(db));
        exit(1);
    }
    // EXPLAIN QUERY PLAN describes the statement without running it; its column 1 is the parent
    // step and column 3 the description. In a statement naming PageKeys, a temporary B-tree with
    // parent 0 is passed over, while the same step below a subquery counts as sorting the matches.
    const bool keyed = sql.find("PageKeys") != std::string::npos;
    bool sorts = false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
        const int parent = sqlite3_column_int(stmt, 1);
        if (detail.find("TEMP B-TREE") != std::string::npos && !(keyed && parent == 0)) {
            sorts = true;
        }
    }
    sqlite3_finalize(stmt);
    return sorts;
}

// One click of a window, measured: best time of the runs, the statements it ran (from the last run)
// and what they spilled.
struct Click {
    double seconds = 0;
    // Bytes written during the last run, not the best one, as a difference of two WrittenBytes
    // readings. PrintClick shows it in KB.
    long long spill = 0;
    std::vector<std::string> statements;
};

// Runs the work the given number of times on a connection whose statements are observed. The
// observer refers to the statement list of its own turn, so it is taken off before that list goes
// away. Both readings of the written bytes lie outside the timed span, so reading /proc does not
// lengthen the click.
Click MeasureClick(CDataBaseCtrl& db, const std::function<void()>& work, int repeat) {
    Click click;
    click.seconds = 1e9;
    for (int i = 0; i < repeat; i++) {
        std::vector<std::string> statements;
        db.SetStatementObserver([&](const std::wstring& text) { statements.push_back(WideToUtf8(text)); });
        const long long written = WrittenBytes();
        auto start = std::chrono::steady_clock::now();
        work();
        click.seconds = std::min(
            click.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        click.spill = WrittenBytes() - written;
        db.SetStatementObserver(nullptr);
        click.statements = std::move(statements);
    }
    return click;
}

// The statements of a click that read rows (not the index checks of an opening), for their plans.
std::vector<std::string> Reads(const std::vector<std::string>& statements) {
    std::vector<std::string> reads;
    for (const auto& sql : statements) {
        if (sql.rfind("Select", 0) == 0 || sql.rfind("select", 0) == 0) {
            reads.push_back(sql);
        }
    }
    return reads;
}

// What RunRaw measured for a list of statements: the best time for the whole list, the bytes of
// its last run, and whether at least one statement of the list sorts its matches.
struct RawRun {
    double seconds = 0;
    long long spill = 0;
    bool sorts = false;
};

// The whole list is run inside one timed span, because a click may send several statements and is
// timed as one. The plans are looked at after the timing, so explaining them adds nothing to the
// seconds.
RawRun RunRaw(sqlite3* db, const std::vector<std::string>& statements, int repeat) {
    RawRun run;
    run.seconds = 1e9;
    for (int i = 0; i < repeat; i++) {
        const long long written = WrittenBytes();
        auto start = std::chrono::steady_clock::now();
        for (const auto& sql : statements) {
            RawQuery(db, sql);
        }
        run.seconds = std::min(
            run.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        run.spill = WrittenBytes() - written;
    }
    for (const auto& sql : statements) {
        run.sorts = run.sorts || SortsMatches(db, sql);
    }
    return run;
}

// The widths here have to match the format in PrintClick. Left of the bar stand our click and the
// same statements run raw, right of it the plain statements with their own spill and sorting.
void PrintHeader(const char* what) {
    printf("\n%s\n", what);
    printf("%-30s %-12s %9s %9s %6s %9s %6s | %10s %9s %6s\n", "order", "click", "ours(ms)", "raw(ms)",
           "ratio", "spill(KB)", "sorts", "plain(ms)", "spill(KB)", "sorts");
}

// The worst values of the whole run, raised by PrintClick and by the writer section and printed at
// the end of main. The ratio is our time divided by the raw time, so 12 ms against 10 ms is 1.20.
double g_worstRatio = 0;
// The writer's two worst values are in milliseconds, as the writer reports them; the page and
// search values below are in seconds and are multiplied by 1000 when printed.
double g_worstWriterWait = 0;
double g_worstWriterLock = 0;
int g_writerFailures = 0;
double g_worstPage = 0;
double g_worstSearch = 0;

// One line: our click beside raw SQLite running the same statements and running the plain ones.
void PrintClick(const char* order, const char* name, CDataBaseCtrl& db, sqlite3* raw, const Click& ours,
                const std::vector<std::string>& plainStatements) {
    const std::vector<std::string> reads = Reads(ours.statements);
    // Three runs, as the callers give each click, so the ratio compares a best of three with a
    // best of three. The plain statements below run once and have no part in the ratio.
    const RawRun same = RunRaw(raw, ours.statements, 3);
    bool sorts = false;
    for (const auto& sql : reads) {
        sorts = sorts || SortsMatches(raw, sql);
    }
    const RawRun plain = RunRaw(raw, plainStatements, 1);
    const double ratio = ours.seconds / same.seconds;
    g_worstRatio = std::max(g_worstRatio, ratio);
    // The printed label also decides which target the time is held against: "search" goes to the
    // search maximum, every other label to the page maximum. Renaming a label at a caller can
    // therefore move its time to the other one.
    if (strcmp(name, "search") == 0) {
        g_worstSearch = std::max(g_worstSearch, ours.seconds);
    } else {
        g_worstPage = std::max(g_worstPage, ours.seconds);
    }
    printf("%-30s %-12s %9.1f %9.1f %6.2f %9lld %6s | %10.1f %9lld %6s\n", order, name, ours.seconds * 1000,
           same.seconds * 1000, ratio, ours.spill / 1024, sorts ? "yes" : "no", plain.seconds * 1000,
           plain.spill / 1024, plain.sorts ? "yes" : "no");
    (void)db;
}

// The payment service's writer, as a separate process: every 100 ms it inserts a trade or updates one
// (state and amount paid) through the raw SQLite C API with a busy timeout of 1 s, as the service
// does, and times each statement. On SIGTERM it prints "statements failures worst-ms" and ends.
volatile sig_atomic_t g_writerStop = 0;

// The busy timeout of 1 s as a handler of our own, which notes how long a statement waited for a lock
// (the rest of a statement's time is the machine's: its disk and processors).
struct BusyWait {
    // When the handler was first called for the present lock. It has a meaning only while waited
    // is true; RunWriter clears waited before each statement.
    std::chrono::steady_clock::time_point first;
    bool waited = false;
};

// SQLite calls this when a lock is in its way, with the number of earlier calls for the same lock.
// Returning 1 makes it try again, returning 0 makes the statement fail with SQLITE_BUSY. A lock
// held for 30 ms costs about fifteen sleeps of 2 ms, after which the statement goes on.
int WaitWhileBusy(void* data, int tries) {
    auto* busy = static_cast<BusyWait*>(data);
    const auto now = std::chrono::steady_clock::now();
    // A try number of 0 marks a new lock, so both the 1 s limit and the noted wait start from
    // here.
    if (tries == 0) {
        busy->first = now;
        busy->waited = true;
    }
    if (std::chrono::duration<double>(now - busy->first).count() >= 1.0) {
        return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return 1;
}

// The handler does nothing but set a flag, which is all a signal handler should do; the loop looks
// at it once per turn, so the statement under way is finished and counted before the report. A
// file that cannot be opened gives exit code 2 and no report line.
int RunWriter(const char* file, const char* table, const char* identity) {
    signal(SIGTERM, [](int) { g_writerStop = 1; });
    sqlite3* db = nullptr;
    if (sqlite3_open(file, &db) != SQLITE_OK) {
        return 2;
    }
    BusyWait busy;
    // SQLite keeps the address of busy and hands it to the handler, so busy has to live until the
    // connection is closed at the end of this function.
    sqlite3_busy_handler(db, WaitWhileBusy, &busy);
    const std::string insert =
        std::string("Insert Into ") + table +
        "(MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
        "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
        "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
        "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
        "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption) Values("
        "'M1',?1,'商品','','P3','S1','O1','T1',12.5,0,12.5,0,'127.0.0.1','13900000000','','',"
        "'2024-03-17 10:00:00','2024-03-17 "
        "10:00:00',30,1,1,'',11,'','https://pay.example.com/x',0,'tok','b','','')";
    const std::string update =
        std::string("Update ") + table + " Set TradeStatus=13, TotalAmount=12.5 Where " + identity + "=?1";
    int statements = 0, failures = 0;
    double worst = 0, worstLock = 0;
    // The turns follow a fixed plan of times and not a pause after each statement. After one of 40
    // ms the writer sleeps 60 ms; after one of 250 ms the next two turns start at once, because
    // their planned times have passed.
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; !g_writerStop; i++) {
        sqlite3_stmt* stmt = nullptr;
        busy.waited = false;
        const auto start = std::chrono::steady_clock::now();
        // Even turns insert a trade and odd turns update one. Preparing lies inside the timed
        // span, since it may itself have to read the schema and meet a lock.
        int rc = sqlite3_prepare_v2(db, (i % 2 == 0 ? insert : update).c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            char no[32];
            // The process number keeps apart the trades of the writers that WithWriter starts one
            // after another on the same table; the turn number keeps apart those of one writer, as
            // in W4242-000000006.
            snprintf(no, sizeof(no), "W%d-%09d", getpid(), i);
            if (i % 2 == 0) {
                sqlite3_bind_text(stmt, 1, no, -1, SQLITE_TRANSIENT);
            } else {
                // The update goes to the row this connection inserted last, which is the previous
                // turn's when that insert worked. This relies on the identity column being the
                // table's rowid.
                sqlite3_bind_int64(stmt, 1, sqlite3_last_insert_rowid(db));
            }
            rc = sqlite3_step(stmt);
        }
        sqlite3_finalize(stmt);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        statements++;
        // An insert or update that worked ends in SQLITE_DONE. Every other code counts as a
        // failure, whether it came from preparing or from running, and so does SQLITE_BUSY after
        // the full second of waiting.
        if (rc != SQLITE_DONE) {
            failures++;
        }
        worst = std::max(worst, took);
        // Measured from the first call of the handler to the end of the statement, so it also
        // holds the work done after the lock was free. It is an upper limit for the waiting.
        if (busy.waited) {
            worstLock = std::max(
                worstLock,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - busy.first).count());
        }
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
    }
    sqlite3_close(db);
    // Four numbers on one line: statements, failures, worst milliseconds, and worst milliseconds
    // with a lock in the way. WithWriter reads them back with sscanf in this order and gives up
    // unless it gets all four.
    printf("%d %d %.1f %.1f\n", statements, failures, worst * 1000, worstLock * 1000);
    fflush(stdout);
    return 0;
}

#ifdef BRISQ_WITH_TRADE_WINDOWS
// The writer process while one operation of the console runs again and again.
struct WriterRun {
    int statements = 0;
    int failures = 0;
    // The first two counts and the two times in milliseconds come from the writer's report line;
    // the two fields after them are measured here, with slowestOperation in seconds.
    double worstMs = 0;
    double worstLockMs = 0;
    int operations = 0;
    double slowestOperation = 0;
};

// Starts the writer, repeats the operation for the given seconds, then stops the writer and reads
// its report from a pipe. The writer's numbers therefore cover the time in which the operation
// ran, plus a short start. Each failure here ends the program, because a row of the table without
// its writer would say nothing.
WriterRun WithWriter(const std::string& file, const std::string& table, const std::string& identity,
                     double seconds, const std::function<void()>& operation) {
    int out[2];
    if (pipe(out) != 0) {
        exit(1);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child the pipe's write end takes the place of standard output, so RunWriter can
    // simply print; the read end is of no use there and is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The program itself, also when its file was replaced meanwhile.
    const std::string self = "/proc/self/exe";
    // Five arguments, which is the count main tests for before it acts as the writer. argv holds
    // pointers into these strings, so the list must stay unchanged until the child has been
    // started.
    std::vector<std::string> args = {self, "--writer", file, table, identity};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        fprintf(stderr, "cannot start the writer\n");
        exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    // With its own copy of the write end still open, this process would wait forever in fgets if
    // the writer ended without a report; with it closed, fgets sees the end of the pipe.
    close(out[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the writer is under way
    WriterRun run;
    const auto start = std::chrono::steady_clock::now();
    // The time is tested after the operation, so even one that takes longer than the given seconds
    // runs once, and slowestOperation holds a real value.
    do {
        const auto one = std::chrono::steady_clock::now();
        operation();
        run.slowestOperation =
            std::max(run.slowestOperation,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - one).count());
        run.operations++;
    } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds);
    // The signal comes before the reading, because the writer prints its line only once it has
    // been told to stop. The fgets below then waits until that line arrives.
    kill(child, SIGTERM);
    char line[128] = {};
    FILE* in = fdopen(out[0], "r");
    if (in == nullptr || fgets(line, sizeof(line), in) == nullptr ||
        sscanf(line, "%d %d %lf %lf", &run.statements, &run.failures, &run.worstMs, &run.worstLockMs) != 4) {
        fprintf(stderr, "the writer gave no report\n");
        exit(1);
    }
    fclose(in);
    // Collects the ended child, so that no dead process is left behind for each operation.
    waitpid(child, nullptr, 0);
    return run;
}

// Mean milliseconds of one autocommit insert of a trade into a table, through the raw C API as the
// service writes (WAL, 1 s busy timeout, the synchronous setting given).
double InsertMs(const std::string& file, const std::string& table, const char* synchronous, int inserts) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_busy_timeout(db, 1000);
    // This setting belongs to the connection, so it has to be made on each new one and leaves the
    // other connections to the file as they are.
    sqlite3_exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str(), nullptr, nullptr, nullptr);
    const std::string insert =
        "Insert Into " + table +
        "(MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
        "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
        "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
        "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
        "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption) Values("
        "'M1',?1,'商品','','P3','S1','O1','T1',?2,0,?2,0,'127.0.0.1',?3,'','',"
        "?4,?4,30,1,?5,'',11,'','https://pay.example.com/x',0,'tok','b','','')";
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, insert.c_str(), -1, &stmt, nullptr);
    // Counts on across calls, so each round inserts new trades and not the numbers of the round
    // before. Preparing the statement is done before the clock starts; binding, running and the
    // commit are timed.
    static int serial = 0;
    const auto start = std::chrono::steady_clock::now();
    char text[64];
    for (int i = 0; i < inserts; i++, serial++) {
        snprintf(text, sizeof(text), "I%09d", serial * 7919 % 1000003);
        // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because the same
        // buffer is filled again for the mobile number and the time before the statement runs.
        sqlite3_bind_text(stmt, 1, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 2, (serial * 31 % 10000) / 100.0);
        snprintf(text, sizeof(text), "139%08d", serial * 13 % 100000);
        sqlite3_bind_text(stmt, 3, text, -1, SQLITE_TRANSIENT);
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + serial % 28, serial % 24, serial % 60,
                 serial % 60);
        sqlite3_bind_text(stmt, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 5, 1 + serial % 3);
        // No transaction is open, so each step commits its own row, and the mean includes what a
        // commit costs in the synchronous mode chosen.
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            fprintf(stderr, "insert failed: %s\n", sqlite3_errmsg(db));
        }
        sqlite3_reset(stmt);
    }
    const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms / inserts;
}

// Bytes of each table and index of a month (SQLite's dbstat).
std::vector<std::pair<std::string, double>> ObjectSizes(sqlite3* db, const std::string& full) {
    // The list is sorted by name and holds sizes in MB of 1048576 bytes. An SQLite built without
    // dbstat gives a message and an empty list, and the run goes on.
    std::vector<std::pair<std::string, double>> sizes;
    sqlite3_stmt* stmt = nullptr;
    // An underscore stands for any one character in Like, so the one that joins the table name to
    // an index name is escaped. A name that merely begins with the table's name and goes on with
    // another character is then left out.
    const std::string sql = "Select name, Sum(pgsize) From dbstat Where name='" + full + "' Or name Like '" +
                            full + "\\_%' Escape '\\' Group By name Order By name";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "no dbstat: %s\n", sqlite3_errmsg(db));
        return sizes;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        sizes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                           sqlite3_column_double(stmt, 1) / 1048576.0);
    }
    sqlite3_finalize(stmt);
    return sizes;
}

#endif

} // namespace

// Makes the tables through ODBC, fills them through the raw connection, then opens the ODBC
// connection again and measures. The raw connection stays open throughout as the yardstick. The
// writer section comes before the searches, so those run on a month that already holds the extra
// trades of InsertMs and of the writers.
int main(int argc, char** argv) {
    // This program is also the writer, so the test comes before the folder is made and the tables
    // are filled; a child works on the file of its parent.
    if (argc == 5 && strcmp(argv[1], "--writer") == 0) {
        return RunWriter(argv[2], argv[3], argv[4]);
    }
    // Must be at least 1, because trade numbers are taken modulo rows further down. The same count
    // is used for the trades, the transfers and the older month.
    const int rows = argc > 1 ? atoi(argv[1]) : 1000000;
    // A folder of this run's own: two runs at once must not share (and remove) each other's file.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("brisq-month-bench-" + std::to_string(getpid()));
    // Process numbers come round again, so a folder of this name may be left from an earlier run
    // that was stopped. Removing it makes the tables start out empty.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "odbc");
    SetODBCDriverListFolder(Utf8ToWide((folder / "odbc").string()));
    PrepareODBCDriverList();
    // The driver has to be registered before the first Open, and under the same name that the
    // connect strings here and in the summary section ask for.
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
    // Each table name comes in two parts. Joined they name the table, while the first part with
    // _ID added names its identity column, so both parts are kept.
    std::wstring tableName, subName, transferName, transferSub, oldName, oldSub;
    CTradeInfoTable_X::MakeTableName(kMerchant, 2024, 3, tableName, subName);
    // A month of the same size made before the sort indexes: the two indexes made with every month only.
    CTradeInfoTable_X::MakeTableName(kMerchant, 2024, 2, oldName, oldSub);
    CTransferInfoTable_X::MakeTableName(kMerchant, 2024, 3, transferName, transferSub);
    {
        // The two table objects live in a block of their own, so they are gone before the
        // connection they were opened on is closed.
        CTradeInfoTable_X schema;
        CTransferInfoTable_X transferSchema;
        if (!schema.Open(&db, tableName, subName) || !transferSchema.Open(&db, transferName, transferSub) ||
            !MakeMerchantMonthTables(&db, kMerchant, 2024, 3) ||
            !MakeMerchantMonthTables(&db, kMerchant, 2024, 2)) {
            fprintf(stderr, "cannot create the month tables\n");
            return 1;
        }
        // Takes the indexes _Order0 to _Order3 away from the February table and leaves its others.
        // The March table keeps all of its indexes, which gives the pair of months compared below.
        for (int i = 0; i < 4; i++) {
            db.Execute(L"DROP INDEX " + oldName + oldSub + L"_Order" + std::to_wstring(i), nullptr);
        }
    }
    // Closed while the raw connection fills the tables in one long transaction, and opened again
    // after the commit.
    db.Close();

    sqlite3* raw = nullptr;
    sqlite3_open(file.c_str(), &raw);
    auto seedStart = std::chrono::steady_clock::now();
    // One transaction for all the rows; otherwise each of them would be committed, and synced to
    // the disk, on its own.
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
    // ?3 is used three times, for the price, the trade amount and the total paid, with an offer of
    // 0, so sums over the totals equal sums over the amounts. ?4 and ?5 are the two times, ?8 the
    // products, ?9 the mobile number and ?10 the pay mode.
    std::string seedInsert =
        "Insert Into " + WideToUtf8(tableName + subName) +
        "(MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
        "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
        "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
        "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
        "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption) Values("
        "?1,?2,'商品','',?8,'S1','O1','T1',?3,0,?3,0,'127.0.0.1',?9,'','',?4,?5,"
        "30,?10,?6,'',?7,'','https://pay.example.com/x',?3,'tok','buyer','','')";
    sqlite3_prepare_v2(raw, seedInsert.c_str(), -1, &stmt, nullptr);
    char text[64];
    for (int i = 0; i < rows; i++) {
        sqlite3_bind_text(stmt, 1, "M1", -1, SQLITE_STATIC);
        snprintf(text, sizeof(text), "T%09d", i);
        sqlite3_bind_text(stmt, 2, text, -1, SQLITE_TRANSIENT);
        // Amounts repeat (ties) and do not follow the identity.
        sqlite3_bind_double(stmt, 3, (static_cast<long long>(i) * 7919 % 10000) / 100.0);
        // Trade 100000 gets 2024-03-13 16:40:46: day 1 + 100000 % 28, hour 100000 % 24, minute
        // 100000 % 60, second 1666 % 60. Days stop at 28, so the same date also exists in February
        // when the older month is filled from these rows.
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + i % 28, i % 24, i % 60,
                 (i / 60) % 60);
        sqlite3_bind_text(stmt, 4, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 6, 1 + i % 3);
        // Four states in turn, 11 to 14, so a search for state 13 matches a quarter of the seeded
        // trades, 250000 of a million. The pay method above has three values, so method 2 matches
        // a third.
        sqlite3_bind_int(stmt, 7, 11 + i % 4);
        // Products from a list of twenty, customers from a hundred thousand, three pay modes.
        snprintf(text, sizeof(text), "P%d,P%d", 1 + i % 20, 1 + (i / 20) % 3);
        sqlite3_bind_text(stmt, 8, text, -1, SQLITE_TRANSIENT);
        // The step of 7 reaches each of the 100000 numbers before one repeats, which gives every
        // customer ten trades in a million. 13900000001, counted further down, first appears at
        // trade 57143, since 57143 * 7 is 400001.
        snprintf(text, sizeof(text), "139%08d", (i * 7) % 100000);
        sqlite3_bind_text(stmt, 9, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 10, 1 + (i / 3) % 3);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    const std::string transferInsert =
        "Insert Into " + WideToUtf8(transferName + transferSub) +
        "(MerchantID,TransferNo,TransferPayMethod,TransferAmount,TransferDesc,TransferType,TransferBankType,"
        "TransferAccount,TransferRealName,TransferBeginTime,TransferEndinTime,TransferExpire,TransferToken,"
        "TransferStatus) Values(?1,?2,?3,?4,'工资',?8,0,'acct@example.com','张三',?5,?6,0,'tok',?7)";
    sqlite3_prepare_v2(raw, transferInsert.c_str(), -1, &stmt, nullptr);
    // As long as rows is not a multiple of 7, i * 7 % rows gives each transfer number once. With a
    // million rows it runs 0, 7, 14 up to 999999 and then goes on with 6, so the order by number
    // differs from the order by identity.
    for (int i = 0; i < rows; i++) {
        sqlite3_bind_text(stmt, 1, "M1", -1, SQLITE_STATIC);
        snprintf(text, sizeof(text), "X%09d", (i * 7) % rows); // numbers do not follow the identity
        sqlite3_bind_text(stmt, 2, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, 1 + i % 2);
        // The cast comes before the multiplication, because i * 6007 would leave the range of int
        // from about row 357500 on.
        sqlite3_bind_double(stmt, 4, (static_cast<long long>(i) * 6007 % 20000) / 100.0);
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + (i * 13) % 28, i % 24, (i / 7) % 60,
                 i % 60);
        sqlite3_bind_text(stmt, 5, text, -1, SQLITE_TRANSIENT);
        snprintf(text, sizeof(text), "2024-03-%02d %02d:%02d:%02d", 1 + (i * 13) % 28, (i + 1) % 24,
                 (i / 7) % 60, i % 60);
        sqlite3_bind_text(stmt, 6, text, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 7, 51 + i % 5);
        sqlite3_bind_int(stmt, 8, 1 + (i / 5) % 3);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    {
        // The older month holds the same trades a month earlier; each trade has one product line.
        const std::string columns =
            "MerchantID,TradeNo,TradeName,TradePromotion,TradeProduct,TradeStoreID,TradeOperatorID,"
            "TradeTerminalID,OrigalPrice,OfferAmount,TradeAmount,TradeCurrency,TradeClientIP,"
            "TradeGuestMobile,TradeGuestAddress,TradeGuestRemarks,TradeBeginTime,TradeEndinTime,"
            "TradeExpire,TradePayMode,TradePayMethod,TradeCustomParam,TradeStatus,TradeReturnURL,"
            "TradeLink,TotalAmount,TradeToken,TradeBuyer,TradeNotifyURL,TradeOption";
        // The list of columns to read is the list of columns to fill with the two times wrapped in
        // replace(), so the order stays the same and 2024-03-13 16:40:46 becomes 2024-02-13
        // 16:40:46.
        std::string shifted = columns;
        for (const char* time : {"TradeBeginTime", "TradeEndinTime"}) {
            const size_t at = shifted.find(time);
            shifted.replace(at, strlen(time), std::string("replace(") + time + ",'2024-03-','2024-02-')");
        }
        const std::string old = WideToUtf8(oldName + oldSub);
        const std::string trades = WideToUtf8(tableName + subName);
        std::string products;
        // tableName and subName are borrowed for the product table's name and then set back to the
        // trade table's. The rest of main relies on them naming the trades, so the second call
        // must stay after the product name has been copied.
        CTradeProductInfoTable_X::MakeTableName(kMerchant, 2024, 3, tableName, subName);
        products = WideToUtf8(tableName + subName);
        CTradeInfoTable_X::MakeTableName(kMerchant, 2024, 3, tableName, subName);
        // Two statements in one call: the trades copied to February, then one product line for
        // each March trade. The product follows from the identity: 1 gives P2, 2 gives P3 and 3
        // gives P1. The second statement is not run when the first fails.
        if (sqlite3_exec(
                raw,
                ("Insert Into " + old + "(" + columns + ") Select " + shifted + " From " + trades +
                 "; Insert Into " + products +
                 "(MerchantID,TradeNo,ProductID,ProductName,Quantity,Price,Discount) Select MerchantID,"
                 "TradeNo,'P'||(1+TradeInfo_M1_ID%3),'商品',1,TradeAmount,0 From " +
                 trades)
                    .c_str(),
                nullptr, nullptr, nullptr) != SQLITE_OK) {
            fprintf(stderr, "seeding the older month failed: %s\n", sqlite3_errmsg(raw));
            return 1;
        }
    }
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    printf("seeded %d trades and %d transfers in %.2f s (file %.0f MB)\n", rows, rows,
           std::chrono::duration<double>(std::chrono::steady_clock::now() - seedStart).count(),
           std::filesystem::file_size(file) / 1048576.0);

    if (!open()) {
        fprintf(stderr, "cannot reopen\n");
        return 1;
    }
    CTradeInfoTable_X trades;
    trades.Open(&db, tableName, subName);
    // This object and transferTexts serve here only to make the texts of the plain statements;
    // their rows are read through the raw connection.
    CDataBaseTableCtrl texts;
    texts.Init(&db, tableName, subName);
    CDataBaseTableCtrl transferTexts;
    transferTexts.Init(&db, transferName, transferSub);
    const std::string fullName = WideToUtf8(tableName + subName);
    const std::string transferFull = WideToUtf8(transferName + transferSub);
    // Done after the seeding, so the memory that took is left out of the peak while querying.
    const bool peakResets = ResetPeak();
    const long baseKiB = StatusKiB("VmRSS:");
    long peakKiB = 0;
    // The largest list of records a click of the record windows' part held at once. The hold
    // functions below raise it before they free the records; it shows whether a page or a whole
    // month was read.
    size_t mostRecords = 0;

#ifdef BRISQ_WITH_TRADE_WINDOWS
    // The trade file shared with the payment service: the sizes of the month's indexes, the cost of
    // the service's inserts with and without the sort indexes, the first opening of a month made
    // before them, and the service's writer (a separate process) while the console works.
    {
        // The column by which the writer's update finds its row. It is built from the first part
        // of the table name alone.
        const std::string identity = WideToUtf8(tableName) + "_ID";
        const std::string oldFull = WideToUtf8(oldName + oldSub);
        printf("\nthe trade month's sizes (MB, from SQLite's dbstat)\n");
        double tableMB = 0, sortMB = 0, madeWithMonthMB = 0;
        for (const auto& [name, mb] : ObjectSizes(raw, fullName)) {
            printf("  %-40s %8.1f\n", name.c_str(), mb);
            // Each object falls into one of three groups: the table itself, the indexes with
            // _Order in their name, and the rest, which are the indexes made with every month.
            if (name == fullName) {
                tableMB = mb;
            } else if (name.find("_Order") != std::string::npos) {
                sortMB += mb;
            } else {
                madeWithMonthMB += mb;
            }
        }
        printf(
            "  sort indexes together %.1f MB for %d trades (%.2fx the table; the two indexes made with every "
            "month %.1f MB)\n",
            sortMB, rows, sortMB / tableMB, madeWithMonthMB);

        printf(
            "\none-trade autocommit inserts by the service's writer (WAL, busy timeout 1 s), into a month of "
            "%d trades\n",
            rows);
        // In WAL mode FULL syncs the log at every commit, while NORMAL leaves the sync to the
        // checkpoints. The cost of the indexes can therefore weigh differently in the two lines.
        for (const char* synchronous : {"FULL", "NORMAL"}) {
            // Sums of three means, divided by 3 for the printed times. The ratio can use the sums
            // as they are.
            double with = 0, without = 0;
            for (int round = 0; round < 3; round++) { // alternated, so that both see the same machine
                with += InsertMs(file, fullName, synchronous, 200);
                without += InsertMs(file, oldFull, synchronous, 200);
            }
            printf("  synchronous=%-6s with the sort indexes %.3f ms, without %.3f ms: ratio %.2f\n",
                   synchronous, with / 3, without / 3, with / without);
        }

        // A month made before the sort indexes, opened for the first time.
        {
            const auto start = std::chrono::steady_clock::now();
            CTradeInfoTable_X old;
            const int opened = old.Open(&db, oldName, oldSub);
            printf(
                "\nthe first opening of a month of %d trades without sort indexes: %.1f ms (opened %d), on "
                "the thread that asks (the window's); it builds nothing, the catalogue is read once\n",
                rows, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * 1000,
                opened);
        }

        // The text orders: a narrow index of the mobile number against the budget.
        {
            const std::string index = oldFull + "_MobileProbe";
            const auto start = std::chrono::steady_clock::now();
            // The index also holds the merchant and both times, the columns of the search
            // condition, so SQLite can test a row and find its identity without reading the table.
            sqlite3_exec(raw,
                         ("CREATE INDEX " + index + " ON " + oldFull + "(TradeGuestMobile," +
                          WideToUtf8(oldName) + "_ID,MerchantID,TradeBeginTime,TradeEndinTime)")
                             .c_str(),
                         nullptr, nullptr, nullptr);
            const double built =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            double mb = 0;
            for (const auto& [name, size] : ObjectSizes(raw, oldFull)) {
                if (name == index) {
                    mb = size;
                }
            }
            double with = 0, without = 0;
            for (int round = 0; round < 3; round++) {
                with += InsertMs(file, oldFull, "FULL", 200);
            }
            // The index is dropped between the two measurements, so both use the same table. It
            // must also be gone before the operations below, which need the older month without
            // such an index.
            sqlite3_exec(raw, ("DROP INDEX " + index).c_str(), nullptr, nullptr, nullptr);
            for (int round = 0; round < 3; round++) {
                without += InsertMs(file, oldFull, "FULL", 200);
            }
            printf("a narrow mobile-number index (mobile, identity, merchant, begin, end): %.1f MB, built in "
                   "%.1f s; "
                   "one insert %.2fx a month without it\n",
                   mb, built, with / without);
        }

        const wchar_t* const oldBegin = L"2024-02-01 00:00:00";
        const wchar_t* const oldEnd = L"2024-02-29 23:59:59";
        // Searches as the record window does; with a page of 0 or more it then reads that page
        // too, and with -1 it stops after the search. The month follows from the dates, so the
        // table names passed in take no part.
        auto search = [&](const std::wstring& table, const std::wstring& sub, const wchar_t* begin,
                          const wchar_t* end, int sortField, int page) {
            CTradeRecordQuery query;
            query.merchantId = kMerchant;
            query.productId = L"ALL";
            ParseDateTime(begin, 0, query.beginTime);
            ParseDateTime(end, 0, query.endTime);
            query.sortField = sortField;
            query.ascending = 1;
            std::vector<TradeInfoRecord*> records;
            std::wstring error;
            if (!query.Search(&db, records, error)) {
                fprintf(stderr, "search failed: %ls\n", error.c_str());
                exit(1);
            }
            // The page count is known only after the search. It is unsigned, so with no pages at
            // all the subtraction below would wrap round to a huge index; the test keeps that from
            // happening. A page past the end becomes the last one.
            if (page >= 0 && query.pageCount > 0) {
                // The caller owns the records and releases them with free. Those of the first page
                // go before the list is emptied, as clearing it drops the pointers only.
                for (auto* r : records) {
                    free(r);
                }
                records.clear();
                query.pageIndex = std::min<unsigned>(unsigned(page), query.pageCount - 1);
                query.ReadPage(&db, records, error);
            }
            for (auto* r : records) {
                free(r);
            }
            (void)table;
            (void)sub;
        };
        struct Operation {
            const char* name;
            std::function<void()> run;
        };
        std::vector<std::wstring> tableNames;
        // The first entry is the yardstick: the writer with nothing in its way, the sleep keeping
        // the loop from using up a processor. Waits in the later lines are to be read against it.
        const std::vector<Operation> operations = {
            {"the writer alone", [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }},
            {"open and search an old month (no sort indexes)",
             [&] { search(oldName, oldSub, oldBegin, oldEnd, 0, -1); }},
            {"old month: search by amount, middle page",
             [&] { search(oldName, oldSub, oldBegin, oldEnd, 6, rows / 40); }},
            {"pages in every trade order (middle)",
             [&] {
                 // Each field costs a whole search, with its count and first page, and then the
                 // middle page, so one operation is ten searches and ten pages.
                 for (int field : {0, 1, 2, 3, 4, 6, 7, 8, 9, 11}) {
                     search(tableName, subName, kBegin, kEnd, field, rows / 40);
                 }
             }},
            {"pages in every transfer order (middle)",
             [&] {
                 for (const wchar_t* order :
                      {L"", L"TransferNo", L"TransferPayMethod", L"TransferAmount", L"TransferBeginTime",
                       L"TransferEndinTime", L"TransferStatus", L"TransferType"}) {
                     CTransferInfoTable_X table;
                     int total = 0;
                     std::vector<TransferInfoRecord*> records;
                     table.Open(&db, transferName, transferSub);
                     table.CountAll(kMerchant, kBegin, kEnd, &total);
                     // Dividing and multiplying by the page size rounds the middle down to the
                     // start of a page: with 1000050 matches the half is 500025, and the offset
                     // becomes 500020. An empty order name stands for the identity column.
                     table.SelectPageAll(kMerchant, kBegin, kEnd,
                                         order[0] != 0 ? std::wstring(order) : transferName + L"_ID", 1,
                                         total / 2 / kPage * kPage, kPage, &records, total);
                     for (auto* r : records) {
                         free(r);
                     }
                 }
             }},
            {"counts (month, state, pay method, mobile)",
             [&] {
                 // The counts differ widely in what they match: the whole month, a quarter of the
                 // seeded trades, a third of them, and the ten of one customer in a million.
                 CTradeInfoTable_X table;
                 int n = 0;
                 table.Open(&db, tableName, subName);
                 table.CountAll(kMerchant, L"ALL", kBegin, kEnd, &n);
                 table.CountByStatus(kMerchant, L"ALL", kBegin, kEnd, 13, &n);
                 table.CountByPayMethod(kMerchant, L"ALL", kBegin, kEnd, 2, &n);
                 table.CountByGuestMobile(kMerchant, L"ALL", kBegin, kEnd, L"13900000001", &n);
             }},
            {"the yearly chart statement",
             [&] {
                 SYSTEMTIME start{}, end{};
                 ParseDateTime(L"2024-01-01 00:00:00", 0, start);
                 ParseDateTime(L"2024-12-31 00:00:00", 0, end);
                 std::vector<std::wstring> names;
                 std::vector<CTradeChartQuery::TablePair> tables;
                 std::vector<std::wstring> products = {L"P1", L"P2", L"P3"};
                 std::wstring statement, error;
                 const int rowCount = CTradeChartQuery::GetRowCount(0, GetDaysBetween(start, end));
                 // One line per row of the chart and one column per product, made before Fill is
                 // called. The calls below each use what the one before them produced: the table
                 // names, the month tables among them, the statement, and at last the numbers. The
                 // first failure ends the program.
                 std::vector<std::vector<double>> grid(size_t(rowCount),
                                                       std::vector<double>(products.size()));
                 if (!db.GetTableNames(names) ||
                     !CTradeChartQuery::FindTradeTables(names, kMerchant, start, end, tables) ||
                     !CTradeChartQuery::BuildStatement(DataBaseKind_SQLite, tables, kMerchant, products, 5,
                                                       start, end, statement) ||
                     !CTradeChartQuery::Fill(&db, statement, 0, start, products, 5, grid, error)) {
                     fprintf(stderr, "chart failed: %ls\n", error.c_str());
                     exit(1);
                 }
             }},
            {"an export of 50 pages",
             [&] {
                 CTradeInfoTable_X table;
                 table.Open(&db, tableName, subName);
                 std::vector<std::vector<std::wstring>> cells;
                 for (int page = 0; page < 50; page++) {
                     // Each page's records are turned into text and freed before the next page is
                     // read, so only the cells add up, 1000 lines in all. The document is then
                     // encoded and written in one go after the last page.
                     std::vector<TradeInfoRecord*> records;
                     table.SelectPageAll(kMerchant, L"ALL", kBegin, kEnd, L"TradeBeginTime", 0, page * kPage,
                                         kPage, &records, rows);
                     for (auto* r : records) {
                         cells.push_back(GetTradeExportCells(*r));
                         free(r);
                     }
                 }
                 const std::string bytes = EncodeRecordExportDocument(
                     MakeRecordExportDocument(kTradeExportTitle, GetTradeExportTitles(), cells));
                 std::ofstream((folder / "export.xls").string(), std::ios::binary) << bytes;
             }},
            {"making the coming month's tables",
             [&] {
                 // Static, so each repetition makes another month: the first call makes May, then
                 // June to December, then January. After that come February, March and April, and
                 // from the thirteenth call on the months have been made before.
                 static int month = 4;
                 MakeMerchantMonthTables(&db, kMerchant, 2024, month = month % 12 + 1);
             }},
        };
        printf("\nthe service's writer (a separate process: a trade inserted or updated every 100 ms, raw "
               "SQLite, "
               "busy timeout 1 s) while the console repeats one operation for 3 s\n");
        printf("%-48s %6s %9s %10s %8s %14s %14s\n", "operation", "runs", "slowest s", "statements", "failed",
               "worst wait ms", "of it locked");
        // Each operation gets a writer process of its own, which works on the March trades even
        // when the operation reads the older month. Both share one file, and SQLite locks the file
        // and not the table.
        for (const Operation& operation : operations) {
            const WriterRun run = WithWriter(file, fullName, identity, 3.0, operation.run);
            printf("%-48s %6d %9.2f %10d %8d %14.1f %14.1f\n", operation.name, run.operations,
                   run.slowestOperation, run.statements, run.failures, run.worstMs, run.worstLockMs);
            g_worstWriterWait = std::max(g_worstWriterWait, run.worstMs);
            g_worstWriterLock = std::max(g_worstWriterLock, run.worstLockMs);
            g_writerFailures += run.failures;
        }
    }
#endif

    // The plain statements of a search and of a page: the count, and the page in its order with the
    // whole offset walked.
    auto plainCount = [](CDataBaseTableCtrl& table, const std::string& full, const std::wstring& condition) {
        return "Select Count(" + WideToUtf8(table.GetIdentityName()) + ") as RecordCount From " + full +
               " Where " + WideToUtf8(condition);
    };
    // The offset counts rows and not pages, so callers multiply the page by kPage: page 25000
    // becomes row 500000, and SQLite steps over all the rows before it.
    auto plainPage = [](CDataBaseTableCtrl& table, const std::wstring& condition, int offset,
                        const std::wstring& order, int ascending) {
        return WideToUtf8(table.MakeSelectSQL(L"", L"", condition, offset, kPage, order, ascending));
    };

#ifdef BRISQ_WITH_TRADE_WINDOWS
    // The trade record window's query path.
    struct WindowMix {
        const char* name;
        int kind;
        // Handed to the query both as state and as pay method; kind decides which of them is used,
        // and with TradeSearchKind_All neither is.
        int value;
        int sortField;
        int ascending;
        const wchar_t* begin;
        const wchar_t* end;
    };
    // 16 of the 28 seeded days. With pay method 2 about 190000 of a million seeded trades match,
    // with state 13 about 143000, so these searches test a condition that neither keeps nearly all
    // rows nor just a few.
    const wchar_t* const rangeBegin = L"2024-03-05 00:00:00";
    const wchar_t* const rangeEnd = L"2024-03-20 23:59:59";
    const WindowMix windowMixes[] = {
        {"default order", TradeSearchKind_All, 0, 0, 1, kBegin, kEnd},
        {"trade number", TradeSearchKind_All, 0, 2, 1, kBegin, kEnd},
        {"begin time", TradeSearchKind_All, 0, 7, 1, kBegin, kEnd},
        {"end time, descending", TradeSearchKind_All, 0, 8, 0, kBegin, kEnd},
        {"amount, descending", TradeSearchKind_All, 0, 6, 0, kBegin, kEnd},
        {"state 13, amount descending", TradeSearchKind_Status, 13, 6, 0, kBegin, kEnd},
        {"dates + method 2, begin time", TradeSearchKind_PayMethod, 2, 7, 1, rangeBegin, rangeEnd},
        {"pay method", TradeSearchKind_All, 0, 3, 1, kBegin, kEnd},
        {"pay mode, descending", TradeSearchKind_All, 0, 4, 0, kBegin, kEnd},
        {"state", TradeSearchKind_All, 0, 9, 1, kBegin, kEnd},
        {"dates + state 13, pay mode", TradeSearchKind_Status, 13, 4, 1, rangeBegin, rangeEnd},
        {"product", TradeSearchKind_All, 0, 1, 1, kBegin, kEnd},
        {"mobile, descending", TradeSearchKind_All, 0, 11, 0, kBegin, kEnd},
    };
    PrintHeader("trade records, 1 merchant's month, through the trade record window's query path "
                "(raw: the same statements; plain: one select per page)");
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
        std::vector<TradeInfoRecord*> records;
        // Notes the size of the list, frees the records and empties it, so that every run starts
        // with an empty list. This happens inside the timed click.
        auto hold = [&](std::vector<TradeInfoRecord*>& held) {
            mostRecords = std::max(mostRecords, held.size());
            for (auto* r : held) {
                free(r);
            }
            held.clear();
        };
        auto search = [&] {
            if (!query.Search(&db, records, error)) {
                fprintf(stderr, "search failed for %s: %ls\n", w.name, error.c_str());
                exit(1);
            }
            hold(records);
        };
        const Click searched = MeasureClick(db, search, 3);
        peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
        std::wstring condition;
        // Rebuilds the condition of the search for the plain statements. The term for the state or
        // the pay method is added by hand, so a new kind in the list above needs its own branch
        // here, or the plain statements would match other rows than the click.
        trades.MakeBaseCondition(kMerchant, L"ALL", w.begin, w.end, condition);
        if (w.kind == TradeSearchKind_Status) {
            condition += L" And " + MonthEquals(L"TradeStatus", w.value);
        } else if (w.kind == TradeSearchKind_PayMethod) {
            condition += L" And " + MonthEquals(L"TradePayMethod", w.value);
        }
        // Taken after the search, because only the field number is set here and the column name
        // comes from the query.
        const std::wstring order = query.sortColumn;
        PrintClick(
            w.name, "search", db, raw, searched,
            {plainCount(texts, fullName, condition), plainPage(texts, condition, 0, order, w.ascending)});
        // With 50000 pages these are 0, 25000 and 49999. The test for no pages keeps the unsigned
        // subtraction from wrapping round.
        const unsigned pages[] = {0, query.pageCount / 2, query.pageCount > 0 ? query.pageCount - 1 : 0};
        const char* names[] = {"first page", "middle page", "last page"};
        for (int i = 0; i < 3; i++) {
            const Click click = MeasureClick(
                db,
                [&] {
                    // The same query object serves all three pages: ReadPage goes on from what the
                    // search above left in it, and only the page index changes between clicks.
                    query.pageIndex = pages[i];
                    if (!query.ReadPage(&db, records, error)) {
                        fprintf(stderr, "page failed for %s: %ls\n", w.name, error.c_str());
                        exit(1);
                    }
                    hold(records);
                },
                3);
            peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
            PrintClick(w.name, names[i], db, raw, click,
                       {plainPage(texts, condition, int(pages[i] * kPage), order, w.ascending)});
        }
        printf("%-30s %u matching trades\n", w.name, query.totalCount);
    }
#endif

    // The transfer record window's steps: a search opens the month, counts and reads the first page;
    // a page button opens it and reads one page.
    {
        struct TransferMix {
            const char* name;
            const wchar_t* order; // empty: the identity
            int ascending;
        };
        const TransferMix transferMixes[] = {
            {"default order", L"", 1},
            {"transfer number", L"TransferNo", 1},
            {"begin time, descending", L"TransferBeginTime", 0},
            {"end time", L"TransferEndinTime", 1},
            {"amount, descending", L"TransferAmount", 0},
            {"pay method", L"TransferPayMethod", 1},
            {"state, descending", L"TransferStatus", 0},
            {"kind of account", L"TransferType", 1},
        };
        PrintHeader("transfer records, through the transfer record window's table calls");
        const std::wstring identity = transferName + L"_ID";
        for (const TransferMix& m : transferMixes) {
            const std::wstring order = m.order[0] != 0 ? std::wstring(m.order) : identity;
            std::vector<TransferInfoRecord*> records;
            // Filled by the count in the search click and then passed to each page read, so the
            // search has to come before the page clicks.
            int total = 0;
            auto hold = [&] {
                mostRecords = std::max(mostRecords, records.size());
                for (auto* r : records) {
                    free(r);
                }
                records.clear();
            };
            auto page = [&](CTransferInfoTable_X& table, int index) {
                if (!table.SelectPageAll(kMerchant, kBegin, kEnd, order, m.ascending, index * kPage, kPage,
                                         &records, total)) {
                    fprintf(stderr, "transfer page failed for %s\n", m.name);
                    exit(1);
                }
                hold();
            };
            const Click searched = MeasureClick(
                db,
                [&] {
                    // A new table object for every run, so opening the month, with the checks that
                    // brings, is part of the measured time, as it is when the window is used.
                    CTransferInfoTable_X table;
                    if (!table.Open(&db, transferName, transferSub) ||
                        !table.CountAll(kMerchant, kBegin, kEnd, &total)) {
                        fprintf(stderr, "transfer search failed\n");
                        exit(1);
                    }
                    page(table, 0);
                },
                3);
            std::wstring condition;
            // Not opened, since it only writes the text of the condition.
            CTransferInfoTable_X conditionMaker;
            conditionMaker.MakeBaseCondition(kMerchant, kBegin, kEnd, condition);
            PrintClick(m.name, "search", db, raw, searched,
                       {plainCount(transferTexts, transferFull, condition),
                        plainPage(transferTexts, condition, 0, order, m.ascending)});
            // Rounds up, so that a last page that is not full counts too: 41 transfers give 3
            // pages, 1000000 give 50000.
            const int pageCount = (total + kPage - 1) / kPage;
            const int pages[] = {0, pageCount / 2, pageCount > 0 ? pageCount - 1 : 0};
            const char* names[] = {"first page", "middle page", "last page"};
            for (int i = 0; i < 3; i++) {
                const Click click = MeasureClick(
                    db,
                    [&] {
                        CTransferInfoTable_X table;
                        if (!table.Open(&db, transferName, transferSub)) {
                            exit(1);
                        }
                        page(table, pages[i]);
                    },
                    3);
                peakKiB = std::max(peakKiB, StatusKiB("VmHWM:"));
                PrintClick(m.name, names[i], db, raw, click,
                           {plainPage(transferTexts, condition, pages[i] * kPage, order, m.ascending)});
            }
        }
    }

    // The service summary: every status report counts the day and the month in full, in one
    // statement, on the status thread through a connection of its own; the user-interface thread
    // then runs only the latest-trades lookup of the report's numbers (at most 50).
    {
        printf("\nservice summary totals (a status report)\n");
        const std::wstring dayBegin = L"2024-03-17 00:00:00", dayEnd = L"2024-03-17 23:59:59";
        const std::string monthSql =
            "Select Count(*) as TradeCount, Sum(TotalAmount) as TradeTotalAmountCount "
            "From " +
            fullName + " Where MerchantID='M1'";
        // A second ODBC connection, so that the count can run on a thread of its own while the
        // report keeps using db.
        CDataBaseCtrl worker;
        worker.Init(DataBaseKind_SQLite);
        if (!worker.Open(CDataBaseCtrl::MakeSQLiteConnectString(L"BrisqPay SQLite ODBC Driver",
                                                                Utf8ToWide(file), L""))) {
            fprintf(stderr, "cannot open the status thread's connection\n");
            return 1;
        }
        // Written by each fullCount. They are printed before the status thread starts, and while
        // it runs no other thread touches them, so they need no lock.
        int monthCount = 0, dayCount = 0;
        double monthSum = 0, daySum = 0;
        auto fullCount = [&] {
            CTradeInfoTable_X table;
            if (!table.Open(&worker, tableName, subName) ||
                !table.GetMonthAndDayStatistics(kMerchant, dayBegin, dayEnd, &monthCount, &monthSum,
                                                &dayCount, &daySum)) {
                fprintf(stderr, "the full count failed\n");
                exit(1);
            }
        };
        // The begin-time sort index holds every column the count reads; a month made before it
        // existed has none, and the count then reads the table.
        const std::string sortIndex = fullName + "_Order1";
        // Lists the index's columns in their order, joined by commas, ready to be put into a
        // CREATE INDEX. An index that does not exist gives no rows and so an empty text.
        auto indexColumns = [&] {
            sqlite3_stmt* info = nullptr;
            std::string columns;
            sqlite3_prepare_v2(raw, ("PRAGMA index_info(" + sortIndex + ")").c_str(), -1, &info, nullptr);
            while (sqlite3_step(info) == SQLITE_ROW) {
                const unsigned char* name = sqlite3_column_text(info, 2);
                columns += (columns.empty() ? "" : ",") +
                           std::string(name != nullptr ? reinterpret_cast<const char*>(name) : "");
            }
            sqlite3_finalize(info);
            return columns;
        };
        // Measures the count on the worker connection, then runs the statement it caught raw, and
        // the plain month count beside it. The last reading statement of the click is the count
        // itself; it is returned so that its plan can be shown.
        auto measureCount = [&](const char* label) {
            std::string statement;
            const Click count = MeasureClick(worker, fullCount, 3);
            for (const auto& sql : Reads(count.statements)) {
                statement = sql;
            }
            const double same = Seconds([&] { RawQuery(raw, statement); }, 3);
            const double plainMonth = Seconds([&] { RawQuery(raw, monthSql); }, 3);
            printf("%-44s %9.1f ms  (raw, the same statement %.1f ms; the month's plain count raw %.1f ms)\n",
                   label, count.seconds * 1000, same * 1000, plainMonth * 1000);
            return statement;
        };
        // Read before the index is dropped, as its columns cannot be asked for afterwards.
        const std::string original = indexColumns();
        const std::string statement = measureCount("full count, through the begin-time sort index");
        if (!original.empty()) {
            sqlite3_exec(raw, ("DROP INDEX " + sortIndex).c_str(), nullptr, nullptr, nullptr);
            measureCount("full count, a month without that index");
            // Puts the index back with the same columns, so the plan printed below and the reports
            // measured after it see the month in its normal state.
            sqlite3_exec(raw,
                         ("CREATE INDEX " + sortIndex + " ON " + fullName + "(" + original + ")").c_str(),
                         nullptr, nullptr, nullptr);
        }
        printf("%-44s %d trades, %.2f; today %d, %.2f\n", "counted", monthCount, monthSum, dayCount, daySum);
        sqlite3_stmt* plan = nullptr;
        sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + statement).c_str(), -1, &plan, nullptr);
        while (sqlite3_step(plan) == SQLITE_ROW) {
            printf("%-44s %s\n", "plan of the count", sqlite3_column_text(plan, 3));
        }
        sqlite3_finalize(plan);

        // The user-interface thread's part of a report: the latest trades of the report's numbers.
        std::vector<std::wstring> numbers;
        for (int i = 0; i < 50; i++) {
            // Numbers in the form the seeding used: T000000017, T000009990 and so on up to
            // T000488694. With a million rows all fifty differ and exist.
            numbers.push_back(FormatText(16, L"T%09d", (i * 9973 + 17) % rows));
        }
        auto uiReport = [&] {
            CTradeInfoTable_X latest;
            latest.Open(&db, tableName, subName);
            std::vector<TradeInfoRecord*> found;
            latest.SelectByTradeNoList(kMerchant, L"ALL", L"2024-03-01 00:00:00", kEnd, numbers,
                                       L"TradeBeginTime", 1, 0, 50, &found);
            for (auto* r : found) {
                free(r);
            }
        };
        const Click idle = MeasureClick(db, uiReport, 3);
        // The same while the status thread counts on its own connection.
        std::atomic<bool> counting{true};
        std::atomic<int> counts{0};
        // The thread refers to variables of this block and uses the worker connection, so it has
        // to be joined before the block ends and before worker is released. It looks at the flag
        // between counts, so the one under way is finished first.
        std::thread status([&] {
            while (counting.load()) {
                fullCount();
                ++counts;
            }
        });
        double worstDuring = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < until) {
            // A single run each time, so that a slow report is kept as the worst and not hidden
            // behind a faster repeat.
            worstDuring = std::max(worstDuring, Seconds(uiReport, 1));
        }
        // The flag is cleared first, or the join would wait for a thread that goes on counting.
        counting = false;
        status.join();
        printf("%-44s %9.1f ms  (target 50; worst %.1f ms while the status thread counted, %d counts)\n",
               "a report on the user-interface thread", idle.seconds * 1000, worstDuring * 1000,
               counts.load());
        worker.Uninit();
    }

    printf("\nslowest page click: %.1f ms (target 500); slowest search: %.1f ms (target 1000)\n",
           g_worstPage * 1000, g_worstSearch * 1000);
    printf("worst ratio to the same statements run raw: %.2f\n", g_worstRatio);
    printf("the service's writer: %d failures in all, worst wait %.1f ms, of it waiting for a lock %.1f ms "
           "(target 0 and 250)\n",
           g_writerFailures, g_worstWriterWait, g_worstWriterLock);
    printf("records held at most: %zu (one page is %d)\n", mostRecords, kPage);
    // Without the reset the peak would still include the seeding, so the line is printed only when
    // the reset worked.
    if (peakResets) {
        printf("peak memory while querying: %.1f MB (resident before: %.1f MB)\n", peakKiB / 1024.0,
               baseKiB / 1024.0);
    }
    printf("peak memory of the whole run: %.1f MB\n", PeakKiB() / 1024.0);
    // The table objects are released before the connection they use, and both connections are
    // closed before the folder with the database file is removed.
    texts.Uninit();
    transferTexts.Uninit();
    trades.Close();
    db.Uninit();
    sqlite3_close(raw);
    std::filesystem::remove_all(folder);
    return 0;
}
