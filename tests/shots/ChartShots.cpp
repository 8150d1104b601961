// Pictures of the trade chart (each view over six months of trades in the console's database, and
// a pie for each day of a month) and of the profit-sharing windows over the cloud stand-in.
#include "database/DataBaseCtrl.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/console/TradeSeeds.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeChartWindow.h"
#include "windows/trade/TradeSettleWindow.h"

#include <atomic>
#include <chrono>
#include <cwchar>
#include <functional>
#include <mutex>
#include <thread>

#include <QWidget>

namespace {

// A coffee shop with three products and two profit-sharing rules.
class CChartShotWorld : public CShotWorld {
public:
    // The products come first because the rules below name them by the IDs that AddProduct
    // returned. Merchant, products and rules go to the cloud side; trades are added only by
    // WriteTrades.
    CChartShotWorld() {
        shop = AddMerchant({.name = L"晨光咖啡馆"});
        const std::pair<const wchar_t*, float> products[] = {
            {L"手冲咖啡", 32.0f}, {L"提拉米苏", 28.0f}, {L"会员月卡", 199.0f}};
        for (const auto& [name, price] : products) {
            // Both vectors are filled in the same pass, so one index gives the ID and the name of
            // the same product.
            productIDs.push_back(AddProduct(shop, name, L"门店商品", price));
            productNames.push_back(name);
        }
        std::wstring rule;
        int code = 0;
        // A condition is product ID, comparison and value joined with #@#. A receiver is name,
        // account, share and unit joined with a vertical bar.
        seed.AddTradeSettle(kAccount, kSession, kType, shop, L"咖啡师提成", L"手冲咖啡按单提成",
                            productIDs[0] + L"#@#GreaterEqual#30.00", 2, L"张三|wx_zhangsan|10.00|%", 1, rule,
                            code);
        // A rule with two receivers, separated by $#, and with NULL as the comparison. It gives
        // the list a second row, which the Modify shot opens.
        seed.AddTradeSettle(kAccount, kSession, kType, shop, L"甜点供应商", L"甜点分账给供应商",
                            productIDs[1] + L"#@#NULL#0.00", 1,
                            L"李四|lisi@example.com|5.00|$#王五|13800138000|3.50|%", 0, rule, code);
    }

    // Trades from January to June 2025, one to three product lines each, in the console's database.
    void WriteTrades() {
        // If the database does not open, no trades are written and the chart is drawn without
        // them.
        if (!OpenDatabase())
            return;
        // Counts on across the months, so no trade number occurs twice.
        int serial = 0;
        for (int month = 1; month <= 6; ++month) {
            // Gives the months different heights in the chart: 11, 9, 7, 12, 10 and 8 trades from
            // January to June.
            const int trades = 6 + (month * 5) % 7;
            for (int i = 0; i < trades; ++i) {
                wchar_t begin[32], end[32];
                // The day stays between 1 and 25, which every month has, February included. From i
                // = 9 the days start again at 1, and the minute, which is i, keeps the times
                // apart.
                std::swprintf(begin, 32, L"2025-%02d-%02d 10:%02d:00", month, 1 + (i * 3) % 27, i);
                std::swprintf(end, 32, L"2025-%02d-%02d 10:%02d:30", month, 1 + (i * 3) % 27, i);
                SeedTradeRow row;
                row.merchantId = shop;
                row.tradeNo = L"T" + std::to_wstring(++serial);
                row.name = L"门店消费";
                row.begin = begin;
                row.end = end;
                // The trades with i = 4 and i = 9 in a month get status 23, the others 13, so the
                // chart's choice of successful trades has something to tell apart.
                row.status = i % 5 == 4 ? 23 : 13;
                // One to three lines, shifted by the month: the first trade of January has 1 + (0
                // + 1) % 3 = 2 lines and an amount of 60.
                const int lines = 1 + (i + month) % 3;
                row.amount = 30.0 * lines + i;
                SeedTrade(Connection(), row);
                for (int line = 0; line < lines; ++line) {
                    // Neighbouring lines take neighbouring products, and with three lines at most
                    // no product occurs twice in a trade.
                    const size_t p = static_cast<size_t>((i + line) % 3);
                    SeedTradeProduct(Connection(), shop, 2025, month, row.tradeNo, productIDs[p],
                                     productNames[p], 1 + line, 30.0);
                }
            }
        }
    }

