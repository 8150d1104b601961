/*
 * Runs the per-merchant month tables for trades, trade products, settlements, settlement receivers
 * and transfers against both SQLite and MySQL. A test opens a table object on the fixture's
 * database, which creates the month's table if it is missing, then Seeder writes rows through a
 * separate generic table object, and the typed object searches, counts or sums them. Searches hand
 * back heap records that the test owns and releases with FreeAll. Expected counts are worked out
 * from the seeding loops, so a change to a seeded formula changes the numbers asserted further
 * down.
 */
#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/MerchantMonthTables.h"
#include "database/SettleInfoTable_X.h"
#include "database/SettleRecverTable_X.h"
#include "database/TradeInfoTable_X.h"
#include "database/TradeProductInfoTable_X.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "tests/database/DataBaseTestEnv.h"

#include <cstdlib>
#include <algorithm>
#include <functional>
#include <tuple>
#include <gtest/gtest.h>

namespace {

// Records are released with free, so whatever goes into such a vector must come from malloc or
// calloc. Clearing afterwards leaves no dangling pointers and lets the same vector be passed to
// the next search, which appends to it.
template <typename T> void FreeAll(std::vector<T*>& records) {
    for (T* r : records) {
        free(r);
    }
    records.clear();
}

// One whole month, to the second. All seeded begin times fall inside it, so in the searches below
// the other conditions decide which rows are found.
const wchar_t* const kBegin = L"2024-03-01 00:00:00";
const wchar_t* const kEnd = L"2024-03-31 23:59:59";

// Writes rows into an existing month table through a table object that learns its columns.
class Seeder {
public:
    // The table has to exist already with its typed layout, so tests open the typed table object
    // first. The result of Open is kept because a constructor cannot return it; Write then reports
    // it.
    Seeder(CDataBaseCtrl* db, const std::wstring& table, const std::wstring& sub) {
        m_table.Init(db, table, sub);
        m_ok = m_table.Open();
    }
    ~Seeder() { m_table.Uninit(); }
    // Returns 0 when the table did not open, so a failed Open shows up at the first asserted
    // write. The new row's id is received and dropped, since no test needs it.
    int Write(const CDataBaseTableValues& values) {
        int id = 0;
        return m_ok ? m_table.WriteRow(0, &id, values) : 0;
    }

private:
    CDataBaseTableCtrl m_table;
    int m_ok = 0;
};

// Builds the 30 values of a trade row in column order, without the id. The order is positional:
// payMethod comes before payMode in the parameters but after it in the row. The amount fills three
// columns, and the end time is fixed to the 20th, which the statistics tests depend on.
CDataBaseTableValues Trade(const std::wstring& merchant, const std::wstring& no, const std::wstring& product,
                           double amount, int payMethod, int payMode, int status, const std::wstring& mobile,
                           const std::wstring& begin) {
    return {merchant,     no,      L"name",   L"",      product, L"s",
            L"o",         L"t",    amount,    0.0,      amount,  0,
            L"127.0.0.1", mobile,  L"addr",   L"",      begin,   L"2024-03-20 00:00:00",
            30,           payMode, payMethod, L"param", status,  L"",
            L"link",      amount,  L"token",  L"buyer", L"",     L""};
}

class MonthTables : public dbtest::DialectTest {};

} // namespace

// MakeTableName returns the full name and also hands back its two parts, which Open takes
// separately. The year is padded to four digits and the month to two, so year 999, month 12 gives
// D099912 and all suffixes have the same length. No database is needed, hence a plain TEST.
TEST(MonthTableNames, NamesAndSubNames) {
    std::wstring table, sub;
    EXPECT_EQ(CTradeInfoTable_X::MakeTableName(L"1001", 2024, 3, table, sub), L"TradeInfo_1001D202403");
    EXPECT_EQ(table, L"TradeInfo_1001");
    EXPECT_EQ(sub, L"D202403");
    CTradeInfoTable_X::MakeTableName(L"1001", 999, 12, table, sub);
    EXPECT_EQ(sub, L"D099912");
    EXPECT_EQ(CTransferInfoTable_X::MakeTableName(L"7", 2019, 9, table, sub), L"TransferInfo_7D201909");
    EXPECT_EQ(CSettleRecverTable_X::MakeTableName(L"7", 2019, 9, table, sub), L"SettleRecver_7D201909");
}

