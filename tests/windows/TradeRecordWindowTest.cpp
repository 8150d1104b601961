/*
 * Checks the trade record window's search: the order of its input checks, paging, sorting, the
 * wait cursor, literal matching of trade numbers and the report of database failures. The fixture
 * initialises one window for a seeded merchant; tests add trades with SeedMarch or directly and
 * pass their steps to RunShown. RunShown opens the window, looks up its controls as a
 * RecordControls, runs the steps and closes it. FillMarch sets a filter that passes the input
 * checks, after which a click on search fills the list, the total and the page label.
 */
#include "tests/windows/TradeWindowTest.h"

#include "database/DataBaseCtrl.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/PaymentEnums.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/windows/StatementStall.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RefundTradeWindow.h"
#include "windows/trade/TradeRecordWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QWidget>

namespace {

// The record window's controls by their identifiers.
struct RecordControls {
    // Looks the controls up once. The pointers are borrowed and serve only as long as the window's
    // controls exist; RunShown builds a new set each time the window is shown.
    explicit RecordControls(CWindowsUI_Window* w)
        : list(UITestFind<CWindowsUI_ListView>(w, 14004)),
          merchant(UITestFind<CWindowsUI_ComboBox>(w, 14006)),
          product(UITestFind<CWindowsUI_ComboBox>(w, 14008)),
          begin(UITestFind<CWindowsUI_TextEdit>(w, 14010)), end(UITestFind<CWindowsUI_TextEdit>(w, 14013)),
          sortField(UITestFind<CWindowsUI_ComboBox>(w, 14016)),
          sortMode(UITestFind<CWindowsUI_ComboBox>(w, 14018)),
          condition(UITestFind<CWindowsUI_ComboBox>(w, 14020)),
          keyword(UITestFind<CWindowsUI_TextEdit>(w, 14022)),
          payMethod(UITestFind<CWindowsUI_ComboBox>(w, 14023)),
          payMode(UITestFind<CWindowsUI_ComboBox>(w, 14024)),
          status(UITestFind<CWindowsUI_ComboBox>(w, 14025)),
          compare(UITestFind<CWindowsUI_ComboBox>(w, 14026)),
          amount(UITestFind<CWindowsUI_TextEdit>(w, 14027)), search(UITestFind<CWindowsUI_Button>(w, 14028)),
          save(UITestFind<CWindowsUI_Button>(w, 14029)), refund(UITestFind<CWindowsUI_Button>(w, 14030)),
          total(UITestFind<CWindowsUI_Label>(w, 14031)), page(UITestFind<CWindowsUI_Label>(w, 14032)),
          first(UITestFind<CWindowsUI_Button>(w, 14033)), prev(UITestFind<CWindowsUI_Button>(w, 14034)),
          next(UITestFind<CWindowsUI_Button>(w, 14035)), last(UITestFind<CWindowsUI_Button>(w, 14036)) {}
    CWindowsUI_ListView* list;
    CWindowsUI_ComboBox* merchant;
    CWindowsUI_ComboBox* product;
    CWindowsUI_TextEdit* begin;
    CWindowsUI_TextEdit* end;
    CWindowsUI_ComboBox* sortField;
    CWindowsUI_ComboBox* sortMode;
    CWindowsUI_ComboBox* condition;
    CWindowsUI_TextEdit* keyword;
    CWindowsUI_ComboBox* payMethod;
    CWindowsUI_ComboBox* payMode;
    CWindowsUI_ComboBox* status;
    CWindowsUI_ComboBox* compare;
    CWindowsUI_TextEdit* amount;
    CWindowsUI_Button *search, *save, *refund;
    CWindowsUI_Label *total, *page;
    CWindowsUI_Button *first, *prev, *next, *last;

