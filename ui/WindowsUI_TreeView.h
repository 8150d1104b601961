#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class CWindowsUI_ImageList;
class QTreeWidgetItem;
struct WINDOWSUI_TREEVIEW_STYLE;

// A tree item.
using HTREEITEM = QTreeWidgetItem*;

// A tree with lines and buttons. Visible from its creation; reports no events.
class CWindowsUI_TreeView : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_TreeView();
    ~CWindowsUI_TreeView() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, WINDOWSUI_TREEVIEW_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    using CWindowsUI_WidgetControl::SetFont;
    using CWindowsUI_WidgetControl::SetVisible;
    int SetBorder(int on);
    // 1 shows the kept background colour, else the system's; works also before creation.
    int SetBackColorEnabled(int on);
    int SetBackColor(COLORREF colour);
    // kind 0 normal, 2 state pictures.
    int SetImageList(CWindowsUI_ImageList* list, int kind);
    // parent null: a top item; first 1 puts it before its siblings. image and selectedImage -1:
    // none.
    int InsertItem(HTREEITEM parent, const std::wstring& text, int first, HTREEITEM* out, int image,
                   int selectedImage, LPARAM data);
    int Clear();

    int GetItemCount();

protected:
    // Shown and hidden with a repaint of the area under it.
    int OnAttached() override;
    void OnDetaching() override;

private:
    void ApplyBackColor();

    ARGB m_TextColour = 0xFF000000;
    int m_bBackColorEnabled = 0;
    COLORREF m_BackColour = COLORREF(0x00FFFFFF);
    WINDOWSUI_TREEVIEW_STYLE* m_pStyle = nullptr;
    CWindowsUI_ImageList* m_pImageLists[2] = {nullptr, nullptr};
};
