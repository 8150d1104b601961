/*
 * Carries one child widget through a control's life. BeginCreate, AdoptWidget and EndCreate have
 * to run in that order, because EndCreate gives the adopted widget a font from the manager that
 * BeginCreate stored. Attach and Detach then move the widget into and out of a parent, and
 * DestroyControlWidget ends it. The operations return 0 until the created flag is set, and again
 * once the widget is gone, since m_widget is a QPointer that turns null when Qt deletes its
 * widget.
 */
#include "ui/WindowsUI_WidgetControl.h"

#include "ui/ControlHelpers.h"
#include "ui/ProgramChange.h"
#include "ui/UIThread.h"

#include <QWidget>

int CWindowsUI_WidgetControl::Attach(CWindowsUI_UIControl* parent) {
    UI_MARSHAL(Attach(parent));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = 1;
    AttachWidgetTo(m_widget, parent);
    return OnAttached();
}

int CWindowsUI_WidgetControl::Detach() {
    UI_MARSHAL(Detach());
    if (!IsCreated()) {
        return 0;
    }
    // The hook runs while the widget is still in its parent.
    OnDetaching();
    DetachWidgetFromParent(m_widget);
    return 1;
}

int CWindowsUI_WidgetControl::SetEnabled(int enabled) {
    UI_MARSHAL(SetEnabled(enabled));
    if (!IsCreated()) {
        return 0;
    }
    m_bEnabled = enabled;
    m_widget->setEnabled(enabled != 0);
    RepaintParentArea(m_widget);
    return 1;
}

int CWindowsUI_WidgetControl::SetVisible(int visible) {
    UI_MARSHAL(SetVisible(visible));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = visible;
    m_widget->setVisible(visible != 0);
    RepaintParentArea(m_widget);
    return 1;
}

int CWindowsUI_WidgetControl::SetFont(CWindowsUI_FontType* font) {
    UI_MARSHAL(SetFont(font));
    if (!IsCreated()) {
        return 0;
    }
    m_pFont = font;
    ApplyFont(m_widget, font);
    return OnFontChanged();
}

void CWindowsUI_WidgetControl::BeginCreate(int id, const std::wstring& kind, const std::wstring& styleName,
                                           CWindowsUICtrl* manager) {
    m_bVisible = 0;
    m_bEnabled = 1;
    m_pManager = manager;
    SetIdentity(id, kind, styleName);
}

void CWindowsUI_WidgetControl::AdoptWidget(QWidget* widget, int x, int y, int width, int height,
                                           const wchar_t* className) {
    // Hidden first, so that the widget doesn't show until Attach.
    widget->hide();
    widget->setGeometry(x, y, width, height);
    m_widget = widget;
    BindWidget(widget, className);
}

void CWindowsUI_WidgetControl::EndCreate() {
    m_pFont = GetDefaultFont(m_pManager);
    ApplyFont(m_widget, m_pFont);
    m_bCreated = 1;
}

void CWindowsUI_WidgetControl::DestroyControlWidget(int* programChange) {
    // Cleared before the widget goes, so that an operation called by a signal during the deletion
    // returns 0.
    m_bCreated = 0;
    if (programChange != nullptr) {
        CProgramChange change(*programChange);
        DestroyWidget(m_widget);
    } else {
        DestroyWidget(m_widget);
    }
    m_pFont = nullptr;
    m_pManager = nullptr;
}

int CWindowsUI_WidgetControl::OnAttached() {
    return 1;
}

void CWindowsUI_WidgetControl::OnDetaching() {
    m_bVisible = 0;
}

int CWindowsUI_WidgetControl::OnFontChanged() {
    return 1;
}
