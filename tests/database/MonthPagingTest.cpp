/*
 * Checks that a page of a monthly trade or transfer table has the same rows in the same order
 * whether it is read from the front, from the back or value by value. The month classes open the
 * tables first, which creates them; a plain table controller then fills them, and the returned
 * pages are compared by identity with ForwardReader. Two tests need no connection and pin the page
 * arithmetic and the statement text. The others share the fixture's connection m_db, where an
 * observer lets some of them check the SQL sent as well as the rows.
 */
#include "database/ADOField.h"
#include "database/ADOFields.h"
#include "database/ADORecordset.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseTableCtrl.h"
#include "database/MonthTableCore.h"
#include "database/TradeInfoTable_X.h"
#include "database/TransferInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "tests/database/DataBaseTestEnv.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The bounds span the whole month of the table suffix D202403, so rows seeded on the days of that
// month are not lost through the dates.
const wchar_t* const kBegin = L"2024-03-01 00:00:00";
const wchar_t* const kEnd = L"2024-03-31 23:59:59";

// An odd number of matching rows, with many equal sort values.
const int kTrades = 47;

// The page calls append to the vector and leave the records to the caller. They are C allocations,
// hence free and not delete. Emptying the vector matters as much: the next page would otherwise
// land behind dangling pointers.
template <typename T> std::vector<int> IdsAndFree(std::vector<T*>& records) {
    std::vector<int> ids;
    for (T* r : records) {
        ids.push_back(r->ID);
        free(r);
    }
    records.clear();
    return ids;
}

// Text for SCOPED_TRACE, so that a failure deep in the nested loops names its sort, direction and
// page. An empty field stands for the default order, which is the identity.
std::string Describe(const std::wstring& field, int ascending, int offset, int count) {
    return WideToUtf8(field.empty() ? L"(default)" : field) + (ascending == 1 ? " asc" : " desc") +
           " offset " + std::to_string(offset) + " count " + std::to_string(count);
}

// Pages read the plain way: the page's own order with the whole offset walked.
class ForwardReader {
public:
    // The reader has a table controller of its own, so the reference pages do not pass through the
    // month classes under test. The connection must outlive the reader, whose destructor still
    // calls Uninit on the table.
    ForwardReader(CDataBaseCtrl* db, const std::wstring& table, const std::wstring& sub) {
        m_table.Init(db, table, sub);
        m_table.Open();
    }
    ~ForwardReader() { m_table.Uninit(); }
    // Returns the identities of one page, or of the whole match when offset and count are both 0.
    // The tests use that second form for totals and for the complete order.
    std::vector<int> Ids(const std::wstring& condition, const std::wstring& field, int ascending, int offset,
                         int count) {
        std::vector<int> ids;
        CADORecordset* recordset = nullptr;
        if (!m_table.SelectPage(&recordset, L"", condition, offset, count, field, ascending)) {
            // ADD_FAILURE marks the test as failed and lets the function return a value. The fatal
            // ASSERT macros contain a bare return and so fit only functions that return void.
            ADD_FAILURE() << "forward select failed";
            return ids;
        }
        const int rows = recordset->GetRecordCount();
        // An offset at or past the total gives no rows; the empty vector is then the expected
        // page.
        if (rows > 0) {
            recordset->MoveFirst();
            for (int i = 0; i < rows; i++) {
                int id = 0;
                // Field 0 is read as the identity, which holds as long as the identity is the
                // first column selected.
                recordset->GetFields()->GetItemByIndex(0)->GetInt(id);
                ids.push_back(id);
                recordset->MoveNext();
            }
        }
        // Closed before the next page is asked for on the same connection.
        m_table.CloseRecordset(&recordset);
        return ids;
    }

private:
    CDataBaseTableCtrl m_table;
};

struct SortCase {
    std::wstring field;
    int ascending;
};

// The offsets worth reading for a total and page size: every page from the first to the short
// last one, the page that starts exactly in the middle, and one past the end.
std::set<int> Offsets(int total, int count) {
    // A set drops the duplicate when the middle page is also a regular one, and it yields the
    // offsets in rising order, which the callers rely on when they join pages. For 47 rows in
    // pages of 20 it holds 0, 13, 20, 40 and 47.
    std::set<int> offsets;
    // count must be above zero, or the loop would not advance.
    for (int o = 0; o < total; o += count) {
        offsets.insert(o);
    }
    // Half of the rows outside the page lie before it, so this is where the choice of end tips:
    // (47 - 20) / 2 = 13 rows before and 14 after. total must be at least count - 1, or this
    // offset turns negative.
    offsets.insert((total - count) / 2);
    offsets.insert(total);
    return offsets;
}

// The empty subclass gives these tests a suite name of their own, so the instantiation at the end
// applies to them alone. The base supplies m_db, and GetParam tells the dialect.
class MonthPaging : public dbtest::DialectTest {};

} // namespace

