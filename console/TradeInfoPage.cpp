/*
 * Turns the trade numbers of a status report into list rows. Refresh filters the numbers,
 * QueryAndAdd reads the remaining ones from the month table, and AddRow puts each record into both
 * the list control and m_Rows on the user-interface thread. These two must match index for index,
 * because a double click finds its record by row number. Records travel as raw pointers, so a path
 * that does not store one in m_Rows has to free it.
 */
#include "console/TradeInfoPage.h"

#include "console/BaseInfoPage.h"
#include "console/TradeMonthTable.h"
#include "console/core/ApplicationObjects.h"
#include "database/MonthRecords.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/PaymentEnums.h"
#include "ui/ControlHelpers.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_Window.h"

#include <cstdlib>

#include <QWidget>

namespace {

const wchar_t* const kTitle = L"最新交易信息:";
struct Column {
    const wchar_t* title;
    int width;
};
// The order here fixes the column numbers that ColumnIndex names and AddRow writes to, so both
// must change together.
const Column kColumns[] = {{L"记录编号", 60}, {L"交易名称", 90}, {L"交易标识", 90}, {L"支付方式", 60},
                           {L"支付模式", 60}, {L"交易金额", 80}, {L"交易货币", 60}, {L"完成时间", 90},
                           {L"交易状态", 60}, {L"实付金额", 80}, {L"客户手机", 100}};
// The end time text that AddRow replaces with kNoTime.
const wchar_t* const kNotFinished = L"1970-01-01 00:00:00";
const wchar_t* const kNoTime = L"----";
const wchar_t* const kRefundedPaid = L"0.00";
const wchar_t* const kReadFailed = L"最新交易读取失败!";

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7120;

// Positions in kColumns. Column 0, the record's ID, needs no name because InsertItem fills it when
// the row is made.
enum ColumnIndex {
    kName = 1,
    kNumber = 2,
    kPayMethod = 3,
    kPayMode = 4,
    kAmount = 5,
    kCurrency = 6,
    kEndTime = 7,
    kStatus = 8,
    kPaid = 9,
};

// Two decimals, so 12.5 becomes "12.50".
std::wstring Money(double amount) {
    return FormatText(64, L"%.2f", amount);
}

} // namespace

CTradeInfoPage::CTradeInfoPage(TradeDetailViewFactory detailFactory)
    : m_DetailFactory(std::move(detailFactory)), m_Now([](SYSTEMTIME& now) { GetNowTime(now); }) {}

// Torn down here because a base class destructor no longer reaches this class's Uninit.
CTradeInfoPage::~CTradeInfoPage() {
    Uninit();
}

// The function must not be empty: QueryAndAdd calls m_Now without testing it, unlike the failure
// reporter.
void CTradeInfoPage::SetNowFunction(NowFunction now) {
    m_Now = std::move(now);
}

void CTradeInfoPage::SetFailureReporter(FailureReporter reporter) {
    m_ReportFailure = std::move(reporter);
}

// Compares plain character ranges, so the result does not depend on the locale. "A1_b-2" gives 1,
// while "A 1", an empty text or 65 letters give 0.
int CTradeInfoPage::IsTradeNumber(const std::wstring& number) {
    if (number.empty() || number.size() > kMaxTradeNoLength)
        return 0;
    for (wchar_t c : number) {
        const bool allowed = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                             (c >= L'0' && c <= L'9') || c == L'_' || c == L'-';
        if (!allowed)
            return 0;
    }
    return 1;
}

int CTradeInfoPage::Init(CWindowsUI_Window* parent, CBaseInfoPage* summary) {
    if (m_bCreated || parent == nullptr)
        return 0;
    m_pSummary = summary;
    if (!CMainWindowPage::Init(parent))
        return 0;
    if (m_DetailFactory) {
        m_pDetailView = m_DetailFactory();
        // A detail window that cannot be built is dropped and the page still counts as created;
        // OnRowDoubleClick tests for null.
        if (m_pDetailView != nullptr && !m_pDetailView->Init(parent))
            m_pDetailView.reset();
    }
    return 1;
}

