/*
 * Checks the trade chart from its row arithmetic up to the window that draws it. The grid tests
 * call the static functions of CTradeChartQuery without a database. The dialect tests seed the
 * same trades on SQLite and MariaDB and run the whole query path: find the month tables, build a
 * statement, size a grid and fill it. The window tests work the controls while the window is shown
 * and read the chart after it closes. The last two hold the database connection from another
 * thread, so their flags, delays and joins must keep their order.
 */
#include "windows/trade/TradeChartQuery.h"
#include "windows/trade/TradeChartWindow.h"

#include "database/DataBaseCtrl.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "tests/support/TempFolder.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/support/ui/UITestMain.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "tests/windows/StatementStall.h"
#include "tests/windows/TradeChartTestSupport.h"
#include "ui/ChartControl.h"
#include "ui/UIThread.h"

#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QChart>
#include <QWidget>

#include "ui/QtChartControl.h"
#include <gtest/gtest.h>

#include <functional>
#include <chrono>
#include <mutex>
#include <thread>
#include <atomic>
#include <map>

namespace {

// The result of ParseDateTime is not checked, so a mistyped date in a case shows up only as a
// wrong row or label.
SYSTEMTIME Date(const std::wstring& text) {
    SYSTEMTIME time{};
    ParseDateTime(text, 0, time);
    return time;
}

using Grid = std::vector<std::vector<double>>;

TEST(TradeChartGrid, RowCountsOfTheUnits) {
    struct Case {
        int unit, days, rows;
    };
    // Units are 0 for months, 1 for weeks and 2 for days. The month cases fit days / 31 + 1, so 92
    // days give 3 rows. The week cases do not grow evenly: 48, 49 and 55 days all expect 7 rows
    // and 56 expects 9, so a plain days / 7 + 1 would not pass.
    const Case cases[] = {{0, 31, 2}, {0, 62, 3}, {0, 92, 3}, {0, 365, 12}, {1, 8, 2}, {1, 48, 7},
                          {1, 49, 7}, {1, 55, 7}, {1, 56, 9}, {1, 90, 13},  {2, 1, 1}, {2, 31, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(CTradeChartQuery::GetRowCount(c.unit, c.days), c.rows) << c.unit << " " << c.days;
}

// Rows and labels count from the start by calendar arithmetic, across year ends, leap days and a
// year of 53 weeks.
TEST(TradeChartGrid, RowsAndLabelsAcrossYearEnds) {
    const SYSTEMTIME start = Date(L"2020-11-10 00:00:00");
    struct Case {
        int unit;
        const wchar_t* day;
        int row;
    };
    // Months are counted by the calendar and not from the 10th, so 2020-12-01 is already row 1.
    // Weeks are steps of 7 days from the start and not calendar weeks: 2020-11-16 is 6 days on and
    // still row 0, while 2021-01-05 is 56 days on and row 8. A day before the start gives -1.
    const Case cases[] = {
        {0, L"2020-11-10", 0}, {0, L"2020-11-30", 0},  {0, L"2020-12-01", 1},  {0, L"2021-01-31", 2},
        {0, L"2021-02-09", 3}, {1, L"2020-11-16", 0},  {1, L"2020-11-17", 1},  {1, L"2021-01-05", 8},
        {2, L"2020-11-10", 0}, {2, L"2020-12-31", 51}, {2, L"2021-01-01", 52}, {2, L"2020-11-09", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CTradeChartQuery::GetRowIndex(c.unit, start, Date(c.day)), c.row) << WideToUtf8(c.day);
    // A leap day is a day of its own; 2020 has 53 weeks and its last one runs into 2021.
    EXPECT_EQ(CTradeChartQuery::GetRowIndex(2, Date(L"2024-02-20"), Date(L"2024-02-29")), 9);
    EXPECT_EQ(CTradeChartQuery::GetRowIndex(2, Date(L"2024-02-20"), Date(L"2024-03-01")), 10);
    // From 2020-12-20 to 2021-01-03 are 14 days, exactly two steps, while 2020-12-31 is 11 days on
    // and still in step 1.
    EXPECT_EQ(CTradeChartQuery::GetRowIndex(1, Date(L"2020-12-20"), Date(L"2021-01-03")), 2);
    EXPECT_EQ(CTradeChartQuery::GetRowIndex(1, Date(L"2020-12-20"), Date(L"2020-12-31")), 1);

    EXPECT_EQ(CTradeChartQuery::GetRowLabel(0, start, 0), L"2020-11");
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(0, start, 1), L"2020-12");
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(0, start, 2), L"2021-01");
    // Starting on the 31st the labels still name each calendar month once.
    const SYSTEMTIME last = Date(L"2021-01-31");
    // Adding one month to January 31 must not spill over the short February into March, which
    // would skip a label.
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(0, last, 1), L"2021-02");
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(0, last, 2), L"2021-03");
    // A week row is labelled with the first day of its step: 2020-12-20 plus 14 days.
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(1, Date(L"2020-12-20"), 2), L"2021-01-03");
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(2, Date(L"2024-02-28"), 1), L"2024-02-29");
    EXPECT_EQ(CTradeChartQuery::GetRowLabel(2, Date(L"2024-02-28"), 2), L"2024-03-01");
}

