#include "console/LockWindow.h"
#include "console/core/DateTimeWindow.h"
#include "console/core/LockOwner.h"
#include "model/SystemConfig.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

// The picker opened by a caller window, pictured inside its loop and then cancelled.
void ShowPicker(CUIShot& shot, int withTime) {
    CWindowsUI_Window* caller =
        shot.Own(shot.manager->CreateWindow(90, L"", L"", L"调用窗口", nullptr, 0, 0, 400, 300));
    CDateTimeWindow picker;
    if (!picker.Init(shot.manager, HICON()))
        return;
    shot.CaptureWhenShown(picker.GetWindow());
    SYSTEMTIME chosen{};
    picker.PickDateTime(caller, withTime, chosen);
    picker.Uninit();
}

// The main window as the lock window sees it: hidden behind the lock, with a tray icon.
class CShotLockOwner : public ILockOwner {
public:
    CWindowsUI_Window* window = nullptr;
    CWindowsUI_Window* GetWindow() override { return window; }
    int IsTrayIconShown() override { return 1; }
    int Unlock() override { return 1; }
};

} // namespace

UI_SHOT(DateTimeWindow_Date) {
    ShowPicker(shot, 0);
}

UI_SHOT(DateTimeWindow_WithTime) {
    ShowPicker(shot, 1);
}

UI_SHOT(LockWindow) {
    CShotLockOwner owner;
    owner.window =
        shot.Own(shot.manager->CreateWindow(91, L"", L"BrisqPayClient", L"主窗口", nullptr, 0, 0, 600, 400));
    // Nothing is unlocked in the picture: the settings are never read.
    CSystemConfig config;
    CLockWindow lock;
    if (!lock.Init(&owner, &config, shot.manager, HICON()))
        return;
    shot.CaptureWhenShown(lock.GetWindow());
    lock.Show();
    lock.Uninit();
}
