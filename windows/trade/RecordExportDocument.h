#pragma once

#include <functional>
#include <string>
#include <vector>

class CWindowsUI_ListView;
class CWindowsUI_Window;

// One column of a record export: its title and, per record (a list row's item data), its cell
// text.
struct RecordExportColumn {
    std::wstring title;
    std::function<std::wstring(const void* record)> cell;
};

// The record export document of the record windows: one XHTML 1.0 Transitional page in code page
// 936 holding one bordered table, a header row with the column titles (the first 80 pixels wide,
// the others 150) and one row per record. Saved as ".html" or ".xls" with the same bytes.
class CRecordExportDocument {
public:
    // The page as wide text. Cell texts are escaped; titles are the windows' fixed texts.
    static std::wstring Build(const std::wstring& title, const std::vector<std::wstring>& columnTitles,
                              const std::vector<std::vector<std::wstring>>& rows);
    // "&", "<", ">" and the double quote as character references.
    static std::wstring EscapeCell(const std::wstring& text);
    // The page in code page 936; a character the code page cannot carry is written as a numeric
    // character reference, so that nothing of a record is lost.
    static std::string Encode(const std::wstring& document);

    // The export of a record window: nothing for an empty list; otherwise the save dialog, then the
    // document of the list's rows (rows without a record are skipped) written to the chosen file,
    // replacing it. 1 when saved or cancelled; 0 (after a message) when the file cannot be written.
    static int ExportList(CWindowsUI_ListView* list, CWindowsUI_Window* owner, const std::wstring& title,
                          const std::vector<RecordExportColumn>& columns);
};
