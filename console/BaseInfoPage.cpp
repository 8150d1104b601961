/*
 * Fills a page with the payment service's state, merchant and start time and with the trade
 * figures of the day and the month. Counting and showing are kept apart: UpdateTotals reads the
 * month's table over a worker connection and leaves the result, marked with merchant and date, in
 * m_Totals; ShowTotals copies it out and writes it to the fields if the marks fit. Refresh decides
 * which merchant and date are on show, and AddTrades redraws for those. m_TotalsMutex guards the
 * stored result, so that counting and showing can run on different threads.
 */
#include "console/BaseInfoPage.h"

#include "console/TradeMonthTable.h"
#include "console/core/ApplicationObjects.h"
#include "database/DataBaseCtrl.h"
#include "database/DataBaseEngine.h"
#include "database/SQLText.h"
#include "console/core/TessmorService.h"
#include "console/core/WindowControls.h"
#include "database/TradeInfoTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>

namespace {

const wchar_t* const kTitle = L"服务基本信息:";
const wchar_t* const kStateLabel = L"支付服务状态:";
const wchar_t* const kMerchantLabel = L"当前服务商户:";
const wchar_t* const kStartTimeLabel = L"服务运行时间:";
const wchar_t* const kDayCountLabel = L"今日交易数量:";
const wchar_t* const kDaySumLabel = L"今日交易金额:";
const wchar_t* const kMonthCountLabel = L"本月交易数量:";
const wchar_t* const kMonthSumLabel = L"本月交易金额:";
const wchar_t* const kStateTexts[] = {L"停止运行", L"正在运行", L"警告状态", L"服务错误"};
const wchar_t* const kStopped = L"已停止";
const wchar_t* const kUnknownMerchant = L"未知";
const wchar_t* const kTimes = L"次";
const wchar_t* const kYuan = L"元";
const wchar_t* const kStatisticsFailed = L"交易统计失败!";
const wchar_t* const kNoDataBase = L"数据库未连接!";
const wchar_t* const kBadMerchantID = L"商户编号无效!";
const wchar_t* const kTableFailed = L"交易数据表打开失败!";

// Indexed by the service state like kStateTexts, so the two must keep the same length and order:
// grey, green, blue and red for states 0 to 3.
const ARGB kStateColours[] = {0xFF808080, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7100;
// AddRow's column picks the x values and its row the y: column 1, row 2 puts the label at 350, 115
// and the field at 460, 110.
constexpr int kLabelX[] = {20, 350};
constexpr int kFieldX[] = {130, 460};
constexpr int kRowY[] = {30, 70, 110, 150};
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 26;
constexpr int kLabelDrop = 5;

} // namespace

CBaseInfoPage::CBaseInfoPage() : m_Now([](SYSTEMTIME& now) { GetNowTime(now); }) {}

CBaseInfoPage::~CBaseInfoPage() {
    Uninit();
}

void CBaseInfoPage::SetNowFunction(NowFunction now) {
    m_Now = std::move(now);
}

int CBaseInfoPage::CreateControls() {
    int id = kFirstId;
    if (!AddTitledFrame(id, kTitle, 5, 105, 700, 200))
        return 0;

    m_pStateField = AddRow(id, kStateLabel, 0, 0);
    m_pMerchantField = AddRow(id, kMerchantLabel, 0, 1);
    m_pStartTimeField = AddRow(id, kStartTimeLabel, 1, 1);
    m_pDayCountField = AddRow(id, kDayCountLabel, 0, 2);
    m_pDaySumField = AddRow(id, kDaySumLabel, 1, 2);
    m_pMonthCountField = AddRow(id, kMonthCountLabel, 0, 3);
    m_pMonthSumField = AddRow(id, kMonthSumLabel, 1, 3);
    return m_pStateField && m_pMerchantField && m_pStartTimeField && m_pDayCountField && m_pDaySumField &&
           m_pMonthCountField && m_pMonthSumField;
}

// Uses up two identifiers through id, the label's and then the field's, so the next row goes on
// from there. Returns null if the label, the field or its setup as a value field fails.
CWindowsUI_TextEdit* CBaseInfoPage::AddRow(int& id, const wchar_t* label, int column, int row) {
    // The label stands level with the field's text.
    if (AddLabel(m_pGroupBox, id++, label, kLabelX[column], kRowY[row] + kLabelDrop) == nullptr)
        return nullptr;
    CWindowsUI_TextEdit* field =
        AddEdit(m_pGroupBox, id++, kFieldX[column], kRowY[row], kFieldWidth, kFieldHeight);
    return MakeValueField(field) ? field : nullptr;
}

int CBaseInfoPage::Uninit() {
    m_pStateField = nullptr;
    m_pMerchantField = nullptr;
    m_pStartTimeField = nullptr;
    m_pDayCountField = nullptr;
    m_pDaySumField = nullptr;
    m_pMonthCountField = nullptr;
    m_pMonthSumField = nullptr;
    return CMainWindowPage::Uninit();
}

int CBaseInfoPage::Refresh() {
    if (!m_bCreated)
        return 0;
    const CApplicationObjects& objects = GetApplicationObjects();
    CTessmorService* service = objects.m_pTessmorService;
    const int state = service != nullptr ? service->GetServiceState() : 0;
    // A state outside 0 to 3 has no text or colour; the field then keeps what it showed, and the
    // rest is filled in as for a running service.
    if (state >= 0 && state <= 3) {
        m_pStateField->SetText(kStateTexts[state]);
        m_pStateField->SetBackColor(kStateColours[state]);
    }
    if (state == 0) {
        m_bShowingTotals = false;
        for (CWindowsUI_TextEdit* field : {m_pMerchantField, m_pStartTimeField, m_pDayCountField,
                                           m_pDaySumField, m_pMonthCountField, m_pMonthSumField})
            field->SetText(kStopped);
        return 1;
    }

    const std::wstring merchantID = service != nullptr ? service->GetServiceMerchantID() : std::wstring();
    std::wstring merchantName = kUnknownMerchant;
    CMerchantInfo* merchant = nullptr;
    if (!merchantID.empty() && objects.m_pMerchantManage != nullptr &&
        objects.m_pMerchantManage->FindMerchant(merchantID, merchant) && merchant != nullptr)
        merchantName = merchant->GetMerchantName();
    m_pMerchantField->SetText(merchantName);

    const SYSTEMTIME started = service != nullptr ? service->GetServiceStartTime() : SYSTEMTIME{};
    m_pStartTimeField->SetText(FormatText(32, L"%d-%02d-%02d %02d:%02d:%02d", started.wYear, started.wMonth,
                                          started.wDay, started.wHour, started.wMinute, started.wSecond));

    m_bShowingTotals = true;
    m_ShownMerchantID = merchantID;
    // AddTrades goes on using this merchant and date until the next Refresh, so after midnight the
    // new day's figures wait for that call.
    m_ShownDate = TodayText();
    ShowTotals(m_ShownMerchantID, m_ShownDate);
    return 1;
}

int CBaseInfoPage::UpdateReportTotals() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (service == nullptr || service->GetServiceState() == 0)
        return 0;
    return UpdateTotals(service->GetServiceMerchantID());
}

