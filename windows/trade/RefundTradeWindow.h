#pragma once

#include "database/MonthRecords.h"

#include <string>

class CTradeRecordWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The dialog "进行交易退款": shows a paid trade's main fields, takes the reason and, after a
// confirmation, has the payment service refund the whole paid amount (command 830). The request is
// sent once per confirmation and never again on its own.
class CRefundTradeWindow {
public:
    static constexpr int kFieldCount = 16;

    CRefundTradeWindow();
    virtual ~CRefundTradeWindow();
    CRefundTradeWindow(const CRefundTradeWindow&) = delete;
    CRefundTradeWindow& operator=(const CRefundTradeWindow&) = delete;

    int Init(CTradeRecordWindow* owner);
    // Copies the trade, fills the fields, empties the reason and runs modally; 0 when not created.
    int Show(const TradeInfoRecord* trade);
    int Uninit();
    int DestroyWindow();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    int ShowTradeInfo();
    int GetTradeProducts(const std::wstring& merchantId, const std::wstring& tradeNo, std::wstring& text);
    int ClearTradeInfo();

    static int OnSubmitRefund(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // For tests: the value field of a row (0-based) and the reason.
    CWindowsUI_TextEdit* GetValueField(int index) const;
    CWindowsUI_TextArea* GetReasonArea() const { return m_pReasonArea; }

private:
    int CreateControls();

    int m_bCreated = 0;
    int m_bShowing = 0;
    CTradeRecordWindow* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    TradeInfoRecord m_Trade{};
    std::wstring m_ProductError;
    int m_bProductFailed = 0;
    CWindowsUI_Label* m_pLabels[kFieldCount] = {};
    CWindowsUI_TextEdit* m_pValues[kFieldCount] = {};
    CWindowsUI_Label* m_pReasonLabel = nullptr;
    CWindowsUI_TextArea* m_pReasonArea = nullptr;
    CWindowsUI_Button* m_pSubmitButton = nullptr;
};
