/*
 * Pictures the login, registration and loading windows in fixed states, with no login job or
 * message loop of a dialog driving them. ShootLoad and the login and registration shots all go
 * through ShootShown, which builds the shared objects, initializes the window, runs the prepare
 * step, shows the window, runs the fill step, captures and uninitializes. The windows find their
 * shared data through the application objects, so LoginShotObjects must exist before a window is
 * made and outlive it.
 */
#include "console/LoadWindow.h"
#include "console/LoginWindow.h"
#include "console/RegisterWindow.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <functional>
#include <memory>

#include <QWidget>

namespace {

// The objects the login, registration and loading windows read, over a temporary data folder.
struct LoginShotObjects {
    explicit LoginShotObjects(CWindowsUICtrl* manager) {
        env.Init(nullptr);
        objects.m_pSkinManager = manager;
        objects.m_pApplicationEnv = &env;
        scope = std::make_unique<CApplicationObjectsScope>(objects);
    }
    ~LoginShotObjects() {
        // The scope goes first, because the objects it publishes hold a pointer to env, which the
        // next call shuts down.
        scope.reset();
        env.Uninit();
    }
    // Members are built in declaration order: the folder exists before dataHome takes its path,
    // and both precede the constructor body, so env.Init already runs with the temporary data
    // home.
    CTempFolder folder{"brisq-login-shots"};
    CScopedEnv dataHome{"XDG_DATA_HOME", folder.Path().string()};
    CApplicationEnv env;
    CApplicationObjects objects;
    std::unique_ptr<CApplicationObjectsScope> scope;
};

// A window of the login steps shown in the middle of the screen (not modally) and pictured: prepare
// runs before it is shown, fill after (typing needs the window shown).
template <class Window>
void ShootShown(CUIShot& shot, const std::function<void(Window&)>& prepare,
                const std::function<void(Window&)>& fill = {}) {
    // Declared before the window, so it is destroyed after it, also on the early return when Init
    // fails and no picture is taken.
    LoginShotObjects objects(shot.manager);
    Window window;
    if (!window.Init())
        return;
    if (prepare)
        prepare(window);
    window.GetWindow()->CenterOnScreen();
    window.GetWindow()->Show(0);
    if (fill)
        fill(window);
    shot.Capture(window.GetWindow());
    window.Uninit();
}

void ShootLoad(CUIShot& shot, const wchar_t* step, ARGB colour, int progress) {
    ShootShown<CLoadWindow>(shot, [&](CLoadWindow& window) {
        window.GetTitleLabel()->SetText(CLoginWindow::kJobTitle);
        window.GetTitleLabel()->FitToText();
        window.SetStep(step, colour);
        window.SetProgress(progress);
    });
}

} // namespace

UI_SHOT(LoadWindow_InProgress) {
    ShootLoad(shot, L"加载用户商户信息", CLoadWindow::kStepColour, 60);
}

UI_SHOT(LoadWindow_Failed) {
    ShootLoad(
        shot,
        L"打开用户本地数据失败!\nErrorNumber=2147500037\nErrorMessage=[unixODBC][Driver Manager]Data source "
        L"name not found",
        CLoadWindow::kFailureColour, 20);
}

UI_SHOT(LoginWindow) {
    ShootShown<CLoginWindow>(shot, {}, [](CLoginWindow& window) {
        UITestType(window.GetMobileEdit(), L"13800138000");
        UITestType(window.GetPasswordEdit(), L"Brisq2024!");
    });
}

UI_SHOT(LoginWindow_CountingDown) {
    ShootShown<CLoginWindow>(shot, {}, [](CLoginWindow& window) {
        UITestType(window.GetMobileEdit(), L"13800138000");
        window.GetSendButton()->SetVisible(0);
        window.GetCountdownLabel()->SetText(L"已发送(27)");
        window.GetCountdownLabel()->FitToText();
        int width = 0;
        int height = 0;
        // The fitted width is read back so that SetSize changes only the height, which becomes
        // that of the send button whose place the label takes.
        GetWindowSize(window.GetCountdownLabel()->GetHwnd(), &width, &height);
        window.GetCountdownLabel()->SetSize(width, window.GetSendButton()->GetHwnd()->height());
        window.GetCountdownLabel()->SetVisible(1);
    });
}

UI_SHOT(RegisterWindow) {
    ShootShown<CRegisterWindow>(
        shot, [](CRegisterWindow& window) { window.RefreshCaptcha(); },
        [](CRegisterWindow& window) {
            UITestType(window.GetMobileEdit(), L"13900139000");
            UITestType(window.GetNicknameEdit(), L"新商户名称");
            window.GetBirthdayEdit()->SetText(L"1990-05-06");
        });
}
