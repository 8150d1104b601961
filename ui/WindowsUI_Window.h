#pragma once

#include "ui/WindowsUISkinStyles.h"
#include "ui/WindowsUI_UICollection.h"

#include <memory>
#include <string>

#include <QMargins>

class CMutexCtrl;
class CWindowsUICtrl;
class CWindowsUI_FontType;
class QWidget;

class CWindowsUI_Window;
typedef int (*WINDOWSUI_WINDOW_CLOSEPROC)(CWindowsUI_Window* window, void* context);
typedef void (*WINDOWSUI_WINDOW_EVENTPROC)(CWindowsUI_Window* window, void* context);
typedef void (*WINDOWSUI_WINDOW_USERMESSAGEPROC)(CWindowsUI_Window* window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, void* context);
typedef int (*WINDOWSUI_WINDOW_COMMANDPROC)(CWindowsUI_Window* window, int notificationCode, WPARAM wParam,
                                            LPARAM lParam, void* context);

// The state of a toolkit window.
struct WINDOWSUI_WINDOW_STATE {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int fixedSize = 1;
    int maximizeBox = 1;
    int minimizeBox = 1;
    int systemMenu = 1;
    int windowKind = 1;  // 0 pop-up, 1 overlapped, 2 tool window
    int sizeState = 3;   // 1 maximised, 2 minimised, 3 restored
    int closeButton = 4; // caption-button states: 4 normal, 1 hot, 3 pressed
    int minButton = 4;
    int maxButton = 4;
    int resetButton = 4;
    std::wstring caption;   // at most 254 characters
    std::wstring className; // at most 99 characters
    COLORREF backColor = COLORREF(0x00D8E9EC);
    ARGB captionColor = 0xFFFFFFFF;
    int shownModal = 0;
    int visible = 0;
    int open = 0;
};

// The boxes of the skinned frame, in window coordinates.
struct WINDOWSUI_WINDOW_FRAMELAYOUT {
    WINDOWSUI_SKINRECT leftUp, middleUp, rightUp, leftDown, middleDown, rightDown, leftBorder, rightBorder;
    WINDOWSUI_SKINRECT closeButton, maxButton, minButton, resetButton, icon, captionText;
};

// The toolkit's top-level window: a Qt top-level widget without a Qt parent (the owner is kept and
// made its transient parent) whose client area holds the window's controls. Shown modally it runs
// its own event loop and blocks its owner; Close only hides it. Made with a window style of the
// skin it is frameless and draws the skin's frame and caption buttons.
class CWindowsUI_Window : public CWindowsUI_UICollection {
public:
    CWindowsUI_Window();
    ~CWindowsUI_Window() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& className,
               const std::wstring& caption, CWindowsUI_UIControl* owner, int x, int y, int width, int height,
               WINDOWSUI_WINDOW_STYLE* style, CWindowsUICtrl* manager);

    // Remembers the owner (and makes its window the transient parent of this one); 1.
    int Attach(CWindowsUI_UIControl* owner) override;
    int Detach() override;
    int Destroy() override;
    // The window procedure (a toolkit window under another handles passed-on messages like its own).
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // modal 1: blocks the owner and runs the window's own event loop until the window closes; a
    // window whose loop runs already is raised instead. 0 when not created.
    int Show(int modal);
    int Close();
    int CenterOnScreen();
    int SetCaption(const std::wstring& text);
    // 1 fixes the size; any other value makes the window resizable.
    int SetFixedSize(int fixed);
    int SetMaximizeBox(int on);
    int SetMinimizeBox(int on);
    int SetSystemMenu(int on);
    int SetWindowKind(int kind);
    // The background of every window of this window's class, also of windows made later while the
    // class lives (until its last window is destroyed).
    int SetBackColor(COLORREF colour);
    int SetVisible(int visible);
    int BringToFront();
    // A menu bar made of the menu's entries (its sub-menus become the bar's menus); each action's
    // data is its command id, reported as WM_COMMAND. Null removes the bar.
    int SetMenu(HMENU menu);
    int SetIcon(const HICON& icon);
    int SetOwner(CWindowsUI_UIControl* owner);
    // The callback setters store the function and context unguarded: user-interface thread only
    // (before the window is shown), never from a worker.
    int SetOnClose(WINDOWSUI_WINDOW_CLOSEPROC fn, void* context);
    int SetOnShow(WINDOWSUI_WINDOW_EVENTPROC fn, void* context);
    int SetOnMinimize(WINDOWSUI_WINDOW_EVENTPROC fn, void* context);
    int SetOnMaximize(WINDOWSUI_WINDOW_EVENTPROC fn, void* context);
    int SetOnRestore(WINDOWSUI_WINDOW_EVENTPROC fn, void* context);
    int SetOnCommand(WINDOWSUI_WINDOW_COMMANDPROC fn, void* context);
    int SetOnUserMessage(WINDOWSUI_WINDOW_USERMESSAGEPROC fn, void* context);

    // The top-level widget (for a system-frame window the client area sits inside it).
    QWidget* GetFrameWidget() const;
    int IsCreated() const { return m_bCreated; }
    const WINDOWSUI_WINDOW_STATE& GetState() const { return m_State; }
    const WINDOWSUI_WINDOW_FRAMELAYOUT& GetFrameLayout() const { return m_Layout; }
    WINDOWSUI_WINDOW_STYLE* GetWindowStyle() const { return m_pStyle; }
    CWindowsUI_FontType* GetFont() const { return m_pFont; }
    CWindowsUICtrl* GetManager() const { return m_pManager; }
    // The background colour of a window class now (the initial colour when no window has it).
    static COLORREF GetClassBackColor(const std::wstring& className);

    // Frame work of a skinned window (window coordinates).
    int ComputeFrameLayout();
    int DrawFrame(HDC dc);
    int DrawCaptionButtons(HDC dc);
    int OnNcMouseMove(int screenX, int screenY);
    int OnNcLButtonDown(int screenX, int screenY);
    // Moves the focus by the Tab rule of modal windows: to the next tab stop after the focused
    // widget when that is an edit box, else to the previous one when that is; 1 when handled.
    int HandleTabKey(QWidget* focused);

