#pragma once

#include "windows/trade/TradeInfoDialog.h"

#include <string>

class CSettleDetailWindow;
class CWindowsUI_Button;
class CWindowsUI_Window;

// The dialog "交易详细信息": every field of one trade, read-only, with its products; copies the
// fields as text, has the payment service check the trade (command 832) and opens the trade's
// profit-sharing detail. It changes no stored data.
class CTradeDetailWindow : public CTradeInfoDialog {
public:
    static constexpr int kFieldCount = 21;

    CTradeDetailWindow();
    ~CTradeDetailWindow() override;

    int Init(CWindowsUI_Window* owner);
    int Uninit();
    int DestroyWindow();

    int ShowTradeInfo();
    int ClearTradeInfo();

    static int OnShowSettle(CWindowsUI_Button* button, void* context);
    static int OnCopyTrade(CWindowsUI_Button* button, void* context);
    static int OnVerifyTrade(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // For tests: the profit-sharing dialog.
    CSettleDetailWindow* GetSettleWindow() const { return m_pSettleWindow; }

private:
    int CreateControls();
    CWindowsUI_Window* GetMessageOwner() const override;
    std::wstring FillDialog() override;

    CWindowsUI_Window* m_pOwner = nullptr;
    CWindowsUI_Button* m_pSettleButton = nullptr;
    CWindowsUI_Button* m_pCopyButton = nullptr;
    CWindowsUI_Button* m_pVerifyButton = nullptr;
    CSettleDetailWindow* m_pSettleWindow = nullptr;
};
