#pragma once

#include "ui/WindowsUI_UICollection.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
struct WINDOWSUI_GROUPBOX_STYLE;

// A group frame that holds controls of its own: they are added with AddControl as to a window,
// and the group box passes their notifications back to them as a window does.
class CWindowsUI_GroupBox : public CWindowsUI_UICollection {
public:
    CWindowsUI_GroupBox();
    ~CWindowsUI_GroupBox() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_GROUPBOX_STYLE* style,
               CWindowsUICtrl* manager);
    int Attach(CWindowsUI_UIControl* parent) override;
    int Detach() override;
    int Destroy() override;
    // Messages of the controls inside (their clicks, changes and notifications) and about the
    // group box itself.
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetVisible(int visible);
    int SetFont(CWindowsUI_FontType* font);

    int IsCreated() const { return m_bCreated && m_widget; }

private:
    int m_bCreated = 0;
    CWindowsUICtrl* m_pManager = nullptr;
    QPointer<QWidget> m_widget;
    int m_bVisible = 0;
    int m_bEnabled = 1;
    std::wstring m_strCaption;
    CWindowsUI_FontType* m_pFont = nullptr;
};
