#pragma once

#include "ui/WindowsUI_UIControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_CALENDAR_STYLE;

// A month calendar with one selected day (today until another is set or picked). Reports no
// events.
class CWindowsUI_Calendar : public CWindowsUI_UIControl {
public:
    CWindowsUI_Calendar();
    ~CWindowsUI_Calendar() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, WINDOWSUI_CALENDAR_STYLE* style, CWindowsUICtrl* manager);
    int Attach(CWindowsUI_UIControl* parent) override;
    int Detach() override;
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetFont(CWindowsUI_FontType* font);
    // 0 for a day that does not exist.
    int SetDate(int year, int month, int day);
    int GetDate(int* year, int* month, int* day);

    int IsCreated() const { return m_bCreated && m_widget; }

private:
    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    QPointer<QWidget> m_widget;
    CWindowsUI_FontType* m_pFont = nullptr;
    int m_bVisible = 0;
    int m_bEnabled = 1;
    WINDOWSUI_CALENDAR_STYLE* m_pStyle = nullptr;
};
