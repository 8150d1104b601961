#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class CWindowsUI_ListBox;
struct WINDOWSUI_LISTBOX_STYLE;

// Called when the user changes the selection (never for the program's changes); the result is
// not used.
using WINDOWSUI_LISTBOX_SELCHANGEPROC = int (*)(CWindowsUI_ListBox* list, void* context);

// A bordered single-selection list. Items keep the order of adding and carry one item data value
// each (a number or a pointer).
class CWindowsUI_ListBox : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_ListBox();
    ~CWindowsUI_ListBox() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, WINDOWSUI_LISTBOX_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int AddItem(const std::wstring& text, intptr_t data);
    // The new item takes the old one's place.
    int SetItem(int index, const std::wstring& text, intptr_t data);
    int DeleteItem(int index);
    int GetItem(int index, std::wstring& text, intptr_t& data);
    // -1 clears the selection and answers 0.
    int SetSelection(int index);
    // The selected index, -1 for none (0 when not created).
    int GetSelection();
    int Clear();
    int GetCount();
    using CWindowsUI_WidgetControl::SetFont;
    int SetBorder(int on);
    // Works also before creation.
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnSelChange(WINDOWSUI_LISTBOX_SELCHANGEPROC fn, void* context);
    using CWindowsUI_WidgetControl::SetEnabled;
    using CWindowsUI_WidgetControl::SetVisible;

private:
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nX = 0;
    int m_nY = 0;
    // Set while the program changes the list, so that only the user's changes notify.
    int m_nProgramChange = 0;
    WINDOWSUI_LISTBOX_SELCHANGEPROC m_pOnSelChange = nullptr;
    void* m_pOnSelChangeContext = nullptr;
};