TEST(MonthPagePlan, PagesInTheBackHalfAreReadFromTheEnd) {
    // The first three numbers go in and the rest is expected back. A page is read from the end
    // when more rows precede it than follow it; a tie reads forward. readOffset then counts from
    // the last row: offset 20 and count 20 of 47 leave 47 - 40 = 7 rows behind the page. A short
    // page has its count cut, so offset 40 gives 7 rows at distance 0.
    struct Row {
        int offset, count, total;
        int readOffset, readCount;
        bool fromEnd, empty;
    } rows[] = {
        {0, 20, 47, 0, 20, false, false},   // the first page reads forward, uncounted
        {0, 0, 47, 0, 0, false, false},     // every row
        {7, 20, 47, 7, 20, false, false},   // front half
        {20, 20, 47, 7, 20, true, false},   // the second page: 27 rows from the end, 40 from the start
        {13, 20, 47, 13, 20, false, false}, // exactly the middle: both ends walk 33 rows
        {14, 20, 47, 13, 20, true, false},  // just past the middle
        {27, 20, 47, 0, 20, true, false},   // the last full page
        {40, 20, 47, 0, 7, true, false},    // the short last page
        {46, 1, 47, 0, 1, true, false},     // the last row
        {47, 20, 47, 0, 0, false, true},    // past the end
        {60, 20, 0, 0, 0, false, true},     // an empty match
        {999980, 20, 1000000, 0, 20, true, false},
        {499990, 20, 1000000, 499990, 20, false, false},
        {500000, 20, 1000000, 499980, 20, true, false},
        {2147483000, 2147483647, 2147483600, 0, 600, true, false}, // no overflow
    };
    for (const Row& r : rows) {
        // offset and count must not simply be added: in the last row the sum exceeds the int
        // range. Cutting the count to total - offset first gives 2147483600 - 2147483000 = 600 and
        // stays in range.
        CMonthPagePlan plan = CMonthPagePlan::Make(r.offset, r.count, r.total);
        SCOPED_TRACE(std::to_string(r.offset) + "/" + std::to_string(r.count) + "/" +
                     std::to_string(r.total));
        EXPECT_EQ(plan.empty, r.empty);
        EXPECT_EQ(plan.fromEnd, r.fromEnd);
        // An empty plan has no page to read, so its offset and count carry no promise and are not
        // compared.
        if (!r.empty) {
            EXPECT_EQ(plan.offset, r.readOffset);
            EXPECT_EQ(plan.count, r.readCount);
        }
    }
}

// No connection is opened, because MakePageSQL only builds text. That lets SQL Server be checked
// here although the page tests run on SQLite and MySQL. The identity follows the sort field in the
// same direction, which leaves no ties, so the reversed order is an exact mirror and a page can be
// read from either end.
TEST(MonthPagePlan, PageStatementsOfEachDialect) {
    CDataBaseCtrl db;
    db.Init(DataBaseKind_SQLServer);
    CDataBaseTableCtrl table;
    table.Init(&db, L"TradeInfo_1001", L"D202403");
    // At offset 0 SQL Server gets Top 20, while a later page takes OFFSET and FETCH as in the next
    // two statements. The statement text is compared exactly, including double spaces and the line
    // break before Where.
    EXPECT_EQ(table.MakePageSQL(L"", L"x=1", 0, 20, L"TradeAmount", 0),
              L"Select Top 20 * From TradeInfo_1001D202403  \n Where x=1 Order By TradeAmount "
              L"DESC,TradeInfo_1001_ID DESC");
    EXPECT_EQ(
        table.MakePageSQL(L"", L"x=1", 7, 20, L"TradeAmount", 1),
        L"Select  * From TradeInfo_1001D202403  \n Where x=1 Order By TradeAmount ASC,TradeInfo_1001_ID "
        L"ASC OFFSET 7 ROWS FETCH NEXT 20 ROWS ONLY");
    // No order field, or the identity itself: the identity alone.
    EXPECT_EQ(table.MakePageSQL(L"", L"", 40, 20, L"", 1),
              L"Select  * From TradeInfo_1001D202403  \n Order By TradeInfo_1001_ID ASC OFFSET 40 ROWS FETCH "
              L"NEXT 20 ROWS ONLY");
    // The table refers to db, so a new kind applies to the next statement without another Init.
    // The sort field below differs from the identity's name only in case and is still recognised,
    // so the identity is not listed twice.
    db.SetKind(DataBaseKind_MySQL);
    EXPECT_EQ(table.MakePageSQL(L"", L"", 40, 20, L"tradeinfo_1001_id", 0),
              L"Select  * From TradeInfo_1001D202403  \n Order By TradeInfo_1001_ID DESC Limit 40,20");
    db.SetKind(DataBaseKind_SQLite);
    // A count of 0 asks for every row, so the statement carries no limit clause.
    EXPECT_EQ(table.MakePageSQL(L"", L"", 0, 0, L"TradeNo", 1),
              L"Select  * From TradeInfo_1001D202403  \n Order By TradeNo ASC,TradeInfo_1001_ID ASC");
    // The table is released before the connection object it was bound to.
    table.Uninit();
    db.Uninit();
}