// Follows one table object through its life: calls before Open fail, Open creates the table,
// searches on the empty table succeed with nothing found, and calls after Close fail again. Return
// value 1 with zero rows is thus distinct from 0, which means the call itself failed.
TEST_P(MonthTables, MissingMonthIsCreatedEmptyWithIndexes) {
    std::wstring table, sub;
    CTradeInfoTable_X::MakeTableName(L"1001", 2024, 3, table, sub);
    CTradeInfoTable_X trades;
    std::vector<TradeInfoRecord*> records;
    int count = -1;
    EXPECT_EQ(trades.SelectPageAll(L"1001", L"ALL", kBegin, kEnd, L"", 1, 0, 0, &records), 0);
    EXPECT_EQ(trades.CountAll(L"1001", L"ALL", kBegin, kEnd, &count), 0);
    ASSERT_EQ(trades.Open(&m_db, table, sub), 1) << dbtest::LastError(m_db);
    EXPECT_EQ(m_db.TableExists(L"TradeInfo_1001D202403"), 1);
    EXPECT_EQ(trades.SelectPageAll(L"1001", L"ALL", kBegin, kEnd, L"TradeBeginTime", 1, 0, 20, &records), 1);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(trades.CountAll(L"1001", L"ALL", kBegin, kEnd, &count), 1);
    EXPECT_EQ(count, 0);
    // Both start at -1 so that the zeros below prove the outputs were written. SQL's SUM over no
    // rows is NULL, and it has to arrive here as 0.0.
    int tradeCount = -1;
    double total = -1;
    EXPECT_EQ(trades.GetTradeStatistics(L"1001", L"", L"", 0, 10, &tradeCount, &total), 1);
    EXPECT_EQ(tradeCount, 0);
    EXPECT_EQ(total, 0.0);
    // The two indexes exist: making them again fails.
    EXPECT_EQ(
        m_db.Execute(L"CREATE INDEX TradeInfo_1001D202403_Index1 ON TradeInfo_1001D202403(TradeNo)", nullptr),
        0);
    EXPECT_EQ(trades.Close(), 1);
    // Closing a table that is already closed still succeeds, so callers need not track whether it
    // is open.
    EXPECT_EQ(trades.Close(), 1);
    EXPECT_EQ(trades.CountAll(L"1001", L"ALL", kBegin, kEnd, &count), 0);

    // Each kind makes its own table with its columns.
    CTransferInfoTable_X transfers;
    CTransferInfoTable_X::MakeTableName(L"1001", 2024, 3, table, sub);
    ASSERT_EQ(transfers.Open(&m_db, table, sub), 1);
    std::vector<TransferInfoRecord*> moves;
    EXPECT_EQ(transfers.SelectPageAll(L"1001", kBegin, kEnd, L"", 1, 0, 0, &moves), 1);
    EXPECT_TRUE(moves.empty());
    // The unary plus turns each captureless lambda into a plain function pointer. Without it the
    // three lambdas would have three different types and the braced list could not be deduced. The
    // table objects are gone when each lambda returns, but the tables they made stay in the
    // database.
    for (auto* kindOpen : {+[](CDataBaseCtrl* db) {
                               CTradeProductInfoTable_X t;
                               return t.Open(db, L"TradeProductInfo_1001", L"D202403");
                           },
                           +[](CDataBaseCtrl* db) {
                               CSettleInfoTable_X t;
                               return t.Open(db, L"SettleInfo_1001", L"D202403");
                           },
                           +[](CDataBaseCtrl* db) {
                               CSettleRecverTable_X t;
                               return t.Open(db, L"SettleRecver_1001", L"D202403");
                           }}) {
        EXPECT_EQ(kindOpen(&m_db), 1);
    }
    std::vector<std::wstring> names;
    m_db.GetTableNames(names);
    // SQLite lists its own sqlite_sequence too.
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const auto& n) { return n.find(L"_1001D202403") != n.npos; }),
              5);
}

// The merchant id becomes part of a table name, which cannot be passed as a quoted value, so ids
// with spaces, quotes, dashes, brackets, semicolons or non-ASCII letters must be refused. The
// refusal is expected from Open; MakeTableName still builds a name from them. The empty table list
// afterwards shows that nothing was created on the way.
TEST_P(MonthTables, BadMerchantIdsAreRefused) {
    for (const wchar_t* merchant : {L"10 01", L"10'01", L"10-01", L"10[01]", L"1;drop", L"中文"}) {
        std::wstring table, sub;
        CTradeInfoTable_X::MakeTableName(merchant, 2024, 3, table, sub);
        CTradeInfoTable_X trades;
        EXPECT_EQ(trades.Open(&m_db, table, sub), 0) << WideToUtf8(merchant);
    }
    std::vector<std::wstring> names;
    m_db.GetTableNames(names);
    EXPECT_TRUE(names.empty());
}

