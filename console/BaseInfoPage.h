#pragma once

#include "console/MainWindowPage.h"
#include "foundation/WinTypes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CWindowsUI_TextEdit;

// The main window's service summary: the payment service's state, merchant and start time, and
// the merchant's trades of today and of this month, counted and totalled by the database: the
// whole month once for a merchant and day, then only the trades the table gained since (the rows
// above the highest identity counted), so that each trade is counted once and a report costs the
// same whatever the month holds.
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
    // the application objects): the state, and the totals brought up to date (UpdateTotals, not
    // waiting for a reading under way elsewhere). 1.
    int Refresh();
    // Brings today's and this month's totals of the merchant up to date; any thread (the status
    // thread reads them before the report reaches the user-interface thread). The whole month is
    // read when the merchant or the day changed or the last reading failed, else only the trades
    // added since the last reading. One reading runs at a time: wait says whether to wait for one
    // under way or to leave the totals as they are (0). 1 when a reading ran.
    int UpdateTotals(const std::wstring& merchantID, bool wait = true);
    // The totals a status report will show, brought up to date off the user-interface thread
    // before the report is shown: the running service's merchant (application objects), nothing
    // while the service is stopped. 1 when a reading ran.
    int UpdateReportTotals();
    // Trades that the latest-trades page has just found in the merchant's table. They are in the
    // table already: the totals take the trades the table gained since the last reading, so a
    // trade is never counted twice. count 0 changes nothing. 1.
    int AddTrades(unsigned count, double sum);

    void SetNowFunction(NowFunction now);

    uint32_t GetDayTradeCount() const;
    double GetDayTradeSum() const;
    uint32_t GetMonthTradeCount() const;
    double GetMonthTradeSum() const;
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
    // The totals of one merchant and day and how far the month table has been counted.
    struct Totals {
        std::wstring merchantID;
        std::wstring date;
        int lastID = 0; // the highest identity counted
        uint32_t dayCount = 0;
        double daySum = 0.0;
        uint32_t monthCount = 0;
        double monthSum = 0.0;
        std::wstring failure; // the last reading's failure, empty after a success
        bool read = false;    // counted since the merchant or the day changed
    };
    Totals GetTotals() const;
    void ShowTotals();

    CWindowsUI_TextEdit* m_pStateField = nullptr;
    CWindowsUI_TextEdit* m_pMerchantField = nullptr;
    CWindowsUI_TextEdit* m_pStartTimeField = nullptr;
    CWindowsUI_TextEdit* m_pDayCountField = nullptr;
    CWindowsUI_TextEdit* m_pDaySumField = nullptr;
    CWindowsUI_TextEdit* m_pMonthCountField = nullptr;
    CWindowsUI_TextEdit* m_pMonthSumField = nullptr;

    // One reading of the database at a time; m_TotalsMutex guards m_Totals, held only to copy it.
    std::mutex m_ReadingMutex;
    mutable std::mutex m_TotalsMutex;
    Totals m_Totals;
    NowFunction m_Now;
};