// Compares three families of pages (all trades, one pay method, a minimum amount) with the plain
// read, for ten orders. The whole match is also put together from its pages, which would show a
// row lost or repeated at a page border.
TEST_P(MonthPaging, TradePagesFromEitherEndMatchTheForwardRead) {
    CTradeInfoTable_X trades;
    // Opening the month creates its table, so this must come before the seeding. The check is
    // fatal because nothing later can work without the table.
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    {
        CDataBaseTableCtrl seed;
        seed.Init(&m_db, L"TradeInfo_M1", L"D202403");
        ASSERT_EQ(seed.Open(), 1);
        // Of these 52 rows, k = 3, 13, 23, 33 and 43 go to M2, which leaves 47 for M1. The trade
        // numbers repeat on purpose: k = 0 gives N0 and k = 7 gives n0, which tie or sort apart
        // depending on the collation, and the paged and plain reads must agree in both cases.
        for (int k = 0; k < kTrades + 5; k++) {
            // Five rows of another merchant lie between the others and never show.
            const std::wstring merchant = k % 10 == 3 ? L"M2" : L"M1";
            // Numbers that differ only in case are equal under a case-blind collation.
            const std::wstring no = (k % 2 ? L"n" : L"N") + std::to_wstring(k % 7);
            // Five amounts over 52 rows make many ties, so the identity has to decide within them.
            // Multiples of 2.5 are exact in binary, so rows equal to the bound 2.5 compare without
            // rounding trouble.
            const double amount = (k % 5) * 2.5;
            const std::wstring begin = L"2024-03-1" + std::to_wstring(k % 4) + L" 08:00:00";
            // The values go to the columns by position, without the identity, so a change of the
            // table's column order has to be repeated here and in SeedRunTrades.
            CDataBaseTableValues values = {
                merchant,  no,  L"name",    L"",    L"P1",   L"s",   L"o",     L"t",  amount, 0.0,
                amount,    0,   L"1.2.3.4", L"138", L"addr", L"",    begin,    begin, 30,     k % 3,
                1 + k % 2, L"", 11 + k % 3, L"",    L"link", amount, L"token", L"b",  L"",    L""};
            int id = 0;
            // A row id of 0 adds a new row; id receives its identity.
            ASSERT_EQ(seed.WriteRow(0, &id, values), 1) << dbtest::LastError(m_db);
        }
        seed.Uninit();
    }
    int total = 0;
    // The total is checked before use, because the distance from the end is computed from it: a
    // count of other rows would shift the pages read from the back.
    ASSERT_EQ(trades.CountAll(L"M1", L"ALL", kBegin, kEnd, &total), 1);
    ASSERT_EQ(total, kTrades);
    int method = 0;
    ASSERT_EQ(trades.CountByPayMethod(L"M1", L"ALL", kBegin, kEnd, 2, &method), 1);
    ASSERT_EQ(method % 2, 1) << "the second family has an odd count too";

    std::wstring condition;
    // The reference read uses the month class's own base condition, so a difference between the
    // two reads comes from the paging and not from the filter.
    trades.MakeBaseCondition(L"M1", L"ALL", kBegin, kEnd, condition);
    const std::wstring methodCondition = condition + L" And " + MonthEquals(L"TradePayMethod", 2);
    ForwardReader forward(&m_db, L"TradeInfo_M1", L"D202403");
    // The list mixes the default order, the identity named outright, columns with many values and
    // columns of few values such as TradeStatus, since these are read in different ways.
    const std::vector<SortCase> sorts = {
        {L"", 1},        {L"TradeAmount", 1},    {L"TradeAmount", 0},     {L"TradeBeginTime", 1},
        {L"TradeNo", 0}, {L"TradeStatus", 0},    {L"TradeInfo_M1_ID", 0}, {L"TradePayMode", 1},
        {L"TradeNo", 1}, {L"TradeEndinTime", 0},
    };
    const std::wstring amountCondition = condition + L" And TradeAmount>=2.50";
    int amounts = 0;
    // Comparison 4 means "at least", matching the >= in the text condition above. The count is
    // held against the plain read first, as it serves as the total of the amount pages below.
    ASSERT_EQ(trades.CountByAmount(L"M1", L"ALL", kBegin, kEnd, 4, 2.5, 0, &amounts), 1);
    ASSERT_EQ(amounts, static_cast<int>(forward.Ids(amountCondition, L"", 1, 0, 0).size()));
    std::vector<TradeInfoRecord*> records;
    for (const SortCase& sort : sorts) {
        // The whole match in one order; ties among equal values follow the identity.
        const std::vector<int> all = forward.Ids(condition, sort.field, sort.ascending, 0, 0);
        // A fatal check, since a wrong reference would make the page comparisons below
        // meaningless.
        ASSERT_EQ(all.size(), static_cast<size_t>(kTrades));
        std::vector<int> pagedIn;
        // With 47 rows, pages of 20 end in a short page of 7 and pages of 7 in one of 5, so both
        // sizes test a cut count.
        for (int count : {20, 7}) {
            for (int offset : Offsets(total, count)) {
                SCOPED_TRACE(Describe(sort.field, sort.ascending, offset, count));
                const std::vector<int> expected =
                    forward.Ids(condition, sort.field, sort.ascending, offset, count);
                // Passing total allows the read from the back: at offset 40 the 7 rows are nearest
                // the end, and they must still come back in the requested order and not reversed.
                ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, sort.field, sort.ascending,
                                               offset, count, &records, total),
                          1)
                    << dbtest::LastError(m_db);
                const std::vector<int> got = IdsAndFree(records);
                EXPECT_EQ(got, expected);
                // Uncounted, the page is the same.
                ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, sort.field, sort.ascending,
                                               offset, count, &records),
                          1);
                EXPECT_EQ(IdsAndFree(records), expected);
                // Joins the pages at 0, 20 and 40, giving 20 + 20 + 7 = 47 rows. The size must be
                // tested too, because the middle page for size 7 starts at (47 - 7) / 2 = 20 and
                // would be taken in as well.
                if (count == 20 && offset % 20 == 0) {
                    pagedIn.insert(pagedIn.end(), got.begin(), got.end());
                }
            }
        }
        EXPECT_EQ(pagedIn, all) << Describe(sort.field, sort.ascending, 0, 20);
        // A second family with a condition of its own.
        for (int offset : Offsets(method, 4)) {
            SCOPED_TRACE("pay method " + Describe(sort.field, sort.ascending, offset, 4));
            // The total handed over must be the count of this family's own condition. With the
            // larger total of all trades, a page read from the end would start at the wrong row.
            ASSERT_EQ(trades.SelectPageByPayMethod(L"M1", L"ALL", kBegin, kEnd, 2, sort.field, sort.ascending,
                                                   offset, 4, &records, method),
                      1);
            EXPECT_EQ(IdsAndFree(records),
                      forward.Ids(methodCondition, sort.field, sort.ascending, offset, 4));
        }
        // A family whose condition the amount index holds.
        for (int offset : Offsets(amounts, 6)) {
            SCOPED_TRACE("amount " + Describe(sort.field, sort.ascending, offset, 6));
            ASSERT_EQ(trades.SelectPageByAmount(L"M1", L"ALL", kBegin, kEnd, 4, 2.5, 0, sort.field,
                                                sort.ascending, offset, 6, &records, amounts),
                      1);
            EXPECT_EQ(IdsAndFree(records),
                      forward.Ids(amountCondition, sort.field, sort.ascending, offset, 6));
        }
    }

    // Amounts sorted with the identity after them: each row follows the previous one strictly.
    for (int ascending : {1, 0}) {
        // Pairs compare by amount and then by identity, which is the order the pages promise.
        // Strict comparison between neighbours also rules out a row that appears on two pages.
        std::vector<std::pair<double, int>> seen;
        for (int offset = 0; offset < total; offset += 20) {
            ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeAmount", ascending, offset, 20,
                                           &records, total),
                      1);
            for (auto* r : records) {
                seen.emplace_back(r->TradeAmount, r->ID);
            }
            // The identities were noted above; this call is made for its freeing and clearing.
            IdsAndFree(records);
        }
        ASSERT_EQ(seen.size(), static_cast<size_t>(kTrades));
        for (size_t i = 1; i < seen.size(); i++) {
            EXPECT_TRUE(ascending == 1 ? seen[i - 1] < seen[i] : seen[i] < seen[i - 1]) << i;
        }
    }

    // The page's records keep their values and are appended after what the vector holds.
    records.push_back(static_cast<TradeInfoRecord*>(calloc(1, sizeof(TradeInfoRecord))));
    // The zeroed record stands first and must stay there. The page at 40 has 7 rows, so the vector
    // holds 1 + 7 = 8. Thirteen M1 rows begin on the 10th, the earliest day, so in descending
    // order the last seven are all from that day.
    ASSERT_EQ(
        trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeBeginTime", 0, 40, 20, &records, total), 1);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[0]->ID, 0);
    EXPECT_STREQ(records[1]->TradeBeginTime, L"2024-03-10 08:00:00");
    EXPECT_STREQ(records[1]->MerchantID, L"M1");
    IdsAndFree(records);
    // A sort field outside the table's columns is still refused, at either end.
    for (int offset : {0, 40}) {
        // With 47 rows, offset 0 reads forward and offset 40 from the end, so the field name has
        // to be checked on both ways. Refusal returns 0 and appends nothing.
        EXPECT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeAmount;", 1, offset, 20, &records,
                                       total),
                  0);
        EXPECT_TRUE(records.empty());
    }
}

