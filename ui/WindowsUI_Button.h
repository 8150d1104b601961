#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QFont>
#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_FontType;
struct WINDOWSUI_BUTTON_STYLE;

// Called after each click (on the release of the mouse button over the button); the result is
// not used.
using WINDOWSUI_BUTTON_CLICKPROC = int (*)(CWindowsUI_Button* button, void* context);

// A push button. With a skin style it is drawn from the atlas pieces of its state (normal, hot,
// pressed, disabled) with its caption on top; without one it is a plain button.
class CWindowsUI_Button : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_Button();
    ~CWindowsUI_Button() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_BUTTON_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnClick(WINDOWSUI_BUTTON_CLICKPROC fn, void* context);
    using CWindowsUI_WidgetControl::SetEnabled;
    using CWindowsUI_WidgetControl::SetVisible;
    // The widget font; the skinned caption keeps the font of its creation.
    using CWindowsUI_WidgetControl::SetFont;
    // Caption colour of the skinned drawing; no repaint. User-interface thread only (not marshalled).
    int SetTextColor(ARGB colour);
    int SetSize(int width, int height);
    // A skinned button takes the size of its normal piece; always 1.
    int FitToSkin();
    std::wstring GetText();
    int SetText(const std::wstring& text);

    // Draw state: 1 hot, 2 pressed, 3 released, 4 normal.
    int GetDrawState() const { return m_nDrawState; }
    // Paints the skinned button (used by its widget).
    void PaintSkin(QPainter* painter, const QRect& rect);
    void SetDrawState(int state);

protected:
    // Shown and hidden with a repaint of the area under it.
    int OnAttached() override;
    void OnDetaching() override;
    int OnFontChanged() override;

private:
    // A piece that holds an icon: the icon at its own width beside the caption, never under it.
    void PaintIconAndCaption(QPainter* painter, const QRect& rect, const WINDOWSUI_SKINRECT& piece,
                             int iconLeft, int iconRight);

    std::wstring m_strCaption;
    ARGB m_CaptionColour = 0xFF000000;
    int m_nDrawState = 4;
    WINDOWSUI_BUTTON_STYLE* m_pStyle = nullptr;
    QFont m_CaptionFont;
    WINDOWSUI_BUTTON_CLICKPROC m_pOnClick = nullptr;
    void* m_pOnClickContext = nullptr;
};
