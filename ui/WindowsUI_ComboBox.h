#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_ComboBox;
class CWindowsUI_FontType;
struct WINDOWSUI_COMBOBOX_STYLE;

// Called when the user picks an item (never for SetSelection or the other program changes); the
// result is not used.
using WINDOWSUI_COMBOBOX_SELCHANGEPROC = int (*)(CWindowsUI_ComboBox* combo, void* context);

// A drop-down list without typing. Items keep the order of adding and carry one item data value
// each (a number or a pointer). A new box selects nothing until an item is selected.
class CWindowsUI_ComboBox : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_ComboBox();
    ~CWindowsUI_ComboBox() override;

    // height: the height of the box with its opened list.
    int Create(int id, const std::wstring& kind, const std::wstring& styleName, HWND parent, int x, int y,
               int width, int height, WINDOWSUI_COMBOBOX_STYLE* style, CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int AddItem(const std::wstring& text, intptr_t data);
    int GetItem(int index, std::wstring& text, intptr_t& data);
    // The selected index, -1 for none (0 when not created).
    int GetSelection();
    // -1 clears the selection and answers 0.
    int SetSelection(int index);
    int SelectByData(intptr_t data);
    // The first item whose text contains the text.
    int SelectByText(const std::wstring& text);
    // The first item, after the first and wrapping round to it, whose text begins with the text
    // (letter case ignored).
    int SelectByPrefix(const std::wstring& text);
    std::wstring GetText();
    int GetCount();
    int Clear();
    int SetDropHeight(int height);
    using CWindowsUI_WidgetControl::SetFont;
    int SetBackColor(ARGB colour);
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnSelChange(WINDOWSUI_COMBOBOX_SELCHANGEPROC fn, void* context);
    using CWindowsUI_WidgetControl::SetEnabled;
    using CWindowsUI_WidgetControl::SetVisible;
    int SetBorder(int on);

    int GetDropHeight() const { return m_nHeight; }

protected:
    // The drop-down keeps its height in rows of the new font.
    int OnFontChanged() override;

private:
    void UpdateLook();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nX = 0;
    int m_nY = 0;
    int m_bBorder = 1;
    COLORREF m_BackColour = COLORREF(0x00FFFFFF);
    COLORREF m_TextColour = COLORREF(0);
    WINDOWSUI_COMBOBOX_SELCHANGEPROC m_pOnSelChange = nullptr;
    void* m_pOnSelChangeContext = nullptr;
};