// Adds nothing to the figures: it redraws the last stored reading, so a new trade shows only after
// UpdateTotals has counted it in the table.
int CBaseInfoPage::AddTrades(unsigned /*count*/, double /*sum*/) {
    if (m_bShowingTotals)
        ShowTotals(m_ShownMerchantID, m_ShownDate);
    return 1;
}

// Copies all the figures under one lock. The single getters each take a copy of their own, so
// figures that must belong together should come from one call of this.
CBaseInfoPage::Totals CBaseInfoPage::GetTotals() const {
    std::lock_guard<std::mutex> lock(m_TotalsMutex);
    return m_Totals;
}

uint32_t CBaseInfoPage::GetDayTradeCount() const {
    return GetTotals().dayCount;
}

double CBaseInfoPage::GetDayTradeSum() const {
    return GetTotals().daySum;
}

uint32_t CBaseInfoPage::GetMonthTradeCount() const {
    return GetTotals().monthCount;
}

double CBaseInfoPage::GetMonthTradeSum() const {
    return GetTotals().monthSum;
}

// Month and day have no leading zeros, as in 2024-3-5. ShowTotals compares this as text with the
// date UpdateTotals stores, so the two formats must stay the same.
std::wstring CBaseInfoPage::TodayText() {
    SYSTEMTIME now{};
    m_Now(now);
    return FormatText(32, L"%d-%d-%d", now.wYear, now.wMonth, now.wDay);
}

// A null totals keeps the last good reading and records only the failure; a success passes an
// empty text, which clears the earlier failure.
void CBaseInfoPage::StoreTotals(const Totals* totals, const std::wstring& failure) {
    std::lock_guard<std::mutex> lock(m_TotalsMutex);
    if (totals != nullptr)
        m_Totals = *totals;
    m_Failure = failure;
}

