#pragma once

#include "console/MainWindowPage.h"
#include "foundation/WinTypes.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class CWindowsUI_TextEdit;

// The main window's service summary: the payment service's state, merchant and start time, and
// the merchant's trades of today and of this month. Every status report counts both in full, in one
// statement, on the thread that delivers the report (the status thread) and through the database
// engine's worker connection; the user-interface thread only shows the totals the last reading
// stored, so that whatever changed in the table (trades paid, refunded or deleted after an earlier
// reading) the totals shown are those of a full count at the last report.
class CBaseInfoPage : public CMainWindowPage {
public:
    // Gives the local time now; tests install their own.
    using NowFunction = std::function<void(SYSTEMTIME& now)>;

    CBaseInfoPage();
    ~CBaseInfoPage() override;

    // Init (CMainWindowPage) creates the title, the frame and the fields on the main window's
    // toolkit window.
    int Uninit() override;

    // The summary of a status report on the user-interface thread: the state, merchant and start
    // time, and the totals that the report's reading stored (no statement runs here). 1.
    int Refresh();
    // Counts today's and this month's trades of the merchant and stores the totals; on the thread
    // that delivers a status report, never on the user-interface thread. One reading runs at a time.
    // A failed reading keeps the totals of the last one and notes the failure. 1 when the reading
    // succeeded.
    int UpdateTotals(const std::wstring& merchantID);
    // The reading of a status report: the running service's merchant (application objects), nothing
    // while the service is stopped. 1 when a reading succeeded.
    int UpdateReportTotals();
    // Trades that the latest-trades page has just found in the merchant's table. The report's
    // reading counted them already: nothing is added, the stored totals are shown again. 1.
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
    // The totals of one merchant and day, as the last successful reading counted them.
    struct Totals {
        std::wstring merchantID;
        std::wstring date;
        uint32_t dayCount = 0;
        double daySum = 0.0;
        uint32_t monthCount = 0;
        double monthSum = 0.0;
        bool read = false;
    };
    Totals GetTotals() const;
    std::wstring TodayText();
    // Shows the stored totals when they are the merchant's of that day; otherwise the failure of the
    // last reading, if it failed, or (no reading yet) nothing new.
    void ShowTotals(const std::wstring& merchantID, const std::wstring& date);
    void StoreTotals(const Totals* totals, const std::wstring& failure);

    CWindowsUI_TextEdit* m_pStateField = nullptr;
    CWindowsUI_TextEdit* m_pMerchantField = nullptr;
    CWindowsUI_TextEdit* m_pStartTimeField = nullptr;
    CWindowsUI_TextEdit* m_pDayCountField = nullptr;
    CWindowsUI_TextEdit* m_pDaySumField = nullptr;
    CWindowsUI_TextEdit* m_pMonthCountField = nullptr;
    CWindowsUI_TextEdit* m_pMonthSumField = nullptr;

    // One reading of the database at a time; m_TotalsMutex guards m_Totals and m_Failure, held only to
    // copy them.
    std::mutex m_ReadingMutex;
    mutable std::mutex m_TotalsMutex;
    Totals m_Totals;
    std::wstring m_Failure; // the last reading's failure, empty after a success
    // What the last Refresh showed the totals for (user-interface thread).
    bool m_bShowingTotals = false;
    std::wstring m_ShownMerchantID;
    std::wstring m_ShownDate;
    NowFunction m_Now;
};
