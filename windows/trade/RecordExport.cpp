/*
 * Writes the rows of a list view to a file as one HTML table. ExportRecordList drives the work: it
 * asks for the path, collects the cells of each row through the caller's function, has
 * MakeRecordExportDocument build the page as wide text and EncodeRecordExportDocument turn it into
 * bytes, then writes them in one go. The two trade functions at the end supply the titles and
 * cells for trade records, and their orders must match column by column.
 */
#include "windows/trade/RecordExport.h"

#include "foundation/FileHelpers.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/PaymentEnums.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeFieldTexts.h"

#include <QWidget>

namespace {

// The export's texts.
const wchar_t* const kSaveCaption = L"选择保存位置";
const wchar_t* const kSaveFilter = L"页面文件(*.html)|*.html|报表文件(*.xls)|*.xls";
const wchar_t* const kWriteFailed = L"保存记录文件失败!\n";
const wchar_t* const kMessageCaption = L"信息";

const wchar_t* const kDocumentType = L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                     L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

std::wstring MakeRow(const std::vector<std::wstring>& cells) {
    std::wstring row = L"<tr>";
    for (const std::wstring& cell : cells)
        row += L"<td>" + EscapeRecordCell(cell) + L"</td>";
    return row + L"</tr>\n";
}

} // namespace

std::wstring EscapeRecordCell(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    // Each source character is looked at once and the output is never scanned again, so the \"&\"
    // of an inserted reference is not escaped a second time: a<b&c becomes a&lt;b&amp;c.
    for (wchar_t c : text) {
        switch (c) {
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
            escaped += c;
        }
    }
    return escaped;
}

std::wstring MakeRecordExportDocument(const std::wstring& title, const std::vector<std::wstring>& titles,
                                      const std::vector<std::vector<std::wstring>>& rows) {
    std::wstring table = L"<tr>";
    // The column titles, like the page title, go in unescaped, so callers must pass texts without
    // markup characters. Only the cells pass through EscapeRecordCell.
    for (size_t i = 0; i < titles.size(); ++i)
        table += (i == 0 ? L"<td width=\"80\">" : L"<td width=\"150\">") + titles[i] + L"</td>";
    table += L"</tr>\n";
    for (const auto& cells : rows)
        table += MakeRow(cells);
    // The charset named here has to agree with the code page that EncodeRecordExportDocument
    // writes, or a browser shows the Chinese text garbled.
    return std::wstring(kDocumentType) + L"<html>\t<head>\t" +
           L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\" />\t<title>" + title +
           L"</title>\t</head>\t<body>\t\t<table border=\"1\">" + table + L"</table>\t</body></html>";
}

std::string EncodeRecordExportDocument(const std::wstring& document) {
    std::string bytes = WideToNarrow(document);
    // An empty result for a text that is not empty means the conversion failed; an empty document
    // is rightly empty and returns here too.
    if (!bytes.empty() || document.empty())
        return bytes;
    // Some character has no code page 936 form: character by character, references for those.
    bytes.reserve(document.size() * 2);
    for (wchar_t c : document) {
        std::string one = WideToNarrow(std::wstring(1, c));
        // A single character that converts to nothing becomes a decimal reference: the Korean
        // syllable U+AC00 is written as &#44032;.
        if (one.empty())
            one = "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
        bytes += one;
    }
    return bytes;
}

int ExportRecordList(CWindowsUI_ListView* list, CWindowsUI_Window* window, const std::wstring& title,
                     const std::vector<std::wstring>& titles, const RecordExportCells& cells) {
    if (list == nullptr || list->GetCount() <= 0)
        return 1;
    HWND owner = window != nullptr ? window->GetHwnd() : nullptr;
    std::wstring path, extension;
    // An empty path counts as a cancel. The extension is not used further, as the page is the same
    // for both file types.
    if (!SelectSaveFile(owner, kSaveCaption, L"", kSaveFilter, path, extension) || path.empty())
        return 0;
    std::vector<std::vector<std::wstring>> rows;
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        std::wstring text;
        intptr_t data = 0;
        int image = 0;
        // Rows that cannot be read or carry no data are left out, because the caller's function
        // builds the cells from that data and must not be given 0.
        if (!list->GetItem(i, text, data, image) || data == 0)
            continue;
        rows.push_back(cells(data));
    }
    const std::string bytes = EncodeRecordExportDocument(MakeRecordExportDocument(title, titles, rows));
    if (!WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()))) {
        UIMessageBox(owner, kWriteFailed + path, kMessageCaption, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    return 1;
}

const std::vector<std::wstring>& GetTradeExportTitles() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<std::wstring> titles = {
        L"记录编号", L"商户名称", L"交易名称", L"交易编号", L"支付方式", L"支付模式",
        L"交易金额", L"开始时间", L"完成时间", L"交易状态", L"实收金额", L"客户手机",
        L"客户地址", L"客户备注", L"网络地址", L"付款链接", L"交易凭据"};
    return titles;
}

std::vector<std::wstring> GetTradeExportCells(const TradeInfoRecord& trade) {
    // GetTradeNameTexts has to supply the first six columns, record number to payment mode; the 11
    // cells added below bring the row to the 17 titles. A column added or moved here must change
    // in GetTradeExportTitles too.
    std::vector<std::wstring> cells = GetTradeNameTexts(trade);
    cells.insert(cells.end(),
                 {DoubleToText(trade.TradeAmount, 4), trade.TradeBeginTime, GetTradeEndTimeText(trade),
                  GetTradeListStatusText(trade.TradeStatus), GetTradePaidText(trade, L"0.00"),
                  trade.TradeGuestMobile, trade.TradeGuestAddress, trade.TradeGuestRemarks,
                  trade.TradeClientIP, trade.TradeLink, trade.TradeToken});
    return cells;
}