int CBaseInfoPage::UpdateTotals(const std::wstring& merchantID) {
    // Lets one reading run at a time, so an older one cannot store its result over a newer. It is
    // held through the database work, which is why the stored totals have a mutex of their own.
    std::lock_guard<std::mutex> reading(m_ReadingMutex);
    SYSTEMTIME now{};
    m_Now(now);
    Totals totals;
    totals.merchantID = merchantID;
    totals.date = FormatText(32, L"%d-%d-%d", now.wYear, now.wMonth, now.wDay);
    totals.read = true;
    if (merchantID.empty()) {
        StoreTotals(&totals, std::wstring());
        return 1;
    }
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    // The ID becomes part of a table name, which SQL cannot take as a bound value, so anything but
    // an identifier ends here.
    if (!IsSQLIdentifier(merchantID)) {
        StoreTotals(nullptr, std::wstring(kStatisticsFailed) + kBadMerchantID);
        return 0;
    }
    // Starts as the message for the case that count never runs; when count itself fails, it
    // replaces the text through the captured reference.
    std::wstring begin, end, failure = std::wstring(kStatisticsFailed) + kNoDataBase;
    MakeDayRange(now, begin, end);
    const auto count = [&](CDataBaseCtrl& connection) {
        std::wstring tableName, subName, detail;
        CTradeInfoTable_X::MakeTableName(merchantID, now.wYear, now.wMonth, tableName, subName);
        CTradeInfoTable_X table;
        if (!table.Open(&connection, tableName, subName)) {
            connection.GetLastErrorText(detail);
            failure = std::wstring(kStatisticsFailed) + kTableFailed + detail;
            return 0;
        }
        int monthCount = 0, dayCount = 0;
        double monthSum = 0.0, daySum = 0.0;
        const int counted = table.GetMonthAndDayStatistics(merchantID, begin, end, &monthCount, &monthSum,
                                                           &dayCount, &daySum);
        if (counted) {
            // A negative count would turn into a huge number in the cast, -1 into 4294967295, so
            // it becomes 0 first.
            totals.monthCount = static_cast<uint32_t>(monthCount < 0 ? 0 : monthCount);
            totals.monthSum = monthSum;
            totals.dayCount = static_cast<uint32_t>(dayCount < 0 ? 0 : dayCount);
            totals.daySum = daySum;
        } else {
            connection.GetLastErrorText(detail);
            failure = std::wstring(kStatisticsFailed) + detail;
        }
        table.Close();
        return counted;
    };
    std::wstring detail;
    if (engine != nullptr && engine->WithWorkerConnection(count, &detail)) {
        StoreTotals(&totals, std::wstring());
        return 1;
    }
    // A text in detail goes before the message left in failure. The null totals keep the previous
    // reading.
    StoreTotals(nullptr, detail.empty() ? failure : std::wstring(kStatisticsFailed) + detail);
    return 0;
}

void CBaseInfoPage::ShowTotals(const std::wstring& merchantID, const std::wstring& date) {
    if (!m_bCreated)
        return;
    Totals totals;
    std::wstring failure;
    {
        // Copied under the lock and shown after it, so a thread that stores totals does not wait
        // for the controls.
        std::lock_guard<std::mutex> lock(m_TotalsMutex);
        totals = m_Totals;
        failure = m_Failure;
    }
    // A failed later reading leaves the earlier totals in place, so while their marks fit they
    // stay on show and the failure does not appear. Totals marked 2024-3-5 do not fit 2024-3-6.
    if (totals.read && totals.merchantID == merchantID && totals.date == date) {
        m_pDayCountField->SetText(std::to_wstring(totals.dayCount) + kTimes);
        m_pDaySumField->SetText(FormatText(64, L"%.2f", totals.daySum) + kYuan);
        m_pMonthCountField->SetText(std::to_wstring(totals.monthCount) + kTimes);
        m_pMonthSumField->SetText(FormatText(64, L"%.2f", totals.monthSum) + kYuan);
        return;
    }
    // Never another merchant's or another day's totals: the failure that kept this one's from being
    // counted, or, before the first reading, nothing new.
    if (!failure.empty()) {
        for (CWindowsUI_TextEdit* field :
             {m_pDayCountField, m_pDaySumField, m_pMonthCountField, m_pMonthSumField})
            field->SetText(failure);
    }
}
