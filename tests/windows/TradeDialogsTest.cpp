/*
 * Checks the trade detail window and the settlement window it opens, by comparing their fields,
 * message boxes and the copied text with rows seeded beforehand. The fixture seeds one merchant
 * and one trade and reads that trade back as a TradeInfoRecord, which the tests pass to Show. Show
 * returns once the window has closed, so the tests first hand their checks to UITestWhenShown and
 * end them with UITestCloseWindow. Altered copies of the record, or a renamed table column, lead
 * to refunds, state mismatches and read failures.
 */
#include "tests/windows/TradeWindowTest.h"

#include "database/DataBaseCtrl.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/RefundTradeWindow.h"
#include "windows/trade/SettleDetailWindow.h"
#include "windows/trade/TradeDetailWindow.h"
#include "windows/trade/TradeFieldTexts.h"
#include "windows/trade/TradeRecordWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <QWidget>

namespace {

// Reads the trades of a month of a merchant as the record window's list holds them.
std::vector<TradeInfoRecord> ReadMonth(CDataBaseCtrl* connection, const std::wstring& merchantId, int year,
                                       int month) {
    std::wstring tableName, subName;
    CTradeInfoTable_X::MakeTableName(merchantId, year, month, tableName, subName);
    CTradeInfoTable_X table;
    std::vector<TradeInfoRecord> trades;
    // A month whose table cannot be opened looks the same to the caller as one without trades, so
    // SetUp asserts the size before it takes month[0].
    if (!table.Open(connection, tableName, subName))
        return trades;
    std::vector<TradeInfoRecord*> rows;
    // The table was picked by year and month already, so the date range is only set wide enough to
    // leave out no trade.
    table.SelectPageAll(merchantId, L"ALL", L"2000-01-01 00:00:00", L"2999-12-31 23:59:59", L"TradeNo", 1, 0,
                        20, &rows);
    for (TradeInfoRecord* row : rows) {
        // The rows belong to this function after the select. Each is copied by value before its
        // memory is released, so the returned records outlive them.
        trades.push_back(*row);
        free(row);
    }
    table.Close();
    return trades;
}

// Reads fields 0 to count - 1 in index order, so comparing the result with a list checks the order
// of the fields as well as their texts.
std::vector<std::wstring> FieldTexts(const std::function<CWindowsUI_TextEdit*(int)>& field, int count) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(field(i)->GetText());
    return texts;
}

// Leaves each test with one trade, T100 of March 2024, both as the seed row and as the record read
// back. Tests may overwrite record, since GoogleTest makes a new fixture object for each test.
class TradeDialogsTest : public TradeWindowTest {
protected:
    void SetUp() override {
        TradeWindowTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the seeding goes on.
        if (HasFatalFailure())
            return;
        merchantId = SeedMerchant(L"甲商户");
        ASSERT_EQ(1, manage.LoadMerchantList());
        trade.merchantId = merchantId;
        trade.tradeNo = L"T100";
        trade.begin = L"2024-03-05 10:00:00";
        trade.amount = 12.5;
        trade.total = 12.5;
        // Markup and separator characters in the remarks and the parameters show whether text is
        // passed through literally: the detail test expects both strings unchanged in the fields
        // and in the clipboard.
        trade.remarks = L"<b>&备注";
        trade.customParam = L"a=1&b=2";
        ASSERT_EQ(SeedTrade(world.Connection(), trade), 1);
        auto month = ReadMonth(world.Connection(), merchantId, 2024, 3);
        ASSERT_EQ(1u, month.size());
        record = month[0];
    }
    std::wstring merchantId;
    SeedTradeRow trade;
    TradeInfoRecord record{};
};

} // namespace

