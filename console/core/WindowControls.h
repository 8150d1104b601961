#pragma once

#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <string>

class CWindowsUICtrl;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_ListView;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_UICollection;
class CWindowsUI_Window;

// What every console window is built from: the installed skin, the program's icon and resources,
// the service lock, a window framed the way all of them are, the blue banner across its top, and
// the labels, edits, combo boxes and buttons of its forms. User-interface thread only.

inline constexpr ARGB kWindowWhite = 0xFFFFFFFF;
inline constexpr ARGB kWindowBlack = 0xFF000000;
inline constexpr ARGB kWindowRed = 0xFFFF0000;
inline constexpr ARGB kWindowOrange = 0xFFFF8000;
// The background of a field that shows a value the user cannot change.
inline constexpr ARGB kValueFieldColour = 0xFFFFFF80;
inline constexpr int kWindowBannerHeight = 80;

// The installed skin manager (null when none is installed).
CWindowsUICtrl* ConsoleSkin();
// The application icon: the environment's, else the program's own icon resource.
HICON ConsoleAppIcon();
// The module the pictures are read from: the environment's, else the program's.
HINSTANCE ConsoleModule();
// The service lock: 1 while the local payment service runs. Without a payment-service controller
// the service counts as not running.
int IsPaymentServiceRunning();

// A console window: the skin's plain window with the application icon and neither minimise nor
// maximise box; fixedSize as the toolkit takes it. Null (and nothing left behind) when there is no
// skin or the window could not be made.
CWindowsUI_Window* CreateConsoleWindow(int id, const std::wstring& caption, CWindowsUI_Window* owner,
                                       int width, int height, int fixedSize = 0);

// The picture band (resource 140, bandWidth wide, kWindowBannerHeight high) and its white title,
// centred on the band and raised above it. 1 when both were made; ids are taken from id onward.
int AddWindowBanner(CWindowsUI_Window* window, int& id, int bandWidth, const std::wstring& title,
                    CWindowsUI_Image** picture = nullptr, CWindowsUI_Label** label = nullptr);
// The window stacks the band above the controls made after it: a title is raised again once every
// control is made.
void RaiseBannerTitle(CWindowsUI_Label* title);

// A label in the default font, left-aligned, transparent and fitted to its text, its top at y.
CWindowsUI_Label* AddLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x, int y);
// The same, centred on the row whose middle is rowCentre.
CWindowsUI_Label* AddRowLabel(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                              int rowCentre);
// A bordered edit in 宋体16; maxLength 0 leaves the toolkit's limit.
CWindowsUI_TextEdit* AddEdit(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                             int maxLength = 0);
// Makes an edit a value field: read-only on kValueFieldColour. 1 when there was an edit.
int MakeValueField(CWindowsUI_TextEdit* edit);
// A bordered combo box in 宋体16 with nothing chosen; its list drops dropHeight pixels.
CWindowsUI_ComboBox* AddCombo(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                              int dropHeight = 100);
// A blue button; onClick may be null.
CWindowsUI_Button* AddButton(CWindowsUI_UICollection* parent, int id, const std::wstring& caption, int x,
                             int y, int width, int height,
                             int (*onClick)(CWindowsUI_Button*, void*) = nullptr, void* context = nullptr);

// The right edge of a control (0 for none), and a control moved so that its middle is rowCentre.
int RightOf(HWND control);
void CentreOnRow(HWND control, int rowCentre);
// The width a control has now (0 for none).
int ControlWidth(HWND control);

// Shows a window modally in the middle of the screen; one already shown is raised instead. 0 for
// no window.
int ShowConsoleWindow(CWindowsUI_Window* window);

// The chosen row of a list: inSelChange also counts the row a selection change is moving to.
int ListSelection(CWindowsUI_ListBox* list, int inSelChange);
// The data of that row (0 and index -1 when none is chosen).
intptr_t SelectedListData(CWindowsUI_ListBox* list, int inSelChange, int& index);
// The data of the chosen combo item; found says whether one is chosen.
intptr_t SelectedComboData(CWindowsUI_ComboBox* combo, int& found);

// The cloud and the database carry texts in code page 936: 1 when all of text fits (an empty text
// does; a zero character, which would cut the text short on its way out, does not).
int IsCodePage936Text(const std::wstring& text);
// The first character of text that code page 936 cannot carry or that refused names; empty when
// there is none.
std::wstring FindRefusedCharacter(const std::wstring& text, const std::wstring& refused = std::wstring());
// "<fieldName>不允许使用字符:<character>".
std::wstring RefusedCharacterText(const std::wstring& fieldName, const std::wstring& character);

// A bordered list view with grid lines, whole-row selection and movable column headers.
CWindowsUI_ListView* AddRecordList(CWindowsUI_UICollection* parent, int id, int extraStyle, int x, int y,
                                   int width, int height);

// A bordered text area with the toolkit's extra style, in 宋体16 unless formFont is 0; valueField 1
// makes it read-only on kValueFieldColour.
CWindowsUI_TextArea* AddTextArea(CWindowsUI_UICollection* parent, int id, int x, int y, int width, int height,
                                 int extraStyle = 0, int valueField = 0, int formFont = 1);
