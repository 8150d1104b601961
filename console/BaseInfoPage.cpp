#include "console/BaseInfoPage.h"

#include "console/TradeMonthTable.h"
#include "console/core/ApplicationObjects.h"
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

const ARGB kStateColours[] = {0xFF808080, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};

// Control identifiers of the page, in creation order.
constexpr int kFirstId = 7100;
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
    if (state >= 0 && state <= 3) {
        m_pStateField->SetText(kStateTexts[state]);
        m_pStateField->SetBackColor(kStateColours[state]);
    }
    if (state == 0) {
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

    UpdateTotals(merchantID, false);
    ShowTotals();
    return 1;
}

int CBaseInfoPage::UpdateReportTotals() {
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    if (service == nullptr || service->GetServiceState() == 0)
        return 0;
    return UpdateTotals(service->GetServiceMerchantID(), true);
}

int CBaseInfoPage::AddTrades(unsigned count, double /*sum*/) {
    if (count == 0)
        return 1;
    UpdateTotals(GetTotals().merchantID, false);
    ShowTotals();
    return 1;
}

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

int CBaseInfoPage::UpdateTotals(const std::wstring& merchantID, bool wait) {
    std::unique_lock<std::mutex> reading(m_ReadingMutex, std::defer_lock);
    if (wait)
        reading.lock();
    else if (!reading.try_lock())
        return 0;
    SYSTEMTIME now{};
    m_Now(now);
    const std::wstring date = FormatText(32, L"%d-%d-%d", now.wYear, now.wMonth, now.wDay);
    Totals totals = GetTotals();
    if (!totals.read || !totals.failure.empty() || totals.merchantID != merchantID || totals.date != date) {
        // Counted from the start; the numbers shown stay until the reading succeeds.
        totals.merchantID = merchantID;
        totals.date = date;
        totals.read = false;
        totals.lastID = 0;
    }
    auto store = [&] {
        std::lock_guard<std::mutex> lock(m_TotalsMutex);
        m_Totals = totals;
    };
    if (merchantID.empty()) {
        totals.dayCount = totals.monthCount = 0;
        totals.daySum = totals.monthSum = 0.0;
        totals.failure.clear();
        totals.read = true;
        store();
        return 1;
    }
    CTradeInfoTable_X table;
    std::wstring error;
    if (!OpenTradeMonthTable(merchantID, now, table, error)) {
        totals.failure = kStatisticsFailed + error;
        store();
        return 1;
    }
    std::wstring begin, end;
    MakeDayRange(now, begin, end);
    int monthCount = 0, dayCount = 0, lastID = totals.lastID;
    double monthSum = 0.0, daySum = 0.0;
    if (table.GetTradeStatisticsAfter(merchantID, begin, end, totals.lastID, &monthCount, &monthSum,
                                      &dayCount, &daySum, &lastID)) {
        const bool more = totals.read;
        totals.monthCount =
            (more ? totals.monthCount : 0) + static_cast<uint32_t>(monthCount < 0 ? 0 : monthCount);
        totals.monthSum = (more ? totals.monthSum : 0.0) + monthSum;
        totals.dayCount = (more ? totals.dayCount : 0) + static_cast<uint32_t>(dayCount < 0 ? 0 : dayCount);
        totals.daySum = (more ? totals.daySum : 0.0) + daySum;
        totals.lastID = lastID;
        totals.read = true;
        totals.failure.clear();
    } else {
        totals.failure = DataBaseFailureText(kStatisticsFailed);
    }
    table.Close();
    store();
    return 1;
}

void CBaseInfoPage::ShowTotals() {
    if (!m_bCreated)
        return;
    const Totals totals = GetTotals();
    if (!totals.failure.empty()) {
        for (CWindowsUI_TextEdit* field :
             {m_pDayCountField, m_pDaySumField, m_pMonthCountField, m_pMonthSumField})
            field->SetText(totals.failure);
        return;
    }
    m_pDayCountField->SetText(std::to_wstring(totals.dayCount) + kTimes);
    m_pDaySumField->SetText(FormatText(64, L"%.2f", totals.daySum) + kYuan);
    m_pMonthCountField->SetText(std::to_wstring(totals.monthCount) + kTimes);
    m_pMonthSumField->SetText(FormatText(64, L"%.2f", totals.monthSum) + kYuan);
}