TEST(TradeChartGrid, TablesAsTheDatabaseNamesThem) {
    // A month counts only when both of its tables are listed, and the names match without regard
    // to case. What follows the merchant and the D must be a six-digit month, which keeps out
    // 2021x2 and the tables of M1D2, although their names also begin with TradeInfo_M1D.
    const std::vector<std::wstring> names = {
        L"TradeInfo_M1D202010",   L"TradeProductInfo_M1D202010",   // before the range
        L"TradeInfo_M1D202011",   L"TradeProductInfo_M1D202011",   //
        L"TradeInfo_M1D202012",                                    // no product table
        L"tradeinfo_m1d202101",   L"TradeProductInfo_M1D202101",   //
        L"TradeInfo_M1D2D202012", L"TradeProductInfo_M1D2D202012", // merchant M1D2
        L"TradeInfo_M1D202102",   L"TradeProductInfo_M1D202102",   //
        L"TradeInfo_M1D202103",   L"TradeProductInfo_M1D202103",   // after the range
        L"TradeInfo_M1D2021x2",   L"SettleInfo_M1D202011"};
    std::vector<CTradeChartQuery::TablePair> tables;
    ASSERT_EQ(
        CTradeChartQuery::FindTradeTables(names, L"M1", Date(L"2020-11-10"), Date(L"2021-02-10"), tables), 1);
    // The pairs come back in the spelling of the list, here with one lower-case name, and the
    // comparison also fixes their order.
    const std::vector<CTradeChartQuery::TablePair> expected = {
        {L"TradeInfo_M1D202011", L"TradeProductInfo_M1D202011"},
        {L"tradeinfo_m1d202101", L"TradeProductInfo_M1D202101"},
        {L"TradeInfo_M1D202102", L"TradeProductInfo_M1D202102"}};
    EXPECT_EQ(tables, expected);
    // Finding no table is reported as 0, so a caller can tell it from an empty chart.
    EXPECT_EQ(
        CTradeChartQuery::FindTradeTables(names, L"M9", Date(L"2020-11-10"), Date(L"2021-02-10"), tables), 0);
}