// Seeds 45 rows for M1 and one for another merchant, then checks that each paged search and its
// count apply the same conditions. A pager that shows a total from one and rows from the other
// relies on this agreement.
TEST_P(MonthTables, TradeSearchesAgreeWithTheirCounts) {
    CTradeInfoTable_X trades;
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1);
    {
        Seeder seed(&m_db, L"TradeInfo_M1", L"D202403");
        // T11 is the decoy. If T_1 or T%1 reached a LIKE unescaped, the wildcard would match T11
        // and the other tricky numbers as well.
        const wchar_t* tricky[] = {L"T'1", L"T\\1", L"T%1", L"T_1", L"T11"};
        int i = 0;
        for (const wchar_t* no : tricky) {
            // For i = 0 to 4 this gives amounts 10 to 14, methods 1, 2, 3, 1, 2 and modes 0, 1, 0,
            // 1, 0, all with status 13. The quote in the mobile number tests quoting in the mobile
            // search. A single digit i keeps the seconds valid.
            ASSERT_EQ(seed.Write(Trade(L"M1", no, L"P1,P2", 10.0 + i, 1 + i % 3, i % 2, 13, L"138'00",
                                       L"2024-03-05 10:00:0" + std::to_wstring(i))),
                      1)
                << dbtest::LastError(m_db);
            i++;
        }
        for (int k = 0; k < 40; k++) {
            // Odd k gets product P10 and even k gets P1%, 20 rows each. Amounts run from 0 to 97.5
            // in steps of 2.5, methods cycle through 1 to 3, modes through 0 to 4 and statuses
            // through 11 to 14. Days stay between 10 and 19, so the date text keeps its two
            // digits.
            ASSERT_EQ(seed.Write(Trade(L"M1", L"N" + std::to_wstring(k), k % 2 ? L"P10" : L"P1%", k * 2.5,
                                       1 + k % 3, k % 5, 11 + k % 4, L"139" + std::to_wstring(k % 3),
                                       L"2024-03-" + std::to_wstring(10 + k % 10) + L" 08:00:00")),
                      1);
        }
        // Same trade number as an M1 row, in the same table. A search that forgot the merchant
        // condition would find two rows for T'1 instead of one.
        ASSERT_EQ(seed.Write(Trade(L"Other", L"T'1", L"P1", 1.0, 1, 0, 13, L"x", L"2024-03-05 10:00:00")), 1);
    }
    std::vector<TradeInfoRecord*> records;
    int count = 0;
    // Each trade number with ', \ or % finds only itself.
    for (const wchar_t* no : {L"T'1", L"T\\1", L"T%1", L"T_1"}) {
        ASSERT_EQ(trades.SelectPageByTradeNo(L"M1", L"ALL", kBegin, kEnd, no, L"", 1, 0, 0, &records), 1);
        ASSERT_EQ(records.size(), 1u) << WideToUtf8(no);
        EXPECT_EQ(std::wstring(records[0]->TradeNo), no);
        EXPECT_EQ(std::wstring(records[0]->MerchantID), L"M1");
        ASSERT_EQ(trades.CountByTradeNo(L"M1", L"ALL", kBegin, kEnd, no, &count), 1);
        EXPECT_EQ(count, 1);
        FreeAll(records);
    }
    // Product search by substring, with LIKE characters taken literally.
    ASSERT_EQ(trades.CountAll(L"M1", L"P1%", kBegin, kEnd, &count), 1);
    EXPECT_EQ(count, 20);
    // P1 is a substring of P1,P2, of P10 and of P1%, so the 5 tricky rows and all 40 others match.
    ASSERT_EQ(trades.CountAll(L"M1", L"P1", kBegin, kEnd, &count), 1);
    EXPECT_EQ(count, 45);
    // Only the upper-case ALL switches the product filter off. Lower-case all is searched for as
    // product text, and no row contains it.
    ASSERT_EQ(trades.CountAll(L"M1", L"all", kBegin, kEnd, &count), 1);
    EXPECT_EQ(count, 0);

    // Every family: the pages together hold exactly what the count says.
    struct Family {
        const char* name;
        std::function<int(int, int, std::vector<TradeInfoRecord*>*)> page;
        std::function<int(int*)> count;
    };
    std::vector<Family> families = {
        {"all",
         [&](int o, int c, auto* r) {
             return trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeInfo_M1_ID", 1, o, c, r);
         },
         [&](int* n) { return trades.CountAll(L"M1", L"ALL", kBegin, kEnd, n); }},
        {"method",
         [&](int o, int c, auto* r) {
             return trades.SelectPageByPayMethod(L"M1", L"ALL", kBegin, kEnd, 2, L"TradeAmount", 0, o, c, r);
         },
         [&](int* n) { return trades.CountByPayMethod(L"M1", L"ALL", kBegin, kEnd, 2, n); }},
        {"mode",
         [&](int o, int c, auto* r) {
             return trades.SelectPageByPayMode(L"M1", L"ALL", kBegin, kEnd, 1, L"TradeBeginTime", 1, o, c, r);
         },
         [&](int* n) { return trades.CountByPayMode(L"M1", L"ALL", kBegin, kEnd, 1, n); }},
        {"status",
         [&](int o, int c, auto* r) {
             // Status 12 means k % 4 == 1, which holds only for odd k, and those rows all have
             // product P10. The product filter therefore keeps all 10 of them.
             return trades.SelectPageByStatus(L"M1", L"P10", kBegin, kEnd, 12, L"TradeNo", 1, o, c, r);
         },
         [&](int* n) { return trades.CountByStatus(L"M1", L"P10", kBegin, kEnd, 12, n); }},
        {"mobile",
         [&](int o, int c, auto* r) {
             return trades.SelectPageByGuestMobile(L"M1", L"ALL", kBegin, kEnd, L"138'00", L"", 1, o, c, r);
         },
         [&](int* n) { return trades.CountByGuestMobile(L"M1", L"ALL", kBegin, kEnd, L"138'00", n); }},
        {"range",
         [&](int o, int c, auto* r) {
             return trades.SelectPageByAmount(L"M1", L"ALL", kBegin, kEnd, 5, 10, 50, L"TradeAmount", 1, o, c,
                                              r);
         },
         [&](int* n) { return trades.CountByAmount(L"M1", L"ALL", kBegin, kEnd, 5, 10, 50, n); }},
        {"atmost",
         [&](int o, int c, auto* r) {
             return trades.SelectPageByAmount(L"M1", L"ALL", kBegin, kEnd, 2, 12.5, 0, L"", 1, o, c, r);
         },
         [&](int* n) { return trades.CountByAmount(L"M1", L"ALL", kBegin, kEnd, 2, 12.5, 999, n); }},
    };
    for (auto& f : families) {
        int total = -1;
        ASSERT_EQ(f.count(&total), 1) << f.name;
        EXPECT_GT(total, 0) << f.name;
        int seen = 0;
        // Walks the pages by offset until one comes back short. For method 2 there are 15 rows: 2
        // tricky and 13 others, read as 7, 7 and 1. The limit of 20 pages covers 140 rows, far
        // more than were seeded, and ends the loop even if a search ignored its offset.
        for (int page = 0; page < 20; page++) {
            ASSERT_EQ(f.page(page * 7, 7, &records), 1) << f.name << " " << dbtest::LastError(m_db);
            int got = static_cast<int>(records.size());
            EXPECT_LE(got, 7);
            seen += got;
            FreeAll(records);
            if (got < 7) {
                break;
            }
        }
        EXPECT_EQ(seen, total) << f.name;
    }
    // The range includes both ends; code 2 ignores the upper amount; other codes fail.
    ASSERT_EQ(trades.CountByAmount(L"M1", L"ALL", kBegin, kEnd, 5, 10, 12.5, &count), 1);
    EXPECT_EQ(count, 5); // 10, 11, 12 of the tricky ones, 10.0 and 12.5 of the others
    EXPECT_EQ(trades.CountByAmount(L"M1", L"ALL", kBegin, kEnd, 6, 1, 2, &count), 0);
    EXPECT_EQ(trades.SelectPageByAmount(L"M1", L"ALL", kBegin, kEnd, -1, 1, 2, L"", 1, 0, 0, &records), 0);
    // Pages are appended to what the vector holds, in the order asked for.
    records.push_back(static_cast<TradeInfoRecord*>(calloc(1, sizeof(TradeInfoRecord))));
    ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeAmount", 0, 0, 3, &records), 1);
    ASSERT_EQ(records.size(), 4u);
    // The 0 after the sort field asks for descending order, so the largest amounts come first.
    EXPECT_GE(records[1]->TradeAmount, records[2]->TradeAmount);
    EXPECT_STREQ(records[1]->TradeEndinTime, L"2024-03-20 00:00:00");
    EXPECT_EQ(records[1]->TradeExpire, 30);
    EXPECT_STREQ(records[1]->TradeCustomParam, L"param");
    FreeAll(records);
    // A sort field outside the table's columns is refused.
    EXPECT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"1; drop table x", 1, 0, 3, &records), 0);
    // Latest trades by number.
    ASSERT_EQ(trades.SelectByTradeNoList(L"M1", L"ALL", kBegin, kEnd, {L"T'1", L"N3", L"missing"},
                                         L"TradeBeginTime", 1, 0, 0, &records),
              1);
    EXPECT_EQ(records.size(), 2u);
    FreeAll(records);
    // An empty list succeeds and finds nothing; it does not mean every trade.
    EXPECT_EQ(trades.SelectByTradeNoList(L"M1", L"ALL", kBegin, kEnd, {}, L"", 1, 0, 0, &records), 1);
    EXPECT_TRUE(records.empty());
    // Statistics.
    int tradeCount = 0;
    double sum = 0;
    // Empty times, method 0 and status 10 each leave their condition out, so all 45 rows of M1
    // count. None of the seeded rows has status 10.
    ASSERT_EQ(trades.GetTradeStatistics(L"M1", L"", L"", 0, 10, &tradeCount, &sum), 1);
    EXPECT_EQ(tradeCount, 45);
    ASSERT_EQ(trades.GetTradeStatistics(L"M1", kBegin, L"", 1, 13, &tradeCount, &sum), 1);
    EXPECT_EQ(tradeCount, 2 + 3); // tricky ones with method 1 and status 13, plus k = 6, 18, 30
    // The statistics go by end time, unlike the impression the begin dates give: five trades began
    // on the 5th, but their end time is the 20th, so none count.
    ASSERT_EQ(trades.GetTradeStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", 0, 10,
                                        &tradeCount, &sum),
              1);
    EXPECT_EQ(tradeCount, 0); // they end on the 20th
}

