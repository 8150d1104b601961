#pragma once

#include "foundation/SystemEnvironment.h"
#include "uninstall/SkinNotify.h"

#include <QIcon>
#include <QPoint>

#include <memory>
#include <string>

class CApplicationEnv;
class CSkinControlUI;
class CSkinDialogBuilderUI;
class CSkinEditUI;
class CSkinOptionUI;
class CSkinPaintManagerUI;
class CSkinWindowUI;
class CUnInstallProcessCtrl;
class QEvent;
class QEventLoop;
class QWidget;

// The remover's one window: borderless, 587 by 437, built from the skin that the program carries,
// with four pages (choice, causes, progress, finish), dragged by its banner. Shares only the name
// with the console's main window.
class CMainWindow {
public:
    // The quit codes of the window's loop.
    static constexpr int kQuitNormal = 0;
    static constexpr int kQuitFinished = 1;

    CMainWindow();
    virtual ~CMainWindow();
    CMainWindow(const CMainWindow&) = delete;
    CMainWindow& operator=(const CMainWindow&) = delete;

    // Builds the window and its skin; window receives it. 0 at the first step that fails.
    int CreateUnInstallWindow(CApplicationEnv* env, HMODULE instance, QWidget*& window);
    int RegisterUnInstallClass();
    int CreateUnInstallHwnd();
    int LoadUnInstallSkin();
    // Shows the window and runs its loop until a quit; exitCode receives the quit code.
    int RunUnInstallLoop(int showMode, int& exitCode);
    int DestroyUnInstallWindow();

    void SetController(CUnInstallProcessCtrl* controller) { m_controller = controller; }
    CSkinWindowUI* GetWindow() const { return m_window; }
    CSkinPaintManagerUI* GetPaintManager() const { return m_paintManager.get(); }
    // A control of the skin by its name; null when the skin has no such control.
    CSkinControlUI* GetControl(const std::wstring& name) const;
    CSkinOptionUI* GetOption(const std::wstring& name) const;
    CSkinEditUI* GetContactEdit() const;

    // The close request, handled later on the window's thread.
    void PostClose();
    // Ends the window's loop with the code; only the first request counts.
    void PostQuit(int code);
    // Runs the call on the window's thread, later; safe from any thread.
    void PostToWindow(std::function<void()> call);

    // The names of every control the pages show, in the order of the skin's table.
    static const wchar_t* const kControlNames[];
    static const int kControlCount;
    static const wchar_t* const kContactPlaceholder;

    int OnConfirmBtnNotify(SkinNotifyUI& notify);
    int OnCancelBtnNotify(SkinNotifyUI& notify);
    int OnCloseBtnNotify(SkinNotifyUI& notify);
    int OnUnInstallBtnNotify(SkinNotifyUI& notify);
    int OnFinishBtnNotify(SkinNotifyUI& notify);
    int OnContactInfoNotify(SkinNotifyUI& notify);

private:
    // The window procedure: close and the banner drag.
    bool DispatchUnInstallMessage(QEvent* event);
    void CenterWindowOnScreen();
    void FailSkin();

    int m_created = 0;
    std::wstring m_title;
    std::wstring m_className;
    QIcon m_icon;
    CSkinWindowUI* m_window = nullptr;
    HMODULE m_instance = nullptr;
    CApplicationEnv* m_env = nullptr;
    CUnInstallProcessCtrl* m_controller = nullptr;
    std::unique_ptr<CSkinPaintManagerUI> m_paintManager;
    std::unique_ptr<CSkinDialogBuilderUI> m_builder;
    QEventLoop* m_loop = nullptr;
    int m_quitPosted = 0;
    int m_quitCode = kQuitNormal;
    bool m_dragging = false;
    bool m_moved = false;
    QPoint m_dragStart;
};
