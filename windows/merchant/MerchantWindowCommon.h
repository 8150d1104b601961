#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

class CMerchantInfo;
class CWindowsUI_Button;
class CWindowsUI_ComboBox;
class CWindowsUI_Image;
class CWindowsUI_ImageList;
class CWindowsUI_Label;
class CWindowsUI_ListBox;
class CWindowsUI_ListView;
class CWindowsUI_OptionButton;
class CWindowsUI_TextArea;
class CWindowsUI_UICollection;
class CWindowsUI_Window;

// What the merchant windows share beyond the console's window-building steps (WindowControls.h):
// the service lock's notice, the controls only they use (the dialogs' corner picture, the status
// options, the lists of merchants, products, actions and promotions, the text areas), the refusal
// of texts the cloud server's lists cannot carry, the combo search by prefix, the documentation
// pages, and owner-only key files. User-interface thread only, except for the texts and the files.

// The service lock's notice: the text in red, hidden until the lock is shown.
CWindowsUI_Label* AddServiceNotice(CWindowsUI_UICollection* parent, int id, const std::wstring& text, int x,
                                   int y);
// Shows the service lock on a window: while the local payment service runs the notice shows and the
// buttons that change records are hidden, else the other way round. The lock (1 while it runs).
int ShowServiceLock(CWindowsUI_Label* notice, std::initializer_list<CWindowsUI_Button*> buttons);

// The picture in a dialog's top-left corner: 64 by 64 at 15,15, borderless, read from the program's
// resources.
CWindowsUI_Image* AddDialogPicture(CWindowsUI_Window* window, int id, unsigned resource);

// The two option buttons of a status row, 80 by 30 and 90 apart from x, flat and unchecked; ids id
// and id + 1 (id moves past them). group 1 makes the pair one group. 1 when both were made.
int AddStatusOptions(CWindowsUI_UICollection* parent, int& id, const wchar_t* firstText,
                     const wchar_t* secondText, int x, int y, int group, CWindowsUI_OptionButton*& first,
                     CWindowsUI_OptionButton*& second);

// A list of names in 宋体16 whose selection changes call onSelChange.
CWindowsUI_ListBox* AddNameList(CWindowsUI_Window* window, int id, int x, int y, int width, int height,
                                int (*onSelChange)(CWindowsUI_ListBox*, void*), void* context);

// Adds the merchant's products to a name list, one row a product with the product as its data. 0 when
// the merchant's products could not be read; else 1, and loaded says whether the cloud server gave
// the list (a list it did not give is not a merchant without products).
int AddProductRows(CWindowsUI_ListBox* list, CMerchantInfo* merchant, int& loaded);

// A column of a report list: its title and width.
struct ReportColumn {
    const wchar_t* title;
    int width;
};
// A report list with icons (the window keeps the image list): one row a record, full-row selection,
// grid lines, columns the user may move, bordered.
CWindowsUI_ListView* AddReportList(CWindowsUI_Window* window, int id, int x, int y, int width, int height,
                                   CWindowsUI_ImageList* icons, const ReportColumn* columns, int columnCount);
// The item data of a report list's row (0 when the row has none).
intptr_t ReportRowData(CWindowsUI_ListView* list, int row);
// The row whose item data is data; -1 when no row holds it.
int FindReportRow(CWindowsUI_ListView* list, intptr_t data);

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