// The same trades give the same grids on SQLite and on MariaDB.
class TradeChartDialect : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The drivers have to be listed before either kind of database can be opened by driver
        // name.
        ASSERT_EQ(ListChartTestDrivers(), 1);
        if (GetParam() == DataBaseKind_MySQL) {
            std::string failure;
            ASSERT_EQ(OpenChartMariaDb(db, failure), 1) << failure;
        } else {
            // The folder is shared by the SQLite cases of this process, and the counter gives each
            // case a new file, so seeded trades never add up between tests.
            static CTempFolder folder("brisq-chartdialect");
            static int counter = 0;
            const std::string file =
                (folder.Path() / ("chart-" + std::to_string(++counter) + ".sqlite")).string();
            db.Init(DataBaseKind_SQLite);
            ASSERT_EQ(db.Open(CDataBaseCtrl::MakeSQLiteConnectString(L"BrisqPay SQLite ODBC Driver",
                                                                     Utf8ToWide(file), L"")),
                      1);
        }
        Seed();
    }
    void TearDown() override { db.Uninit(); }

    // Trades of M1 from November 2020 to February 2021, P1 and P2 lines, in tables of mixed case.
    void Seed() {
        // P1 has quantity 2 in trades that hold both products and 3 in trades that hold P1 alone,
        // so counts of trades and sums of quantities differ in the expected grids.
        const std::vector<ChartTestLine> both = {{L"P1", L"甲", 2}, {L"P2", L"乙", 1}};
        const std::vector<ChartTestLine> first = {{L"P1", L"甲", 3}};
        struct Trade {
            const wchar_t *no, *begin, *end;
            int status;
            double total;
            bool withBoth;
        };
        // From 2020-11-10 to 2021-02-10 are 92 days and so 3 month rows, 0 to 2. T09 lies inside
        // the dates, but February would be row 3, which the grid does not have. T03 keeps an end
        // time of 1970, which does not pass the upper limit, so an unfinished trade still counts
        // in figure 0.
        const Trade trades[] = {
            {L"T01", L"2020-11-09 23:59:59", L"2020-11-10 00:00:10", 13, 1.0, true},  // before the start
            {L"T02", L"2020-11-10 00:00:00", L"2020-11-10 00:01:00", 13, 10.5, true}, // month row 0
            {L"T03", L"2020-11-20 10:00:00", L"1970-01-01 00:00:00", 12, 7.0, false}, // unfinished
            {L"T04", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 20.25, true},
            {L"T05", L"2020-12-31 23:00:00", L"2020-12-31 23:01:00", 23, 5.0, false},
            {L"T06", L"2021-01-02 09:00:00", L"2021-01-02 09:01:00", 13, 30.0, false},
            // Two trades with the same product line on one day: both count.
            {L"T07", L"2021-01-15 09:00:00", L"2021-01-15 09:01:00", 13, 8.0, false},
            {L"T08", L"2021-01-15 09:00:00", L"2021-01-15 09:01:00", 13, 8.0, false},
            {L"T09", L"2021-02-01 09:00:00", L"2021-02-01 09:01:00", 13, 9.0, false}, // row 3: dropped
            {L"T10", L"2021-02-09 09:00:00", L"2021-02-10 00:00:01", 13, 9.0, false}, // ends too late
        };
        // P2 alone, ending after midnight: counted up to an end of 2021-01-20, not of 2021-01-16.
        ASSERT_EQ(WriteChartTrade(&db, L"M1", L"T11", L"2021-01-15 23:00:00", L"2021-01-16 00:00:05", 13, 4.0,
                                  {{L"P2", L"乙", 1}}),
                  1);
        for (const Trade& t : trades)
            ASSERT_EQ(WriteChartTrade(&db, L"M1", t.no, t.begin, t.end, t.status, t.total,
                                      t.withBoth ? both : first),
                      1)
                << WideToUtf8(t.no);
        // Another merchant's trade in a table of its own.
        ASSERT_EQ(WriteChartTrade(&db, L"M2", L"X1", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 99.0,
                                  first),
                  1);
    }

    // Takes the query path by hand and returns the grid with one column for P1 and one for P2. The
    // row count goes out through rows. It uses EXPECT and not ASSERT because ASSERT cannot be used
    // in a function that returns a value, so a failed step does not stop the later ones.
    Grid Run(int unit, int figure, const wchar_t* from, const wchar_t* to, int& rows) {
        std::vector<std::wstring> names;
        EXPECT_EQ(db.GetTableNames(names), 1);
        std::vector<CTradeChartQuery::TablePair> tables;
        const SYSTEMTIME start = Date(from), end = Date(to);
        EXPECT_EQ(CTradeChartQuery::FindTradeTables(names, L"M1", start, end, tables), 1);
        std::wstring statement, error;
        const std::vector<std::wstring> products = {L"P1", L"P2"};
        EXPECT_EQ(CTradeChartQuery::BuildStatement(db.GetKind(), tables, L"M1", products, figure, start, end,
                                                   statement),
                  1);
        rows = CTradeChartQuery::GetRowCount(unit, GetDaysBetween(start, end));
        // Fill is handed a grid that already has its full size and holds zeros, so rows without
        // trades stay 0.
        Grid grid(static_cast<size_t>(rows), std::vector<double>(2, 0.0));
        EXPECT_EQ(CTradeChartQuery::Fill(&db, statement, unit, start, products, figure, grid, error), 1)
            << WideToUtf8(error);
        return grid;
    }

    CDataBaseCtrl db;
};

TEST_P(TradeChartDialect, MonthsAcrossTheYearEnd) {
    int rows = 0;
    // Every trade per product line; December 2020 in row 1, January 2021 in row 2.
    EXPECT_EQ(Run(0, 0, L"2020-11-10", L"2021-02-10", rows), (Grid{{2, 1}, {2, 1}, {3, 1}}));
    EXPECT_EQ(rows, 3);
    // Figure 1 counts only status 13: T03 leaves row 0 and T05 leaves row 1, so P1 falls from 2 to
    // 1 in both.
    EXPECT_EQ(Run(0, 1, L"2020-11-10", L"2021-02-10", rows), (Grid{{1, 1}, {1, 1}, {3, 1}}));
    // Figure 2 finds only T03 with status 12, and figure 3 below finds only T05 with status 23.
    EXPECT_EQ(Run(0, 2, L"2020-11-10", L"2021-02-10", rows), (Grid{{1, 0}, {0, 0}, {0, 0}}));
    EXPECT_EQ(Run(0, 3, L"2020-11-10", L"2021-02-10", rows), (Grid{{0, 0}, {1, 0}, {0, 0}}));
    // Figure 4 adds the quantities of the status 13 trades: T06, T07 and T08 hold 3 of P1 each,
    // which makes 9 in January.
    EXPECT_EQ(Run(0, 4, L"2020-11-10", L"2021-02-10", rows), (Grid{{2, 1}, {2, 1}, {9, 1}}));
    // The sales amount of a product is the total of the successful trades that hold it.
    EXPECT_EQ(Run(0, 5, L"2020-11-10", L"2021-02-10", rows), (Grid{{10.5, 10.5}, {20.25, 20.25}, {46, 4}}));
}

