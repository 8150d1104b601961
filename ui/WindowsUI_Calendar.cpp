/*
 * Wraps Qt's calendar widget as a toolkit control. The selected day is kept in the widget alone:
 * SetDate checks a day and writes it there, and GetDate reads it back, so a day picked by the user
 * is seen as well. Both return 0 until Create has made the widget.
 */
#include "ui/WindowsUI_Calendar.h"

#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUISkinStyles.h"

#include <QCalendarWidget>
#include <QDate>

namespace {
// The cast is unchecked; it holds because Create adopts a QCalendarWidget and nothing else as this
// control's widget.
QCalendarWidget* Calendar(QWidget* widget) {
    return static_cast<QCalendarWidget*>(widget);
}
} // namespace

CWindowsUI_Calendar::CWindowsUI_Calendar() = default;

// Destroy resolves to this class's version here, as the object is already being destroyed.
CWindowsUI_Calendar::~CWindowsUI_Calendar() {
    Destroy();
}

int CWindowsUI_Calendar::Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent,
                                int x, int y, int width, int height, WINDOWSUI_CALENDAR_STYLE* style,
                                CWindowsUICtrl* manager) {
    UI_MARSHAL(Create(id, kind, styleName, parent, x, y, width, height, style, manager));
    m_pStyle = style;
    BeginCreate(id, kind, styleName, manager);

    auto* calendar = new QCalendarWidget(parent);
    calendar->setGridVisible(false);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    AdoptWidget(calendar, x, y, width, height, L"SysMonthCal32");
    EndCreate();
    return 1;
}

int CWindowsUI_Calendar::Destroy() {
    UI_MARSHAL(Destroy());
    DestroyControlWidget();
    m_pStyle = nullptr;
    return 1;
}

// Returning 0 for every message leaves all of them unhandled.
LRESULT CWindowsUI_Calendar::OnReflectedMessage(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

int CWindowsUI_Calendar::SetDate(int year, int month, int day) {
    UI_MARSHAL(SetDate(year, month, day));
    if (!IsCreated()) {
        return 0;
    }
    const QDate date(year, month, day);
    // A refused day leaves the selection as it was. 30 February fails isValid, while 29 February
    // passes in a leap year; a real day must also lie within the widget's own range, both limits
    // included.
    if (!date.isValid() || date < Calendar(m_widget)->minimumDate() ||
        date > Calendar(m_widget)->maximumDate()) {
        return 0;
    }
    Calendar(m_widget)->setSelectedDate(date);
    return 1;
}

// Each pointer may be null if that part is not wanted. When the result is 0, none of the three has
// been written.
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
    // As with the button, the captured references are valid only during this call, and the style
    // must be null or really a calendar record.
    return MakeControl<CWindowsUI_Calendar>(parent, L"Calendar", styleName,
                                            [&](CWindowsUI_Calendar* calendar, HWND parentWindow,
                                                const std::wstring& name, WINDOWSUICONTROLSTYLEHEAD* style) {
                                                calendar->Create(
                                                    id, L"Calendar", name, parentWindow, x, y, width, height,
                                                    static_cast<WINDOWSUI_CALENDAR_STYLE*>(style), this);
                                            });
}