    // Reads what the list holds now, which is the current page and not the whole result.
    std::vector<std::wstring> Column(int column) {
        std::vector<std::wstring> cells;
        for (int row = 0; row < list->GetCount(); ++row)
            cells.push_back(UITestGetCell(list, row, column));
        return cells;
    }
    // The merchant, all products, the whole of March 2024, the sort and no condition.
    void FillMarch(const std::wstring& merchantName, const std::wstring& sort = L"默认顺序",
                   const std::wstring& mode = L"升序") {
        UITestPickItem(merchant, merchantName);
        UITestPickItem(product, L"所有产品");
        // Both ends lie in one month because the search refuses a range across two months, even
        // one shorter than a day.
        begin->SetText(L"2024-03-01 00:00:00");
        end->SetText(L"2024-03-31 23:59:59");
        UITestPickItem(sortField, sort);
        UITestPickItem(sortMode, mode);
        UITestPickItem(condition, L"无条件检索");
    }
};

// Pads to three digits, so 1 gives T001 and 21 gives T021.
std::wstring TradeNumber(int i) {
    return FormatText(16, L"T%03d", i);
}

class TradeRecordWindowTest : public TradeWindowTest {
protected:
    void SetUp() override {
        TradeWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        merchantId = SeedMerchant(L"甲商户");
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        // The window goes first, since it was given mainWindow, which belongs to the base fixture.
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so this call can come
        // without a successful Init.
        window.Uninit();
        TradeWindowTest::TearDown();
    }
    // Runs steps inside the window's modal loop, then closes the window.
    void RunShown(const std::function<void(RecordControls&)>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            RecordControls c(window.GetWindow());
            // A failed ASSERT inside steps returns only from that function, so the close below
            // still runs and Show can return.
            steps(c);
            UITestCloseWindow(window.GetWindow());
        });
        EXPECT_EQ(window.Show(), 1);
    }
    // Seeds T001 onwards with values the tests count on. Trade 3 gets state 23, trade 4 state 20
    // and the others 13, so 21 trades hold 19 with state 13.
    void SeedMarch(int count) {
        for (int i = 1; i <= count; ++i) {
            SeedTradeRow row;
            row.merchantId = merchantId;
            row.tradeNo = TradeNumber(i);
            // The day stays within 1 to 28: trade 21 falls on the 22nd, trade 28 on the 1st.
            row.begin = FormatText(32, L"2024-03-%02d 10:00:00", 1 + i % 28);
            // The amounts do not follow the trade numbers, so sorting by amount has work to do:
            // trade 1 gets 37.5, trade 2 24.5 and trade 3 11.5. As 37 and 50 share no factor, the
            // first 50 amounts all differ.
            row.amount = (i * 37) % 50 + 0.5;
            row.status = i == 3 ? 23 : i == 4 ? 20 : 13;
            row.payMethod = 1 + i % 2;
            ASSERT_EQ(SeedTrade(world.Connection(), row), 1);
        }
    }

    std::wstring merchantId;
    CTradeRecordWindow window;
};

} // namespace