TEST_P(TradeChartDialect, WeeksAndDaysAcrossTheYearEnd) {
    int rows = 0;
    // 31 days give 31 / 7 + 1 = 5 rows. T05 is 11 days and T06 13 days after the start, so both
    // fall in row 1. T07, T08 and T11 are 26 days on, in row 3, and T11 counts here because it
    // ends before 2021-01-20.
    const Grid weeks = Run(1, 0, L"2020-12-20", L"2021-01-20", rows);
    ASSERT_EQ(rows, 5);
    // 12-31 and 01-02 lie in the second 7-day step from 12-20, 01-15 in the fourth.
    EXPECT_EQ(weeks, (Grid{{0, 0}, {2, 0}, {0, 0}, {2, 1}, {0, 0}}));
    // The 17 days give rows 0 to 16, so the end date itself has no row and 2021-01-15 is the last
    // one.
    const Grid days = Run(2, 0, L"2020-12-30", L"2021-01-16", rows);
    ASSERT_EQ(rows, 17);
    EXPECT_EQ(days[1][0], 1);  // 12-31
    EXPECT_EQ(days[3][0], 1);  // 01-02
    EXPECT_EQ(days[16][0], 2); // 01-15
    EXPECT_EQ(days[16][1], 0); // T11 ends after the end date's midnight
}

INSTANTIATE_TEST_SUITE_P(Dialects, TradeChartDialect,
                         ::testing::Values(DataBaseKind_SQLite, DataBaseKind_MySQL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == DataBaseKind_MySQL ? std::string("MariaDB")
                                                                     : std::string("SQLite");
                         });

// ---- the window ----

class TradeChartWindowTest : public CWindowFixture {
protected:
    // A fatal failure in the base SetUp returns only from that function, so it is asked for here
    // before going on. The settings must be open before their engine is lent to objects, and the
    // window is made last.
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(ListChartTestDrivers(), 1);
        ASSERT_EQ(settings.Open(), 1);
        objects.m_pDataBaseEngine = &settings.engine;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    // Undoes SetUp in reverse: the window goes first, while the engine can still be reached, and
    // the borrowed pointer is cleared before the base fixture is taken down.
    void TearDown() override {
        window.Uninit();
        objects.m_pDataBaseEngine = nullptr;
        CWindowFixture::TearDown();
    }
    // Runs steps inside the shown window and then closes it. The callback is set up before Show,
    // which returns after the closing, and it refers to steps, so it must run before this method
    // ends. A failed ASSERT in steps leaves only steps, so the window is still closed.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    // Looks the control up again on each call, so no pointer is kept from one showing to the next.
    // Edit gives null when the control is of another type.
    CWindowsUI_UIControl* Control(int id) { return UITestFindControl(window.GetWindow(), id); }
    CWindowsUI_TextEdit* Edit(int id) { return dynamic_cast<CWindowsUI_TextEdit*>(Control(id)); }
    void Click(const wchar_t* text) { UITestClick(UITestFindControl(window.GetWindow(), text)); }
    void AddProduct(int row) {
        UITestPickItem(Control(kProducts), row);
        Click(L"添加产品");
    }
    CDataBaseCtrl* Db() { return settings.engine.GetDataBaseCtrl(); }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }

    // These ids must match the ones the window gives its controls.
    static constexpr int kMerchants = 16003, kProducts = 16005, kFigure = 16007, kUnit = 16009;
    static constexpr int kStart = 16011, kEnd = 16014, kSelection = 16020, kView = 16022;

    CMerchantTestSettings settings;
    CTradeChartWindow window;
};