// The same comparison for the transfer table, which has other columns and a base condition without
// a product.
TEST_P(MonthPaging, TransferPagesFromEitherEndMatchTheForwardRead) {
    CTransferInfoTable_X transfers;
    ASSERT_EQ(transfers.Open(&m_db, L"TransferInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    // With pages of 5, 23 rows give the offsets 0, 5, 9, 10, 15, 20 and 23: a last page of three
    // rows and one empty page past the end.
    const int kTransfers = 23;
    {
        CDataBaseTableCtrl seed;
        seed.Init(&m_db, L"TransferInfo_M1", L"D202403");
        ASSERT_EQ(seed.Open(), 1);
        for (int k = 0; k < kTransfers; k++) {
            // Three begin times, four amounts and two states over 23 rows leave many ties for the
            // identity to settle.
            const std::wstring begin = L"2024-03-0" + std::to_wstring(1 + k % 3) + L" 09:30:00";
            CDataBaseTableValues values = {L"M1",   L"X" + std::to_wstring(k),
                                           1,       (k % 4) * 1.5,
                                           L"d",    0,
                                           0,       L"acct",
                                           L"name", begin,
                                           begin,   0,
                                           L"tok",  50 + k % 2};
            int id = 0;
            ASSERT_EQ(seed.WriteRow(0, &id, values), 1) << dbtest::LastError(m_db);
        }
        seed.Uninit();
    }
    int total = 0;
    ASSERT_EQ(transfers.CountAll(L"M1", kBegin, kEnd, &total), 1);
    ASSERT_EQ(total, kTransfers);
    std::wstring condition;
    transfers.MakeBaseCondition(L"M1", kBegin, kEnd, condition);
    ForwardReader forward(&m_db, L"TransferInfo_M1", L"D202403");
    std::vector<TransferInfoRecord*> records;
    for (const SortCase& sort : std::vector<SortCase>{{L"TransferAmount", 0},
                                                      {L"TransferBeginTime", 1},
                                                      {L"TransferStatus", 1},
                                                      {L"", 0},
                                                      {L"TransferNo", 1},
                                                      {L"TransferEndinTime", 0}}) {
        for (int offset : Offsets(total, 5)) {
            SCOPED_TRACE(Describe(sort.field, sort.ascending, offset, 5));
            ASSERT_EQ(transfers.SelectPageAll(L"M1", kBegin, kEnd, sort.field, sort.ascending, offset, 5,
                                              &records, total),
                      1)
                << dbtest::LastError(m_db);
            // The page at offset 23 is empty, so there is a first record only on the others. The
            // begin time arrives here as a broken-down time, unlike the text in the trade record.
            if (!records.empty()) {
                EXPECT_EQ(records[0]->TransferBeginTime.wYear, 2024);
            }
            EXPECT_EQ(IdsAndFree(records), forward.Ids(condition, sort.field, sort.ascending, offset, 5));
        }
    }
}

namespace {

// The plan lines SQLite gives for a statement.
std::vector<std::wstring> QueryPlan(CDataBaseCtrl& db, const std::wstring& statement) {
    std::vector<std::wstring> lines;
    // OpenRecordset hands over a recordset that the caller must delete, hence the unique_ptr.
    // EXPLAIN QUERY PLAN is SQLite syntax, so callers must not use this helper on another dialect.
    std::unique_ptr<CADORecordset> plan(db.OpenRecordset(L"EXPLAIN QUERY PLAN " + statement));
    // An empty list would satisfy a check that expects no mention of an index, so the failure is
    // recorded here.
    if (plan == nullptr) {
        ADD_FAILURE() << "no plan for " << WideToUtf8(statement);
        return lines;
    }
    const int rows = plan->GetRecordCount();
    if (rows > 0) {
        plan->MoveFirst();
        for (int i = 0; i < rows; i++) {
            std::wstring detail;
            plan->GetFields()->GetItemByName(L"detail")->GetString(detail);
            lines.push_back(detail);
            plan->MoveNext();
        }
    }
    plan->Close();
    return lines;
}

int Mentions(const std::vector<std::wstring>& lines, const std::wstring& text) {
    // Counts plan lines, not occurrences: a line that holds the text twice counts once.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const auto& line) { return line.find(text) != line.npos; }));
}

std::string Joined(const std::vector<std::wstring>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += WideToUtf8(line) + "; ";
    }
    return text;
}

} // namespace

namespace {

// Pages of an order of few values, which are read value by value: a few hundred trades whose states,
// pay methods and pay modes come in runs of very different sizes (a page often spans two or three
// of them), between rows of another merchant and rows outside the dates.
void SeedRunTrades(CDataBaseCtrl& db, int rows) {
    // The month's table must exist already. The function returns void so that ASSERT can be used,
    // but a failed ASSERT leaves only this function and the calling test goes on.
    CDataBaseTableCtrl seed;
    seed.Init(&db, L"TradeInfo_M1", L"D202403");
    ASSERT_EQ(seed.Open(), 1);
    for (int k = 0; k < rows; k++) {
        const std::wstring merchant = k % 17 == 5 ? L"M2" : L"M1";
        const int day = k % 23 == 0 ? 28 : 1 + k % 20; // the 28th lies outside the searched dates
        const std::wstring begin = FormatText(32, L"2024-03-%02d 10:%02d:00", day, k % 60);
        // The test for 9 comes first, so k = 0 gets 11 though 31 divides it too. Of 320 seeded
        // rows, 287 are M1 rows dated up to the 20th: 32 with state 11, 247 with 13 and 8 with 15.
        // In ascending order the page at 20 thus takes 12 rows of state 11 and 8 of state 13.
        const int status = k % 9 == 0 ? 11 : (k % 31 == 0 ? 15 : 13); // 13 most, 15 few
        // k % 11 == 4 gives exactly 5.00, so a search for amounts over 5 has rows lying right on
        // its bound.
        const double amount = (k % 11) * 1.25;
        CDataBaseTableValues values = {merchant,
                                       L"N" + std::to_wstring(k),
                                       L"name",
                                       L"",
                                       k % 4 == 0 ? L"P1" : L"P2",
                                       L"s",
                                       L"o",
                                       L"t",
                                       amount,
                                       0.0,
                                       amount,
                                       0,
                                       L"1.2.3.4",
                                       k % 6 == 0 ? L"139" : L"138",
                                       L"addr",
                                       L"",
                                       begin,
                                       begin,
                                       30,
                                       k % 13 == 0 ? 2 : 1,
                                       1 + (k % 5) % 3,
                                       L"",
                                       status,
                                       L"",
                                       L"link",
                                       amount,
                                       L"token",
                                       L"b",
                                       L"",
                                       L""};
        int id = 0;
        ASSERT_EQ(seed.WriteRow(0, &id, values), 1) << dbtest::LastError(db);
    }
    seed.Uninit();
}

} // namespace

// A month without the present sort indexes must still page correctly, must not get indexes built
// when it is opened, and must not be read with an index hint.
TEST_P(MonthPaging, AnOlderMonthIsOpenedWithoutBuildingAndReadWithoutHints) {
    const std::wstring full = L"TradeInfo_M1D202403";
    {
        // The inner scope ends this object before the month is altered further and opened again,
        // so the later object has to find out for itself which indexes are there.
        CTradeInfoTable_X made;
        ASSERT_EQ(made.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
        // A month made before the sort indexes: only the two indexes of its creation, and one of an
        // earlier layout under a name the tables no longer use.
        for (int i = 0; i < 4; i++) {
            const std::wstring index = full + L"_Order" + std::to_wstring(i);
            // SQLite drops an index by name alone, while MySQL also needs the table it belongs to.
            ASSERT_EQ(m_db.Execute(GetParam() == DataBaseKind_SQLite
                                       ? L"DROP INDEX " + index
                                       : L"DROP INDEX " + index + L" ON " + full,
                                   nullptr),
                      1)
                << dbtest::LastError(m_db);
        }
        ASSERT_EQ(m_db.Execute(L"CREATE INDEX " + full + L"_Sort1 ON " + full + L"(TradeBeginTime)", nullptr),
                  1);
    }
    // Of the 90 rows, five belong to M2 and 85 to M1. This search runs to the end of the month, so
    // the rows dated the 28th count here.
    SeedRunTrades(m_db, 90);
    std::vector<std::wstring> statements;
    // Set after the seeding and before Open, so the list starts with what opening the month sends.
    // The lambda refers to a local vector, which is why the observer is removed at the end of the
    // test.
    m_db.SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    CTradeInfoTable_X trades;
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    for (const auto& statement : statements) {
        // Lower case is used so that a create statement is found however it is written.
        EXPECT_EQ(ToLowerText(statement).find(L"create"), std::wstring::npos) << WideToUtf8(statement);
    }
    // The month still has no sort index: making one succeeds.
    EXPECT_EQ(m_db.Execute(L"CREATE INDEX " + full + L"_Order1 ON " + full + L"(TradeNo)", nullptr), 1);
    // The index made as a probe is dropped again, and the month is then closed and reopened, so
    // the reads below start from a month without it.
    EXPECT_EQ(m_db.Execute(GetParam() == DataBaseKind_SQLite ? L"DROP INDEX " + full + L"_Order1"
                                                             : L"DROP INDEX " + full + L"_Order1 ON " + full,
                           nullptr),
              1);
    trades.Close();
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1);
    std::wstring condition;
    trades.MakeBaseCondition(L"M1", L"ALL", kBegin, kEnd, condition);
    ForwardReader forward(&m_db, L"TradeInfo_M1", L"D202403");
    int total = 0;
    ASSERT_EQ(trades.CountAll(L"M1", L"ALL", kBegin, kEnd, &total), 1);
    std::vector<TradeInfoRecord*> records;
    for (const SortCase& sort : std::vector<SortCase>{{L"", 1},
                                                      {L"TradeNo", 1},
                                                      {L"TradeBeginTime", 0},
                                                      {L"TradeAmount", 0},
                                                      {L"TradeStatus", 1},
                                                      {L"TradePayMode", 0}}) {
        for (int offset : Offsets(total, 20)) {
            SCOPED_TRACE(Describe(sort.field, sort.ascending, offset, 20));
            statements.clear();
            ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, sort.field, sort.ascending, offset,
                                           20, &records, total),
                      1);
            EXPECT_EQ(IdsAndFree(records), forward.Ids(condition, sort.field, sort.ascending, offset, 20));
            for (const auto& statement : statements) {
                // INDEXED BY is an order to SQLite, not a suggestion: a statement that names a
                // missing or unusable index fails. The leftover _Sort1 holds only the begin time
                // and must not be named either.
                EXPECT_EQ(statement.find(L"INDEXED BY"), std::wstring::npos) << WideToUtf8(statement);
            }
        }
    }
    m_db.SetStatementObserver(nullptr);
}

