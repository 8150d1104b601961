#pragma once

#include "foundation/MapCtrl.h"
#include "ui/WindowsUITypes.h"

#include <memory>
#include <string>

class CTaskBarCtrl;
class IUITrayBackend;

// One picture the tray icon can show: name (at most 49 characters), tip (at most 199) and icon.
struct CTaskBarCtrl_TaskBarItem {
    std::wstring name;
    std::wstring tip;
    HICON icon;
};

// Called with the name of the item shown at the moment of the click.
using TASKBAR_CLICKPROC = void (*)(CTaskBarCtrl* tray, HWND owner, const std::wstring& name, void* context);

// The message the tray icon's clicks reach the owner window with (wParam 1, lParam the mouse
// message).
constexpr UINT WM_TASKBAR_NOTIFY = 6709;

// The program's icon in the notification area: switches between named pictures and reports
// clicks to its owner window as message 6709. It remembers whether the desktop really took the
// icon: a refused add leaves it hidden, so the next ShowItem asks again.
class CTaskBarCtrl {
public:
    CTaskBarCtrl();
    virtual ~CTaskBarCtrl();

    CTaskBarCtrl(const CTaskBarCtrl&) = delete;
    CTaskBarCtrl& operator=(const CTaskBarCtrl&) = delete;

    int Init(HWND owner);
    // 0 when the name exists already (the first item of a name stays).
    int AddItem(const std::wstring& name, const std::wstring& tip, const HICON& icon);
    // Shows that item (its tip cut to 63 characters); 1 when the desktop shows it.
    int ShowItem(const std::wstring& name);
    // 1 when nothing is shown or the desktop removed the icon.
    int Hide();
    int IsShown();
    // AddItem and the callback setters: user-interface thread only (not marshalled).
    int SetOnDoubleClick(TASKBAR_CLICKPROC fn, void* context);
    int SetOnLeftClick(TASKBAR_CLICKPROC fn, void* context);
    int SetOnRightClick(TASKBAR_CLICKPROC fn, void* context);
    // For the owner window's messages: 1 for message 6709 (the click is reported by lParam:
    // WM_RBUTTONDOWN, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK), else 0.
    int OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // Frees the items. The owner hides the icon first.
    int Uninit();

    std::wstring GetShownName() const { return m_strName; }

private:
    struct Callback {
        TASKBAR_CLICKPROC fn = nullptr;
        void* context = nullptr;
    };
    void Call(const Callback& callback);

    int m_bInit = 0;
    HWND m_hOwner = nullptr;
    std::wstring m_strName;
    int m_bShown = 0;
    std::unique_ptr<CMapCtrl<std::wstring, CTaskBarCtrl_TaskBarItem*>> m_pItems;
    std::unique_ptr<IUITrayBackend> m_pBackend;
    Callback m_OnDoubleClick;
    Callback m_OnLeftClick;
    Callback m_OnRightClick;
};
