#pragma once

#include "ui/WindowsUITypes.h"

#include <string>

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_UICollection;
class CWindowsUI_Window;
class IMainWindowInterface;

// The steps that the settings windows share: the skin manager and icon of the installed
// application objects, the plain window every console window is, its header band, labelled rows,
// and showing a window modally (raised when it is already shown). User-interface thread only.

constexpr ARGB kSettingsWhite = 0xFFFFFFFF;
constexpr ARGB kSettingsBlack = 0xFF000000;
constexpr ARGB kSettingsRed = 0xFFFF0000;
constexpr ARGB kSettingsOrange = 0xFFFF8000;
constexpr ARGB kSettingsLightYellow = 0xFFFFFF80;

// The installed skin manager (null when none is installed).
CWindowsUICtrl* SettingsSkin();
// The application icon: the environment's, else the program's icon resource.
HICON SettingsAppIcon();
// The main window's toolkit window (null without a main window).
CWindowsUI_Window* SettingsOwnerWindow(IMainWindowInterface* mainWindow);

// A hidden plain window with the application icon, no minimise or maximise box and a sizing
// frame, as every console window; null when the skin manager cannot make it.
CWindowsUI_Window* CreateSettingsWindow(int id, const std::wstring& caption, CWindowsUI_Window* owner,
                                        int width, int height);
// The header band (picture resource 140 stretched over 500 × 80) and its white heading in "宋体24B",
// left-aligned and fitted, centred on the band; the window stacks its first controls on top, so
// the caller raises the heading once every control is added. 1 when both were made.
int AddHeaderBand(CWindowsUI_Window* window, int& id, const std::wstring& heading, CWindowsUI_Image** band,
                  CWindowsUI_Label** label);
// A left-aligned, transparent label fitted to its text with its middle on rowCentre.
CWindowsUI_Label* AddRowLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                              int rowCentre);
// A bordered edit in "宋体16" with its middle on rowCentre.
CWindowsUI_TextEdit* AddRowEdit(CWindowsUI_UICollection* parent, int id, int x, int rowCentre, int width,
                                int maxLength);
// A read-only edit with the light-yellow background of the value fields.
int MakeValueField(CWindowsUI_TextEdit* edit);
// A bordered combo box in "宋体16" with the list height 100, its middle on rowCentre.
CWindowsUI_ComboBox* AddRowCombo(CWindowsUI_UICollection* parent, int id, int x, int rowCentre, int width);
// A "BlueButton" with its middle on rowCentre.
CWindowsUI_Button* AddRowButton(CWindowsUI_UICollection* parent, int id, const std::wstring& caption, int x,
                                int rowCentre, int width, int height);
// The right edge of a control (x + width).
int RightOf(HWND control);
// Moves a control so that its middle lies on rowCentre, keeping its left edge.
void CentreOnRow(HWND control, int rowCentre);

// Centres the window and runs it modally; a window whose loop runs already is raised instead.
// 1 when the window was shown or raised.
int ShowSettingsWindow(CWindowsUI_Window* window);

// 1 when every character of the text has a code page 936 form (an empty text passes).
int IsCodePage936Text(const std::wstring& text);
