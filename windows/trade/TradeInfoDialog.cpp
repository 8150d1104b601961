/*
 * Runs a modal dialog over a private copy of one trade. A derived class makes the window with
 * CreateFrame and its rows with AddFieldRows; Show then copies the record, has FillDialog set the
 * fields, reports what could not be read and blocks until the dialog closes. GetTradeProducts
 * stores a failed read in the object, and GetProductFailure turns it into the message. Labels and
 * fields are kept as plain pointers that are valid only while the window exists.
 */
#include "windows/trade/TradeInfoDialog.h"

#include "console/core/WindowControls.h"
#include "foundation/ClipBoardCtrl.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeFieldTexts.h"

#include <algorithm>

#include <QWidget>

namespace {

const wchar_t* const kProductsFailed = L"读取交易产品失败!\n";
const wchar_t* const kCopied = L"已复制";
const wchar_t* const kMessageCaption = L"信息";

} // namespace

int AddValueFieldRows(CWindowsUI_Window* window, int& id, const wchar_t* const* labels, int count,
                      const ValueFieldColumn& column, int top, int rowStep, CWindowsUI_Label** madeLabels,
                      CWindowsUI_TextEdit** madeFields) {
    for (int i = 0; i < count; ++i) {
        // With top 10, rowStep 30 and fieldHeight 24, row 2 has its field at y 70 and its label
        // centred at 82.
        const int y = top + i * rowStep;
        madeLabels[i] = AddRowLabel(window, id++, labels[i], column.labelX, y + column.fieldHeight / 2);
        madeFields[i] = AddEdit(window, id++, column.fieldX, y, column.fieldWidth, column.fieldHeight);
        // The pointers are stored before this test, so a failed run can leave null entries;
        // ClearValueFields skips those.
        if (madeLabels[i] == nullptr || !MakeValueField(madeFields[i]))
            return 0;
    }
    return 1;
}

void ClearValueFields(CWindowsUI_TextEdit* const* fields, int count) {
    for (int i = 0; i < count; ++i) {
        if (fields[i] != nullptr)
            fields[i]->SetText(L"");
    }
}

int CopyValueFields(CWindowsUI_Window* window, const wchar_t* const* labels,
                    CWindowsUI_TextEdit* const* fields, int count) {
    std::wstring text;
    // All count fields must exist here. No separator is added, so the label has to bring its own.
    for (int i = 0; i < count; ++i)
        text += labels[i] + fields[i]->GetText() + L"\n";
    CClipBoardCtrl clipboard;
    // Open is tried only after Init succeeded, while Uninit below runs either way. The message
    // waits until the clipboard is closed, so it is not held while the box is open.
    const int opened = clipboard.Init(nullptr) && clipboard.Open();
    if (opened) {
        clipboard.SetText(text);
        clipboard.Close();
    }
    clipboard.Uninit();
    if (opened)
        UIMessageBox(window->GetHwnd(), kCopied, kMessageCaption, MB_OK);
    return opened;
}

// Both vectors get their full size at once, filled with nulls, so a row number is a valid index
// before the controls are made.
CTradeInfoDialog::CTradeInfoDialog(int fieldCount, int productsWithX)
    : m_Labels(fieldCount), m_Values(fieldCount), m_nProductsWithX(productsWithX) {}

CTradeInfoDialog::~CTradeInfoDialog() = default;

CWindowsUI_TextEdit* CTradeInfoDialog::GetValueField(int index) const {
    return index >= 0 && index < int(m_Values.size()) ? m_Values[index] : nullptr;
}

int CTradeInfoDialog::CreateFrame(int id, const std::wstring& caption, CWindowsUI_Window* owner, int width,
                                  int height) {
    m_pWindow = CreateConsoleWindow(id, caption, owner, width, height);
    return m_pWindow != nullptr;
}

int CTradeInfoDialog::AddFieldRows(int& id, const wchar_t* const* labels, int first, int count,
                                   const ValueFieldColumn& column, int top, int rowStep) {
    // Labels and both vectors are shifted by the same first, which keeps row i's label and field
    // together. first + count must not exceed the fieldCount given to the constructor.
    return AddValueFieldRows(m_pWindow, id, labels + first, count, column, top, rowStep,
                             m_Labels.data() + first, m_Values.data() + first);
}

void CTradeInfoDialog::SetFieldTexts(const std::vector<std::wstring>& texts, int first) {
    // Stops at the shorter of the two: 14 texts in a dialog of 21 fields set rows 0 to 13 and
    // leave the rest as they were.
    for (size_t i = 0; i < texts.size() && first + i < m_Values.size(); ++i)
        m_Values[first + i]->SetText(texts[i]);
}

void CTradeInfoDialog::ClearFieldTexts() {
    ClearValueFields(m_Values.data(), int(m_Values.size()));
}

void CTradeInfoDialog::DestroyFrame() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (m_pWindow != nullptr && skin != nullptr)
        skin->DestroyControl(m_pWindow);
    // Entries are nulled but the vectors keep their size, so AddFieldRows can fill them again.
    // m_bCreated is not changed here, and Show relies on it before using m_pWindow.
    m_pWindow = nullptr;
    std::fill(m_Labels.begin(), m_Labels.end(), nullptr);
    std::fill(m_Values.begin(), m_Values.end(), nullptr);
}

int CTradeInfoDialog::GetTradeProducts(const std::wstring& merchantId, const std::wstring& tradeNo,
                                       std::wstring& text) {
    m_ProductError.clear();
    m_bProductFailed =
        !ReadTradeProductText(m_Trade, merchantId, tradeNo, m_nProductsWithX, text, m_ProductError);
    // A failed read still returns 1; it is remembered in m_bProductFailed so that filling the
    // other fields can go on.
    return 1;
}

std::wstring CTradeInfoDialog::GetProductFailure() const {
    // The flag decides, not the error text, which can be empty even after a failure.
    return m_bProductFailed ? kProductsFailed + m_ProductError : std::wstring();
}

int CTradeInfoDialog::Show(const TradeInfoRecord* trade) {
    if (!m_bCreated || trade == nullptr)
        return 0;
    // Shown already: raised, and the trade it shows stays.
    if (m_bShowing) {
        m_pWindow->BringToFront();
        return 1;
    }
    // The dialog keeps its own copy: the list that holds the record may free it meanwhile.
    m_Trade = *trade;
    // The failure is reported before the dialog appears, which is why the message is placed over
    // the owner and not over this window.
    const std::wstring failure = FillDialog();
    m_pWindow->CenterOnScreen();
    if (!failure.empty()) {
        CWindowsUI_Window* owner = GetMessageOwner();
        UIMessageBox(owner != nullptr ? owner->GetHwnd() : nullptr, failure, kMessageCaption,
                     MB_OK | MB_ICONINFORMATION);
    }
    // The modal Show returns once the dialog has closed, so the flag is set just for that time and
    // a nested call takes the branch above.
    m_bShowing = 1;
    m_pWindow->Show(1);
    m_bShowing = 0;
    return 1;
}
