#pragma once

#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <string>

class CWindowsUICtrl;

// The abstract base of every toolkit control, of the toolkit window and of the font object: the
// kind, style name, id, widget, user data and parent, and the twelve virtual operations every
// control fills. A control's widget carries the object (UIControlFromHwnd finds it again).
class CWindowsUI_UIControl {
public:
    CWindowsUI_UIControl() = default;
    // Frees the texts only; Destroy comes first (the manager and the collections do both).
    virtual ~CWindowsUI_UIControl();

    CWindowsUI_UIControl(const CWindowsUI_UIControl&) = delete;
    CWindowsUI_UIControl& operator=(const CWindowsUI_UIControl&) = delete;

    virtual int Attach(CWindowsUI_UIControl* parent) = 0;
    virtual int Detach() = 0;
    virtual int Destroy() = 0;
    // A message about this control that its parent window received (a notification, a colour or
    // drawing request) or one sent to the control with UIPostMessage/UISendMessage.
    virtual LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual int GetId();
    virtual HWND GetHwnd();
    virtual std::wstring GetKind();
    virtual std::wstring GetStyleName();
    // Repaints the whole widget at once; 1.
    virtual int Redraw();
    // User data holds a number or a pointer.
    virtual int SetUserData(intptr_t data);
    virtual intptr_t GetUserData();

    CWindowsUI_UIControl* GetParent() const { return m_pParent; }

protected:
    // Stores the object in the widget (call right after the widget is made) and sets the widget's
    // system class name ("Edit", "Button", "Static", ...), which the Tab rule of modal windows reads.
    void BindWidget(QWidget* widget, const wchar_t* className);
    // Takes the object out of the widget before the widget goes.
    void UnbindWidget();
    // The id, kind and style name of a control being created; it has no parent yet.
    void SetIdentity(int id, const std::wstring& kind, const std::wstring& styleName);
    // Makes parent the control's parent and places the widget in the parent's widget.
    void AttachWidgetTo(QWidget* widget, CWindowsUI_UIControl* parent);
    // Takes the widget out of its parent's widget; the control has no parent then.
    void DetachWidgetFromParent(QWidget* widget);
    // Unbinds and deletes the bound widget (null when it is gone already).
    void DestroyWidget(QWidget* widget);

    std::wstring m_strKind;
    std::wstring m_strStyleName;
    int m_nId = 0;
    HWND m_hWnd = nullptr;
    intptr_t m_nUserData = 0;
    CWindowsUI_UIControl* m_pParent = nullptr;
};

// The toolkit object whose widget this is; null for a widget of no toolkit object.
CWindowsUI_UIControl* UIControlFromHwnd(HWND window);
// The system class name given with BindWidget ("" for none).
std::wstring UIGetWindowClass(HWND window);

// Sends a notification of a control to its parent window, as the system does: the toolkit object
// of the control's parent widget gets it through its OnReflectedMessage (a toolkit window or
// group box then passes it back to the control, as part of its window procedure). For WM_COMMAND
// pass MAKEWPARAM(id, code) and the control's widget as lParam; for WM_NOTIFY an NMHDR (or a
// record beginning with one). Returns the parent's answer, 0 without a toolkit parent.
LRESULT UINotifyParent(CWindowsUI_UIControl* control, UINT message, WPARAM wParam, LPARAM lParam);
