#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// What the profit-sharing windows share: the service lock, the icon, the controls they make the
// same way and the refusal of texts that the cloud protocol cannot carry.
namespace settleui {

constexpr ARGB kReadOnlyBack = 0xFFFFFF80;
constexpr ARGB kRed = 0xFFFF0000;

// 1 while the local payment service runs; without a payment-service controller it does not.
int IsServiceRunning();
HICON WindowIcon();
HINSTANCE WindowModule();

// A left-aligned, transparent label fitted to its text.
CWindowsUI_Label* AddLabel(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, const std::wstring& text,
                           int x, int y);
// A bordered edit in "宋体16", 25 high; maxChars 0 leaves the length open.
CWindowsUI_TextEdit* AddEdit(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y, int width,
                             int maxChars);
// A bordered, read-only edit with the light-yellow background.
CWindowsUI_TextEdit* AddReadOnlyEdit(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y,
                                     int width, int maxChars);
// A bordered combo box in "宋体16" with a list 100 high and no selection.
CWindowsUI_ComboBox* AddCombo(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, int x, int y, int width);
CWindowsUI_Button* AddButton(CWindowsUICtrl* ui, CWindowsUI_Window* window, int id, const std::wstring& text,
                             int x, int y, int width, int height);

// The item data of the combo's selection; found 0 without one.
intptr_t SelectedData(CWindowsUI_ComboBox* combo, int& found);

// The first character of text that code page 936 cannot carry or that is among refused; empty
// when there is none.
std::wstring FindRefusedChar(const std::wstring& text, const std::wstring& refused);
// The refusal of such a character: the field's name, "不允许使用字符:" and the character.
std::wstring RefusedCharText(const std::wstring& fieldName, const std::wstring& character);

} // namespace settleui
