// Pictures of the trade windows with seeded trades: the record search with a page of results, the
// trade detail, the refund dialog, the profit-sharing detail and the bill list.
#include "database/TradeInfoTable_X.h"
#include "foundation/TextHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/console/TradeSeeds.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/BillListWindow.h"
#include "windows/trade/RefundTradeWindow.h"
#include "windows/trade/SettleDetailWindow.h"
#include "windows/trade/TradeDetailWindow.h"
#include "windows/trade/TradeRecordWindow.h"

#include <cstdlib>
#include <functional>

#include <QWidget>

namespace {

// Two merchants on the cloud stand-in, the console's database with a month of trades of the first.
class TradeShotWorld : public CShotWorld {
public:
    // The merchants are added before LoadMerchantList so that the manager's list has both names to
    // offer in the windows. Every trade value is derived from the loop index, so the pictures come
    // out the same on each run.
    TradeShotWorld() {
        OpenDatabase();
        merchantId = AddMerchant({.name = L"上海布里斯克旗舰店"});
        AddMerchant({.name = L"杭州西湖分店"});
        manage.LoadMerchantList();
        CDataBaseCtrl* db = Connection();
        const wchar_t* names[] = {L"年卡会员", L"月卡会员", L"咖啡豆礼盒", L"手冲壶套装", L"定制马克杯"};
        for (int i = 1; i <= 26; ++i) {
            SeedTradeRow row;
            row.merchantId = merchantId;
            // For i = 1 this gives BQ2024030021007, begun 2024-03-02 09:01:07, with amount 39.8
            // and status 13.
            row.tradeNo = FormatText(32, L"BQ2024030%02d%04d", 1 + i % 9, 1000 + i * 7);
            row.name = names[i % 5];
            // With i up to 26 the day runs from 2 to 27, so all trades stay inside March, the
            // month the search and FirstTrade ask for.
            row.begin =
                FormatText(32, L"2024-03-%02d %02d:%02d:%02d", 1 + i % 27, 8 + i % 12, i % 60, (i * 7) % 60);
            // Rows 6, 12, 18 and 24 carry the 1970 date in place of an end time; the same test
            // gives them status 11 below. The others end in the second minute after they began.
            row.end = i % 6 == 0 ? std::wstring(L"1970-01-01 00:00:00")
                                 : FormatText(32, L"2024-03-%02d %02d:%02d:%02d", 1 + i % 27, 8 + i % 12,
                                              (i + 2) % 60, (i * 3) % 60);
            // Amounts run from 19.9 to 139.3, so the range 10~200 typed in the record search
            // leaves none out.
            row.amount = 19.9 * (1 + i % 7);
            row.payMethod = 1 + i % 2;
            row.payMode = 1 + i % 4;
            // The first test that holds wins: 6, 12, 18 and 24 get 11, then 7, 14 and 21 get 23,
            // then 11 and 22 get 21, and the other 17 rows get 13.
            row.status = i % 6 == 0 ? 11 : i % 7 == 0 ? 23 : i % 11 == 0 ? 21 : 13;
            row.mobile = FormatText(16, L"139%08d", 12345678 + i * 1111);
            row.clientIP = FormatText(16, L"192.168.1.%d", 20 + i);
            row.remarks = i == 1 ? L"请开发票" : L"";
            row.token = FormatText(32, L"2024030%d22001%06d", i % 9, 300000 + i);
            row.buyer = FormatText(32, L"buyer%02d@example.com", i);
            row.link = L"https://pay.brisqpay.com/q/" + row.tradeNo;
            row.customParam = L"channel=store&table=" + std::to_wstring(i);
            SeedTrade(db, row);
            // One trade alone gets products and a settlement, and it is kept in trade so that
            // FirstTrade can look it up by number. The settlement number is repeated in the
            // receiver calls to tie the three receivers to their settlement, so it has to change
            // in all of them together.
            if (i == 1) {
                trade = row;
                SeedTradeProduct(db, merchantId, 2024, 3, row.tradeNo, L"P1", L"咖啡豆礼盒", 2, 59.7);
                SeedTradeProduct(db, merchantId, 2024, 3, row.tradeNo, L"P2", L"定制马克杯", 1, 39.8);
                SeedSettle(db, merchantId, 2024, 3, row.tradeNo, L"ST20240302000101", L"2024-03-02 09:30:00",
                           L"2024-03-02 09:31:10", L"SETTLE-5521", 33);
                SeedSettleRecver(db, merchantId, 2024, 3, row.tradeNo, L"ST20240302000101", L"R0001", 0,
                                 L"张三", L"6222020200112233", 12.00, L"门店分成", 43);
                SeedSettleRecver(db, merchantId, 2024, 3, row.tradeNo, L"ST20240302000101", L"R0002", 1,
                                 L"李四", L"2088102146225135", 8.50, L"渠道佣金", 43);
                SeedSettleRecver(db, merchantId, 2024, 3, row.tradeNo, L"ST20240302000101", L"R0003", 2,
                                 L"王五", L"wangwu@example.com", 5.00, L"推广奖励", 41);
            }
        }
    }