// Compares the combined month and day figures with hand-computed sums and with two separate
// GetTradeStatistics calls. The amounts are multiples of a quarter, which doubles hold exactly, so
// the totals can be compared for equality.
TEST_P(MonthTables, MonthAndDayStatisticsCountEveryStateOfTheMerchantInOneStatement) {
    CTradeInfoTable_X trades;
    std::wstring table, sub;
    CTradeInfoTable_X::MakeTableName(L"M1", 2024, 3, table, sub);
    ASSERT_EQ(trades.Open(&m_db, table, sub), 1) << dbtest::LastError(m_db);
    int count = -1, dayCount = -1;
    double sum = -1, daySum = -1;
    // A month without trades.
    ASSERT_EQ(trades.GetMonthAndDayStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", &count,
                                              &sum, &dayCount, &daySum),
              1)
        << dbtest::LastError(m_db);
    // All four outputs were -1 before the call, so this shows that an empty month writes zeros to
    // each of them.
    EXPECT_EQ(std::make_tuple(count, sum, dayCount, daySum), std::make_tuple(0, 0.0, 0, 0.0));

    Seeder seed(&m_db, table, sub);
    // Each row tests one border of the day. An end time of 1970-01-01 marks a trade that has not
    // ended, and such a trade is placed by its begin time. A trade with a real end time is placed
    // by that, so the one ending at 00:10 on the 6th is outside the 5th.
    const struct {
        const wchar_t* merchant;
        const wchar_t* begin;
        const wchar_t* end;
        double total;
        int status;
    } rows[] = {
        {L"M1", L"2024-03-05 09:00:00", L"2024-03-05 09:01:00", 10.0, 13}, // the day
        {L"M1", L"2024-03-05 10:00:00", L"1970-01-01 00:00:00", 0.0, 11},  // the day, not paid yet
        {L"M1", L"2024-03-05 11:00:00", L"2024-03-05 11:05:00", 3.5, 23},  // the day, refunded
        {L"M1", L"2024-03-05 23:50:00", L"2024-03-06 00:10:00", 2.0, 13},  // ends after the day
        {L"M1", L"2024-03-04 10:00:00", L"2024-03-04 10:01:00", 5.25, 13}, // the day before
        {L"M2", L"2024-03-05 09:00:00", L"2024-03-05 09:01:00", 99.0, 13}, // another merchant
    };
    int n = 0;
    for (const auto& row : rows) {
        CDataBaseTableValues values = Trade(row.merchant, L"S" + std::to_wstring(++n), L"P1", row.total, 1, 1,
                                            row.status, L"", row.begin);
        // Index 17 is the end time in the column order of Trade, which sets the 20th for every
        // row. If a column is added before it, this index has to move too.
        values[17] = std::wstring(row.end);
        ASSERT_EQ(seed.Write(values), 1) << dbtest::LastError(m_db);
    }
    ASSERT_EQ(trades.GetMonthAndDayStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", &count,
                                              &sum, &dayCount, &daySum),
              1)
        << dbtest::LastError(m_db);
    // The month has all five M1 rows: 10 + 0 + 3.5 + 2 + 5.25 = 20.75. The day keeps the first
    // three: 10 + 0 + 3.5 = 13.5. The refunded trade counts in both, and the M2 row in neither.
    EXPECT_EQ(count, 5);
    EXPECT_DOUBLE_EQ(sum, 20.75);
    EXPECT_EQ(dayCount, 3);
    EXPECT_DOUBLE_EQ(daySum, 13.5);
    // The same as the two separate statistics.
    int plainCount = 0;
    double plainSum = 0;
    ASSERT_EQ(trades.GetTradeStatistics(L"M1", L"", L"", 0, 10, &plainCount, &plainSum), 1);
    EXPECT_EQ(std::make_pair(plainCount, plainSum), std::make_pair(count, sum));
    ASSERT_EQ(trades.GetTradeStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", 0, 10,
                                        &plainCount, &plainSum),
              1);
    EXPECT_EQ(std::make_pair(plainCount, plainSum), std::make_pair(dayCount, daySum));

    // A table object that is not open fails and leaves the outputs as they were.
    CTradeInfoTable_X closed;
    count = dayCount = -1;
    EXPECT_EQ(closed.GetMonthAndDayStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", &count,
                                              &sum, &dayCount, &daySum),
              0);
    EXPECT_EQ(std::make_pair(count, dayCount), std::make_pair(-1, -1));
}