TEST_P(MonthPaging, AMonthOfThePreviousReleasePagesThroughTheSortIndexesItHas) {
    const std::wstring full = L"TradeInfo_M1D202403";
    {
        CTradeInfoTable_X made;
        ASSERT_EQ(made.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
        // The sort indexes the previous release made under their earlier names; its begin-time index
        // lacks TotalAmount.
        const std::vector<std::wstring> previous = {
            L"TradeNo,TradeInfo_M1_ID,MerchantID,TradeBeginTime,TradeEndinTime,TradeStatus,TradePayMethod,"
            L"TradePayMode",
            L"TradeBeginTime,TradeInfo_M1_ID,MerchantID,TradeEndinTime,TradeStatus,TradePayMethod,"
            L"TradePayMode",
            L"TradeEndinTime,TradeInfo_M1_ID,MerchantID,TradeBeginTime,TradeStatus,TradePayMethod,"
            L"TradePayMode",
            L"TradeAmount,TradeInfo_M1_ID,MerchantID,TradeBeginTime,TradeEndinTime,TradeStatus,"
            L"TradePayMethod,"
            L"TradePayMode"};
        // Replaces the four present sort indexes by the earlier ones, one for one. Each lists its
        // sort column first, then the identity, then the columns the conditions test, so a page
        // can be located in the index without visiting the table.
        for (int i = 0; i < 4; i++) {
            const std::wstring index = full + L"_Order" + std::to_wstring(i);
            ASSERT_EQ(m_db.Execute(GetParam() == DataBaseKind_SQLite
                                       ? L"DROP INDEX " + index
                                       : L"DROP INDEX " + index + L" ON " + full,
                                   nullptr),
                      1)
                << dbtest::LastError(m_db);
            ASSERT_EQ(m_db.Execute(L"CREATE INDEX " + full + L"_Sort" + std::to_wstring(i) + L" ON " + full +
                                       L"(" + previous[static_cast<size_t>(i)] + L")",
                                   nullptr),
                      1)
                << dbtest::LastError(m_db);
        }
    }
    SeedRunTrades(m_db, 90);
    std::vector<std::wstring> statements;
    m_db.SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    CTradeInfoTable_X trades;
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    std::wstring condition;
    trades.MakeBaseCondition(L"M1", L"ALL", kBegin, kEnd, condition);
    ForwardReader forward(&m_db, L"TradeInfo_M1", L"D202403");
    int total = 0;
    ASSERT_EQ(trades.CountAll(L"M1", L"ALL", kBegin, kEnd, &total), 1);
    std::vector<TradeInfoRecord*> records;
    for (const SortCase& sort : std::vector<SortCase>{{L"TradeNo", 1},
                                                      {L"TradeBeginTime", 0},
                                                      {L"TradeEndinTime", 1},
                                                      {L"TradeAmount", 0},
                                                      {L"TradeStatus", 1}}) {
        for (int offset : Offsets(total, 20)) {
            SCOPED_TRACE(Describe(sort.field, sort.ascending, offset, 20));
            statements.clear();
            ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, sort.field, sort.ascending, offset,
                                           20, &records, total),
                      1);
            EXPECT_EQ(IdsAndFree(records), forward.Ids(condition, sort.field, sort.ascending, offset, 20));
            // Hints exist on SQLite only. TradeStatus is left out because it has no sort index of
            // its own here, offset 0 because the first page is not required to carry a hint, and
            // offsets from total on because there is no page to find.
            if (GetParam() == DataBaseKind_SQLite && sort.field != L"TradeStatus" && offset > 0 &&
                offset < total) {
                bool hinted = false;
                for (const auto& statement : statements) {
                    // One hinted statement is enough: the list can also hold the plain statements
                    // of the forward read, which carry no hint.
                    hinted = hinted || statement.find(L"INDEXED BY " + full + L"_Sort") != std::wstring::npos;
                }
                EXPECT_TRUE(hinted);
            }
        }
    }
    // The summary's count asks for the begin-time index with TotalAmount: the earlier one is not it.
    statements.clear();
    int count = 0, dayCount = 0;
    double sum = 0, daySum = 0;
    // An index is to be judged by its columns and not by its presence: _Sort1 starts with the
    // begin time but cannot supply the sum. The four results are not compared here; the statements
    // sent are what matters.
    ASSERT_EQ(trades.GetMonthAndDayStatistics(L"M1", L"2024-03-05 00:00:00", L"2024-03-05 23:59:59", &count,
                                              &sum, &dayCount, &daySum),
              1);
    for (const auto& statement : statements) {
        EXPECT_EQ(statement.find(L"INDEXED BY"), std::wstring::npos) << WideToUtf8(statement);
    }
    m_db.SetStatementObserver(nullptr);
}