// Walks through the search's input checks by changing a little at a time. The steps build on each
// other: the inputs set earlier stay in place, so the message expected after a change is that of
// the next check in line, and a step cannot be moved or dropped on its own.
TEST_F(TradeRecordWindowTest, ChecksRunInOrderWithTheirMessages) {
    RunShown([&](RecordControls& c) {
        struct Step {
            std::function<void()> change;
            const wchar_t* message; // the box the search then shows; empty: none (searched)
        };
        const std::vector<Step> steps = {
            {[] {}, L"请选择检索商户!"},
            {[&] { UITestPickItem(c.merchant, L"甲商户"); }, L"请选择检索产品!"},
            {[&] { UITestPickItem(c.product, L"所有产品"); }, L"请选择检索开始时间!"},
            {[&] { c.begin->SetText(L"2024-01-31 10:00:00"); }, L"请选择检索结束时间!"},
            {[&] { c.end->SetText(L"2024-02-01 09:00:00"); }, L"请检索时间年份月份必须一致,请按月查询!"},
            {[&] {
                 // Both times move into the same month but are equal, which shows that the start
                 // must be strictly earlier than the end.
                 c.begin->SetText(L"2024-03-05 10:00:00");
                 c.end->SetText(L"2024-03-05 10:00:00");
             },
             L"请检索开始时间应该早于结束时间!"},
            {[&] { c.end->SetText(L"2024-03-31 23:59:59"); }, L"请选择排序字段!"},
            {[&] { UITestPickItem(c.sortField, L"默认顺序"); }, L"请选择排序模式!"},
            {[&] { UITestPickItem(c.sortMode, L"降序"); }, L"请选择检索条件!"},
            {[&] { UITestPickItem(c.condition, L"按交易标识检索"); }, L"请输入交易标识!"},
            {[&] { UITestPickItem(c.condition, L"按支付方法检索"); }, L"请选择支付方法!"},
            {[&] { UITestPickItem(c.condition, L"按支付模式检索"); }, L"请选择支付模式!"},
            {[&] { UITestPickItem(c.condition, L"按交易金额检索"); }, L"请选择交易金额条件!"},
            {[&] { UITestPickItem(c.compare, L"等于"); }, L"请输入交易金额数值!"},
            {[&] { UITestType(c.amount, L".5"); }, L"交易金额必须为数字!"},
            {[&] { UITestType(c.amount, L"5."); }, L"交易金额必须为数字!"},
            {[&] { UITestType(c.amount, L"-3"); }, L"交易金额必须为数字!"},
            {[&] { UITestType(c.amount, L"1.5"); }, L""},
            {[&] {
                 // A range needs two numbers joined by ~ with the first one smaller: 100~1 and 5~5
                 // are refused for their order, 1~ and 15 for their form, and 1~100 passes.
                 UITestPickItem(c.compare, L"范围");
                 UITestType(c.amount, L"100~1");
             },
             L"交易金额范围开始价格必须小于结束价格"},
            {[&] { UITestType(c.amount, L"5~5"); }, L"交易金额范围开始价格必须小于结束价格"},
            {[&] { UITestType(c.amount, L"1~"); }, L"交易金额必须为数字,范围用~符号表示,例如1~100!"},
            {[&] { UITestType(c.amount, L"a~5"); }, L"交易金额必须为数字,范围用~符号表示,例如1~100!"},
            {[&] { UITestType(c.amount, L"5~b"); }, L"交易金额必须为数字,范围用~符号表示,例如1~100!"},
            {[&] { UITestType(c.amount, L"15"); }, L"交易金额必须为数字,范围用~符号表示,例如1~100!"},
            {[&] { UITestType(c.amount, L"1~100"); }, L""},
            {[&] {
                 // The phone number must have eleven digits: after the empty keyword the steps try
                 // ten, twelve and then eleven.
                 UITestPickItem(c.condition, L"按客户手机检索");
                 UITestType(c.keyword, L"");
             },
             L"请输入客户手机号!"},
            {[&] { UITestType(c.keyword, L"1380000000"); }, L"输入客户手机号格式不正确!"},
            {[&] { UITestType(c.keyword, L"138000000001"); }, L"输入客户手机号格式不正确!"},
            {[&] { UITestType(c.keyword, L"13800000000"); }, L""},
            {[&] { UITestPickItem(c.condition, L"按交易状态检索"); }, L"请选择查询交易状态!"},
        };
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(i);
            steps[i].change();
            TakeBoxes();
            UITestClick(c.search);
            // No trades are seeded in this test, so the accepted searches also show that a month
            // without trades raises no box.
            EXPECT_EQ(steps[i].message, TakeBox());
        }
        // The controls of a condition stand alone in their place.
        UITestPickItem(c.condition, L"按交易金额检索");
        EXPECT_TRUE(c.compare->GetHwnd()->isVisible());
        EXPECT_TRUE(c.amount->GetHwnd()->isVisible());
        EXPECT_FALSE(c.keyword->GetHwnd()->isVisible());
        // Picking another condition must hide the controls of the previous one as well as show its
        // own.
        UITestPickItem(c.condition, L"按支付模式检索");
        EXPECT_TRUE(c.payMode->GetHwnd()->isVisible());
        EXPECT_FALSE(c.amount->GetHwnd()->isVisible());
        // The pay modes are those of the data model.
        EXPECT_EQ((std::vector<std::vector<std::wstring>>{
                      {L"扫码支付"}, {L"H5支付外"}, {L"H5支付内"}, {L"网关支付"}}),
                  UITestGetRows(c.payMode));
    });
}

