// Pictures of the settings windows: database environment, system settings, account and password,
// suggestion, the information windows, the qualification hub and guides, and the setup wizard.
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "model/SystemConfig.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/UITestKit.h"
#include "tests/support/ui/UITestMain.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/AboutWindow.h"
#include "windows/settings/ALPayQualyWindow.h"
#include "windows/settings/AccountWindow.h"
#include "windows/settings/ChooseUSWindow.h"
#include "windows/settings/DocumentWindow.h"
#include "windows/settings/EnvSetWindow.h"
#include "windows/settings/PassEditWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/SuggestWindow.h"
#include "windows/settings/SystemConfigWindow.h"
#include "windows/settings/WXPayQualyWindow.h"
#include "windows/settings/WizardWindow.h"

#include <functional>
#include <memory>

#include <QWidget>

namespace {

// The objects the settings windows read, with the shot's skin manager.
struct CSettingsShotWorld {
    // The entries point at this struct's own members, so the world must outlive every window that
    // reads its settings or user through them. The scope is made last, when all three pointers are
    // already filled in.
    explicit CSettingsShotWorld(CUIShot& shot) {
        objects.m_pSkinManager = shot.manager;
        objects.m_pSystemConfig = &settings;
        objects.m_pTessmorUser = &user;
        scope = std::make_unique<CApplicationObjectsScope>(objects);
    }
    CApplicationObjects objects;
    CSystemConfig settings;
    CTessmorUser user;
    // Declared last so that it is destroyed first: members go in reverse order, and the scope
    // therefore ends while the user, the settings and the objects still exist. A field added below
    // it would be gone before the scope ends.
    std::unique_ptr<CApplicationObjectsScope> scope;
};

// Shows a window that another window owns modally and pictures it from inside its loop.
template <class Window> void CaptureShown(CUIShot& shot, Window& window, std::function<void()> before = {}) {
    // The capture has to be arranged before Show, because Show runs the modal loop and returns
    // only after the window is closed. The arranged job does that closing itself, so without it
    // the call would wait for a user.
    shot.CaptureWhenShown(window.GetWindow(), std::move(before));
    window.Show();
}

// A settings window that opens on its own (no owner), pictured once the steps have filled it.
template <class Window>
void ShootSettingsWindow(CUIShot& shot, const std::function<void(Window&)>& steps = {}) {
    // Constructed before ShootWindow builds the window, and still alive when that window has been
    // uninitialised and destroyed, since both happen inside the call below.
    CSettingsShotWorld world(shot);
    ShootWindow<Window>(shot, nullptr, steps);
}

} // namespace

UI_SHOT(EnvSetWindow_SQLite) {
    ShootSettingsWindow<CEnvSetWindow>(shot);
}

UI_SHOT(EnvSetWindow_MySQL) {
    ShootSettingsWindow<CEnvSetWindow>(shot, [](CEnvSetWindow& window) {
        // Item indexes start at 0, so 1 picks the second entry. The pick comes before the typing,
        // so that the connection fields are filled in the state which the selection leaves behind.
        UITestPickItem(UITestFindControl(window.GetWindow(), 34006), 1);
        UITestType(UITestFindControl(window.GetWindow(), 34014), L"127.0.0.1");
        UITestType(UITestFindControl(window.GetWindow(), 34016), L"3306");
        UITestType(UITestFindControl(window.GetWindow(), 34018), L"root");
        UITestType(UITestFindControl(window.GetWindow(), 34020), L"secret");
    });
}

UI_SHOT(SystemConfigWindow) {
    ShootSettingsWindow<CSystemConfigWindow>(shot, [](CSystemConfigWindow& window) {
        UITestType(UITestFindControl(window.GetWindow(), 34107), L"127.0.0.1");
        UITestType(UITestFindControl(window.GetWindow(), 34109), L"8086");
        UITestPickItem(UITestFindControl(window.GetWindow(), 34111), 0);
        UITestPickItem(UITestFindControl(window.GetWindow(), 34113), 1);
    });
}

UI_SHOT(AccountWindow) {
    ShootSettingsWindow<CAccountWindow>(shot, [](CAccountWindow& window) {
        UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), 34305)->SetText(L"13800138000");
        UITestType(UITestFindControl(window.GetWindow(), 34309), L"四字昵称");
        UITestFind<CWindowsUI_TextEdit>(window.GetWindow(), 34314)->SetText(L"1990-2-3");
        UITestType(UITestFindControl(window.GetWindow(), 34317), L"shop@example.com");
    });
}

UI_SHOT(PassEditWindow) {
    CSettingsShotWorld world(shot);
    CAccountWindow account;
    account.Init(nullptr);
    // The password window is reached through the account window, so the account window is
    // initialised first and has to stay in scope for as long as this reference is used.
    CPassEditWindow& window = *account.GetPassEditWindow();
    // Capturing by reference is fine here: the step runs inside Show, before CaptureShown returns,
    // while the locals are still alive.
    CaptureShown(shot, window, [&] { UITestType(UITestFindControl(window.GetWindow(), 34403), L"secret"); });
}

UI_SHOT(SuggestWindow) {
    ShootSettingsWindow<CSuggestWindow>(shot, [](CSuggestWindow& window) {
        UITestType(UITestFindControl(window.GetWindow(), 34507), L"希望增加交易导出格式");
        UITestType(UITestFindControl(window.GetWindow(), 34509), L"交易记录导出希望支持更多格式.");
    });
}

UI_SHOT(DocumentWindow) {
    ShootSettingsWindow<CDocumentWindow>(shot);
}

UI_SHOT(ChooseUSWindow) {
    ShootSettingsWindow<CChooseUSWindow>(shot);
}

UI_SHOT(AboutWindow) {
    ShootSettingsWindow<CAboutWindow>(shot);
}

UI_SHOT(QualyApplyWindow) {
    ShootSettingsWindow<CQualyApplyWindow>(shot);
}

UI_SHOT(WXPayQualyWindow_FirstStep) {
    CSettingsShotWorld world(shot);
    CQualyApplyWindow hub;
    // Initialised only to obtain its child window; the hub itself is not shown. No steps are
    // passed on, so the child is pictured as it opens.
    hub.Init(nullptr);
    CaptureShown(shot, *hub.GetWXPayQualyWindow());
}

UI_SHOT(ALPayQualyWindow_LastStep) {
    CSettingsShotWorld world(shot);
    CQualyApplyWindow hub;
    hub.Init(nullptr);
    CALPayQualyWindow& window = *hub.GetALPayQualyWindow();
    CaptureShown(shot, window, [&] {
        // Goes forward by as many clicks as there are steps, so the loop follows a change of
        // kStepCount. The button is looked up by its caption on each pass, and the picture is
        // taken only after the last click.
        for (int i = 0; i < CALPayQualyWindow::kStepCount; ++i)
            UITestClick(UITestFindControl(window.GetWindow(), L"下一页"));
    });
}

UI_SHOT(WizardWindow) {
    CSettingsShotWorld world(shot);
    CWizardWindow window;
    window.Init(nullptr);
    // Here the picture is taken after Show instead of from inside it, as the window is still open
    // when Show returns. The wait in between lets it appear before it is grabbed.
    window.Show();
    UITestWaitForWindow(window.GetWindow());
    shot.Capture(window.GetWindow());
}