TEST_P(MonthPaging, ANewMonthIsBornWithItsSortIndexesAndTheWindowsOrdersNeedNoSort) {
    const std::wstring full = L"TradeInfo_M1D202403";
    {
        CTradeInfoTable_X made;
        ASSERT_EQ(made.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    }
    // Made with the table: making them again fails.
    for (int i = 0; i < 4; i++) {
        // The index name is already taken, so the statement fails and Execute returns 0. The
        // column given is beside the point.
        EXPECT_EQ(m_db.Execute(L"CREATE INDEX " + full + L"_Order" + std::to_wstring(i) + L" ON " + full +
                                   L"(TradeNo)",
                               nullptr),
                  0)
            << i;
    }
    SeedRunTrades(m_db, 80);
    if (GetParam() != DataBaseKind_SQLite) {
        return; // the server plans from the statistics it keeps
    }
    std::vector<std::wstring> statements;
    m_db.SetStatementObserver([&](const std::wstring& statement) { statements.push_back(statement); });
    CTradeInfoTable_X trades;
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    // On SQLite each page of the windows' orders is found in the index alone (or in the table's own
    // order for the identity): no row is sorted but the page's own.
    int total = 0;
    statements.clear();
    // Five of the 80 rows belong to M2, so total is 75 and the pages at 0, 20 and 40 are full
    // ones.
    ASSERT_EQ(trades.CountAll(L"M1", L"ALL", kBegin, kEnd, &total), 1);
    // The number of statements is checked before QueryPlan is called, since QueryPlan sends a
    // statement of its own over the observed connection.
    ASSERT_EQ(statements.size(), 1u);
    std::vector<std::wstring> plan = QueryPlan(m_db, statements[0]);
    EXPECT_EQ(Mentions(plan, L"COVERING INDEX " + full + L"_Order"), 1) << Joined(plan);
    std::vector<TradeInfoRecord*> records;
    for (const SortCase& sort : std::vector<SortCase>{{L"", 1},
                                                      {L"TradeInfo_M1_ID", 0},
                                                      {L"TradeNo", 1},
                                                      {L"TradeBeginTime", 0},
                                                      {L"TradeEndinTime", 1},
                                                      {L"TradeAmount", 0}}) {
        for (int offset : {0, 20, 40}) {
            SCOPED_TRACE(Describe(sort.field, sort.ascending, offset, 20));
            statements.clear();
            // The page at 20 has 35 rows after it and is read forward; the page at 40 has 15 after
            // it and is read from the end. The plan must avoid a full sort both ways.
            ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, sort.field, sort.ascending, offset,
                                           20, &records, total),
                      1);
            EXPECT_EQ(IdsAndFree(records).size(), 20u);
            ASSERT_EQ(statements.size(), 1u);
            plan = QueryPlan(m_db, statements[0]);
            EXPECT_EQ(Mentions(plan, L"TEMP B-TREE"), 1) << Joined(plan); // the page's 20 rows
            // The other indexes of the table have _Index in their names; using one would mean
            // sorting the match afterwards.
            EXPECT_EQ(Mentions(plan, L"_Index"), 0) << Joined(plan);
            // The identity order needs no sort index, as the table itself is stored in that order.
            const bool byIdentity = sort.field.empty() || sort.field == L"TradeInfo_M1_ID";
            EXPECT_EQ(Mentions(plan, L"COVERING INDEX " + full + L"_Order"), byIdentity ? 0 : 1)
                << Joined(plan);
        }
    }
    // An order of few values: the runs are counted in the begin-time index alone and walked in the
    // table's own order; only the page's rows and the few values are sorted.
    statements.clear();
    // With 80 rows seeded, state 11 has 9 M1 rows and state 13 has 64, so the page at 20 lies
    // wholly inside the run of 13.
    ASSERT_EQ(trades.SelectPageAll(L"M1", L"ALL", kBegin, kEnd, L"TradeStatus", 1, 20, 20, &records, total),
              1);
    EXPECT_EQ(IdsAndFree(records).size(), 20u);
    // The first statement counts the rows per value, which tells where the page starts; the second
    // fetches its rows.
    ASSERT_EQ(statements.size(), 2u);
    plan = QueryPlan(m_db, statements[0]);
    EXPECT_EQ(Mentions(plan, L"COVERING INDEX " + full + L"_Order1"), 1) << Joined(plan);
    plan = QueryPlan(m_db, statements[1]);
    EXPECT_EQ(Mentions(plan, L"_Order"), 0) << Joined(plan);
    EXPECT_EQ(Mentions(plan, L"_Index"), 0) << Joined(plan);
    m_db.SetStatementObserver(nullptr);
}