    std::wstring shop;
    // Runs parallel to productNames: the same index means the same product, in the order of the
    // constructor's list.
    std::vector<std::wstring> productIDs;
    std::vector<std::wstring> productNames;
};

// Chooses the shop, its three products, successful trades, the unit, the dates and the view.
void FillChart(CWindowsUI_Window* w, const wchar_t* view, const wchar_t* unit, const wchar_t* start,
               const wchar_t* end) {
    UITestPickItem(UITestFindControl(w, 16003), 0);
    // The button adds the product that is selected at that moment, so each row is picked and added
    // before the next one.
    for (int row = 0; row < 3; ++row) {
        UITestPickItem(UITestFindControl(w, 16005), row);
        UITestClick(UITestFindControl(w, L"添加产品"));
    }
    UITestPickItem(UITestFindControl(w, 16007), L"交易成功数量");
    UITestPickItem(UITestFindControl(w, 16009), unit);
    UITestFind<CWindowsUI_TextEdit>(w, 16011)->SetText(start);
    UITestFind<CWindowsUI_TextEdit>(w, 16014)->SetText(end);
    // Only fills the controls; the statistics start when the caller clicks the button for them.
    UITestPickItem(UITestFindControl(w, 16022), view);
}

// The chart of every product's orders by the unit over the dates, drawn in the view of that item.
void ShootChart(CUIShot& shot, const wchar_t* view, const wchar_t* unit = L"按月份统计",
                const wchar_t* start = L"2025-01-01", const wchar_t* end = L"2025-06-30") {
    CChartShotWorld world;
    // The trades must be in the database before the window asks for them, so they are written
    // before it is created.
    world.WriteTrades();
    CTradeChartWindow window;
    window.Init(world.MainWindow());
    CWindowsUI_Window* w = window.GetWindow();
    // Registered before Show, because the steps run while Show is showing the window. They may
    // capture the locals by reference, since Show returns before those go out of scope.
    shot.CaptureWhenShown(w, [&] {
        FillChart(w, view, unit, start, end);
        UITestClick(UITestFindControl(w, L"开始统计数据"));
    });
    window.Show();
    window.Uninit();
}

// The profit-sharing window with the shop chosen; the steps run inside its loop, then it closes.
void WithSettleWindow(const std::function<void(CWindowsUI_Window*)>& steps) {
    CChartShotWorld world;
    CTradeSettleWindow window;
    window.Init(world.MainWindow());
    CWindowsUI_Window* w = window.GetWindow();
    UITestWhenShown(w, [&] {
        // Picks the first shop, the only one this world adds, so the steps start with its rules on
        // screen.
        UITestPickItem(UITestFindControl(w, 33005), 0);
        steps(w);
        // Closing the window ends its loop and lets Show return; without it the shot would not get
        // to Uninit.
        UITestCloseWindow(w);
    });
    window.Show();
    window.Uninit();
}

// A dialog of the editor of a new rule, opened with the editor's button once prepare has run, and
// pictured once fill has filled it.
void ShootRuleDialog(CUIShot& shot, const wchar_t* caption, int button,
                     const std::function<void(CWindowsUI_Window*)>& prepare,
                     const std::function<void(CWindowsUI_Window*)>& fill) {
    // Three windows are nested here, and the handler for each inner one is registered before the
    // click that opens it. The calls therefore stand in reverse: the click on 33011 is written
    // last but comes first.
    WithSettleWindow([&](CWindowsUI_Window* window) {
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window* editor) {
            // Runs while only the editor is open, for choices the dialog expects to find already
            // made.
            prepare(editor);
            UITestWhenModalWindow(caption, [&](CWindowsUI_Window* dialog) {
                fill(dialog);
                shot.Capture(dialog);
                UITestCloseWindow(dialog);
            });
            UITestClick(UITestFindControl(editor, button));
            // Comes after the click that opened the dialog, so the windows close from the inside
            // out.
            UITestCloseWindow(editor);
        });
        UITestClick(UITestFindControl(window, 33011));
    });
}

} // namespace

UI_SHOT(TradeChartWindow_Bar) {
    // Uses the default unit and dates: by month, January to the end of June 2025, the range
    // WriteTrades fills.
    ShootChart(shot, L"2D柱状图");
}

UI_SHOT(TradeChartWindow_Line) {
    ShootChart(shot, L"2D曲线图");
}

UI_SHOT(TradeChartWindow_Pie) {
    ShootChart(shot, L"2D圆饼图");
}

UI_SHOT(TradeChartWindow_Bar3D) {
    // The view is picked by the full text of its list entry, so the note in brackets is part of
    // it.
    ShootChart(shot, L"3D柱状图(CTRL键旋转)");
}

UI_SHOT(TradeChartWindow_Line3D) {
    ShootChart(shot, L"3D曲线图(CTRL键旋转)");
}

// A pie for each of 31 days, some of them without trades.
UI_SHOT(TradeChartWindow_PieByDay) {
    // March has 7 seeded trades, on days 1, 4, 7, 10, 13, 16 and 19; the remaining days have none.
    ShootChart(shot, L"2D圆饼图", L"按天统计", L"2025-03-01", L"2025-04-01");
}

