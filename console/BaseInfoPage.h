#pragma once

#include "console/MainWindowPage.h"
#include "foundation/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>

class CWindowsUI_TextEdit;

// The main window's service summary: the payment service's state, merchant and start time, and
// the merchant's trades of today and of this month, counted and totalled by the database.
class CBaseInfoPage : public CMainWindowPage {
public:
    // Gives the local time now; tests install their own.
    using NowFunction = std::function<void(SYSTEMTIME& now)>;

    CBaseInfoPage();
    ~CBaseInfoPage() override;

    // Init (CMainWindowPage) creates the title, the frame and the fields on the main window's
    // toolkit window.
    int Uninit() override;

    // The summary of a status report (payment-service controller, merchant manager and database of
    // the application objects): the state, and the totals, read again when the service's merchant
    // or the day changed or the last reading failed. 1.
    int Refresh();
    // Trades that the latest-trades page has just found in the merchant's table. They are in the
    // table already, so the totals are counted again there: a trade that the last reading counted
    // is not counted twice. count 0 changes nothing. 1.
    int AddTrades(unsigned count, double sum);
    // Today's or this month's count and sum of the merchant's trades (every state). An empty
    // merchant id gives 0. A failure keeps the totals and shows its text in their place. 1.
    int LoadDayStatistics(const std::wstring& merchantID);
    int LoadMonthStatistics(const std::wstring& merchantID);

    void SetNowFunction(NowFunction now);

    uint32_t GetDayTradeCount() const { return m_nDayCount; }
    double GetDayTradeSum() const { return m_dDaySum; }
    uint32_t GetMonthTradeCount() const { return m_nMonthCount; }
    double GetMonthTradeSum() const { return m_dMonthSum; }
    CWindowsUI_TextEdit* GetStateField() const { return m_pStateField; }
    CWindowsUI_TextEdit* GetMerchantField() const { return m_pMerchantField; }
    CWindowsUI_TextEdit* GetStartTimeField() const { return m_pStartTimeField; }
    CWindowsUI_TextEdit* GetDayCountField() const { return m_pDayCountField; }
    CWindowsUI_TextEdit* GetDaySumField() const { return m_pDaySumField; }
    CWindowsUI_TextEdit* GetMonthCountField() const { return m_pMonthCountField; }
    CWindowsUI_TextEdit* GetMonthSumField() const { return m_pMonthSumField; }

private:
    int CreateControls() override;
    CWindowsUI_TextEdit* AddRow(int& id, const wchar_t* label, int column, int row);
    // day 1: today's totals, else this month's.
    int LoadStatistics(const std::wstring& merchantID, int day);
    void ShowTotals();

    CWindowsUI_TextEdit* m_pStateField = nullptr;
    CWindowsUI_TextEdit* m_pMerchantField = nullptr;
    CWindowsUI_TextEdit* m_pStartTimeField = nullptr;
    CWindowsUI_TextEdit* m_pDayCountField = nullptr;
    CWindowsUI_TextEdit* m_pDaySumField = nullptr;
    CWindowsUI_TextEdit* m_pMonthCountField = nullptr;
    CWindowsUI_TextEdit* m_pMonthSumField = nullptr;

    std::wstring m_strMerchantID;
    std::wstring m_strDate;
    uint32_t m_nDayCount = 0;
    double m_dDaySum = 0.0;
    uint32_t m_nMonthCount = 0;
    double m_dMonthSum = 0.0;
    // The failure of the last reading of today's or this month's totals (empty after a success).
    std::wstring m_strDayFailure;
    std::wstring m_strMonthFailure;
    NowFunction m_Now;
};