TEST_F(TradeChartWindowTest, ChecksInOrder) {
    const std::wstring merchant = SeedMerchant(L"甲商户");
    // Four products are one more than the window accepts, which the limit check below needs.
    for (const wchar_t* name : {L"咖啡", L"茶", L"蛋糕", L"果汁"})
        SeedProduct(merchant, name, 10.0f);
    struct Case {
        int unit; // item index of the unit combo: 0 day, 1 week, 2 month; -1 none
        const wchar_t *start, *end;
        std::wstring message;
    };
    const std::wstring month = L"按月统计数据开始与结束时间应大于30天并小于365天!";
    const std::wstring week = L"按周统计数据开始与结束时间应大于7天并小于90天!";
    const std::wstring day = L"按天统计数据开始与结束时间应大于1天并小于30天!";
    // Each case fills in just enough to reach one check. A range that is accepted is recognised by
    // the next complaint, the missing view mode: 30 days are refused by month, and 31 days get as
    // far as the view mode.
    const std::vector<Case> cases = {
        {-1, L"", L"", L"请选择统计时间单位!"},
        {2, L"", L"", L"请选择统计开始日期!"},
        {2, L"2021-01-01", L"", L"请选择统计结束日期!"},
        {2, L"2021-01-01", L"2021-01-31", month},                  // 30 days
        {2, L"2021-01-01", L"2022-01-02", month},                  // 366 days
        {2, L"2021-01-01", L"2021-02-01", L"请选择图表显示模式!"}, // 31 days
        {1, L"2021-01-01", L"2021-01-08", week},                   // 7 days
        {1, L"2021-01-01", L"2021-04-02", week},                   // 91 days
        {1, L"2021-01-01", L"2021-01-09", L"请选择图表显示模式!"},
        {0, L"2021-01-01", L"2021-01-01", day},                    // the same date twice
        {0, L"2021-01-02", L"2021-01-01", day},                    // the end before the start
        {0, L"2021-01-01", L"2021-02-02", day},                    // 32 days
        {0, L"2021-01-01", L"2021-02-01", L"请选择图表显示模式!"}, // 31 days
    };
    WhileShown([&] {
        Click(L"开始统计数据");
        EXPECT_EQ(LastBox(), L"请选择统计商户!");
        ASSERT_EQ(UITestPickItem(Control(kMerchants), 0), 1);
        Click(L"开始统计数据");
        EXPECT_EQ(LastBox(), L"请选择统计产品!");
        // Rows 0 to 2 are taken and row 3 is refused, so the selection holds the first three
        // names.
        for (int row = 0; row < 4; ++row)
            AddProduct(row);
        EXPECT_EQ(LastBox(), L"最多只能同时统计3个产品!");
        AddProduct(0); // already chosen: nothing changes
        EXPECT_EQ(UITestGetText(Control(kSelection)), L"咖啡,茶,蛋糕");
        // Position 0 means that the id text begins with a quote: the ids are kept already quoted.
        EXPECT_EQ(window.GetProductIdsText().find(L"'"), 0u);
        Click(L"开始统计数据");
        EXPECT_EQ(LastBox(), L"请选择统计数据!");
        UITestPickItem(Control(kFigure), 1);
        for (const Case& c : cases) {
            // No selection cannot be reached by picking an item, so it is set on the combo box
            // directly.
            auto* unit = dynamic_cast<CWindowsUI_ComboBox*>(Control(kUnit));
            if (c.unit < 0)
                unit->SetSelection(-1);
            else
                UITestPickItem(unit, c.unit);
            Edit(kStart)->SetText(c.start);
            Edit(kEnd)->SetText(c.end);
            // Neighbouring cases expect the same message, so an old box left in place could let a
            // case pass that showed nothing.
            services.messageBoxes.Clear();
            Click(L"开始统计数据");
            EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.start) << " " << WideToUtf8(c.end);
        }
        UITestPickItem(Control(kView), L"2D圆饼图");
        // The chart type changes on picking the view, before a query has run.
        EXPECT_EQ(window.GetChart()->GetChartType(), 14);
        Click(L"开始统计数据");
        // All inputs are now valid and the checks are passed, but no trade was written for this
        // merchant, so the search itself ends with a message.
        EXPECT_EQ(LastBox(), L"未找到相关交易数据!");
        UITestPickItem(Control(kProducts), 2);
        Click(L"移除产品");
        EXPECT_EQ(UITestGetText(Control(kSelection)), L"咖啡,茶");
    });
    // Closing keeps the chosen products on show; choosing a merchant empties them.
    WhileShown([&] {
        EXPECT_EQ(UITestGetText(Control(kSelection)), L"咖啡,茶");
        EXPECT_TRUE(UITestGetRows(Control(kProducts)).empty());
        // This is the same merchant as before, and picking it still empties the selection.
        UITestPickItem(Control(kMerchants), 0);
        EXPECT_EQ(UITestGetText(Control(kSelection)), L"");
    });
}