// Product rows of T100 are merged by product: P1 was seeded with 2 and 1 and reads x3, P2 reads
// x1. The row of T999 must not count, or P1 would read x10.
TEST_F(TradeDialogsTest, DetailShowsEveryFieldWithGroupedProductsAndCopiesThem) {
    CDataBaseCtrl* db = world.Connection();
    ASSERT_EQ(1, SeedTradeProduct(db, merchantId, 2024, 3, L"T100", L"P1", L"商品甲", 2, 5.0));
    ASSERT_EQ(1, SeedTradeProduct(db, merchantId, 2024, 3, L"T100", L"P2", L"商品乙", 1, 2.5));
    ASSERT_EQ(1, SeedTradeProduct(db, merchantId, 2024, 3, L"T100", L"P1", L"商品甲", 1, 5.0));
    ASSERT_EQ(1, SeedTradeProduct(db, merchantId, 2024, 3, L"T999", L"P1", L"商品甲", 7, 5.0));
    CTradeDetailWindow detail;
    // Without a preceding Init, Show must answer 0 instead of waiting for a window to close.
    ASSERT_EQ(0, detail.Show(&record)) << "not created";
    ASSERT_EQ(1, detail.Init(mainWindow.GetWindow()));
    // Taken now because the callback below zeroes record before the comparison is made.
    const std::wstring id = std::to_wstring(record.ID);
    UITestWhenShown(detail.GetWindow(), [&] {
        // The record the dialog was opened with may go meanwhile.
        std::memset(&record, 0, sizeof(record));
        // The position in this list is the index given to GetValueField: 6 is the products, 10 the
        // finish time, 11 the state and 12 the amount received.
        const std::vector<std::wstring> expected = {id,
                                                    L"甲商户",
                                                    L"测试交易",
                                                    L"T100",
                                                    L"支付宝",
                                                    L"扫码支付",
                                                    L"商品甲(x3),商品乙(x1)",
                                                    L"12.50",
                                                    L"人民币(CNY)",
                                                    L"2024-03-05 10:00:00",
                                                    L"----",
                                                    L"交易成功",
                                                    L"12.50",
                                                    L"13800000000",
                                                    L"上海市浦东新区",
                                                    L"<b>&备注",
                                                    L"buyer@example.com",
                                                    L"TOKEN",
                                                    L"192.168.1.20",
                                                    L"https://pay.example.com/t",
                                                    L"a=1&b=2"};
        EXPECT_EQ(expected, FieldTexts([&](int i) { return detail.GetValueField(i); }, 21));
        // The copy also runs after the record was zeroed, so it too has to draw on what the window
        // keeps itself.
        UITestClick(UITestFindControl(detail.GetWindow(), L"复制交易信息"));
        EXPECT_EQ(L"已复制", TakeBox());
        EXPECT_EQ(
            L"记录编号:" + id +
                L"\n商户名称:甲商户\n交易名称:测试交易\n交易标识:T100\n支付方式:支付宝\n支付模式:扫码支付\n"
                L"交易产品:商品甲(x3),商品乙(x1)\n交易金额:12.50\n交易货币:人民币(CNY)\n"
                L"开始时间:2024-03-05 10:00:00\n完成时间:----\n交易状态:交易成功\n实收金额:12.50\n"
                L"客户手机:13800000000\n客户地址:上海市浦东新区\n客户备注:<b>&备注\n"
                L"买家标识:buyer@example.com\n交易凭据:TOKEN\n交易地址:192.168.1.20\n"
                L"付款链接:https://pay.example.com/t\n交易参数:a=1&b=2\n",
            clipboard.GetText());
        UITestCloseWindow(detail.GetWindow());
    });
    ASSERT_EQ(1, detail.Show(&record));
    EXPECT_EQ(L"", detail.GetValueField(0)->GetText()) << "the close empties the fields";

    // A refunded trade without products.
    TradeInfoRecord refunded = ReadMonth(db, merchantId, 2024, 3)[0];
    // Only this copy gets the refunded state and the new number; the stored trade stays T100. No
    // products were seeded for T200, so field 6 is expected to be empty.
    refunded.TradeStatus = 23;
    wcscpy(refunded.TradeNo, L"T200");
    UITestWhenShown(detail.GetWindow(), [&] {
        EXPECT_EQ(L"", detail.GetValueField(6)->GetText());
        EXPECT_EQ(L"REFUND_SUCCESS", detail.GetValueField(11)->GetText());
        // A refunded trade shows nothing received, as a plain 0, even though it was seeded with a
        // total of 12.5.
        EXPECT_EQ(L"0", detail.GetValueField(12)->GetText());
        UITestClick(UITestFindControl(detail.GetWindow(), L"复制交易信息"));
        EXPECT_NE(std::wstring::npos, clipboard.GetText().find(L"\n交易产品:\n"));
        UITestCloseWindow(detail.GetWindow());
    });
    ASSERT_EQ(1, detail.Show(&refunded));
    EXPECT_EQ(L"已复制", TakeBox());
    detail.Uninit();
}

