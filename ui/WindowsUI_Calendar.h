#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_CALENDAR_STYLE;

// A month calendar with one selected day (today until another is set or picked). Reports no
// events.
class CWindowsUI_Calendar : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_Calendar();
    ~CWindowsUI_Calendar() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, WINDOWSUI_CALENDAR_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    using CWindowsUI_WidgetControl::SetFont;
    // 0 for a day that does not exist.
    int SetDate(int year, int month, int day);
    int GetDate(int* year, int* month, int* day);

private:
    WINDOWSUI_CALENDAR_STYLE* m_pStyle = nullptr;
};
