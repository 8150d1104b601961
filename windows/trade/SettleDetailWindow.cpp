#include "windows/trade/SettleDetailWindow.h"

#include "console/core/ApplicationObjects.h"
#include "database/DataBaseEngine.h"
#include "database/SettleInfoTable_X.h"
#include "database/SettleRecverTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/NumberText.h"
#include "model/PaymentEnums.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeFieldTexts.h"
#include "windows/trade/TradeWindowControls.h"

#include <cstdlib>
#include <vector>

#include <QWidget>

namespace {

// The dialog's texts.
const wchar_t* const kCaption = L"交易分润信息";
const wchar_t* const kFieldLabels[CSettleDetailWindow::kFieldCount] = {
    L"记录编号:", L"商户名称:", L"交易名称:", L"交易标识:", L"支付方式:",
    L"支付模式:", L"交易产品:", L"交易金额:", L"交易货币:", L"分润标识:",
    L"分润时间:", L"完成时间:", L"分润凭据:", L"分润状态:", L"分润金额:"};
struct Column {
    const wchar_t* title;
    int width;
};
const Column kColumns[] = {{L"编号", 80},        {L"分润者标识", 80}, {L"分润者结算", 80},
                           {L"分润者姓名", 80},  {L"分润者账户", 80}, {L"分润者金额", 80},
                           {L"分润者描述", 100}, {L"分润者状态", 80}};
const wchar_t* const kReadFailed = L"读取交易分润信息失败!\n";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 14101;
constexpr int kControlBase = 34000;
constexpr int kWidth = 730;
constexpr int kHeight = 510;
constexpr int kLeftColumnFields = 9;
constexpr int kRowStep = 30;
constexpr int kTop = 12;
constexpr int kEditHeight = 24;
constexpr int kLeftLabelX = 12;
constexpr int kLeftEditX = 92;
constexpr int kLeftEditWidth = 260;
constexpr int kRightLabelX = 372;
constexpr int kRightEditX = 452;
constexpr int kRightEditWidth = 264;
constexpr int kListTop = kTop + kLeftColumnFields * kRowStep + 6;

} // namespace

CSettleDetailWindow::CSettleDetailWindow() = default;

CSettleDetailWindow::~CSettleDetailWindow() = default;