// Runs six conditions through the three orders of few values in both directions. No total is
// passed, so the run counts have to place the page by themselves.
TEST_P(MonthPaging, PagesOfOrdersOfFewValuesEqualThePlainStatement) {
    CTradeInfoTable_X trades;
    ASSERT_EQ(trades.Open(&m_db, L"TradeInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    SeedRunTrades(m_db, 320);
    const wchar_t* const begin = L"2024-03-01 00:00:00";
    // The range stops at the 20th, so the rows seeded on the 28th fall outside it. They share
    // states with the others and would shift the pages if they were counted into a run.
    const wchar_t* const end = L"2024-03-20 23:59:59";
    std::wstring base;
    trades.MakeBaseCondition(L"M1", L"ALL", begin, end, base);
    std::wstring productBase;
    trades.MakeBaseCondition(L"M1", L"P1", begin, end, productBase);
    // Pairs a condition written as text for the plain read with the month class call that must
    // mean the same. The lambdas refer to locals of this test and must not outlive it.
    struct Family {
        const char* name;
        std::wstring condition;
        std::function<int(const std::wstring&, int, int, int, std::vector<TradeInfoRecord*>*)> page;
    };
    // In the amount family, comparison 3 means strictly over, matching the > in its text, so the
    // rows of exactly 5.00 stay out.
    const std::vector<Family> families = {
        {"all", base,
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageAll(L"M1", L"ALL", begin, end, order, asc, offset, count, out);
         }},
        {"pay method 2", base + L" And TradePayMethod=2",
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageByPayMethod(L"M1", L"ALL", begin, end, 2, order, asc, offset, count,
                                                 out);
         }},
        {"state 13", base + L" And TradeStatus=13",
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageByStatus(L"M1", L"ALL", begin, end, 13, order, asc, offset, count, out);
         }},
        {"amount over 5", base + L" And TradeAmount>5.00",
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageByAmount(L"M1", L"ALL", begin, end, 3, 5, 0, order, asc, offset, count,
                                              out);
         }},
        {"mobile 138", base + L" And TradeGuestMobile='138'",
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageByGuestMobile(L"M1", L"ALL", begin, end, L"138", order, asc, offset,
                                                   count, out);
         }},
        {"product P1", productBase,
         [&](const std::wstring& order, int asc, int offset, int count, std::vector<TradeInfoRecord*>* out) {
             return trades.SelectPageAll(L"M1", L"P1", begin, end, order, asc, offset, count, out);
         }},
    };
    ForwardReader forward(&m_db, L"TradeInfo_M1", L"D202403");
    std::vector<TradeInfoRecord*> records;
    int runStatements = 0;
    // Equal rows alone would not show which way they were read. Counting the statements that
    // contain PageRun proves the value-by-value path was taken at least once.
    m_db.SetStatementObserver([&](const std::wstring& statement) {
        runStatements += statement.find(L"PageRun") != std::wstring::npos ? 1 : 0;
    });
    for (const Family& family : families) {
        const int total = static_cast<int>(forward.Ids(family.condition, L"", 1, 0, 0).size());
        // More than 20 rows are needed for a second page, and they also keep the middle offset
        // from becoming negative.
        ASSERT_GT(total, 20) << family.name;
        for (const wchar_t* order : {L"TradeStatus", L"TradePayMethod", L"TradePayMode"}) {
            for (int ascending : {1, 0}) {
                std::vector<int> pagedIn;
                for (int offset : Offsets(total, 20)) {
                    SCOPED_TRACE(std::string(family.name) + " " + Describe(order, ascending, offset, 20));
                    ASSERT_EQ(family.page(order, ascending, offset, 20, &records), 1)
                        << dbtest::LastError(m_db);
                    const std::vector<int> got = IdsAndFree(records);
                    EXPECT_EQ(got, forward.Ids(family.condition, order, ascending, offset, 20));
                    // Leaves out the middle page and the empty one past the end, so the joined
                    // pages cover the match once.
                    if (offset % 20 == 0 && offset < total) {
                        pagedIn.insert(pagedIn.end(), got.begin(), got.end());
                    }
                }
                EXPECT_EQ(pagedIn, forward.Ids(family.condition, order, ascending, 0, 0))
                    << family.name << " " << Describe(order, ascending, 0, 20);
            }
        }
    }
    m_db.SetStatementObserver(nullptr);
    EXPECT_GT(runStatements, 0) << "the pages were read value by value";
    // A negative offset is refused, as by the plain page.
    EXPECT_EQ(trades.SelectPageAll(L"M1", L"ALL", begin, end, L"TradeStatus", 1, -20, 20, &records), 0);
    EXPECT_TRUE(records.empty());
}

