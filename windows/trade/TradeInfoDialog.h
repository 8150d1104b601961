#pragma once

#include "database/MonthRecords.h"

#include <string>
#include <vector>

class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The column of labelled value fields the trade library's detail dialogs show a record in: each
// row is a label at labelX, centred on the row, and a read-only field at fieldX.
struct ValueFieldColumn {
    int labelX;
    int fieldX;
    int fieldWidth;
    int fieldHeight;
};

// Makes count rows, the first at top and each rowStep below the one before; label and field ids
// are taken in turn from id onward. 1 when every row was made.
int AddValueFieldRows(CWindowsUI_Window* window, int& id, const wchar_t* const* labels, int count,
                      const ValueFieldColumn& column, int top, int rowStep, CWindowsUI_Label** madeLabels,
                      CWindowsUI_TextEdit** madeFields);
// Empties the fields that were made.
void ClearValueFields(CWindowsUI_TextEdit* const* fields, int count);
// Puts one line "<label><field's text>" per row on the clipboard and says "已复制" over the window
// when the clipboard took it.
int CopyValueFields(CWindowsUI_Window* window, const wchar_t* const* labels,
                    CWindowsUI_TextEdit* const* fields, int count);

// A dialog that shows one trade: its own copy of the trade (the list that holds the record may free
// it while the dialog is open), its labelled value fields, and the modal show that raises a dialog
// already showing instead of running a second one.
class CTradeInfoDialog {
public:
    virtual ~CTradeInfoDialog();
    CTradeInfoDialog(const CTradeInfoDialog&) = delete;
    CTradeInfoDialog& operator=(const CTradeInfoDialog&) = delete;

    CWindowsUI_Window* GetWindow() const { return m_pWindow; }
    // The value field of a row (0-based); null outside the rows.
    CWindowsUI_TextEdit* GetValueField(int index) const;

    // Copies the trade, fills the dialog, centres it, shows what could not be read over the
    // dialog's owner and runs the dialog modally. 0 when not created or without a trade.
    int Show(const TradeInfoRecord* trade);
    // The products of the trade numbered tradeNo of the merchant, from the month of the trade shown;
    // a failed read is kept for the message the dialog shows (GetProductFailure).
    int GetTradeProducts(const std::wstring& merchantId, const std::wstring& tradeNo, std::wstring& text);

protected:
    // fieldCount value fields; productsWithX as ReadTradeProductText takes it.
    CTradeInfoDialog(int fieldCount, int productsWithX);

    // The dialog's frame; 1 when it was made.
    int CreateFrame(int id, const std::wstring& caption, CWindowsUI_Window* owner, int width, int height);
    // Rows count of the fields, from the row first onward (see AddValueFieldRows).
    int AddFieldRows(int& id, const wchar_t* const* labels, int first, int count,
                     const ValueFieldColumn& column, int top, int rowStep);
    // Sets the fields from the first on to texts.
    void SetFieldTexts(const std::vector<std::wstring>& texts, int first = 0);
    void ClearFieldTexts();
    // Destroys the window and forgets its fields.
    void DestroyFrame();

    // The window the messages of Show are shown over.
    virtual CWindowsUI_Window* GetMessageOwner() const = 0;
    // Fills the dialog from m_Trade; what could not be read, as the message to show (empty for none).
    virtual std::wstring FillDialog() = 0;
    // "读取交易产品失败!" and the database's text when the last product read failed; else empty.
    std::wstring GetProductFailure() const;

    int m_bCreated = 0;
    int m_bShowing = 0;
    CWindowsUI_Window* m_pWindow = nullptr;
    TradeInfoRecord m_Trade{};
    std::vector<CWindowsUI_Label*> m_Labels;
    std::vector<CWindowsUI_TextEdit*> m_Values;
    int m_nProductsWithX = 0;
    int m_bProductFailed = 0;
    std::wstring m_ProductError;
};