// A page holds 20 rows, so 21 trades are the smallest number that needs a second page. The ends of
// the paging, the sorting and the state filter are then all checked on the same rows.
TEST_F(TradeRecordWindowTest, TwentyOneTradesMakeTwoPagesThatPageThroughTheSearch) {
    SeedMarch(21);
    // Another merchant's trade and a trade of April are not found.
    SeedTradeRow other;
    // This row has the same merchant and another month: with the filter on March it must leave the
    // total at 21.
    other.merchantId = merchantId;
    other.tradeNo = L"APRIL";
    other.begin = L"2024-04-02 10:00:00";
    ASSERT_EQ(SeedTrade(world.Connection(), other), 1);
    RunShown([&](RecordControls& c) {
        c.FillMarch(L"甲商户");
        UITestClick(c.search);
        EXPECT_EQ(L"", TakeBox());
        EXPECT_EQ(L"记录总数量:21", c.total->GetText());
        EXPECT_EQ(L"记录页索引:1/2", c.page->GetText());
        ASSERT_EQ(20, c.list->GetCount());
        EXPECT_EQ(TradeNumber(1), UITestGetCell(c.list, 0, 3));

        // A later filter change does not change what the paging pages through.
        UITestPickItem(c.condition, L"按交易状态检索");
        // Picked but not searched. If the paging read the controls, the next page would be sought
        // among trades of this state; instead it keeps to the last search, and page 2 holds the
        // one row left, T021.
        UITestPickItem(c.status, L"取消交易");
        UITestClick(c.next);
        EXPECT_EQ(L"记录页索引:2/2", c.page->GetText());
        EXPECT_EQ(std::vector<std::wstring>{TradeNumber(21)}, c.Column(3));
        // Next and last on the last page, and prev on the first, must leave the page as it is.
        UITestClick(c.next);
        UITestClick(c.last);
        EXPECT_EQ(L"记录页索引:2/2", c.page->GetText());
        EXPECT_EQ(1, c.list->GetCount());
        UITestClick(c.first);
        EXPECT_EQ(L"记录页索引:1/2", c.page->GetText());
        EXPECT_EQ(20, c.list->GetCount());
        UITestClick(c.prev);
        EXPECT_EQ(L"记录页索引:1/2", c.page->GetText());

        // Descending identity: the last trade first; the cells of a refunded, a status-20 and
        // an unfinished trade.
        c.FillMarch(L"甲商户", L"默认顺序", L"降序");
        UITestClick(c.search);
        EXPECT_EQ(TradeNumber(21), UITestGetCell(c.list, 0, 3));
        // In descending order trade n stands in row 21 - n, so trade 3 is in row 18, still on the
        // first page, and trade 4 in the row before it.
        const int refunded = 21 - 3;
        // The list words state 23 as 已经退款, where the detail window shows REFUND_SUCCESS for the
        // same state.
        EXPECT_EQ(L"已经退款", UITestGetCell(c.list, refunded, 10));
        EXPECT_EQ(L"0.00", UITestGetCell(c.list, refunded, 11));
        EXPECT_EQ(L"", UITestGetCell(c.list, refunded - 1, 10));
        EXPECT_EQ(L"----", UITestGetCell(c.list, 0, 9));
        EXPECT_EQ(L"甲商户", UITestGetCell(c.list, 0, 1));
        EXPECT_EQ(L"CNY", UITestGetCell(c.list, 0, 7));

        // Sorted by amount, ascending.
        c.FillMarch(L"甲商户", L"按交易金额", L"升序");
        UITestClick(c.search);
        // Takes the first page, 20 of the 21 rows. The cells are compared as numbers because as
        // text 9.5 would sort after 48.5, the amounts of trades 7 and 4.
        std::vector<std::wstring> amounts = c.Column(6);
        std::vector<double> values;
        for (const auto& amount : amounts)
            values.push_back(TextToDouble(amount));
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));

        // Fewer than twenty matches make one page; a state with no match shows nothing and pages
        // nowhere.
        UITestPickItem(c.condition, L"按交易状态检索");
        // The March range and the sort stay set. Trades 3 and 4 have other states, which leaves 19
        // of 21.
        UITestPickItem(c.status, L"交易成功");
        UITestClick(c.search);
        EXPECT_EQ(L"记录总数量:19", c.total->GetText());
        EXPECT_EQ(L"记录页索引:1/1", c.page->GetText());
        UITestPickItem(c.status, L"交易失败");
        UITestClick(c.search);
        EXPECT_EQ(0, c.list->GetCount());
        EXPECT_EQ(L"记录总数量:0", c.total->GetText());
        EXPECT_EQ(L"记录页索引:0/0", c.page->GetText());
        for (CWindowsUI_Button* button : {c.first, c.prev, c.next, c.last})
            UITestClick(button);
        EXPECT_EQ(L"记录页索引:0/0", c.page->GetText());
        EXPECT_EQ(L"", TakeBox());
    });
}

