#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_ImageList;
class CWindowsUI_ListView;
struct WINDOWSUI_LISTVIEW_STYLE;

// Called when a row becomes selected and focused (the kept selection is updated first).
using WINDOWSUI_LISTVIEW_SELCHANGEPROC = void (*)(CWindowsUI_ListView* list, int item, void* context);
// Called on a double click in the list while a row is selected, with that row; other than 0 ends
// the double click's handling.
using WINDOWSUI_LISTVIEW_DBLCLICKPROC = int (*)(CWindowsUI_ListView* list, int selected, void* context);

// The notification of a changed row (LVN_ITEMCHANGED), as the list view sends it to its parent.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
};
enum : UINT {
    LVIF_STATE = 0x0008,
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
};

// A report list of rows with columns, one selected row at most. The list view keeps the row that
// last became selected (GetSelection); losing the selection does not clear it, deleting that row
// or clearing the list does. Item data holds a number or a pointer. Rows have one fixed height.
class CWindowsUI_ListView : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_ListView();
    ~CWindowsUI_ListView() override;

    // extraStyle: LVS_REPORT (the only view used).
    int Create(int id, const std::wstring& kind, const std::wstring& styleName, int extraStyle, HWND parent,
               int x, int y, int width, int height, WINDOWSUI_LISTVIEW_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    // LVN_ITEMCHANGED from its parent: a row that became selected and focused.
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // kind 0 normal, 1 small, 2 state pictures; the list stays its creator's.
    int SetImageList(CWindowsUI_ImageList* list, int kind);
    // subItem -1: none. outIndex: the new column's index.
    int InsertColumn(int index, const std::wstring& title, int width, int subItem, int* outIndex);
    int InsertColumn(int index, const std::wstring& title, int width, int subItem, int& outIndex) {
        return InsertColumn(index, title, width, subItem, &outIndex);
    }
    // image -1: no picture. outIndex: the new row's index.
    int InsertItem(int index, const std::wstring& text, int* outIndex, int image, LPARAM data);
    int InsertItem(int index, const std::wstring& text, int& outIndex, int image, LPARAM data) {
        return InsertItem(index, text, &outIndex, image, data);
    }
    int SetItemText(int index, int subItem, const std::wstring& text);
    // The first column's text (at most 299 characters), data and picture; "", 0, -1 for no row.
    int GetItem(int index, std::wstring& text, intptr_t& data, int& image);
    std::wstring GetItemText(int index, int subItem);
    int DeleteItem(int index);
    int Clear();
    int GetCount();
    int GetSelection();
    int SetGridLines(int on);
    int SetFullRowSelect(int on);
    int SetHeaderDragDrop(int on);
    // The two callback setters: user-interface thread only (not marshalled), stored unguarded.
    int SetOnSelChange(WINDOWSUI_LISTVIEW_SELCHANGEPROC fn, void* context);
    // Works also before creation.
    int SetOnDoubleClick(WINDOWSUI_LISTVIEW_DBLCLICKPROC fn, void* context);
    int SetBorder(int on);
    using CWindowsUI_WidgetControl::SetVisible;

    int GetColumnCount() const { return m_nColumns; }
    int GetGridLines() const { return m_bGridLines; }
    // The widget's double click (answers whether it was consumed) and row changes.
    bool OnDoubleClick();
    void OnRowStateChanged();

private:
    WINDOWSUI_LISTVIEW_STYLE* m_pStyle = nullptr;
    int m_nSelection = -1;
    int m_nNotifiedRow = -1;
    int m_nColumns = 0;
    int m_bGridLines = 0;
    int m_nProgramChange = 0;
    CWindowsUI_ImageList* m_pImageLists[3] = {nullptr, nullptr, nullptr};
    WINDOWSUI_LISTVIEW_SELCHANGEPROC m_pOnSelChange = nullptr;
    void* m_pOnSelChangeContext = nullptr;
    WINDOWSUI_LISTVIEW_DBLCLICKPROC m_pOnDoubleClick = nullptr;
    void* m_pOnDoubleClickContext = nullptr;
};
