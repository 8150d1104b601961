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

    SYSTEMTIME now{};
    m_Now(now);
    const std::wstring date = FormatText(32, L"%d-%d-%d", now.wYear, now.wMonth, now.wDay);
    if (merchantID != m_strMerchantID || date != m_strDate || !m_strDayFailure.empty() ||
        !m_strMonthFailure.empty()) {
        LoadDayStatistics(merchantID);
        LoadMonthStatistics(merchantID);
        m_strDate = date;
        m_strMerchantID = merchantID;
    }
    ShowTotals();
    return 1;
}

int CBaseInfoPage::AddTrades(unsigned count, double /*sum*/) {
    if (count == 0)
        return 1;
    LoadDayStatistics(m_strMerchantID);
    LoadMonthStatistics(m_strMerchantID);
    ShowTotals();
    return 1;
}

int CBaseInfoPage::LoadDayStatistics(const std::wstring& merchantID) {
    return LoadStatistics(merchantID, 1);
}

int CBaseInfoPage::LoadMonthStatistics(const std::wstring& merchantID) {
    return LoadStatistics(merchantID, 0);
}

int CBaseInfoPage::LoadStatistics(const std::wstring& merchantID, int day) {
    uint32_t& count = day ? m_nDayCount : m_nMonthCount;
    double& sum = day ? m_dDaySum : m_dMonthSum;
    std::wstring& failure = day ? m_strDayFailure : m_strMonthFailure;
    if (merchantID.empty()) {
        count = 0;
        sum = 0.0;
        failure.clear();
        return 1;
    }
    SYSTEMTIME now{};
    m_Now(now);
    CTradeInfoTable_X table;
    std::wstring error;
    if (!OpenTradeMonthTable(merchantID, now, table, error)) {
        failure = kStatisticsFailed + error;
        return 1;
    }
    std::wstring begin, end;
    if (day)
        MakeDayRange(now, begin, end);
    int tradeCount = 0;
    double tradeSum = 0.0;
    if (table.GetTradeStatistics(merchantID, begin, end, 0, 10, &tradeCount, &tradeSum)) {
        count = static_cast<uint32_t>(tradeCount < 0 ? 0 : tradeCount);
        sum = tradeSum;
        failure.clear();
    } else {
        failure = DataBaseFailureText(kStatisticsFailed);
    }
    table.Close();
    return 1;
}

void CBaseInfoPage::ShowTotals() {
    if (!m_bCreated)
        return;
    if (m_strDayFailure.empty()) {
        m_pDayCountField->SetText(std::to_wstring(m_nDayCount) + kTimes);
        m_pDaySumField->SetText(FormatText(64, L"%.2f", m_dDaySum) + kYuan);
    } else {
        m_pDayCountField->SetText(m_strDayFailure);
        m_pDaySumField->SetText(m_strDayFailure);
    }
    if (m_strMonthFailure.empty()) {
        m_pMonthCountField->SetText(std::to_wstring(m_nMonthCount) + kTimes);
        m_pMonthSumField->SetText(FormatText(64, L"%.2f", m_dMonthSum) + kYuan);
    } else {
        m_pMonthCountField->SetText(m_strMonthFailure);
        m_pMonthSumField->SetText(m_strMonthFailure);
    }
}