// The chosen products outlive a closing by their ids and names: one deleted in the product window
// before the next showing is never read.
TEST_F(TradeChartWindowTest, AProductDeletedWhileClosedIsNotRead) {
    const std::wstring merchantID = SeedMerchant(L"甲商户");
    const std::wstring coffee = SeedProduct(merchantID, L"咖啡", 10.0f);
    SeedProduct(merchantID, L"茶", 8.0f);
    WhileShown([&] {
        ASSERT_EQ(UITestPickItem(Control(kMerchants), 0), 1);
        AddProduct(0);
        AddProduct(1);
    });
    CMerchantInfo* merchant = nullptr;
    CProductInfo* product = nullptr;
    ASSERT_EQ(manage.FindMerchant(merchantID, merchant), 1);
    ASSERT_EQ(merchant->FindProduct(coffee, product), 1);
    std::wstring error;
    // The deletion falls between the two showings, with both products still chosen, so the text
    // expected next can only come from what the window kept itself.
    ASSERT_EQ(merchant->DeleteProduct(product, error), 1) << WideToUtf8(error);
    WhileShown([&] { EXPECT_EQ(UITestGetText(Control(kSelection)), L"咖啡,茶"); });
    EXPECT_EQ(window.GetProductNamesText(), L"咖啡,茶");
}

// A query draws the grid, its labels and a title that shows markup as typed.
TEST_F(TradeChartWindowTest, QueryDrawsTheChart) {
    const std::wstring merchant = SeedMerchant(L"甲商户");
    const std::wstring p1 = SeedProduct(merchant, L"<b>咖啡</b>", 10.0f);
    const std::wstring p2 = SeedProduct(merchant, L"茶&奶", 5.0f);
    // T1 holds both products and T2 only the first. With the sales amount as figure, the 15.0 of
    // T1 must appear in both columns.
    ASSERT_EQ(WriteChartTrade(Db(), merchant, L"T1", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 15.0,
                              {{p1, L"咖啡", 1}, {p2, L"茶", 1}}),
              1);
    ASSERT_EQ(WriteChartTrade(Db(), merchant, L"T2", L"2021-01-05 10:00:00", L"2021-01-05 10:01:00", 13, 10.0,
                              {{p1, L"咖啡", 1}}),
              1);
    WhileShown([&] {
        UITestPickItem(Control(kMerchants), 0);
        AddProduct(0);
        AddProduct(1);
        UITestPickItem(Control(kFigure), L"产品销售金额");
        UITestPickItem(Control(kUnit), L"按月份统计");
        Edit(kStart)->SetText(L"2020-11-10");
        Edit(kEnd)->SetText(L"2021-02-10");
        UITestPickItem(Control(kView), L"2D柱状图");
        services.messageBoxes.Clear();
        Click(L"开始统计数据");
        EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << WideToUtf8(LastBox());
    });
    CChartControl* chart = window.GetChart();
    ASSERT_NE(chart, nullptr);
    const std::wstring title = L"统计<<b>咖啡</b>,茶&奶> 2020-11-10 ~ 2021-02-10 产品销售金额";
    EXPECT_EQ(chart->GetTitleText(), title);
    auto* qt = dynamic_cast<CQtChartControl*>(chart);
    ASSERT_NE(qt, nullptr);
    // Qt Charts reads a title as HTML, so the text is escaped there, while GetTitleText gives back
    // the plain form.
    EXPECT_EQ(qt->GetChart()->title(), QString::fromStdWString(title).toHtmlEscaped());
    EXPECT_EQ(chart->GetRowCount(), 3);
    EXPECT_EQ(chart->GetColumnCount(), 2);
    // Rows and columns of the chart count from 1, so grid row 0, November, is chart row 1 and the
    // value of December for the first product is at 2, 1.
    EXPECT_EQ(chart->GetRowLabel(1), L"2020-11");
    EXPECT_EQ(chart->GetRowLabel(2), L"2020-12");
    EXPECT_EQ(chart->GetRowLabel(3), L"2021-01");
    EXPECT_EQ(chart->GetColumnLabel(1), L"<b>咖啡</b>");
    EXPECT_EQ(chart->GetData(2, 1), 15.0);
    EXPECT_EQ(chart->GetData(2, 2), 15.0);
    EXPECT_EQ(chart->GetData(3, 1), 10.0);
    // November has no trade and is drawn as 0; the row is not left out.
    EXPECT_EQ(chart->GetData(1, 1), 0.0);
    EXPECT_EQ(chart->GetChartType(), 1);
}

