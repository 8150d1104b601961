#pragma once

#include "windows/trade/TradeInfoDialog.h"

#include <string>

class CDataBaseCtrl;
class CWindowsUI_ListView;
class CWindowsUI_Window;

// The dialog "交易分润信息": the profit-sharing detail of one trade, read-only: the trade's main
// fields, its profit-sharing record, the amount shared successfully and its receivers.
class CSettleDetailWindow : public CTradeInfoDialog {
public:
    static constexpr int kFieldCount = 15;

    CSettleDetailWindow();
    ~CSettleDetailWindow() override;

    int Init(CWindowsUI_Window* owner);
    int Uninit();
    int DestroyWindow();

    int ShowSettleInfo();
    int LoadRecverList(const std::wstring& tradeNo);
    int SetRecverItem(const SettleRecverRecord& recver);
    int ClearSettleInfo();
    int ClearRecverList();

    static int OnClose(CWindowsUI_Window* window, void* context);

    // For tests: the receiver list.
    CWindowsUI_ListView* GetRecverList() const { return m_pRecverList; }

private:
    int CreateControls();
    CWindowsUI_Window* GetMessageOwner() const override;
    std::wstring FillDialog() override;
    // The month of the trade's start; 0 when its start time cannot be read.
    int GetTradeMonth(int& year, int& month) const;
    // Opens the table of that kind for the month the trade began in; 0 when that month cannot be
    // read or the table cannot be opened (that failure kept for the message).
    template <class Table> int OpenMonthTable(Table& table, CDataBaseCtrl*& connection);
    // Shows a database failure of the dialog's reads with its error text.
    void ShowReadFailure(const std::wstring& error);

    CWindowsUI_Window* m_pOwner = nullptr;
    std::wstring m_ReadFailures;
    CWindowsUI_ListView* m_pRecverList = nullptr;
};
