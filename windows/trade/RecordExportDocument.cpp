/*
 * Saves the records behind a list view as a single HTML table page. ExportList drives the work: it
 * asks for a path, lets each column's function turn a record into cell texts, then passes the
 * result through Build for the markup and Encode for the bytes before writing the file. The steps
 * share no stored state, so Build and Encode can also be used on their own.
 */
#include "windows/trade/RecordExportDocument.h"

#include "foundation/FileHelpers.h"
#include "foundation/TextHelpers.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

const wchar_t* const kSaveCaption = L"选择保存位置";
const wchar_t* const kSaveFilter = L"页面文件(*.html)|*.html|报表文件(*.xls)|*.xls";
const wchar_t* const kWriteFailed = L"文件保存失败,请检查保存位置后重试!";
const wchar_t* const kMessageCaption = L"信息";

// The charset declared here has to agree with the bytes Encode produces; change one only together
// with the other.
const wchar_t* const kPageHead =
    L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\"><html>\t<head>\t"
    L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\t<title>";
const wchar_t* const kPageBody = L"</title>\t</head>\t<body>\t\t<table border=\"1\">";
const wchar_t* const kPageTail = L"</table>\t</body></html>";

} // namespace

std::wstring CRecordExportDocument::EscapeCell(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t ch : text) {
        // Each source character is replaced once, in a single pass, so the "&" of an inserted
        // reference is not escaped again: "a<b&c" becomes "a&lt;b&amp;c".
        switch (ch) {
        case L'&':
            escaped += L"&amp;";
            break;
        case L'<':
            escaped += L"&lt;";
            break;
        case L'>':
            escaped += L"&gt;";
            break;
        case L'"':
            escaped += L"&quot;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

// Only the cells go through EscapeCell. The page title and column titles are inserted as they are,
// so callers must pass texts without markup characters.
std::wstring CRecordExportDocument::Build(const std::wstring& title,
                                          const std::vector<std::wstring>& columnTitles,
                                          const std::vector<std::vector<std::wstring>>& rows) {
    // The rows go between the fixed parts of the page; no placeholder is searched in record texts.
    std::wstring table = L"<tr>";
    for (size_t i = 0; i < columnTitles.size(); ++i)
        table += (i == 0 ? L"<td width=\"80\">" : L"<td width=\"150\">") + columnTitles[i] + L"</td>";
    table += L"</tr>\n";
    for (const std::vector<std::wstring>& row : rows) {
        table += L"<tr>";
        for (const std::wstring& cell : row)
            table += L"<td>" + EscapeCell(cell) + L"</td>";
        table += L"</tr>\n";
    }
    return kPageHead + title + kPageBody + table + kPageTail;
}

std::string CRecordExportDocument::Encode(const std::wstring& document) {
    std::string bytes = WideToNarrow(document);
    // An empty result for a non-empty page means the conversion as a whole failed; only then is
    // the page converted character by character.
    if (!bytes.empty() || document.empty())
        return bytes;
    for (wchar_t ch : document) {
        std::string one = WideToNarrow(std::wstring(1, ch));
        // A character that converts to nothing is written by its code, for example 3585 as
        // "&#3585;". This happens after Build, so EscapeCell does not touch the "&" of the
        // reference.
        if (one.empty())
            one = "&#" + std::to_string(static_cast<unsigned long>(ch)) + ";";
        bytes += one;
    }
    return bytes;
}

int CRecordExportDocument::ExportList(CWindowsUI_ListView* list, CWindowsUI_Window* owner,
                                      const std::wstring& title,
                                      const std::vector<RecordExportColumn>& columns) {
    if (list == nullptr || list->GetCount() == 0)
        return 1;
    HWND ownerWindow = owner != nullptr ? owner->GetHwnd() : nullptr;
    std::wstring path, extension;
    if (!SelectSaveFile(ownerWindow, kSaveCaption, L"", kSaveFilter, path, extension))
        return 1;
    std::vector<std::wstring> titles;
    for (const RecordExportColumn& column : columns)
        titles.push_back(column.title);
    std::vector<std::vector<std::wstring>> rows;
    const int count = list->GetCount();
    for (int index = 0; index < count; ++index) {
        std::wstring text;
        intptr_t data = 0;
        int image = 0;
        // The item data is the record's address and is handed straight to the column functions, so
        // a row holding 0 must not reach them.
        if (!list->GetItem(index, text, data, image) || data == 0)
            continue;
        std::vector<std::wstring> cells;
        for (const RecordExportColumn& column : columns)
            cells.push_back(column.cell(reinterpret_cast<const void*>(data)));
        rows.push_back(std::move(cells));
    }
    const std::string bytes = Encode(Build(title, titles, rows));
    if (!WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()))) {
        UIMessageBox(ownerWindow, kWriteFailed, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}