// A statement the database refuses is shown with its reason; the chart keeps what it showed.
TEST_F(TradeChartWindowTest, AFailingStatementIsShownNotDrawnAsZeros) {
    const std::wstring merchant = SeedMerchant(L"甲商户");
    const std::wstring p1 = SeedProduct(merchant, L"咖啡", 10.0f);
    ASSERT_EQ(WriteChartTrade(Db(), merchant, L"T1", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 15.0,
                              {{p1, L"咖啡", 1}}),
              1);
    // A product table of another shape in the range.
    ASSERT_EQ(Db()->Execute(L"CREATE TABLE TradeInfo_" + merchant + L"D202101 (Other INTEGER)", nullptr), 1);
    // Both tables are needed: with only one of them the month would have no pair and would be
    // passed over. Together they bring January into the statement, which then fails on the missing
    // columns although December could be read.
    ASSERT_EQ(
        Db()->Execute(L"CREATE TABLE TradeProductInfo_" + merchant + L"D202101 (Other INTEGER)", nullptr), 1);
    // A title that no query would make, so that any drawing after the failure would show.
    window.GetChart()->SetTitleText(L"之前");
    WhileShown([&] {
        UITestPickItem(Control(kMerchants), 0);
        AddProduct(0);
        UITestPickItem(Control(kFigure), 0);
        UITestPickItem(Control(kUnit), L"按月份统计");
        Edit(kStart)->SetText(L"2020-11-10");
        Edit(kEnd)->SetText(L"2021-02-10");
        UITestPickItem(Control(kView), 0);
        Click(L"开始统计数据");
        // rfind with position 0 tests only the beginning of the text, and the size check after it
        // proves that a reason follows the fixed first line.
        EXPECT_EQ(LastBox().rfind(L"统计交易数据失败!\n", 0), 0u) << WideToUtf8(LastBox());
        EXPECT_GT(LastBox().size(), std::wstring(L"统计交易数据失败!\n").size());
    });
    EXPECT_EQ(window.GetChart()->GetTitleText(), L"之前");
}

// Counts the paints of one window's widgets.
class CPaintCounter : public QObject {
public:
    // The filter sits on the application and so sees the events of all its widgets. The window is
    // not owned and must outlive this object.
    explicit CPaintCounter(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~CPaintCounter() override { qApp->removeEventFilter(this); }
    int Count() const { return m_count.load(); }

protected:
    // isAncestorOf is false for the window itself, so only paints of widgets inside it count.
    // Returning false lets each event go on to its target; true would swallow the paints being
    // counted.
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(target);
        if (event->type() == QEvent::Paint && widget != nullptr && m_window->isAncestorOf(widget))
            ++m_count;
        return false;
    }

private:
    QWidget* m_window;
    std::atomic<int> m_count{0};
};

