/*
 * Shows one trade together with its profit-sharing record and the receivers of the shares.
 * FillDialog first fills the fields, then the receiver list, each from a monthly table that
 * OpenMonthTable picks by merchant and the trade's begin time. Read errors do not stop the
 * filling: they collect in m_ReadFailures and are returned as one text. The last field is not read
 * from the settlement record but added up from the receivers. OnClose empties everything so that
 * the next trade starts from a blank dialog.
 */
#include "windows/trade/SettleDetailWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseEngine.h"
#include "database/SettleInfoTable_X.h"
#include "database/SettleRecverTable_X.h"
#include "foundation/DateTimeHelpers.h"
#include "foundation/NumberText.h"
#include "model/PaymentEnums.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeFieldTexts.h"

#include <cstdlib>
#include <vector>

#include <QWidget>

namespace {

// The dialog's texts.
const wchar_t* const kCaption = L"交易分润信息";
// The first nine labels form the left column and hold trade data; the other six form the right
// column and hold settlement data. SetFieldTexts offsets and m_Values[14] depend on this order.
const wchar_t* const kFieldLabels[CSettleDetailWindow::kFieldCount] = {
    L"记录编号:", L"商户名称:", L"交易名称:", L"交易标识:", L"支付方式:",
    L"支付模式:", L"交易产品:", L"交易金额:", L"交易货币:", L"分润标识:",
    L"分润时间:", L"完成时间:", L"分润凭据:", L"分润状态:", L"分润金额:"};
struct Column {
    const wchar_t* title;
    int width;
};
// The column positions are the item indexes used in SetRecverItem, so both must be changed
// together.
const Column kColumns[] = {{L"编号", 80},        {L"分润者标识", 80}, {L"分润者结算", 80},
                           {L"分润者姓名", 80},  {L"分润者账户", 80}, {L"分润者金额", 80},
                           {L"分润者描述", 100}, {L"分润者状态", 80}};
const wchar_t* const kReadFailed = L"读取交易分润信息失败!\n";

constexpr int kWindowId = 14101;
constexpr int kControlBase = 34000;
constexpr int kWidth = 730;
constexpr int kHeight = 510;
constexpr int kLeftColumnFields = 9;
constexpr int kRowStep = 30;
constexpr int kTop = 12;
constexpr ValueFieldColumn kLeftColumn = {12, 92, 260, 24};
constexpr ValueFieldColumn kRightColumn = {372, 452, 264, 24};
// Below the taller, left column: 12 + 9 * 30 + 6 = 288.
constexpr int kListTop = kTop + kLeftColumnFields * kRowStep + 6;

} // namespace

CSettleDetailWindow::CSettleDetailWindow() : CTradeInfoDialog(kFieldCount, 1) {}

CSettleDetailWindow::~CSettleDetailWindow() = default;

// A null owner is not refused here. The owner is stored first because CreateControls passes it to
// the frame, and it is cleared again on failure.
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
    if (!CreateFrame(kWindowId, kCaption, m_pOwner, kWidth, kHeight))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kControlBase + 2;
    if (!AddFieldRows(id, kFieldLabels, 0, kLeftColumnFields, kLeftColumn, kTop, kRowStep) ||
        !AddFieldRows(id, kFieldLabels, kLeftColumnFields, kFieldCount - kLeftColumnFields, kRightColumn,
                      kTop, kRowStep))
        return 0;
    // The height is taken from the created window rather than from kHeight, leaving 12 pixels
    // below the list.
    m_pRecverList =
        AddRecordList(m_pWindow, id++, 0, kLeftColumn.labelX, kListTop, kWidth - 2 * kLeftColumn.labelX,
                      m_pWindow->GetHwnd()->height() - kListTop - 12);
    if (m_pRecverList == nullptr)
        return 0;
    int index = 0;
    for (int i = 0; i < int(sizeof(kColumns) / sizeof(kColumns[0])); ++i)
        m_pRecverList->InsertColumn(i, kColumns[i].title, kColumns[i].width, i, index);
    return 1;
}

int CSettleDetailWindow::DestroyWindow() {
    DestroyFrame();
    m_pRecverList = nullptr;
    return 1;
}

int CSettleDetailWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

CWindowsUI_Window* CSettleDetailWindow::GetMessageOwner() const {
    return m_pOwner;
}

std::wstring CSettleDetailWindow::FillDialog() {
    // Cleared first, so that errors from an earlier trade are not reported again.
    m_ReadFailures.clear();
    ShowSettleInfo();
    LoadRecverList(m_Trade.TradeNo);
    return m_ReadFailures.empty() ? std::wstring() : kReadFailed + m_ReadFailures;
}