// The same check for transfers, with the base condition and with a minimum amount added.
TEST_P(MonthPaging, TransferPagesOfOrdersOfFewValuesEqualThePlainStatement) {
    CTransferInfoTable_X transfers;
    ASSERT_EQ(transfers.Open(&m_db, L"TransferInfo_M1", L"D202403"), 1) << dbtest::LastError(m_db);
    {
        CDataBaseTableCtrl seed;
        seed.Init(&m_db, L"TransferInfo_M1", L"D202403");
        ASSERT_EQ(seed.Open(), 1);
        // Fourteen of the 260 rows belong to M2 and 30 are dated after the 22nd, two of them both,
        // which leaves 218 for the base condition. The last page, at offset 200, therefore has 18
        // rows.
        for (int k = 0; k < 260; k++) {
            const std::wstring begin = FormatText(32, L"2024-03-%02d 09:30:00", 1 + k % 25);
            CDataBaseTableValues values = {k % 19 == 4 ? L"M2" : L"M1",
                                           L"X" + std::to_wstring(k),
                                           1 + (k % 7 == 0 ? 1 : 0),
                                           (k % 9) * 1.5,
                                           L"d",
                                           k % 3 == 0 ? 2 : 1,
                                           0,
                                           L"acct",
                                           L"name",
                                           begin,
                                           begin,
                                           0,
                                           L"tok",
                                           k % 11 == 0 ? 53 : 51};
            int id = 0;
            ASSERT_EQ(seed.WriteRow(0, &id, values), 1) << dbtest::LastError(m_db);
        }
        seed.Uninit();
    }
    const wchar_t* const end = L"2024-03-22 23:59:59";
    std::wstring base;
    transfers.MakeBaseCondition(L"M1", kBegin, end, base);
    ForwardReader forward(&m_db, L"TransferInfo_M1", L"D202403");
    std::vector<TransferInfoRecord*> records;
    const int total = static_cast<int>(forward.Ids(base, L"", 1, 0, 0).size());
    // Amounts are multiples of 1.5, so rows with k % 9 == 2 are exactly 3.00 and must be included;
    // the calls below pass comparison 4 for that.
    const std::wstring amountCondition = base + L" And TransferAmount>=3.00";
    const int amounts = static_cast<int>(forward.Ids(amountCondition, L"", 1, 0, 0).size());
    // The seed gives the whole-number columns two values at most, so the runs are long and a
    // border between them can fall inside a page.
    for (const wchar_t* order : {L"TransferPayMethod", L"TransferStatus", L"TransferType"}) {
        for (int ascending : {1, 0}) {
            for (int offset : Offsets(total, 20)) {
                SCOPED_TRACE(Describe(order, ascending, offset, 20));
                ASSERT_EQ(transfers.SelectPageAll(L"M1", kBegin, end, order, ascending, offset, 20, &records),
                          1)
                    << dbtest::LastError(m_db);
                EXPECT_EQ(IdsAndFree(records), forward.Ids(base, order, ascending, offset, 20));
            }
            for (int offset : Offsets(amounts, 20)) {
                SCOPED_TRACE("amount " + Describe(order, ascending, offset, 20));
                ASSERT_EQ(transfers.SelectPageByAmount(L"M1", kBegin, end, 4, 3, 0, order, ascending, offset,
                                                       20, &records),
                          1);
                EXPECT_EQ(IdsAndFree(records), forward.Ids(amountCondition, order, ascending, offset, 20));
            }
        }
    }
}

// Each MonthPaging test runs once per dialect listed; the two MonthPagePlan tests are outside this
// suite and run once. The generated names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialects, MonthPaging, ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const auto& info) { return dbtest::DialectName(info.param); });
