// Pictures of the console's own windows: the payment-service window stopped and running, and the
// main window with its pages over a month of trial trades.
#include "console/BaseInfoPage.h"
#include "console/MainWindow.h"
#include "console/ServiceInfoPage.h"
#include "console/StatusBarPage.h"
#include "console/TessmorServiceWindow.h"
#include "console/TradeInfoPage.h"
#include "console/core/ApplicationEnv.h"
#include "foundation/TextHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"

namespace {

// The console's shared objects with fixture data: two merchants on the cloud stand-in, loaded as
// the start-up job leaves them, the console's database with its settings and payment-service
// controller, and the program's version.
class CConsoleShotWorld : public CShotWorld {
public:
    CConsoleShotWorld() {
        firstMerchant = AddMerchant({.name = L"上海浦东咖啡馆"});
        AddMerchant({.name = L"杭州西湖书店"});
        manage.LoadMerchantList();
        OpenDatabase();
        env.m_ProductVersion = Utf8ToWide(BRISQ_PRODUCT_VERSION);
        objects.m_pApplicationEnv = &env;
    }

    // The service as a stored run state leaves it: started for the first merchant, running.
    void RestoreRunningService() { RestoreService(firstMerchant, 1, L"2026-12-17 09:30:15"); }

    CApplicationEnv env;
    std::wstring firstMerchant;
};

void ShootServiceWindow(CUIShot& shot, bool running) {
    CConsoleShotWorld world;
    if (running)
        world.RestoreRunningService();
    ShootWindow<CTessmorServiceWindow>(shot, world.MainWindow());
}

} // namespace

UI_SHOT(TessmorServiceWindow_Stopped) {
    ShootServiceWindow(shot, false);
}

UI_SHOT(TessmorServiceWindow_Running) {
    ShootServiceWindow(shot, true);
}

UI_SHOT(MainWindow_Started) {
    CConsoleShotWorld world;
    CFakeBrowserScope browsers;
    const std::vector<std::wstring> latest = world.WriteTrialMonth(world.firstMerchant, 12);
    world.RestoreRunningService();
    CMainWindow window;
    if (!window.Init())
        return;
    const auto now = [](SYSTEMTIME& time) { time = ShotNow(); };
    window.GetBaseInfoPage()->SetNowFunction(now);
    window.GetTradeInfoPage()->SetNowFunction(now);
    window.GetServiceInfoPage()->SetNowFunction(now);
    shot.CaptureWhenShown(window.GetWindow(), [&] {
        // As the running console shows it: the account, the clock, the log and a status report.
        window.GetStatusBarPage()->SetUserText(L"Brisq账户:试用商户(13800138000)");
        SYSTEMTIME clock = ShotNow();
        CMainWindow::OnClockTimer(reinterpret_cast<uintptr_t>(&clock), reinterpret_cast<uintptr_t>(&window));
        window.AddServiceLog(L"支付服务启动成功!");
        CMainWindow::OnServiceStatus(1, 1, 10001, world.firstMerchant, latest, {}, &window);
        UIWaitUntil([&] { return window.GetTradeInfoPage()->GetListView()->GetCount() > 0; }, 3000);
    });
    window.Show();
    window.Uninit();
}
