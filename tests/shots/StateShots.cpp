// Pictures of windows in the states that only a running console reaches: the payment-service
// window in the middle of a start and of a stop, an editing window locked by the running service,
// the WeChat Pay channel page, and the console locked by its password.
#include "console/LockWindow.h"
#include "console/MainWindow.h"
#include "console/TessmorServiceWindow.h"
#include "console/core/ApplicationEnv.h"
#include "foundation/TextHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindow.h"
#include "windows/merchant/PayChannelWindow.h"

namespace {

// Two merchants on the cloud stand-in, the first with an enabled Alipay channel and a WeChat Pay
// channel, loaded as the start-up job leaves them; the console's database and the program's version.
class CStateShotWorld : public CShotWorld {
public:
    CStateShotWorld() {
        shopID = AddMerchant({.name = L"上海浦东咖啡馆"});
        AddMerchant({.name = L"杭州西湖书店"});
        int code = 0;
        seed.SetPayChannel(kAccount, kSession, kType, shopID, 1, L"2021000123456789",
                           L"PRIVATE#@!@#PUBLIC#@!@##@!@#ALIPAYKEY", L"NULL", L"NULL", L"NULL", L"", 0,
                           5000.0, 500.0, 1, code);
        seed.SetPayChannel(kAccount, kSession, kType, shopID, 2, L"wx8a1b2c3d4e5f6a7b", L"", L"1600012345",
                           L"Brisq0123456789Brisq0123456789ab", L"0f1e2d3c4b5a69788796a5b4c3d2e1f0", L"", 0,
                           20000.0, 2000.0, 1, code);
        manage.LoadMerchantList();
        OpenDatabase();
        // The controller's waits for the service program pass at once.
        service.SetSleepFunction([](int) {});
        env.m_ProductVersion = Utf8ToWide(BRISQ_PRODUCT_VERSION);
        objects.m_pApplicationEnv = &env;
    }

    using CWindowFixture::services;

    CApplicationEnv env;
    std::wstring shopID;
};

// The payment-service window pictured at one step of a start (or of a stop of the running
// service): the step's pause takes the picture, the worker then runs to its end.
void ShootServiceWork(CUIShot& shot, bool stopping, const std::wstring& pictured) {
    CStateShotWorld world;
    if (stopping)
        world.RestoreService(world.shopID, 1, L"2026-12-17 09:30:15");
    // The questions (stop?) are answered yes; the notices are acknowledged.
    world.services.messageBoxes.SetDefaultAnswer(IDYES);
    CTessmorServiceWindow window;
    if (!window.Init(world.MainWindow()))
        return;
    window.SetSleepFunction([&](int) {
        UIInvoke([&] {
            if (window.GetStepLabel()->GetText() == pictured)
                shot.Capture(window.GetWindow());
            return 1;
        });
    });
    UITestWhenShown(window.GetWindow(), [&] {
        if (stopping) {
            CTessmorServiceWindow::OnStopClick(window.GetStopButton(), &window);
        } else {
            UITestPickItem(window.GetMerchantCombo(), L"上海浦东咖啡馆");
            CTessmorServiceWindow::OnStartClick(window.GetStartButton(), &window);
        }
        UIWaitUntil([&] { return window.IsWorkerRunning() == 0; }, 60000);
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}

} // namespace

UI_SHOT(TessmorServiceWindow_Starting) {
    ShootServiceWork(shot, false, L"开始初始化支付服务");
}

UI_SHOT(TessmorServiceWindow_Stopping) {
    ShootServiceWork(shot, true, L"开始终止支付服务");
}

UI_SHOT(MerchantWindow_ServiceRunning) {
    // The editing buttons give way to the red notice while the service runs.
    CStateShotWorld world;
    world.RestoreService(world.shopID, 1, L"2026-12-17 09:30:15");
    ShootWindow<CMerchantWindow>(shot, world.MainWindow(), [](CMerchantWindow& window) {
        UITestPickItem(UITestFindControl(window.GetWindow(), 6005), 0);
    });
}

UI_SHOT(PayChannelWindow_WeChatPay) {
    CStateShotWorld world;
    ShootWindow<CPayChannelWindow>(shot, world.MainWindow(), [](CPayChannelWindow& window) {
        UITestPickItem(UITestFindControl(window.GetWindow(), 7005), 0);
        UITestClick(UITestFindControl(window.GetWindow(), L"微信支付通道"));
    });
}

UI_SHOT(MainWindow_Locked) {
    // The lock command hides the main window behind the lock window; the right password opens it again.
    CStateShotWorld world;
    world.config.SetTessmorLockPassword(L"brisq-lock");
    CFakeBrowserScope browsers;
    CMainWindow window;
    if (!window.Init())
        return;
    UITestWhenShown(window.GetWindow(), [&] {
        CLockWindow* lock = window.GetLockWindow();
        if (lock != nullptr) {
            UITestWhenShown(lock->GetWindow(), [&] {
                shot.Capture(lock->GetWindow());
                UITestType(UITestFindControl(lock->GetWindow(), 5205), L"brisq-lock");
                UITestClick(UITestFindControl(lock->GetWindow(), L"解锁"));
            });
        }
        window.Lock();
        UITestCloseWindow(window.GetWindow());
    });
    window.Show();
    window.Uninit();
}