int CSettleDetailWindow::Init(CWindowsUI_Window* owner) {
    if (m_bCreated)
        return 0;
    m_pOwner = owner;
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CSettleDetailWindow::CreateControls() {
    CWindowsUICtrl* manager = GetTradeSkinManager();
    m_pWindow = CreateTradeDialog(manager, kWindowId, kCaption, m_pOwner, kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kControlBase + 2;
    for (int i = 0; i < kFieldCount; ++i) {
        const bool left = i < kLeftColumnFields;
        const int row = left ? i : i - kLeftColumnFields;
        const int y = kTop + row * kRowStep;
        m_pLabels[i] = CreateTradeLabel(manager, m_pWindow, id++, kFieldLabels[i],
                                        left ? kLeftLabelX : kRightLabelX, y + kEditHeight / 2);
        m_pValues[i] = CreateTradeEdit(manager, m_pWindow, id++, left ? kLeftEditX : kRightEditX, y,
                                       left ? kLeftEditWidth : kRightEditWidth, kEditHeight, 1, 0);
        if (m_pLabels[i] == nullptr || m_pValues[i] == nullptr)
            return 0;
    }
    m_pRecverList = manager->CreateListView(m_pWindow, id++, L"VistaListView", 0, kLeftLabelX, kListTop,
                                            kWidth - 2 * kLeftLabelX, kHeight - kListTop - 12);
    if (m_pRecverList == nullptr)
        return 0;
    m_pWindow->AddControl(m_pRecverList);
    m_pRecverList->SetHeaderDragDrop(1);
    m_pRecverList->SetFullRowSelect(1);
    m_pRecverList->SetBorder(1);
    m_pRecverList->SetGridLines(1);
    int index = 0;
    for (int i = 0; i < int(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
        m_pRecverList->InsertColumn(i, kColumns[i].title, kColumns[i].width, i, index);
    return 1;
}

int CSettleDetailWindow::DestroyWindow() {
    CWindowsUICtrl* manager = GetTradeSkinManager();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    for (int i = 0; i < kFieldCount; ++i) {
        m_pLabels[i] = nullptr;
        m_pValues[i] = nullptr;
    }
    m_pRecverList = nullptr;
    return 1;
}

int CSettleDetailWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

int CSettleDetailWindow::Show(const TradeInfoRecord* trade) {
    if (!m_bCreated || trade == nullptr)
        return 0;
    // Shown already: raised, and the trade it shows stays.
    if (m_bShowing) {
        m_pWindow->BringToFront();
        return 1;
    }
    // The dialog keeps its own copy: the list that holds the record may change meanwhile.
    m_Trade = *trade;
    m_ReadFailures.clear();
    ShowSettleInfo();
    LoadRecverList(m_Trade.TradeNo);
    m_pWindow->CenterOnScreen();
    if (!m_ReadFailures.empty()) {
        UIMessageBox(m_pOwner != nullptr ? m_pOwner->GetHwnd() : nullptr, kReadFailed + m_ReadFailures,
                     kMessageCaption, MB_OK | MB_ICONINFORMATION);
    }
    m_bShowing = 1;
    m_pWindow->Show(1);
    m_bShowing = 0;
    return 1;
}

CWindowsUI_TextEdit* CSettleDetailWindow::GetValueField(int index) const {
    return index >= 0 && index < kFieldCount ? m_pValues[index] : nullptr;
}

int CSettleDetailWindow::GetTradeMonth(int& year, int& month) const {
    SYSTEMTIME begun{};
    if (!ParseDateTime(m_Trade.TradeBeginTime, 0, begun) || begun.wYear == 0 || begun.wMonth < 1 ||
        begun.wMonth > 12)
        return 0;
    year = begun.wYear;
    month = begun.wMonth;
    return 1;
}

void CSettleDetailWindow::ShowReadFailure(const std::wstring& error) {
    m_ReadFailures += error.empty() ? std::wstring(L"\n") : error + L"\n";
}

int CSettleDetailWindow::GetTradeProducts(const std::wstring& merchantId, const std::wstring& tradeNo,
                                          std::wstring& text) {
    TradeInfoRecord trade = m_Trade;
    trade.MerchantID[merchantId.copy(trade.MerchantID, sizeof(trade.MerchantID) / sizeof(wchar_t) - 1)] = 0;
    trade.TradeNo[tradeNo.copy(trade.TradeNo, sizeof(trade.TradeNo) / sizeof(wchar_t) - 1)] = 0;
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    std::wstring error;
    if (!ReadTradeProductText(engine != nullptr ? engine->GetDataBaseCtrl() : nullptr, trade, 1, text, error))
        ShowReadFailure(error);
    return 1;
}

int CSettleDetailWindow::ShowSettleInfo() {
    std::wstring products;
    GetTradeProducts(m_Trade.MerchantID, m_Trade.TradeNo, products);
    const std::wstring values[kLeftColumnFields] = {
        UIntToText(unsigned(m_Trade.ID)),
        GetTradeMerchantName(m_Trade.MerchantID),
        m_Trade.TradeName,
        m_Trade.TradeNo,
        GetPayMethodText(ZYKPay_PayMethod(m_Trade.TradePayMethod)),
        GetPayModeText(ZYKPay_PayMode(m_Trade.TradePayMode)),
        products,
        DoubleToText(m_Trade.TradeAmount, 2),
        GetCurrencyText(ZYKPay_Currency(m_Trade.TradeCurrency))};
    for (int i = 0; i < kLeftColumnFields; ++i)
        m_pValues[i]->SetText(values[i]);

    int year = 0;
    int month = 0;
    if (!GetTradeMonth(year, month))
        return 1;
    std::wstring tableName, subName;
    CSettleInfoTable_X::MakeTableName(m_Trade.MerchantID, year, month, tableName, subName);
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    CDataBaseCtrl* connection = engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
    CSettleInfoTable_X table;
    if (!table.Open(connection, tableName, subName)) {
        ShowReadFailure(GetDataBaseErrorText(connection));
        return 1;
    }
    std::wstring tradeToken, settleNo, settleToken;
    int payMethod = 0;
    int expire = 0;
    int status = 0;
    SYSTEMTIME begun{};
    SYSTEMTIME ended{};
    if (table.SelectByTrade(m_Trade.MerchantID, m_Trade.TradeNo, tradeToken, payMethod, settleNo, begun,
                            ended, expire, settleToken, status)) {
        m_pValues[9]->SetText(settleNo);
        m_pValues[10]->SetText(FormatDateTime(begun, 0));
        m_pValues[11]->SetText(FormatDateTime(ended, 0));
        m_pValues[12]->SetText(settleToken);
        m_pValues[13]->SetText(GetSettleStatusText(ZYKPay_SettleStatus(status)));
    }
    table.Close();
    return 1;
}

int CSettleDetailWindow::LoadRecverList(const std::wstring& tradeNo) {
    int year = 0;
    int month = 0;
    if (!GetTradeMonth(year, month))
        return 1;
    std::wstring tableName, subName;
    CSettleRecverTable_X::MakeTableName(m_Trade.MerchantID, year, month, tableName, subName);
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    CDataBaseCtrl* connection = engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
    CSettleRecverTable_X table;
    if (!table.Open(connection, tableName, subName)) {
        ShowReadFailure(GetDataBaseErrorText(connection));
        return 1;
    }
    std::vector<SettleRecverRecord*> rows;
    if (!table.SelectBySettle(m_Trade.MerchantID, tradeNo, L"", &rows)) {
        ShowReadFailure(GetDataBaseErrorText(connection));
        for (SettleRecverRecord* row : rows)
            free(row);
        table.Close();
        return 1;
    }
    double total = 0.0;
    for (SettleRecverRecord* row : rows) {
        if (row->SettleRecverStatus == ZYKPay_SettleRecverStatus_SUCCESS)
            total += row->SettleRecverAmount;
        SetRecverItem(*row);
        free(row);
    }
    m_pValues[14]->SetText(DoubleToText(total, 2));
    table.Close();
    return 1;
}

int CSettleDetailWindow::SetRecverItem(const SettleRecverRecord& recver) {
    int row = 0;
    if (!m_pRecverList->InsertItem(m_pRecverList->GetCount(), UIntToText(unsigned(recver.ID)), row, -1, 0))
        return 0;
    m_pRecverList->SetItemText(row, 1, recver.RecverNo);
    m_pRecverList->SetItemText(row, 2, GetSettleRecverTypeText(recver.SettleRecverType));
    m_pRecverList->SetItemText(row, 3, recver.SettleRecverName);
    m_pRecverList->SetItemText(row, 4, recver.SettleRecverAccount);
    m_pRecverList->SetItemText(row, 5, DoubleToText(recver.SettleRecverAmount, 2));
    m_pRecverList->SetItemText(row, 6, recver.SettleRecverDesc);
    m_pRecverList->SetItemText(
        row, 7, GetSettleRecverStatusText(ZYKPay_SettleRecverStatus(recver.SettleRecverStatus)));
    return 1;
}

int CSettleDetailWindow::ClearSettleInfo() {
    for (CWindowsUI_TextEdit* value : m_pValues) {
        if (value != nullptr)
            value->SetText(L"");
    }
    return 1;
}

int CSettleDetailWindow::ClearRecverList() {
    if (m_pRecverList != nullptr)
        m_pRecverList->Clear();
    return 1;
}

int CSettleDetailWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CSettleDetailWindow*>(context);
    self->ClearRecverList();
    self->ClearSettleInfo();
    UIPostQuitMessage(0);
    return 1;
}
