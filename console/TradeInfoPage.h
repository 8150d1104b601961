#pragma once

#include "console/MainWindowPage.h"
#include "console/TradeDetailView.h"
#include "foundation/WinTypes.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CBaseInfoPage;
class CWindowsUI_ListView;
struct TradeInfoRecord;

// The main window's latest trades: today's trades of the service's merchant that the payment
// service names in its status reports, read from the merchant's monthly table, newest at the top,
// at most 50 rows; a double click opens the trade in the detail window.
class CTradeInfoPage : public CMainWindowPage {
public:
    static constexpr int kMaxRows = 50;
    // The trade numbers the page takes from the service; any other number is left out.
    static constexpr size_t kMaxTradeNoLength = 64;
    using NowFunction = std::function<void(SYSTEMTIME& now)>;
    // Told a failure to read the trades (the page keeps its rows), once until a reading succeeds.
    using FailureReporter = std::function<void(const std::wstring& text)>;

    // detailFactory makes the detail window the page owns (empty: no detail window).
    explicit CTradeInfoPage(TradeDetailViewFactory detailFactory = {});
    ~CTradeInfoPage() override;

    // Creates the title, the frame and the list on the main window's toolkit window, and the
    // detail window with that window as owner; summary: the page told of the trades found (may
    // be null). 1, or 0 when the controls cannot be made.
    int Init(CWindowsUI_Window* parent, CBaseInfoPage* summary);
    // Frees the rows, tears the detail window down and forgets the controls; 1.
    int Uninit() override;

    // The latest-trades update of a status report (any thread): a new merchant empties the list;
    // the numbers not shown yet are looked up in today's trades of the merchant. 1.
    int Refresh(const std::wstring& merchantID, const std::vector<std::wstring>& tradeNumbers);
    // Frees every row's record and empties the list. 1.
    int ClearRows();
    // Inserts the record at the top; the row owns it from then on (freed with free). 1, or 0 (the
    // record freed) when the page is not created.
    int AddRow(TradeInfoRecord* record);
    static int OnRowDoubleClick(CWindowsUI_ListView* list, int row, void* context);

    // A trade number as the page takes it from the service: 1 to 64 letters, digits, "_" or "-".
    static int IsTradeNumber(const std::wstring& number);

    void SetNowFunction(NowFunction now);
    void SetFailureReporter(FailureReporter reporter);
    CWindowsUI_ListView* GetListView() const { return m_pListView; }
    ITradeDetailView* GetDetailView() const { return m_pDetailView.get(); }

private:
    int CreateControls() override;
    static void OnSelChange(CWindowsUI_ListView* list, int item, void* context);
    // Reads the numbers' trades of today and adds them; 1 when the reading ran.
    int QueryAndAdd(const std::wstring& merchantID, const std::vector<std::wstring>& numbers);
    void ReportFailure(const std::wstring& text);
    void ClearRowsOnUIThread();

    CBaseInfoPage* m_pSummary = nullptr;
    TradeDetailViewFactory m_DetailFactory;
    std::unique_ptr<ITradeDetailView> m_pDetailView;
    CWindowsUI_ListView* m_pListView = nullptr;
    // The rows' records, top first (user-interface thread).
    std::vector<TradeInfoRecord*> m_Rows;
    std::wstring m_strMerchantID;
    // The trade numbers of the merchant already shown, so that a number a later report names again
    // is neither shown nor counted twice.
    std::set<std::wstring> m_Shown;
    int m_bFailureReported = 0;
    NowFunction m_Now;
    FailureReporter m_ReportFailure;
};
