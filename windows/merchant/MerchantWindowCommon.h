#pragma once

#include <string>

class CWindowsUI_ComboBox;

// What the merchant windows share beyond the console's window-building steps: the refusal of texts
// the cloud server's lists cannot carry, the combo search by prefix, the documentation pages, and
// owner-only key files.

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