// The window while its statement runs: the statement waits for the connection, which another
// thread holds until the picture is taken.
UI_SHOT(TradeChartWindow_Querying) {
    CChartShotWorld world;
    world.WriteTrades();
    CTradeChartWindow window;
    window.Init(world.MainWindow());
    CWindowsUI_Window* w = window.GetWindow();
    UITestWhenShown(w, [&] {
        // Filled in before the connection is locked, so only the statistics click meets the held
        // lock.
        FillChart(w, L"2D柱状图", L"按月份统计", L"2025-01-01", L"2025-06-30");
        // held reports that the lock is taken, and taken tells the holder to let it go. They are
        // atomic because several threads read and write them.
        std::atomic<int> held{0}, taken{0};
        // The lock is recursive and would not stop the thread that owns it, so a thread of its own
        // has to hold it.
        std::thread holder([&] {
            std::lock_guard<std::recursive_mutex> guard(world.Connection()->GetLock());
            held = 1;
            // A limit of 10 seconds, so that a picture that never gets taken cannot keep the
            // connection locked for good.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!taken.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        std::thread taker([&] {
            while (!held.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Leaves time for the click below to start the statement and for the window to show
            // that it is waiting.
            std::this_thread::sleep_for(std::chrono::milliseconds(900));
            // The picture is handed to the UI thread, because widgets must not be drawn from
            // another one.
            UIInvoke([&] { shot.Capture(w); });
            taken = 1;
        });
        // Clicking before the lock is held could let the statement finish at once, with nothing
        // left to picture.
        while (!held.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        UITestClick(UITestFindControl(w, L"开始统计数据"));
        taken = 1;
        UITestWaitFor([&] { return taken.load() == 1; }, 15000);
        // Both threads use the flags by reference, so they must end before this function does.
        // Destroying a std::thread that was not joined would also terminate the program.
        taker.join();
        holder.join();
        UITestCloseWindow(w);
    });
    window.Show();
    window.Uninit();
}

UI_SHOT(TradeSettleWindow_Loaded) {
    // Needs no further steps: WithSettleWindow has already chosen the shop and closes the window
    // afterwards.
    WithSettleWindow([&](CWindowsUI_Window* window) { shot.Capture(window); });
}

UI_SHOT(TradeSettleEditDialog_Modify) {
    WithSettleWindow([&](CWindowsUI_Window* window) {
        // Registered before the double click, which is what opens the editor.
        UITestWhenModalWindow(L"分润规则设置", [&](CWindowsUI_Window* editor) {
            shot.Capture(editor);
            UITestCloseWindow(editor);
        });
        // Rows count from 0, so this opens the second rule in the list.
        UITestDoubleClickItem(UITestFindControl(window, 33010), 1);
    });
}

UI_SHOT(SettleConditionDlg_Filled) {
    // The condition dialog needs nothing chosen in the editor, hence the empty first step.
    ShootRuleDialog(
        shot, L"编辑交易分润条件", 33115, [](CWindowsUI_Window*) {},
        [](CWindowsUI_Window* w) {
            // Adds the first two products, each picked before the button is clicked.
            for (int i : {0, 1}) {
                UITestPickItem(UITestFindControl(w, 33205), i);
                UITestClick(UITestFindControl(w, 33206));
            }
            // Two comparisons make a range, from 50 up to but not including 500. Operator and
            // value must both be set before 33213 is clicked, once for each comparison.
            UITestPickItem(UITestFindControl(w, 33211), L"大于等于");
            UITestFind<CWindowsUI_TextEdit>(w, 33212)->SetText(L"50");
            UITestClick(UITestFindControl(w, 33213));
            UITestPickItem(UITestFindControl(w, 33211), L"小于");
            UITestFind<CWindowsUI_TextEdit>(w, 33212)->SetText(L"500");
            UITestClick(UITestFindControl(w, 33213));
        });
}

UI_SHOT(SettleRecverDlg_Filled) {
    ShootRuleDialog(
        shot, L"设置交易分润接收者", 33118,
        [](CWindowsUI_Window* editor) { UITestPickItem(UITestFindControl(editor, 33112), 0); },
        [](CWindowsUI_Window* w) {
            UITestFind<CWindowsUI_TextEdit>(w, 33303)->SetText(L"赵六");
            UITestFind<CWindowsUI_TextEdit>(w, 33305)->SetText(L"wx_zhaoliu");
            UITestPickItem(UITestFindControl(w, 33307), 0);
            // Typed last and not confirmed, so the picture shows the filled fields before a
            // receiver is added.
            UITestFind<CWindowsUI_TextEdit>(w, 33309)->SetText(L"12.5");
        });
}