// Covers the four smaller kinds of table in turn. Each part includes a key with a quote in it, to
// show that values are quoted properly on both databases.
TEST_P(MonthTables, ProductsSettlesAndTransfers) {
    CTradeProductInfoTable_X products;
    ASSERT_EQ(products.Open(&m_db, L"TradeProductInfo_M1", L"D202403"), 1);
    {
        Seeder seed(&m_db, L"TradeProductInfo_M1", L"D202403");
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"P1", L"苹果", 1, 10.0, 0.1}), 1);
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"P1", L"苹果", 2, 20.0, 0.0}), 1);
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"P2", L"梨", 5, 1.0, 0.0}), 1);
        // T1 differs from T'1 only by the quote. Its 9 pieces would show in the totals if the
        // quote were lost on the way.
        ASSERT_EQ(seed.Write({L"M1", L"T1", L"P1", L"苹果", 9, 9.0, 0.0}), 1);
    }
    std::vector<TradeProductInfoRecord*> lines;
    // The 1 asks for one line per product. The two P1 lines merge into quantity 1 + 2 = 3 and
    // price 10 + 20 = 30, so prices are added as they stand, not multiplied by quantity.
    ASSERT_EQ(products.QueryTradeProducts(L"M1", L"T'1", 1, &lines), 1) << dbtest::LastError(m_db);
    ASSERT_EQ(lines.size(), 2u);
    for (auto* line : lines) {
        if (std::wstring(line->ProductID) == L"P1") {
            EXPECT_EQ(line->Quantity, 3);
            EXPECT_EQ(line->Price, 30.0);
            EXPECT_STREQ(line->ProductName, L"苹果");
            // The value 0.1 was written as a double and comes back in float precision, so it has
            // to be compared with 0.1f.
            EXPECT_EQ(line->Discount, 0.1f);
        }
    }
    FreeAll(lines);
    // With 0 the lines come back unmerged, two for P1 and one for P2.
    ASSERT_EQ(products.QueryTradeProducts(L"M1", L"T'1", 0, &lines), 1);
    EXPECT_EQ(lines.size(), 3u);
    FreeAll(lines);
    ASSERT_EQ(products.QueryTradeProducts(L"M1", L"none", 1, &lines), 1);
    EXPECT_TRUE(lines.empty());

    CSettleInfoTable_X settles;
    ASSERT_EQ(settles.Open(&m_db, L"SettleInfo_M1", L"D202403"), 1);
    {
        Seeder seed(&m_db, L"SettleInfo_M1", L"D202403");
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"tok", 2, L"S1", L"2024-03-05 10:00:00", L"2024-03-06 11:00:00",
                              60, L"stok", 33}),
                  1);
    }
    std::wstring token, settleNo, settleToken = L"keep";
    int method = 0, expire = 0, status = 0;
    SYSTEMTIME begin{}, end{};
    ASSERT_EQ(settles.SelectByTrade(L"M1", L"T'1", token, method, settleNo, begin, end, expire, settleToken,
                                    status),
              1);
    EXPECT_EQ(settleNo, L"S1");
    EXPECT_EQ(method, 2);
    EXPECT_EQ(end.wDay, 6);
    EXPECT_EQ(status, 33);
    settleToken = L"keep";
    // No settlement exists for T1, so the call returns 0 and leaves the token untouched. Callers
    // can tell a missing settlement by the return value alone.
    EXPECT_EQ(
        settles.SelectByTrade(L"M1", L"T1", token, method, settleNo, begin, end, expire, settleToken, status),
        0);
    EXPECT_EQ(settleToken, L"keep");

    CSettleRecverTable_X receivers;
    ASSERT_EQ(receivers.Open(&m_db, L"SettleRecver_M1", L"D202403"), 1);
    {
        Seeder seed(&m_db, L"SettleRecver_M1", L"D202403");
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"S1", L"R1", 1, L"张三", L"acc", 1.5, L"d", 43}), 1);
        ASSERT_EQ(seed.Write({L"M1", L"T'1", L"S2", L"R2", 0, L"李四", L"acc2", 2.5, L"d", 41}), 1);
    }
    std::vector<SettleRecverRecord*> shares;
    // An empty settlement number leaves that condition out and returns the receivers of all the
    // trade's settlements.
    ASSERT_EQ(receivers.SelectBySettle(L"M1", L"T'1", L"", &shares), 1);
    EXPECT_EQ(shares.size(), 2u);
    FreeAll(shares);
    ASSERT_EQ(receivers.SelectBySettle(L"M1", L"T'1", L"S2", &shares), 1);
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_STREQ(shares[0]->SettleRecverName, L"李四");
    EXPECT_EQ(shares[0]->SettleRecverAmount, 2.5);
    FreeAll(shares);

    CTransferInfoTable_X transfers;
    ASSERT_EQ(transfers.Open(&m_db, L"TransferInfo_M1", L"D202403"), 1);
    {
        Seeder seed(&m_db, L"TransferInfo_M1", L"D202403");
        for (int k = 0; k < 12; k++) {
            // Twelve transfers with amounts 0 to 11 and methods 1 to 3 in turn. Only k = 0 has the
            // account with a quote, and only k = 1 has the 1970 end time of a transfer that has
            // not ended.
            ASSERT_EQ(
                seed.Write({L"M1", L"X" + std::to_wstring(k), 1 + k % 3, 1.0 * k, L"desc", k % 3, 9,
                            k == 0 ? L"a'c" : L"acct", L"王五", L"2024-03-02 00:00:00",
                            k == 1 ? L"1970-01-01 00:00:00" : L"2024-03-03 00:00:00", 0, L"tk", 50 + k % 6}),
                1);
        }
    }
    std::vector<TransferInfoRecord*> moves;
    int count = 0;
    ASSERT_EQ(transfers.CountByAccount(L"M1", kBegin, kEnd, L"a'c", &count), 1);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(transfers.SelectPageByAccount(L"M1", kBegin, kEnd, L"a'c", L"", 1, 0, 0, &moves), 1);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]->TransferBankType, 9);
    EXPECT_EQ(moves[0]->TransferType, 0);
    EXPECT_EQ(moves[0]->TransferBeginTime.wDay, 2);
    FreeAll(moves);
    // All twelve count, also k = 1, so an end time in 1970 does not push a transfer out of the
    // month.
    ASSERT_EQ(transfers.CountAll(L"M1", kBegin, kEnd, &count), 1);
    EXPECT_EQ(count, 12);
    // Code 5 includes both ends, giving amounts 1, 2 and 3. Code 3 below is strictly greater and
    // ignores the upper amount: above 9 there are only 10 and 11.
    ASSERT_EQ(transfers.CountByAmount(L"M1", kBegin, kEnd, 5, 1, 3, &count), 1);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(transfers.CountByAmount(L"M1", kBegin, kEnd, 3, 9, 0, &count), 1);
    EXPECT_EQ(count, 2);
    // Status 51 means k % 6 == 1, so k = 1 and 7.
    ASSERT_EQ(transfers.CountByStatus(L"M1", kBegin, kEnd, 51, &count), 1);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(transfers.CountByPayMethod(L"M1", kBegin, kEnd, 3, &count), 1);
    EXPECT_EQ(count, 4);
    // The transfer number is matched whole, so X1 does not also find X10 and X11.
    ASSERT_EQ(transfers.CountByTransferNo(L"M1", kBegin, kEnd, L"X1", &count), 1);
    EXPECT_EQ(count, 1);
    int seen = 0;
    // Pages of 5, 5 and 2 rows, then two empty ones. An offset past the end succeeds with no rows.
    for (int page = 0; page < 5; page++) {
        ASSERT_EQ(transfers.SelectPageAll(L"M1", kBegin, kEnd, L"TransferAmount", 0, page * 5, 5, &moves), 1);
        seen += static_cast<int>(moves.size());
        FreeAll(moves);
    }
    EXPECT_EQ(seen, 12);
}