// While the statement runs (here it waits for the connection, which another thread holds), the
// window keeps painting and shows that it works; a second start meanwhile is not taken.
TEST_F(TradeChartWindowTest, PaintsAndRefusesASecondStartWhileTheStatementRuns) {
    const std::wstring merchant = SeedMerchant(L"甲商户");
    const std::wstring p1 = SeedProduct(merchant, L"咖啡", 10.0f);
    ASSERT_EQ(WriteChartTrade(Db(), merchant, L"T1", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 15.0,
                              {{p1, L"咖啡", 1}}),
              1);
    // The flags carry the order between three threads: held says that the connection is taken,
    // release lets it go, and probed says that both looks are done.
    std::atomic<int> held{0};
    std::atomic<int> release{0};
    std::atomic<int> probed{0};
    struct Probe {
        int paintsBefore = -1, paintsAfter = -1, querying = 0, refusedWhileHeld = 0;
        std::wstring button;
    } probe;
    WhileShown([&] {
        UITestPickItem(Control(kMerchants), 0);
        AddProduct(0);
        UITestPickItem(Control(kFigure), 0);
        UITestPickItem(Control(kUnit), L"按月份统计");
        Edit(kStart)->SetText(L"2020-11-10");
        Edit(kEnd)->SetText(L"2021-02-10");
        UITestPickItem(Control(kView), L"2D柱状图");
        services.messageBoxes.Clear();
        CPaintCounter paints(window.GetWindow()->GetFrameWidget());
        CWindowsUI_UIControl* button = Control(16023);
        // Holds the connection until told, then lets the statement run.
        std::thread holder([&] {
            // The lock is recursive, so it would not stop the thread that owns it. It has to be
            // held by a thread other than the one that runs the statement.
            std::lock_guard<std::recursive_mutex> guard(Db()->GetLock());
            held = 1;
            // The deadline lets a broken test fail after 10 seconds instead of hanging.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!release.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Cleared while the guard still holds the lock, so a held of 1 proves that the
            // statement is still waiting.
            held = 0;
        });
        // Looks at the window from inside the wait, through calls the user-interface thread serves.
        std::thread prober([&] {
            while (!held.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Gives the click on the main path time to start the query before the first look.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            UIInvoke([&] {
                probe.querying = window.IsQuerying();
                probe.paintsBefore = paints.Count();
            });
            // Paints are compared over this gap, in which the connection stays held.
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            UIInvoke([&] {
                probe.paintsAfter = paints.Count();
                // Added to the first look, so the sum is 2 only if the query was running both
                // times.
                probe.querying += window.IsQuerying();
                probe.button = UITestGetText(button);
                // Called directly because a disabled button would swallow a click. A second start
                // that waited for the connection would not return until the deadline, as release
                // is set only after this call, and held would then read 0.
                CTradeChartWindow::OnStartQuery(nullptr, &window);
                probe.refusedWhileHeld = held.load();
            });
            release = 1;
            probed = 1;
        });
        // Without this wait the statement could be over before the holder has the lock.
        while (!held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Click(L"开始统计数据");
        release = 1;
        // The waiting comes before the join because the calls of the prober need this thread, and
        // a plain join would block it for good.
        EXPECT_TRUE(UITestWaitFor([&] { return probed.load() == 1; }, 15000));
        prober.join();
        holder.join();
        EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << WideToUtf8(LastBox());
        EXPECT_EQ(0, window.IsQuerying());
        EXPECT_EQ(L"开始统计数据", UITestGetText(button));
        EXPECT_TRUE(button->GetHwnd()->isEnabled());
    });
    EXPECT_EQ(2, probe.querying) << "both looks fell inside the statement";
    EXPECT_EQ(1, probe.refusedWhileHeld) << "the second start returned at once, not after a statement";
    EXPECT_GT(probe.paintsAfter, probe.paintsBefore) << "the window painted while the statement ran";
    EXPECT_EQ(0u, probe.button.rfind(L"正在统计数据", 0)) << WideToUtf8(probe.button);
    // Figure 0 counts trades, so T1 stands as 1 in December, chart row 2.
    EXPECT_EQ(window.GetChart()->GetData(2, 1), 1.0);
}

// The user clicks the greyed start button while the statement runs: when it ends and the button is
// enabled again, that click starts no second statement.
TEST_F(TradeChartWindowTest, AClickOnTheGreyedStartButtonStartsNoSecondStatement) {
    const std::wstring merchant = SeedMerchant(L"甲商户");
    const std::wstring p1 = SeedProduct(merchant, L"咖啡", 10.0f);
    ASSERT_EQ(WriteChartTrade(Db(), merchant, L"T1", L"2020-12-05 10:00:00", L"2020-12-05 10:01:00", 13, 15.0,
                              {{p1, L"咖啡", 1}}),
              1);
    std::atomic<int> statements{0};
    int greyedDuring = -1;
    WhileShown([&] {
        UITestPickItem(Control(kMerchants), 0);
        AddProduct(0);
        UITestPickItem(Control(kFigure), 0);
        UITestPickItem(Control(kUnit), L"按月份统计");
        Edit(kStart)->SetText(L"2020-11-10");
        Edit(kEnd)->SetText(L"2021-02-10");
        UITestPickItem(Control(kView), L"2D柱状图");
        QWidget* button = Control(16023)->GetHwnd();
        const QPointF at(10, 10);
        const QPointF global = button->mapToGlobal(at);
        // Set after the trade has been written, so only statements from here on are counted.
        Db()->SetStatementObserver([&](const std::wstring&) { ++statements; });
        RunWithStalledStatement(Db(), 600, [&] {
            // The click of the user arrives while the statement waits for the connection.
            std::thread user([&] {
                // 150 ms lies well within the 600 given to the stall, so the click arrives while
                // the button is greyed.
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // Widget state may be read only on the user-interface thread, so the question is
                // passed to it. The value is used after the join.
                greyedDuring = UIInvoke([&] { return button->isEnabled() ? 0 : 1; });
                // postEvent may be called from any thread and takes ownership of the event. The
                // click is queued like one from a real mouse, so it could be delivered late, after
                // the button is enabled again.
                QCoreApplication::postEvent(button,
                                            new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
                // A release names the left button as its cause but lists no button as still held.
                QCoreApplication::postEvent(button,
                                            new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
            });
            Click(L"开始统计数据");
            user.join();
        });
        // The condition never holds, so this passes 200 ms in which a click still in the queue
        // could start its statement before the count is checked.
        UITestWaitFor([] { return false; }, 200);
        // The observer refers to the local counter and must be gone before the test ends.
        Db()->SetStatementObserver(nullptr);
        EXPECT_TRUE(button->isEnabled());
    });
    EXPECT_EQ(1, greyedDuring);
    // One query is expected to report exactly one statement to the observer, so a 2 here means a
    // second start.
    EXPECT_EQ(1, statements.load()) << "the click made during the statement started another";
    EXPECT_TRUE(services.messageBoxes.GetShown().empty()) << WideToUtf8(LastBox());
    EXPECT_EQ(window.GetChart()->GetData(2, 1), 1.0);
}

} // namespace