private:
    class FrameWidget;
    friend class FrameWidget;

    void ApplyWindowFlags();
    // The system frame around the frame widget (none for a skinned or pop-up window), and the
    // frame widget's size from the outer size in the state record.
    QMargins SystemFrameMargins() const;
    void ApplyOuterSize();
    void ApplyTransientParent();
    void ApplyBackground();
    void PlaceClient();
    void OnSizeMessage(int type);
    // Shows (1) or hides a caption box of the window state and renews the frame.
    int SetCaptionBox(int WINDOWSUI_WINDOW_STATE::*box, int on);
    QWidget* OwnerFrame() const;

    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    WINDOWSUI_WINDOW_STATE m_State;
    WINDOWSUI_WINDOW_STYLE* m_pStyle = nullptr;
    WINDOWSUI_WINDOW_FRAMELAYOUT m_Layout;
    CWindowsUI_FontType* m_pFont = nullptr;
    std::unique_ptr<CMutexCtrl> m_pWindowMutex;
    WINDOWSUI_WINDOW_CLOSEPROC m_pfnOnClose = nullptr;
    void* m_pOnCloseContext = nullptr;
    WINDOWSUI_WINDOW_EVENTPROC m_pfnOnShow = nullptr;
    void* m_pOnShowContext = nullptr;
    WINDOWSUI_WINDOW_USERMESSAGEPROC m_pfnOnUserMessage = nullptr;
    void* m_pOnUserMessageContext = nullptr;
    WINDOWSUI_WINDOW_COMMANDPROC m_pfnOnCommand = nullptr;
    void* m_pOnCommandContext = nullptr;
    WINDOWSUI_WINDOW_EVENTPROC m_pfnOnMinimize = nullptr;
    void* m_pOnMinimizeContext = nullptr;
    WINDOWSUI_WINDOW_EVENTPROC m_pfnOnMaximize = nullptr;
    void* m_pOnMaximizeContext = nullptr;
    WINDOWSUI_WINDOW_EVENTPROC m_pfnOnRestore = nullptr;
    void* m_pOnRestoreContext = nullptr;

    FrameWidget* m_pFrame = nullptr;
    QWidget* m_pMenuBar = nullptr;
    // Shared with a running Show so that it notices a Destroy made inside its loop.
    std::shared_ptr<int> m_pAlive;
};
