#include "ui/WindowsUI_Calendar.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"

#include <QCalendarWidget>
#include <QDate>

namespace {
QCalendarWidget* Calendar(QWidget* widget) {
    return static_cast<QCalendarWidget*>(widget);
}
} // namespace

CWindowsUI_Calendar::CWindowsUI_Calendar() = default;

CWindowsUI_Calendar::~CWindowsUI_Calendar() {
    Destroy();
}

int CWindowsUI_Calendar::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                                int x, int y, int width, int height, WINDOWSUI_CALENDAR_STYLE* style,
                                CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    m_bVisible = 0;
    m_bEnabled = 1;
    m_pManager = manager;
    SetIdentity(id, kind, styleName);

    auto* calendar = new QCalendarWidget(parent);
    calendar->hide();
    calendar->setGeometry(x, y, width, height);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_widget = calendar;
    BindWidget(calendar, L"SysMonthCal32");
    m_pFont = GetDefaultFont(manager);
    ApplyFont(calendar, m_pFont);
    m_bCreated = 1;
    return 1;
}

int CWindowsUI_Calendar::Attach(CWindowsUI_UIControl* parent) {
    UI_MARSHAL(Attach(parent));
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = 1;
    AttachWidgetTo(m_widget, parent);
    return 1;
}

int CWindowsUI_Calendar::Detach() {
    UI_MARSHAL(Detach());
    if (!IsCreated()) {
        return 0;
    }
    m_bVisible = 0;
    DetachWidgetFromParent(m_widget);
    return 1;
}

int CWindowsUI_Calendar::Destroy() {
    UI_MARSHAL(Destroy());
    m_bCreated = 0;
    DestroyWidget(m_widget);
    m_pStyle = nullptr;
    m_pFont = nullptr;
    m_pManager = nullptr;
    return 1;
}

LRESULT CWindowsUI_Calendar::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

int CWindowsUI_Calendar::SetFont(CWindowsUI_FontType* font) {
    UI_MARSHAL(SetFont(font));
    if (!IsCreated()) {
        return 0;
    }
    m_pFont = font;
    ApplyFont(m_widget, font);
    return 1;
}

int CWindowsUI_Calendar::SetDate(int year, int month, int day) {
    UI_MARSHAL(SetDate(year, month, day));
    if (!IsCreated()) {
        return 0;
    }
    const QDate date(year, month, day);
    if (!date.isValid() || date < Calendar(m_widget)->minimumDate() ||
        date > Calendar(m_widget)->maximumDate()) {
        return 0;
    }
    Calendar(m_widget)->setSelectedDate(date);
    return 1;
}

int CWindowsUI_Calendar::GetDate(int* year, int* month, int* day) {
    UI_MARSHAL(GetDate(year, month, day));
    if (!IsCreated()) {
        return 0;
    }
    const QDate date = Calendar(m_widget)->selectedDate();
    if (!date.isValid()) {
        return 0;
    }
    if (year) {
        *year = date.year();
    }
    if (month) {
        *month = date.month();
    }
    if (day) {
        *day = date.day();
    }
    return 1;
}

CWindowsUI_Calendar* CWindowsUICtrl::CreateCalendar(CWindowsUI_UIControl* parent, int id,
                                                    const std::wstring& styleName, int x, int y, int width,
                                                    int height) {
    return MakeControl<CWindowsUI_Calendar>(parent, L"Calendar", styleName,
                                            [&](CWindowsUI_Calendar* calendar, HWND parentWindow,
                                                const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                                calendar->Create(
                                                    id, L"Calendar", name, parentWindow, x, y, width, height,
                                                    static_cast<WINDOWSUI_CALENDAR_STYLE*>(style), this);
                                            });
}