// Three receivers belong to T100 and are listed, one of them under S2, for which no settlement row
// is seeded. Only those seeded with 43 are summed: R1 with 3.25 and R3 with 1.5 make 4.75. R2 was
// seeded with 41, so its 4.0 is left out, and R4 belongs to T101.
TEST_F(TradeDialogsTest, SettleDetailListsEveryReceiverAndSumsTheSharedOnes) {
    CDataBaseCtrl* db = world.Connection();
    ASSERT_EQ(1, SeedSettle(db, merchantId, 2024, 3, L"T100", L"S1", L"2024-03-05 10:05:00",
                            L"1970-01-01 00:00:00", L"SETTLETOKEN", 31));
    ASSERT_EQ(1, SeedSettleRecver(db, merchantId, 2024, 3, L"T100", L"S1", L"R1", 0, L"张三", L"6222", 3.25,
                                  L"渠道", 43));
    ASSERT_EQ(1, SeedSettleRecver(db, merchantId, 2024, 3, L"T100", L"S1", L"R2", 1, L"李四", L"li@x", 4.0,
                                  L"代理", 41));
    ASSERT_EQ(1, SeedSettleRecver(db, merchantId, 2024, 3, L"T100", L"S2", L"R3", 2, L"王五", L"wangwu", 1.5,
                                  L"", 43));
    ASSERT_EQ(
        1, SeedSettleRecver(db, merchantId, 2024, 3, L"T101", L"S3", L"R4", 2, L"他人", L"x", 9.0, L"", 43));
    CTradeDetailWindow detail;
    ASSERT_EQ(1, detail.Init(mainWindow.GetWindow()));
    CSettleDetailWindow* settle = detail.GetSettleWindow();
    // Counts the runs of check, since expectations inside a callback that never ran would fail
    // nothing.
    int shown = 0;
    auto check = [&] {
        ++shown;
        EXPECT_EQ(L"S1", settle->GetValueField(9)->GetText());
        EXPECT_EQ(L"2024-03-05 10:05:00", settle->GetValueField(10)->GetText());
        EXPECT_EQ(L"1970-01-01 00:00:00", settle->GetValueField(11)->GetText()) << "shown as stored";
        EXPECT_EQ(L"等待分润", settle->GetValueField(13)->GetText());
        EXPECT_EQ(L"4.75", settle->GetValueField(14)->GetText());
        EXPECT_EQ((std::vector<std::wstring>{L"R1", L"R2", L"R3"}),
                  (std::vector<std::wstring>{UITestGetCell(settle->GetRecverList(), 0, 1),
                                             UITestGetCell(settle->GetRecverList(), 1, 1),
                                             UITestGetCell(settle->GetRecverList(), 2, 1)}));
        // The exact count matters on the second opening: rows left over from the first would make
        // it six.
        EXPECT_EQ(3, settle->GetRecverList()->GetCount());
        EXPECT_EQ(L"银行卡", UITestGetCell(settle->GetRecverList(), 0, 2));
        EXPECT_EQ(L"分润等待", UITestGetCell(settle->GetRecverList(), 1, 7));
        UITestCloseWindow(settle->GetWindow());
    };
    UITestWhenShown(detail.GetWindow(), [&] {
        // Opened twice from the detail: the close empties the list.
        for (int i = 0; i < 2; ++i) {
            // Registered anew for each opening and before the click, because check runs, and
            // closes the settlement window, while that window is shown.
            UITestWhenShown(settle->GetWindow(), check);
            UITestClick(UITestFindControl(detail.GetWindow(), L"查看分润信息"));
        }
        UITestCloseWindow(detail.GetWindow());
    });
    ASSERT_EQ(1, detail.Show(&record));
    EXPECT_EQ(2, shown);
    EXPECT_EQ(L"", TakeBox());

    // A trade without profit sharing: empty fields, "0.00", an empty list.
    TradeInfoRecord other = record;
    // Nothing is seeded for T300. The settlement window is opened directly here, relying on the
    // earlier Init of the detail window it was taken from.
    wcscpy(other.TradeNo, L"T300");
    UITestWhenShown(settle->GetWindow(), [&] {
        EXPECT_EQ(L"", settle->GetValueField(9)->GetText());
        EXPECT_EQ(L"0.00", settle->GetValueField(14)->GetText());
        EXPECT_EQ(0, settle->GetRecverList()->GetCount());
        UITestCloseWindow(settle->GetWindow());
    });
    ASSERT_EQ(1, settle->Show(&other));
    detail.Uninit();
}