int CTradeInfoPage::CreateControls() {
    int id = kFirstId;
    if (!AddTitledFrame(id, kTitle, 5, 330, 700, 320))
        return 0;

    m_pListView =
        m_pManager->CreateListView(m_pGroupBox, id++, L"VistaListView", LVS_REPORT, 5, 12, 690, 300);
    if (m_pListView == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pListView);
    m_pListView->SetBorder(1);
    m_pListView->SetGridLines(1);
    m_pListView->SetFullRowSelect(1);
    m_pListView->SetHeaderDragDrop(1);
    int index = 0;
    for (const Column& column : kColumns) {
        int added = 0;
        m_pListView->InsertColumn(index, column.title, column.width, index, added);
        ++index;
    }
    // The callbacks are static, so the page travels as their context and OnRowDoubleClick casts it
    // back.
    m_pListView->SetOnSelChange(OnSelChange, this);
    m_pListView->SetOnDoubleClick(OnRowDoubleClick, this);
    return 1;
}

int CTradeInfoPage::Uninit() {
    // The rows go first, while m_pListView still points at the control; the pointers are cleared
    // before the base class tears its part down.
    UIInvoke([&] {
        ClearRowsOnUIThread();
        if (m_pDetailView != nullptr) {
            m_pDetailView->Uninit();
            m_pDetailView.reset();
        }
        m_pSummary = nullptr;
        m_pListView = nullptr;
        CMainWindowPage::Uninit();
    });
    // With the merchant and the shown numbers forgotten, a page that is created again looks every
    // valid number up anew.
    m_strMerchantID.clear();
    m_Shown.clear();
    return 1;
}

void CTradeInfoPage::OnSelChange(CWindowsUI_ListView*, int, void*) {}

int CTradeInfoPage::ClearRows() {
    UIInvoke([&] { ClearRowsOnUIThread(); });
    return 1;
}

// Call on the user-interface thread only. After Uninit the list pointer is null, and only the
// records are left to handle.
void CTradeInfoPage::ClearRowsOnUIThread() {
    if (m_pListView != nullptr)
        m_pListView->Clear();
    for (TradeInfoRecord* record : m_Rows)
        free(record);
    m_Rows.clear();
}

int CTradeInfoPage::AddRow(TradeInfoRecord* record) {
    if (record == nullptr)
        return 0;
    return UIInvoke([&] {
        // Tested inside the call because Uninit also tears the controls down on this thread, so
        // the page cannot vanish between the test and the insert.
        if (!m_bCreated) {
            free(record);
            return 0;
        }
        int row = 0;
        if (!m_pListView->InsertItem(0, std::to_wstring(record->ID), row, -1, 0)) {
            free(record);
            return 0;
        }
        // Stored only after the control took the row, at the same index 0, which keeps m_Rows and
        // the list aligned.
        m_Rows.insert(m_Rows.begin(), record);
        m_pListView->SetItemText(0, kName, record->TradeName);
        m_pListView->SetItemText(0, kNumber, record->TradeNo);
        m_pListView->SetItemText(0, kPayMethod, GetPayMethodText(ZYKPay_PayMethod(record->TradePayMethod)));
        m_pListView->SetItemText(0, kPayMode, GetPayModeText(ZYKPay_PayMode(record->TradePayMode)));
        m_pListView->SetItemText(0, kAmount, Money(record->TradeAmount));
        m_pListView->SetItemText(0, kCurrency, GetCurrencyCode(ZYKPay_Currency(record->TradeCurrency)));
        const std::wstring endTime = record->TradeEndinTime;
        m_pListView->SetItemText(0, kEndTime, endTime == kNotFinished ? kNoTime : endTime);
        // One field carries two code sets: values below 20 are read as trade states, 20 and above
        // as refund states.
        m_pListView->SetItemText(0, kStatus,
                                 record->TradeStatus < 20
                                     ? GetTradeStatusText(ZYKPay_TradeStatus(record->TradeStatus))
                                     : GetRefundStatusCode(ZYKPay_RefundStatus(record->TradeStatus)));
        m_pListView->SetItemText(0, kPaid,
                                 record->TradeStatus == ZYKPay_RefundStatus_SUCCESS
                                     ? std::wstring(kRefundedPaid)
                                     : Money(record->TotalAmount));
        // The newest rows stay: the oldest beyond the most go.
        while (m_Rows.size() > static_cast<size_t>(kMaxRows)) {
            // With 51 records the last row has index 50. The row is deleted before pop_back
            // because its index comes from the size of m_Rows.
            m_pListView->DeleteItem(static_cast<int>(m_Rows.size()) - 1);
            free(m_Rows.back());
            m_Rows.pop_back();
        }
        return 1;
    });
}

