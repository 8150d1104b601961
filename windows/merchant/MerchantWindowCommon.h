#pragma once

#include "ui/WindowsUITypes.h"

#include <cstdint>
#include <string>

class CWindowsUICtrl;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_TextEdit;
class CWindowsUI_UICollection;
class CWindowsUI_Window;

// What the merchant windows share: the service lock, the banner across the top, the refusal of
// texts that the cloud protocol (code page 936) cannot carry, and owner-only key files.

// The service lock: 1 while the local payment service runs. Without a payment-service controller
// (a console that has none yet) the service counts as not running.
int IsPaymentServiceRunning();

// The program's icon and module (the environment's; the program's own when there is none).
HICON GetWindowIcon();
HINSTANCE GetWindowModule();

// The picture band (resource 140) over the window's width with its white title; the label is
// raised above the picture. 1 when both were made.
int AddWindowBanner(CWindowsUICtrl* manager, CWindowsUI_Window* window, int& id, int width,
                    const std::wstring& title, CWindowsUI_Image*& picture, CWindowsUI_Label*& label);

// The window stacks the picture above the controls made after it: the title is raised again once
// every control is made.
void RaiseBannerTitle(CWindowsUI_Label* title);

// A label in the default font, left-aligned, transparent and fitted to its text.
CWindowsUI_Label* AddFieldLabel(CWindowsUICtrl* manager, CWindowsUI_UICollection* parent, int id,
                                const std::wstring& text, int x, int y);

// A bordered text field in the font "宋体16" taking at most maxChars characters, 25 high.
CWindowsUI_TextEdit* AddFieldEdit(CWindowsUICtrl* manager, CWindowsUI_UICollection* parent, int id, int x,
                                  int y, int width, int maxChars);

// The selected row of a list. inSelChange 1: called from the list's own selection-change
// callback, where the list may not report the new selection yet; its row is then the current one.
int ListSelection(CWindowsUI_ListBox* list, int inSelChange);
// The item data of the selected row (null when none).
intptr_t SelectedListData(CWindowsUI_ListBox* list, int inSelChange, int& index);

// 1 when code page 936 carries every character of the text; else 0 and the first one it cannot.
int IsGbkText(const std::wstring& text, std::wstring& refused);
// The refusal of such a text: the field's name, "不允许使用字符:" and the character.
std::wstring GbkRefusal(const std::wstring& fieldName, const std::wstring& refused);

// The cloud server keeps a merchant's lists (actions, promotions) as one text whose records are
// joined with "#@2#" and whose fields with "#@1#": 1 when the text holds neither, else 0 and the
// separator found.
int IsListFieldText(const std::wstring& text, std::wstring& refused);
// A field's text that may go to the cloud server: the code page 936 check, then the separators.
// 1 when it may; else 0 with the refusal (the field's name, "不允许使用字符:" and what was found).
int CheckStoredText(const std::wstring& fieldName, const std::wstring& text, std::wstring& message);

// Selects the first item (in list order) whose text begins with the text, letter case ignored;
// nothing is selected for an empty text or when no item begins with it. 1 when one was selected.
int SelectComboByPrefix(CWindowsUI_ComboBox* combo, const std::wstring& text);

// Opens a page of the documentation site (the operator's web address, the built-in one when the
// settings have none) with the shell; path begins with "/". 1 when the shell took it.
int OpenDocumentPage(const std::wstring& path);

// Writes the whole file readable by its owner only (created with mode 0600; an existing file is
// truncated and set to 0600 before anything is written). 1 when every byte was written.
int WriteOwnerOnlyFile(const std::wstring& path, const std::string& bytes);
