/*
 * Ties a control object to its widget and lets either be found from the other. BindWidget stores
 * the object's address in a dynamic property of the widget, and UIControlFromHwnd reads it back.
 * UINotifyParent uses that link to hand a message to the control bound to the parent widget.
 * Unbinding must come before the object goes, or the property would hold a dead pointer.
 */
#include "ui/WindowsUI_UIControl.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kObjectProperty = "WindowsUIControl";
const char* const kClassProperty = "WindowsUIClass";
} // namespace

CWindowsUI_UIControl::~CWindowsUI_UIControl() = default;

int CWindowsUI_UIControl::GetId() {
    return m_nId;
}

HWND CWindowsUI_UIControl::GetHwnd() {
    return m_hWnd;
}

std::wstring CWindowsUI_UIControl::GetKind() {
    return m_strKind;
}

std::wstring CWindowsUI_UIControl::GetStyleName() {
    return m_strStyleName;
}

// repaint() draws at once, before returning, whereas update() would only queue the drawing.
int CWindowsUI_UIControl::Redraw() {
    UI_MARSHAL(Redraw());
    if (m_hWnd)
        m_hWnd->repaint();
    return 1;
}

int CWindowsUI_UIControl::SetUserData(intptr_t data) {
    m_nUserData = data;
    return 1;
}

intptr_t CWindowsUI_UIControl::GetUserData() {
    return m_nUserData;
}

void CWindowsUI_UIControl::BindWidget(QWidget* widget, const wchar_t* className) {
    m_hWnd = widget;
    if (!widget)
        return;
    // The address is stored as a CWindowsUI_UIControl pointer and must be read back as exactly
    // that type, since a void pointer carries no type to adjust by.
    widget->setProperty(kObjectProperty, QVariant::fromValue(static_cast<void*>(this)));
    widget->setProperty(kClassProperty, QString::fromStdWString(className ? className : L""));
}

// An invalid QVariant removes the property. m_hWnd and the class name stay.
void CWindowsUI_UIControl::UnbindWidget() {
    if (m_hWnd)
        m_hWnd->setProperty(kObjectProperty, QVariant());
}

void CWindowsUI_UIControl::SetIdentity(int id, const std::wstring& kind, const std::wstring& styleName) {
    m_nId = id;
    m_strKind = kind;
    m_strStyleName = styleName;
    m_pParent = nullptr;
}

void CWindowsUI_UIControl::AttachWidgetTo(QWidget* widget, CWindowsUI_UIControl* parent) {
    // Set before AttachWidget so that the parent is known while it runs; DetachWidgetFromParent
    // clears it last for the same reason.
    m_pParent = parent;
    AttachWidget(widget, parent);
}

void CWindowsUI_UIControl::DetachWidgetFromParent(QWidget* widget) {
    DetachWidget(widget);
    m_pParent = nullptr;
}

void CWindowsUI_UIControl::DestroyWidget(QWidget* widget) {
    if (widget) {
        // Clears the link first, so messages raised while the widget is being deleted no longer
        // find this object. It works on m_hWnd, so widget must be the bound one.
        UnbindWidget();
        delete widget;
    }
    m_hWnd = nullptr;
}

CWindowsUI_UIControl* UIControlFromHwnd(HWND window) {
    if (!window)
        return nullptr;
    QVariant value = window->property(kObjectProperty);
    if (!value.isValid())
        return nullptr;
    return static_cast<CWindowsUI_UIControl*>(value.value<void*>());
}

std::wstring UIGetWindowClass(HWND window) {
    if (!window)
        return std::wstring();
    return window->property(kClassProperty).toString().toStdWString();
}

// Looks one level up the Qt parent chain, not at m_pParent. If that parent widget has no control
// bound to it, the message is dropped and 0 returned.
LRESULT UINotifyParent(CWindowsUI_UIControl* control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!control || !control->GetHwnd())
        return 0;
    QWidget* parentWidget = control->GetHwnd()->parentWidget();
    CWindowsUI_UIControl* parent = UIControlFromHwnd(parentWidget);
    if (!parent)
        return 0;
    return parent->OnReflectedMessage(parentWidget, message, wParam, lParam);
}