TEST_P(MonthTables, AMerchantsMonthIsMadeOnceWithEveryKindAndItsSortIndexes) {
    std::vector<std::wstring> statements;
    // The observer sees the text of the statements run on this connection, which lets the test
    // tell creating from looking up. It holds a reference to the local vector, so it is removed
    // again before the vector goes out of scope.
    m_db.SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    ASSERT_EQ(MakeMerchantMonthTables(&m_db, L"M7", 2024, 12), 1) << dbtest::LastError(m_db);
    const int creates =
        static_cast<int>(std::count_if(statements.begin(), statements.end(), [](const auto& s) {
            return ToLowerText(s).rfind(L"create", 0) == 0;
        }));
    EXPECT_GE(creates, 5 + 4 + 4); // five tables, with the sort indexes of trades and transfers
    for (const wchar_t* table :
         {L"TradeInfo_M7D202412", L"TradeProductInfo_M7D202412", L"SettleInfo_M7D202412",
          L"SettleRecver_M7D202412", L"TransferInfo_M7D202412"}) {
        EXPECT_EQ(m_db.TableExists(table), 1) << WideToUtf8(table);
    }
    // Asked again (each poll of the status thread), it only looks the tables up.
    statements.clear();
    ASSERT_EQ(MakeMerchantMonthTables(&m_db, L"M7", 2024, 12), 1);
    for (const auto& statement : statements) {
        EXPECT_EQ(ToLowerText(statement).find(L"create"), std::wstring::npos) << WideToUtf8(statement);
    }
    m_db.SetStatementObserver(nullptr);
    // The sort indexes came with the tables.
    for (const wchar_t* index : {L"TradeInfo_M7D202412_Order1", L"TransferInfo_M7D202412_Order3"}) {
        // Cuts the table name out of the index name: TradeInfo_M7D202412_Order1 gives
        // TradeInfo_M7D202412. MySQL keeps index names per table, so the repeated CREATE INDEX
        // only fails there if it names the right table.
        const std::wstring table = std::wstring(index).substr(0, std::wstring(index).find(L"_Order"));
        EXPECT_EQ(
            m_db.Execute(L"CREATE INDEX " + std::wstring(index) + L" ON " + table + L"(MerchantID)", nullptr),
            0)
            << WideToUtf8(index);
    }
    // A merchant id that is empty or holds a semicolon is refused here too, as with a single
    // table's Open.
    EXPECT_EQ(MakeMerchantMonthTables(&m_db, L"", 2024, 12), 0);
    EXPECT_EQ(MakeMerchantMonthTables(&m_db, L"M7;", 2024, 12), 0);
}

// Runs each MonthTables test once per database kind; without this the TEST_P bodies would not run
// at all. The name function puts the dialect into the test name, so a failure shows which database
// it came from.
INSTANTIATE_TEST_SUITE_P(Dialects, MonthTables, ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const auto& info) { return dbtest::DialectName(info.param); });
