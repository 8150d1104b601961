#pragma once

#include "windows/trade/TradeInfoDialog.h"

#include <string>

class CTradeRecordWindow;
class CWindowsUI_Button;
class CWindowsUI_Label;
class CWindowsUI_TextArea;
class CWindowsUI_Window;

// The dialog "进行交易退款": shows a paid trade's main fields, takes the reason and, after a
// confirmation, has the payment service refund the whole paid amount (command 830). The request is
// sent once per confirmation and never again on its own.
class CRefundTradeWindow : public CTradeInfoDialog {
public:
    static constexpr int kFieldCount = 16;

    CRefundTradeWindow();
    ~CRefundTradeWindow() override;

    int Init(CTradeRecordWindow* owner);
    int Uninit();
    int DestroyWindow();

    int ShowTradeInfo();
    int ClearTradeInfo();

    static int OnSubmitRefund(CWindowsUI_Button* button, void* context);
    static int OnClose(CWindowsUI_Window* window, void* context);

    // For tests: the reason.
    CWindowsUI_TextArea* GetReasonArea() const { return m_pReasonArea; }

private:
    int CreateControls();
    CWindowsUI_Window* GetMessageOwner() const override;
    std::wstring FillDialog() override;

    CTradeRecordWindow* m_pOwner = nullptr;
    CWindowsUI_Label* m_pReasonLabel = nullptr;
    CWindowsUI_TextArea* m_pReasonArea = nullptr;
    CWindowsUI_Button* m_pSubmitButton = nullptr;
};
