#pragma once

#include "database/MonthRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CWindowsUI_ListView;
class CWindowsUI_Window;

// The record export of the record windows: the rows a window shows as one XHTML 1.0 Transitional
// page in code page 936 holding one bordered table (a header row of the column titles, one row per
// record), saved as ".html" or ".xls" with the same bytes.

// The cells of one list row, from the row's item data.
using RecordExportCells = std::function<std::vector<std::wstring>(intptr_t data)>;

// The text with "&", "<", ">" and the double quote written as character references.
std::wstring EscapeRecordCell(const std::wstring& text);
// The whole page: the header row of the titles (the first cell 80 wide, the others 150) and one
// row per entry of rows, each row followed by a line feed. The cells are escaped here.
std::wstring MakeRecordExportDocument(const std::wstring& title, const std::vector<std::wstring>& titles,
                                      const std::vector<std::vector<std::wstring>>& rows);
// The page in code page 936; a character that code page 936 cannot carry is written as the
// character reference "&#N;" of its code point, so the page keeps it.
std::string EncodeRecordExportDocument(const std::wstring& document);
// The export of a window's list: nothing for an empty list; else the save dialog ("选择保存位置",
// web page or report) over the window, and the page of the rows that carry data written to the
// chosen file. A file that cannot be written is reported with its path. 1 when written (or
// nothing to do), 0 when cancelled or the write failed.
int ExportRecordList(CWindowsUI_ListView* list, CWindowsUI_Window* window, const std::wstring& title,
                     const std::vector<std::wstring>& titles, const RecordExportCells& cells);

// The trade records' export: its title, its 17 column titles and one trade's cells.
inline constexpr const wchar_t* kTradeExportTitle = L"交易记录";
const std::vector<std::wstring>& GetTradeExportTitles();
std::vector<std::wstring> GetTradeExportCells(const TradeInfoRecord& trade);
