#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_TEXTAREA_STYLE;

// A multi-line edit box. Its text crosses the interface with "\r\n" line breaks; the length
// limit (a line break counts two) holds for typing and pasting only. Reports no events.
class CWindowsUI_TextArea : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_TextArea();
    ~CWindowsUI_TextArea() override;

    // extraStyle: WS_VSCROLL gives a vertical scroll bar; WS_HSCROLL or ES_AUTOHSCROLL keeps
    // lines unwrapped.
    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, DWORD extraStyle,
               WINDOWSUI_TEXTAREA_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetText(const std::wstring& text);
    std::wstring GetText();
    int SetReadOnly(int on);
    int SetMaxLength(int characters);
    using CWindowsUI_WidgetControl::SetFont;
    using CWindowsUI_WidgetControl::SetVisible;
    int SetBorder(int on);
    int SetBackColor(ARGB colour);

    int GetMaxLength() const { return m_nMaxLength; }

protected:
    // Redrawn in the new font.
    int OnFontChanged() override;

private:
    void UpdateLook();

    WINDOWSUI_TEXTAREA_STYLE* m_pStyle = nullptr;
    COLORREF m_TextColour = COLORREF(0);
    COLORREF m_BackColour = COLORREF(0x00FFFFFF);
    int m_bBorder = 0;
    int m_nMaxLength = 0;
};
