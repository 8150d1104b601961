// Pictures of the main window's information pages with the trial data: the trial merchant's month
// of trades in a SQLite database, the merchant on an in-process cloud stand-in, the payment service
// restored in one of its states (stopped, running, warning, error), the service log and the status bar.
#include "console/BaseInfoPage.h"
#include "console/PublishInfoPage.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TradeInfoPage.h"
#include "standin/StandinTrialData.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

namespace {

// The five pages on a main-window-sized window, fed as the main window feeds them.
void ShootPages(CUIShot& shot, int state) {
    // The trial merchant with its month of trades, loaded as after a login; the payment service as
    // a console restart finds it.
    const StandinTrialAccount trial;
    CShotWorld world;
    const std::wstring merchantID = world.AddMerchant({.name = trial.merchantName});
    world.manage.LoadMerchantList();
    if (!world.OpenDatabase())
        return;
    const std::vector<std::wstring> latest = world.WriteTrialMonth(merchantID, 12);
    world.RestoreService(merchantID, state, L"2026-12-17 08:30:00");
    CFakeBrowserScope browsers;
    CWindowsUI_Window* window = shot.Own(shot.manager->CreateWindow(
        7000, L"", L"BrisqPayClient", L"Brisq支付系统控制台(V1.0.0.1)", nullptr, 0, 0, 1110, 768));
    window->SetMaximizeBox(0);
    window->SetBackColor(COLORREF(0x00FFFFFF));
    const auto now = [](SYSTEMTIME& time) { time = ShotNow(); };
    CBaseInfoPage summary;
    CTradeInfoPage trades;
    CPublishInfoPage news;
    CServiceInfoPage log;
    CStatusBarPage bar;
    summary.SetNowFunction(now);
    trades.SetNowFunction(now);
    log.SetNowFunction(now);
    summary.Init(window);
    trades.Init(window, &summary);
    news.Init(window);
    log.Init(window);
    bar.Init(window);

    bar.SetUserText(L"Brisq账户:" + trial.nickname + L"(" + trial.mobile + L")");
    bar.SetTimeText(L"2026-12-17 16:30:05");
    log.AddLine(L"您好!欢迎使用Brisq支付系统!");
    if (state != 0) {
        log.AddLine(L"支付服务启动成功!");
        summary.UpdateReportTotals(); // the status report's reading
        summary.Refresh();
        trades.Refresh(merchantID, latest);
    } else {
        summary.Refresh();
    }
    shot.CaptureWhenShown(window);
    window->Show(1);
    bar.Uninit();
    log.Uninit();
    news.Uninit();
    trades.Uninit();
    summary.Uninit();
}

} // namespace

UI_SHOT(MainWindowPages_Running) {
    ShootPages(shot, 1);
}

UI_SHOT(MainWindowPages_Stopped) {
    ShootPages(shot, 0);
}

UI_SHOT(MainWindowPages_Warning) {
    ShootPages(shot, 2);
}

UI_SHOT(MainWindowPages_Error) {
    ShootPages(shot, 3);
}