    // The first trade as the record list holds it.
    TradeInfoRecord FirstTrade() {
        // Starts zeroed, and is returned that way when the table does not open or the trade is not
        // found.
        TradeInfoRecord record{};
        std::wstring tableName, subName;
        // Year and month pick the table, so they must agree with the month the constructor seeds.
        CTradeInfoTable_X::MakeTableName(merchantId, 2024, 3, tableName, subName);
        CTradeInfoTable_X table;
        if (table.Open(Connection(), tableName, subName)) {
            std::vector<TradeInfoRecord*> rows;
            table.SelectPageByTradeNo(merchantId, L"ALL", L"2024-03-01 00:00:00", L"2024-03-31 23:59:59",
                                      trade.tradeNo, L"TradeNo", 1, 0, 1, &rows);
            // The record is copied by value before the rows are released. The rows belong to this
            // method once the query has filled the list, and they are given back with free.
            if (!rows.empty())
                record = *rows[0];
            for (TradeInfoRecord* row : rows)
                free(row);
            table.Close();
        }
        return record;
    }

    // Both are set in the constructor and together identify the trade that FirstTrade reads back.
    std::wstring merchantId;
    SeedTradeRow trade;
};

// The first trade in the trade-detail window or one of its own windows (pick names which).
template <class Shown>
void ShootFirstTrade(CUIShot& shot, const std::function<Shown*(CTradeDetailWindow&)>& pick) {
    // Declared first so that it is destroyed last: the detail window is set up on the world's
    // window and reads its data.
    TradeShotWorld world;
    CTradeDetailWindow detail;
    detail.Init(world.MainToolkitWindow());
    TradeInfoRecord record = world.FirstTrade();
    // Picked after Init, so that a window belonging to the detail window is ready to be asked for.
    Shown* shown = pick(detail);
    // Arranged before Show, which holds control until the window is closed. The record is a local
    // whose address Show receives, so it has to stay in scope through that call.
    shot.CaptureWhenShown(shown->GetWindow());
    shown->Show(&record);
    detail.Uninit();
}

} // namespace

UI_SHOT(TradeRecordWindow_Searched) {
    TradeShotWorld world;
    ShootWindow<CTradeRecordWindow>(shot, world.MainWindow(), [](CTradeRecordWindow& window) {
        CWindowsUI_Window* w = window.GetWindow();
        // Items are picked by their text, so this has to match the merchant name seeded in
        // TradeShotWorld.
        UITestPickItem(UITestFindControl(w, 14006), L"上海布里斯克旗舰店");
        UITestPickItem(UITestFindControl(w, 14008), L"所有产品");
        UITestFind<CWindowsUI_TextEdit>(w, 14010)->SetText(L"2024-03-01 00:00:00");
        UITestFind<CWindowsUI_TextEdit>(w, 14013)->SetText(L"2024-03-31 23:59:59");
        UITestPickItem(UITestFindControl(w, 14016), L"按开始时间");
        UITestPickItem(UITestFindControl(w, 14018), L"降序");
        UITestPickItem(UITestFindControl(w, 14020), L"按交易金额检索");
        // The comparison is chosen before its value is typed, because 10~200 is written in the
        // form that goes with a range.
        UITestPickItem(UITestFindControl(w, 14026), L"范围");
        UITestType(UITestFindControl(w, 14027), L"10~200");
        UITestClick(UITestFindControl(w, 14028));
        // Needs the rows brought in by the search click just above, so it comes last.
        UITestPickItem(window.GetTradeList(), 2);
    });
}

UI_SHOT(TradeDetailWindow_Trade) {
    ShootFirstTrade<CTradeDetailWindow>(shot, [](CTradeDetailWindow& detail) { return &detail; });
}

UI_SHOT(SettleDetailWindow_Receivers) {
    // The receivers pictured are the three seeded for the first trade.
    ShootFirstTrade<CSettleDetailWindow>(shot,
                                         [](CTradeDetailWindow& detail) { return detail.GetSettleWindow(); });
}

UI_SHOT(RefundTradeWindow_Reason) {
    TradeShotWorld world;
    CTradeRecordWindow window;
    // The refund dialog is obtained from the record window, so that window is initialised first
    // and released last, though it is never shown itself.
    window.Init(world.MainWindow());
    TradeInfoRecord record = world.FirstTrade();
    CRefundTradeWindow* refund = window.GetRefundWindow();
    // The reason is typed from the callback, once the dialog is up and before its picture is
    // taken.
    shot.CaptureWhenShown(refund->GetWindow(), [refund] {
        UITestType(refund->GetReasonArea(), L"顾客收到的礼盒包装破损,协商后全额退款。");
    });
    refund->Show(&record);
    window.Uninit();
}

UI_SHOT(BillListWindow_Filled) {
    TradeShotWorld world;
    // The form is filled in but no button is pressed, so the picture shows the choices and not a
    // result.
    ShootWindow<CBillListWindow>(shot, world.MainWindow(), [](CBillListWindow& window) {
        CWindowsUI_Window* w = window.GetWindow();
        UITestPickItem(UITestFindControl(w, 32004), L"上海布里斯克旗舰店");
        UITestPickItem(UITestFindControl(w, 32006), L"支付宝通道交易");
        UITestFind<CWindowsUI_TextEdit>(w, 32008)->SetText(L"2024-03-09");
        UITestFind<CWindowsUI_TextEdit>(w, 32011)->SetText(L"/home/merchant/对账单");
    });
}
