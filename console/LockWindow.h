#pragma once

#include "ui/WindowsUITypes.h"

#include <cstdint>

class CSystemConfig;
class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;
class IUIClock;
class ILockOwner;

// The lock screen: while the console is locked its main window is hidden and this window asks for
// the lock password of the system configuration; the right password gives the console back to its
// owner. After each wrong password the unlock button rests for a while, longer after each further
// wrong one. While no notification-area icon could bring it back, only the password closes it.
class CLockWindow {
public:
    // The rest after the first wrong password; it doubles with each further one, up to the most.
    static constexpr int64_t kFirstRetryDelayMs = 1000;
    static constexpr int64_t kMostRetryDelayMs = 30000;

    CLockWindow();
    ~CLockWindow();
    CLockWindow(const CLockWindow&) = delete;
    CLockWindow& operator=(const CLockWindow&) = delete;

    // Keeps the owner and the configuration whose lock password unlocks, and builds the window with
    // the skin manager's controls and the application icon; 1 when built.
    int Init(ILockOwner* owner, CSystemConfig* config, CWindowsUICtrl* manager, const HICON& icon);
    int Uninit();

    // Centres the window on the screen and runs it modally; 1 when its loop ends, 0 when not built.
    // A window already shown is raised.
    int Show();
    // The window's handle; null when not built.
    HWND GetHwnd();

    static int OnUnlock(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // The toolkit window (null when not built).
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

private:
    int CreateControls();
    int DestroyWindow();
    int IsResting();
    void StartRest();
    void StopRestTimer();
    void OnRestTimer();

    int m_bCreated = 0;
    ILockOwner* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    CWindowsUI_Image* m_pPicture = nullptr;
    CWindowsUI_Label* m_pTitleLabel = nullptr;
    CWindowsUI_Label* m_pPromptLabel = nullptr;
    CWindowsUI_TextEdit* m_pPasswordEdit = nullptr;
    CWindowsUI_Button* m_pUnlockButton = nullptr;

    CSystemConfig* m_pConfig = nullptr;
    CWindowsUICtrl* m_pManager = nullptr;
    HICON m_Icon;
    // Set while the right password closes the window.
    int m_bUnlocking = 0;
    // Wrong passwords since the last unlock, and the timer of the rest after the last one (0 when
    // the button is not resting) with the clock that runs it.
    int m_nWrongAttempts = 0;
    IUIClock* m_pRestClock = nullptr;
    int m_nRestTimer = 0;
};
