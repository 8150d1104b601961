#pragma once

#include "ui/WindowsUI_UIControl.h"

#include <memory>

class CGDIPlus_FontCtrl;
class CGDIPlus_StringCtrl;
struct WINDOWSUI_FONTTYPE_STYLE;

// A named font of the skin: the widget font (sent to windows and controls), the drawing font and
// a text drawer in black. Windows and controls ask the skin manager for it by style name.
class CWindowsUI_FontType : public CWindowsUI_UIControl {
public:
    CWindowsUI_FontType();
    ~CWindowsUI_FontType() override;

    int Create(const std::wstring& kind, const std::wstring& styleName, WINDOWSUI_FONTTYPE_STYLE* style);
    int Attach(CWindowsUI_UIControl* parent) override;
    int Detach() override;
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The style name of its record; empty when not created.
    std::wstring GetName();
    // The widget font (the system's GDI font): the face that stands for "宋体", the size in pixels.
    HFONT GetGdiFont() const { return m_GdiFont; }
    CGDIPlus_FontCtrl* GetGdiPlusFont() const { return m_pGdiPlusFont.get(); }
    CGDIPlus_StringCtrl* GetTextDrawer() const { return m_pTextDrawer.get(); }
    WINDOWSUI_FONTTYPE_STYLE* GetStyle() const { return m_pStyle; }
    int IsCreated() const { return m_bCreated; }

private:
    std::unique_ptr<CGDIPlus_StringCtrl> m_pTextDrawer;
    int m_bCreated = 0;
    std::unique_ptr<CGDIPlus_FontCtrl> m_pGdiPlusFont;
    WINDOWSUI_FONTTYPE_STYLE* m_pStyle = nullptr;
    HFONT m_GdiFont;
};
