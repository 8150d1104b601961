#pragma once

#include "ui/WindowsUI_UIControl.h"

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class QWidget;

// The steps that every control owning one child widget shares: made hidden and enabled, placed in
// its parent's widget and shown on Attach, hidden and taken out on Detach, shown, enabled and given
// a font through its widget. A control adds its own drawing and content; the hooks let it add a
// repaint after the shared step.
class CWindowsUI_WidgetControl : public CWindowsUI_UIControl {
public:
    // Places the widget in the parent's widget and shows it.
    int Attach(CWindowsUI_UIControl* parent) override;
    // Hides the widget and takes it out of its parent.
    int Detach() override;

    int IsCreated() const { return m_bCreated && m_widget; }

protected:
    // Shared forms of three operations; a control that offers one publishes it with a using
    // declaration (or overrides it).
    virtual int SetEnabled(int enabled);
    virtual int SetVisible(int visible);
    // The widget font (the control keeps the object, not a copy).
    virtual int SetFont(CWindowsUI_FontType* font);
    // The first step of Create: identity, manager, hidden and enabled.
    void BeginCreate(int id, const std::wstring& kind, const std::wstring& styleName,
                     CWindowsUICtrl* manager);
    // Takes a new widget as the control's: hidden, at its place, bound under the system class name.
    void AdoptWidget(QWidget* widget, int x, int y, int width, int height, const wchar_t* className);
    // The last step of Create: the manager's default font, and the control counts as created.
    void EndCreate();
    // The shared part of Destroy: not created, the widget gone, no manager. With a counter, the
    // widget goes as a program change (the signals it sends meanwhile are not the user's).
    void DestroyControlWidget(int* programChange = nullptr);

    // After Attach placed and showed the widget (1 by default).
    virtual int OnAttached();
    // Before Detach takes the widget out (the control counts as hidden by default).
    virtual void OnDetaching();
    // After SetFont gave the widget the font (1 by default).
    virtual int OnFontChanged();

    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    QPointer<QWidget> m_widget;
    int m_bVisible = 0;
    int m_bEnabled = 1;
    CWindowsUI_FontType* m_pFont = nullptr;
};
