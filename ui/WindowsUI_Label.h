#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_LABEL_STYLE;

// A static text. It paints its background colour (unless transparent) and its caption in its
// text colour; a skinned label centres the text vertically. The caption holds at most 254
// characters. Reports no events.
class CWindowsUI_Label : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_Label();
    ~CWindowsUI_Label() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_LABEL_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetText(const std::wstring& text);
    std::wstring GetText();
    // 0 left, 1 centre, 2 right; other values change nothing and answer 1.
    int SetAlign(int align);
    int SetEnabled(int enabled) override;
    using CWindowsUI_WidgetControl::SetVisible;
    int SetFont(CWindowsUI_FontType* font) override;
    int SetTextColor(ARGB colour);
    int SetBackColor(ARGB colour);
    int SetTransparent(int on);
    int SetSize(int width, int height);
    // The measured caption + 2 pixels each way.
    int FitToText();
    int SetDoubleBorder(int on);
    int SetBorder(int on);

    int GetAlign() const { return m_nAlign; }
    ARGB GetTextColor() const { return m_TextColour; }
    ARGB GetBackColor() const { return m_BackColour; }
    int GetTransparent() const { return m_bTransparent; }
    void Paint(QPainter* painter, const QRect& rect);

protected:
    // Repainted once shown.
    int OnAttached() override;

private:
    void Repaint();
    void UpdateFrame();

    std::wstring m_strCaption;
    ARGB m_TextColour = 0xFF000000;
    ARGB m_BackColour = 0xFFFFFFFF;
    int m_bTransparent = 0;
    int m_nAlign = 0;
    int m_bBorder = 0;
    int m_bDoubleBorder = 0;
    WINDOWSUI_LABEL_STYLE* m_pStyle = nullptr;
};