// The month comes from the trade's begin time, not from the settlement's. An unreadable time, a
// year of 0 or a month outside 1 to 12 gives 0 and leaves the outputs unchanged.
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
    // The line break is added even for an empty error, so m_ReadFailures becomes non-empty and
    // FillDialog still reports the failure.
    m_ReadFailures += error.empty() ? std::wstring(L"\n") : error + L"\n";
}

// Works for table classes that have a static MakeTableName and an Open. The connection is handed
// back so the caller can fetch the error text of a later query; after a result of 1 the caller has
// to close the table.
template <class Table> int CSettleDetailWindow::OpenMonthTable(Table& table, CDataBaseCtrl*& connection) {
    int year = 0;
    int month = 0;
    if (!GetTradeMonth(year, month))
        return 0;
    std::wstring tableName, subName;
    Table::MakeTableName(m_Trade.MerchantID, year, month, tableName, subName);
    CDataBaseEngine* engine = GetApplicationObjects().m_pDataBaseEngine;
    connection = engine != nullptr ? engine->GetDataBaseCtrl() : nullptr;
    if (!table.Open(connection, tableName, subName)) {
        ShowReadFailure(GetDataBaseErrorText(connection));
        return 0;
    }
    return 1;
}

int CSettleDetailWindow::ShowSettleInfo() {
    std::wstring products;
    GetTradeProducts(m_Trade.MerchantID, m_Trade.TradeNo, products);
    if (m_bProductFailed)
        ShowReadFailure(m_ProductError);
    std::vector<std::wstring> values = GetTradeDialogTexts(m_Trade, products);
    // Cuts the shared texts to the left column's nine, as further ones would run into the
    // settlement fields.
    values.resize(kLeftColumnFields);
    SetFieldTexts(values);

    CDataBaseCtrl* connection = nullptr;
    CSettleInfoTable_X table;
    if (!OpenMonthTable(table, connection))
        return 1;
    std::wstring tradeToken, settleNo, settleToken;
    int payMethod = 0;
    int expire = 0;
    int status = 0;
    SYSTEMTIME begun{};
    SYSTEMTIME ended{};
    if (table.SelectByTrade(m_Trade.MerchantID, m_Trade.TradeNo, tradeToken, payMethod, settleNo, begun,
                            ended, expire, settleToken, status)) {
        // Five values go into fields 9 to 13; field 14, the shared amount, is left to
        // LoadRecverList.
        SetFieldTexts({settleNo, FormatDateTime(begun, 0), FormatDateTime(ended, 0), settleToken,
                       GetSettleStatusText(ZYKPay_SettleStatus(status))},
                      kLeftColumnFields);
    }
    table.Close();
    return 1;
}

int CSettleDetailWindow::LoadRecverList(const std::wstring& tradeNo) {
    CDataBaseCtrl* connection = nullptr;
    CSettleRecverTable_X table;
    if (!OpenMonthTable(table, connection))
        return 1;
    std::vector<SettleRecverRecord*> rows;
    if (!table.SelectBySettle(m_Trade.MerchantID, tradeNo, L"", &rows)) {
        ShowReadFailure(GetDataBaseErrorText(connection));
        // Rows may have been delivered before the query failed. They belong to this method and are
        // released with free here, as in the normal path below.
        for (SettleRecverRecord* row : rows)
            free(row);
        table.Close();
        return 1;
    }
    double total = 0.0;
    for (SettleRecverRecord* row : rows) {
        // Every receiver is listed, but only successful ones count: 10.00 and 2.50 successful plus
        // 5.00 in another state give 12.50.
        if (row->SettleRecverStatus == ZYKPay_SettleRecverStatus_SUCCESS)
            total += row->SettleRecverAmount;
        SetRecverItem(*row);
        free(row);
    }
    // Written only after a successful read, so a failed query does not appear as a total of zero.
    m_Values[14]->SetText(DoubleToText(total, 2));
    table.Close();
    return 1;
}

// Appends at the end of the list; row receives the new item's position, which the other columns
// are then set on. If the insertion fails, LoadRecverList carries on and the amount still counts
// in the total.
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
    ClearFieldTexts();
    return 1;
}

int CSettleDetailWindow::ClearRecverList() {
    if (m_pRecverList != nullptr)
        m_pRecverList->Clear();
    return 1;
}

// The list has to be emptied here because SetRecverItem only appends; otherwise the next trade's
// receivers would follow the old ones. The quit message ends the dialog's message loop.
int CSettleDetailWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CSettleDetailWindow*>(context);
    self->ClearRecverList();
    self->ClearSettleInfo();
    UIPostQuitMessage(0);
    return 1;
}