// A search or a page whose statement is held up shows the wait cursor after a moment, not at once,
// and the page when it ends.
TEST_F(TradeRecordWindowTest, AHeldUpStatementShowsTheWaitCursorAfterAMoment) {
    SeedMarch(21);
    RunShown([&](RecordControls& c) {
        c.FillMarch(L"甲商户");
        struct Step {
            CWindowsUI_Button* button;
            const wchar_t* page;
        };
        // The order counts: next pages through the result of the search before it, and needs the
        // 21st trade to reach a second page.
        for (const Step& step : {Step{c.search, L"记录页索引:1/2"}, Step{c.next, L"记录页索引:2/2"}}) {
            const StatementStallLooks looks =
                RunWithStalledStatement(world.Connection(), 700, [&] { UITestClick(step.button); });
            EXPECT_EQ(0, looks.early) << WideToUtf8(step.page);
            EXPECT_EQ(1, looks.late) << WideToUtf8(step.page);
            EXPECT_EQ(0, looks.after) << WideToUtf8(step.page);
            // Read right after the stalled click with no further waiting, so the page must have
            // been filled by the time that call returns.
            EXPECT_EQ(step.page, c.page->GetText());
        }
        EXPECT_EQ(std::vector<std::wstring>{TradeNumber(21)}, c.Column(3));
        EXPECT_EQ(L"", TakeBox());
    });
}

TEST_F(TradeRecordWindowTest, HostileTradeNumbersMatchOnlyThemselves) {
    const std::wstring hostile = L"O'Brien%_\\";
    for (const std::wstring& number : {std::wstring(L"T001"), std::wstring(L"T002"), hostile}) {
        SeedTradeRow row;
        row.merchantId = merchantId;
        row.tradeNo = number;
        row.begin = L"2024-03-05 10:00:00";
        ASSERT_EQ(SeedTrade(world.Connection(), row), 1);
    }
    RunShown([&](RecordControls& c) {
        c.FillMarch(L"甲商户");
        UITestPickItem(c.condition, L"按交易标识检索");
        // Taken as patterns, T% and T00_ would match T001 and T002, and O'Brien%_ would match the
        // third number. Pasted into a statement, the quotes in other keywords would end the string
        // early. Taken literally, none of them equals a seeded number, so the total must be 0
        // without an error box.
        for (const wchar_t* keyword : {L"T%", L"T00_", L"' OR '1'='1", L"T001' --", L"O'Brien%_", L"*"}) {
            SCOPED_TRACE(WideToUtf8(keyword));
            UITestType(c.keyword, keyword);
            UITestClick(c.search);
            EXPECT_EQ(L"", TakeBox());
            EXPECT_EQ(L"记录总数量:0", c.total->GetText());
        }
        // The full number must be found, and found alone, which shows that its special characters
        // are neither stripped nor refused.
        UITestType(c.keyword, hostile);
        UITestClick(c.search);
        EXPECT_EQ(std::vector<std::wstring>{hostile}, c.Column(3));
    });
}

TEST_F(TradeRecordWindowTest, DatabaseFailuresAreShownWithTheirText) {
    SeedMarch(2);
    RunShown([&](RecordControls& c) {
        c.FillMarch(L"甲商户");
        // A working search comes first, so that the list has two rows which the failing search
        // must clear.
        UITestClick(c.search);
        EXPECT_EQ(2, c.list->GetCount());
        // A month table the database cannot read: the failure is said, not an empty month.
        ASSERT_EQ(1, world.Connection()->Execute(L"ALTER TABLE TradeInfo_" + merchantId +
                                                     L"D202403 RENAME COLUMN TradeBeginTime TO Broken",
                                                 nullptr));
        UITestClick(c.search);
        const std::wstring box = TakeBox();
        EXPECT_EQ(0u, box.find(L"查询交易记录失败!\n")) << WideToUtf8(box);
        EXPECT_GT(box.size(), std::wstring(L"查询交易记录失败!\n").size())
            << "the database's own text follows";
        // Rows of the earlier search must not stay in the list, as they would pass for the result
        // of the failed one.
        EXPECT_EQ(0, c.list->GetCount());
    });
}
