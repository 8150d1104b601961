#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
struct WINDOWSUI_PROGRESS_STYLE;

// A progress bar. With a skin style the filled part is the atlas's surface bar and the rest its
// background bar.
class CWindowsUI_Progress : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_Progress();
    ~CWindowsUI_Progress() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, int maximum, int position, WINDOWSUI_PROGRESS_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetVisible(int visible) override;
    // The position is kept between 0 and the maximum.
    int SetPos(int position);

    int GetPos() const { return m_nPosition; }
    int GetMaximum() const { return m_nMaximum; }
    // The width of the surface bar for a widget of that width.
    int GetFilledWidth(int width) const;
    void PaintSkin(QPainter* painter, const QRect& rect);
    int IsSkinned() const { return m_pStyle != nullptr; }

protected:
    // Redrawn once shown.
    int OnAttached() override;

private:
    int m_nMaximum = 100;
    int m_nPosition = 0;
    WINDOWSUI_PROGRESS_STYLE* m_pStyle = nullptr;
};
