#pragma once

#include "foundation/WinTypes.h"
#include "ui/WindowsUITypes.h"

#include <string>

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// How the trade windows make their controls: labels fitted to their text, bordered edits and combo
// boxes in the font "宋体16", read-only value fields on a light-yellow background.

inline constexpr ARGB kValueFieldColour = 0xFFFFFF80;

// The skin manager and the application icon of the installed application objects.
CWindowsUICtrl* GetTradeSkinManager();
HICON GetTradeAppIcon();

// A console dialog: the caption, client size and owner, the application icon, no minimise or
// maximise box, fixed size off; null when it cannot be made.
CWindowsUI_Window* CreateTradeDialog(CWindowsUICtrl* manager, int id, const std::wstring& caption,
                                     CWindowsUI_Window* owner, int width, int height);
// A left-aligned, transparent "VistaLabel" fitted to its text, its middle on the row's middle.
CWindowsUI_Label* CreateTradeLabel(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id,
                                   const std::wstring& text, int x, int rowCentre);
// A bordered "VistaTextEdit" in "宋体16"; readOnly 1 makes it a value field (read-only, light yellow).
CWindowsUI_TextEdit* CreateTradeEdit(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id, int x, int y,
                                     int width, int height, int readOnly, int maxLength);
// A bordered "VistaComboBox" in "宋体16" with that drop height and no selection.
CWindowsUI_ComboBox* CreateTradeCombo(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id, int x,
                                      int y, int width, int dropHeight);
// A "BlueButton" with its click handler.
CWindowsUI_Button* CreateTradeButton(CWindowsUICtrl* manager, CWindowsUI_Window* window, int id,
                                     const std::wstring& text, int x, int y, int width, int height,
                                     int (*onClick)(CWindowsUI_Button*, void*), void* context);
// The width of a made control's widget.
int GetTradeControlWidth(CWindowsUI_Label* label);