TEST_F(TradeDialogsTest, VerifyReportsTheServicesStateOrItsFailure) {
    ASSERT_TRUE(world.Start(merchantId, {"demo-merchant=" + WideToUtf8(merchantId), "demo-trades=2"}));
    SYSTEMTIME now{};
    GetNowTime(now);
    auto month = ReadMonth(world.Connection(), merchantId, now.wYear, now.wMonth);
    ASSERT_EQ(2u, month.size()) << "the service wrote its trades into the console's database";
    TradeInfoRecord paid = month[0]; // 10 yuan, state 13
    // Only the copy in memory gets state 11, so the service's answer for the same trade number
    // differs from what the window was given.
    TradeInfoRecord stale = paid;
    stale.TradeStatus = 11;
    TradeInfoRecord unknown = paid;
    wcscpy(unknown.TradeNo, L"NOSUCH");
    CTradeDetailWindow detail;
    ASSERT_EQ(1, detail.Init(mainWindow.GetWindow()));
    struct Case {
        TradeInfoRecord* trade;
        std::wstring message;
    };
    const Case cases[] = {
        {&paid, L"交易状态正确无误!\n交易状态为:<交易成功>\n实收金额为:<10.0000>元\n"},
        {&stale, L"交易状态有所不同!\n交易状态为:<交易成功>\n实收金额为:<10.0000>\n"},
        {&unknown, L"验证交易状态失败!交易不存在!"},
    };
    for (const Case& c : cases) {
        UITestWhenShown(detail.GetWindow(), [&] {
            // Drops boxes left from before, so that TakeBox returns the one raised by this click.
            TakeBoxes();
            UITestClick(UITestFindControl(detail.GetWindow(), L"验证交易结果"));
            EXPECT_EQ(c.message, TakeBox());
            // In the stale case the box reports 交易成功 while the field keeps the text of state 11:
            // verifying tells of a difference but does not alter the display.
            EXPECT_EQ(GetTradeDialogStatusText(c.trade->TradeStatus), detail.GetValueField(11)->GetText())
                << "the shown state stays";
            UITestCloseWindow(detail.GetWindow());
        });
        ASSERT_EQ(1, detail.Show(c.trade));
    }
    detail.Uninit();
}

// Renaming the Quantity column leaves the product table in place but makes reading it fail. The
// detail window must still open, and the failure must be told in a box, since an empty product
// field alone reads like a trade without products.
TEST_F(TradeDialogsTest, AProductTableThatCannotBeReadIsSaidNotShownEmpty) {
    CDataBaseCtrl* db = world.Connection();
    ASSERT_EQ(1, SeedTradeProduct(db, merchantId, 2024, 3, L"T100", L"P1", L"商品甲", 2, 5.0));
    // The rename has to follow the seeding, which writes a quantity into this table.
    ASSERT_EQ(1, db->Execute(L"ALTER TABLE TradeProductInfo_" + merchantId +
                                 L"D202403 RENAME COLUMN Quantity TO Broken",
                             nullptr));
    CTradeDetailWindow detail;
    ASSERT_EQ(1, detail.Init(mainWindow.GetWindow()));
    UITestWhenShown(detail.GetWindow(), [&] {
        EXPECT_EQ(L"", detail.GetValueField(6)->GetText());
        UITestCloseWindow(detail.GetWindow());
    });
    ASSERT_EQ(1, detail.Show(&record));
    const std::wstring box = TakeBox();
    EXPECT_EQ(0u, box.find(L"读取交易产品失败!\n")) << WideToUtf8(box);
    EXPECT_GT(box.size(), std::wstring(L"读取交易产品失败!\n").size()) << "the database's own text follows";
    detail.Uninit();
}
