#pragma once

#include "database/MonthRecords.h"

#include <string>

class CSettleDetailWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextEdit;
class CWindowsUI_Window;

// The dialog "交易详细信息": every field of one trade, read-only, with its products; copies the
// fields as text, has the payment service check the trade (command 832) and opens the trade's
// profit-sharing detail. It changes no stored data.
class CTradeDetailWindow {
public:
    static constexpr int kFieldCount = 21;

    CTradeDetailWindow();
    virtual ~CTradeDetailWindow();
    CTradeDetailWindow(const CTradeDetailWindow&) = delete;
    CTradeDetailWindow& operator=(const CTradeDetailWindow&) = delete;

    int Init(CWindowsUI_Window* owner);
    // Copies the trade (its list may free it meanwhile), fills the fields and runs modally; 0 when
    // not created.
    int Show(const TradeInfoRecord* trade);
    int Uninit();
    int DestroyWindow();
    CWindowsUI_Window* GetWindow() const { return m_pWindow; }

    int ShowTradeInfo();
    int GetTradeProducts(const std::wstring& merchantId, const std::wstring& tradeNo, std::wstring& text);
    int ClearTradeInfo();

    static int OnShowSettle(CWindowsUI_Button* button, void* context);
    static int OnCopyTrade(CWindowsUI_Button* button, void* context);
    static int OnVerifyTrade(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // For tests: the value field of a row (0-based) and the profit-sharing dialog.
    CWindowsUI_TextEdit* GetValueField(int index) const;
    CSettleDetailWindow* GetSettleWindow() const { return m_pSettleWindow; }

private:
    int CreateControls();

    int m_bCreated = 0;
    int m_bShowing = 0;
    CWindowsUI_Window* m_pOwner = nullptr;
    CWindowsUI_Window* m_pWindow = nullptr;
    TradeInfoRecord m_Trade{};
    std::wstring m_ProductError;
    int m_bProductFailed = 0;
    CWindowsUI_Label* m_pLabels[kFieldCount] = {};
    CWindowsUI_TextEdit* m_pValues[kFieldCount] = {};
    CWindowsUI_Button* m_pSettleButton = nullptr;
    CWindowsUI_Button* m_pCopyButton = nullptr;
    CWindowsUI_Button* m_pVerifyButton = nullptr;
    CSettleDetailWindow* m_pSettleWindow = nullptr;
};
