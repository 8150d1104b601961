#pragma once

#include "ui/WindowsUI_WidgetControl.h"

#include <string>

#include <QPointer>

class CWindowsUICtrl;
class CWindowsUI_FontType;
class CWindowsUI_TextEdit;
struct WINDOWSUI_TEXTEDIT_STYLE;

// Called whenever the text has changed (typed or set); 1 ends the handling of the change.
using WINDOWSUI_TEXTEDIT_CHANGEPROC = int (*)(CWindowsUI_TextEdit* edit, void* context);

// A single-line edit box. The length limit holds for typing only: SetText may set a longer text.
class CWindowsUI_TextEdit : public CWindowsUI_WidgetControl {
public:
    CWindowsUI_TextEdit();
    ~CWindowsUI_TextEdit() override;

    int Create(int id, const std::wstring& kind, const std::wstring& styleName, const std::wstring& text,
               HWND parent, int x, int y, int width, int height, WINDOWSUI_TEXTEDIT_STYLE* style,
               CWindowsUICtrl* manager);
    int Destroy() override;
    LRESULT OnReflectedMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    int SetText(const std::wstring& text);
    std::wstring GetText();
    int SetReadOnly(int on);
    // The most characters the user can type.
    int SetMaxLength(int characters);
    // 1 shows every character as "*".
    int SetPassword(int on);
    int GetPassword(int* on);
    int GetPassword(int& on) { return GetPassword(&on); }
    using CWindowsUI_WidgetControl::SetEnabled;
    using CWindowsUI_WidgetControl::SetFont;
    using CWindowsUI_WidgetControl::SetVisible;
    int SetBorder(int on);
    int SetBackColor(ARGB colour);
    // Works also before creation.
    // User-interface thread only (not marshalled): stores the callback unguarded.
    int SetOnTextChange(WINDOWSUI_TEXTEDIT_CHANGEPROC fn, void* context);

    int GetMaxLength() const { return m_nMaxLength; }
    COLORREF GetBackColor() const { return m_BackColour; }

protected:
    // Redrawn in the new font.
    int OnFontChanged() override;

private:
    void UpdateLook();

    COLORREF m_TextColour = COLORREF(0);
    COLORREF m_BackColour = COLORREF(0x00FFFFFF);
    int m_bPassword = 0;
    int m_bBorder = 0;
    int m_nMaxLength = 0;
    WINDOWSUI_TEXTEDIT_STYLE* m_pStyle = nullptr;
    WINDOWSUI_TEXTEDIT_CHANGEPROC m_pOnChange = nullptr;
    void* m_pOnChangeContext = nullptr;
};