int CTradeInfoPage::OnRowDoubleClick(CWindowsUI_ListView*, int row, void* context) {
    auto* self = static_cast<CTradeInfoPage*>(context);
    if (self == nullptr || row < 0 || static_cast<size_t>(row) >= self->m_Rows.size() ||
        self->m_Rows[static_cast<size_t>(row)] == nullptr)
        return 1;
    if (self->m_pDetailView != nullptr) {
        // A copy: a status report may replace the rows while the detail window shows.
        const TradeInfoRecord record = *self->m_Rows[static_cast<size_t>(row)];
        self->m_pDetailView->Show(record);
    }
    return 1;
}

// With A and B shown, a report of A, C, C and "x y" queries only C, and B leaves m_Shown. C enters
// the set once QueryAndAdd has found its record.
int CTradeInfoPage::Refresh(const std::wstring& merchantID, const std::vector<std::wstring>& tradeNumbers) {
    if (merchantID != m_strMerchantID) {
        ClearRows();
        m_Shown.clear();
        m_strMerchantID = merchantID;
    }
    // Numbers of this report not shown yet, in their order, each once; numbers the service may
    // not send never go further.
    std::vector<std::wstring> numbers;
    std::set<std::wstring> named;
    for (const std::wstring& number : tradeNumbers) {
        if (!IsTradeNumber(number) || !named.insert(number).second)
            continue;
        if (m_Shown.count(number) == 0)
            numbers.push_back(number);
    }
    // A number that a report no longer names does not come back: only the named ones are kept.
    for (auto it = m_Shown.begin(); it != m_Shown.end();)
        it = named.count(*it) != 0 ? std::next(it) : m_Shown.erase(it);
    if (numbers.empty())
        return 1;
    // The result is not passed on. After a failed reading the numbers are still absent from
    // m_Shown, so the next report that names them tries again.
    QueryAndAdd(merchantID, numbers);
    return 1;
}

int CTradeInfoPage::QueryAndAdd(const std::wstring& merchantID, const std::vector<std::wstring>& numbers) {
    SYSTEMTIME now{};
    // The clock is read once, so the day range and the month table agree even when midnight passes
    // meanwhile.
    m_Now(now);
    std::wstring begin, end, error;
    MakeDayRange(now, begin, end);
    CTradeInfoTable_X table;
    if (!OpenTradeMonthTable(merchantID, now, table, error)) {
        ReportFailure(kReadFailed + error);
        return 0;
    }
    std::vector<TradeInfoRecord*> records;
    const int read = table.SelectByTradeNoList(merchantID, L"ALL", begin, end, numbers, L"TradeBeginTime", 1,
                                               0, kMaxRows, &records);
    if (!read) {
        // A failed reading may already have delivered some records, and they belong to this
        // method.
        for (TradeInfoRecord* record : records)
            free(record);
        ReportFailure(DataBaseFailureText(kReadFailed));
        table.Close();
        return 0;
    }
    // A successful reading lets the next failure be reported again.
    m_bFailureReported = 0;
    unsigned added = 0;
    double sum = 0.0;
    for (size_t i = 0; i < records.size(); ++i) {
        TradeInfoRecord* record = records[i];
        if (record == nullptr)
            continue;
        // Records from index 50 on are freed without being shown or counted.
        if (i >= static_cast<size_t>(kMaxRows)) {
            free(record);
            continue;
        }
        // The number and the amount are taken before AddRow, which owns the record from then on
        // and may free it at once.
        m_Shown.insert(record->TradeNo);
        ++added;
        sum += record->TotalAmount;
        AddRow(record);
    }
    // Told once per reading: two trades of 10.00 and 5.50 give AddTrades(2, 15.5).
    if (m_pSummary != nullptr && added > 0)
        m_pSummary->AddTrades(added, sum);
    table.Close();
    return 1;
}

void CTradeInfoPage::ReportFailure(const std::wstring& text) {
    if (m_bFailureReported)
        return;
    // Set even when no reporter is installed; QueryAndAdd clears it after a successful reading.
    m_bFailureReported = 1;
    if (m_ReportFailure)
        m_ReportFailure(text);
}
