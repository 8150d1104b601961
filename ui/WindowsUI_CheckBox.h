#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QFont>
#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_CHECKBOX_STYLE;

// A check box. A click toggles it when the mouse button is released; it reports no event, the
// window reads it with GetCheck. With a skin style its mark is drawn from the atlas.
class CWindowsUI_CheckBox : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_CheckBox();
    ~CWindowsUI_CheckBox() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_CHECKBOX_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // 1 checks, any other value clears.
    int SetCheck(int checked);
    // 1 when checked, else 0.
    int GetCheck();
    using CWindowsUI_WidgetControl::SetEnabled;
    int SetTextColor(ARGB colour);
    std::wstring GetText();
    int SetText(const std::wstring& text);

    int GetDrawState() const { return m_nDrawState; }
    void PaintSkin(QPainter* painter, const QRect& rect);
    void SetDrawState(int state);
    void OnToggled(bool checked);

private:
    int m_nCheck = 0;
    std::wstring m_strCaption;
    ARGB m_CaptionColour = 0xFF000000;
    int m_nDrawState = 4;
    WINDOWSUI_CHECKBOX_STYLE* m_pStyle = nullptr;
    QFont m_CaptionFont;
};
