/*
 * Shows the fields of one trade in a modal dialog, with buttons to see its settlement, copy its
 * texts and compare its status with the service. The base CTradeInfoDialog supplies the frame and
 * the field rows; FillDialog turns m_Trade into texts for them. The button handlers work on that
 * same m_Trade and on the texts shown. Init builds the controls before the settle window that
 * hangs on them, and Uninit goes the other way round.
 */
#include "windows/trade/TradeDetailWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorService.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseEngine.h"
#include "foundation/NumberText.h"
#include "model/PaymentEnums.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/SettleDetailWindow.h"
#include "windows/trade/TradeFieldTexts.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order they are used.
const wchar_t* const kCaption = L"交易详细信息";
// Labels and values are matched by position alone. The last seven belong to the values that
// ShowTradeInfo appends, the first fourteen to those of GetTradeDialogTexts, so a change of order
// has to be made in both places and in kCopyLabels.
const wchar_t* const kFieldLabels[CTradeDetailWindow::kFieldCount] = {
    L"记录编号:", L"商户名称:", L"交易名称:", L"交易标识:", L"支付方式:", L"支付模式:", L"交易产品:",
    L"交易金额:", L"交易货币:", L"开始时间:", L"完成时间:", L"交易状态:", L"实付金额:", L"客户手机:",
    L"客户地址:", L"客户备注:", L"买家标识:", L"交易凭据:", L"网络地址:", L"付款链接:", L"交易参数:"};
// The labels of the copied text differ from the screen's at the paid amount and the address.
const wchar_t* const kCopyLabels[CTradeDetailWindow::kFieldCount] = {
    L"记录编号:", L"商户名称:", L"交易名称:", L"交易标识:", L"支付方式:", L"支付模式:", L"交易产品:",
    L"交易金额:", L"交易货币:", L"开始时间:", L"完成时间:", L"交易状态:", L"实收金额:", L"客户手机:",
    L"客户地址:", L"客户备注:", L"买家标识:", L"交易凭据:", L"交易地址:", L"付款链接:", L"交易参数:"};
const wchar_t* const kSettleButton = L"查看分润信息";
const wchar_t* const kCopyButton = L"复制交易信息";
const wchar_t* const kVerifyButton = L"验证交易结果";
const wchar_t* const kVerifyFailed = L"验证交易状态失败!";
const wchar_t* const kStateSame = L"交易状态正确无误!\n";
const wchar_t* const kStateDifferent = L"交易状态有所不同!\n";
const wchar_t* const kStateIs = L"交易状态为:<";
const wchar_t* const kAmountIs = L"实收金额为:<";
const wchar_t* const kYuan = L"元";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 14101;
constexpr int kWidth = 450;
constexpr int kHeight = 750;
constexpr int kTop = 10;
constexpr int kRowStep = 30;
constexpr ValueFieldColumn kFieldColumn = {14, 96, 340, 26};
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 30;

} // namespace

CTradeDetailWindow::CTradeDetailWindow() : CTradeInfoDialog(kFieldCount, 1) {}

CTradeDetailWindow::~CTradeDetailWindow() = default;

// Refuses a second call while the dialog exists. After a failure the half-built dialog is taken
// down and Init can be called again.
int CTradeDetailWindow::Init(CWindowsUI_Window* owner) {
    if (m_bCreated)
        return 0;
    m_pOwner = owner;
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    // Made after the controls because it takes m_pWindow as its owner. This dialog owns it and
    // deletes it in Uninit.
    m_pSettleWindow = new CSettleDetailWindow();
    m_pSettleWindow->Init(m_pWindow);
    m_bCreated = 1;
    return 1;
}

int CTradeDetailWindow::CreateControls() {
    if (!CreateFrame(kWindowId, kCaption, m_pOwner, kWidth, kHeight))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kWindowId + 1;
    if (!AddFieldRows(id, kFieldLabels, 0, kFieldCount, kFieldColumn, kTop, kRowStep))
        return 0;
    // The buttons stand below the last row: 10 + 21 * 30 + 8 = 648. The width left beside three
    // buttons is split into four gaps, (450 - 360) / 4 = 22 in whole numbers, which puts them at x
    // 22, 164 and 306.
    const int buttonY = kTop + kFieldCount * kRowStep + 8;
    const int gap = (kWidth - 3 * kButtonWidth) / 4;
    m_pSettleButton = AddButton(m_pWindow, id++, kSettleButton, gap, buttonY, kButtonWidth, kButtonHeight,
                                OnShowSettle, this);
    m_pCopyButton = AddButton(m_pWindow, id++, kCopyButton, 2 * gap + kButtonWidth, buttonY, kButtonWidth,
                              kButtonHeight, OnCopyTrade, this);
    m_pVerifyButton = AddButton(m_pWindow, id++, kVerifyButton, 3 * gap + 2 * kButtonWidth, buttonY,
                                kButtonWidth, kButtonHeight, OnVerifyTrade, this);
    // Checked together at the end: one missing button fails the whole dialog, and Init clears up
    // the others.
    return m_pSettleButton != nullptr && m_pCopyButton != nullptr && m_pVerifyButton != nullptr;
}

int CTradeDetailWindow::DestroyWindow() {
    DestroyFrame();
    m_pSettleButton = nullptr;
    m_pCopyButton = nullptr;
    m_pVerifyButton = nullptr;
    return 1;
}

int CTradeDetailWindow::Uninit() {
    // The settle window goes before the window it was given as owner. The null test allows Uninit
    // to run twice or after a failed Init.
    if (m_pSettleWindow != nullptr) {
        m_pSettleWindow->Uninit();
        delete m_pSettleWindow;
        m_pSettleWindow = nullptr;
    }
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

CWindowsUI_Window* CTradeDetailWindow::GetMessageOwner() const {
    return m_pOwner;
}

// The failure text is asked for after ShowTradeInfo, because the products are looked up in there.
// The fields are filled even if that lookup fails.
std::wstring CTradeDetailWindow::FillDialog() {
    ShowTradeInfo();
    return GetProductFailure();
}

int CTradeDetailWindow::ShowTradeInfo() {
    std::wstring products;
    GetTradeProducts(m_Trade.MerchantID, m_Trade.TradeNo, products);
    std::vector<std::wstring> values = GetTradeDialogTexts(m_Trade, products);
    // The order has to follow the last seven labels; a swap here would put a value beside the
    // wrong label on the screen and in the copied text.
    for (const wchar_t* more :
         {m_Trade.TradeGuestAddress, m_Trade.TradeGuestRemarks, m_Trade.TradeBuyer, m_Trade.TradeToken,
          m_Trade.TradeClientIP, m_Trade.TradeLink, m_Trade.TradeCustomParam})
        values.push_back(more);
    SetFieldTexts(values);
    return 1;
}

int CTradeDetailWindow::ClearTradeInfo() {
    ClearFieldTexts();
    return 1;
}

// Hands over the address of this dialog's own trade, not a copy, so m_Trade has to stay unchanged
// while the settle window uses it.
int CTradeDetailWindow::OnShowSettle(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeDetailWindow*>(context);
    if (self->m_pSettleWindow != nullptr)
        self->m_pSettleWindow->Show(&self->m_Trade);
    return 1;
}

int CTradeDetailWindow::OnCopyTrade(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeDetailWindow*>(context);
    // Copies the values as shown, under the labels of kCopyLabels. m_Values must hold kFieldCount
    // entries, since a bare pointer and that count are passed.
    CopyValueFields(self->m_pWindow, kCopyLabels, self->m_Values.data(), kFieldCount);
    return 1;
}

// Asks the service for the trade's status and shows the answer beside the stored one; m_Trade is
// not updated.
int CTradeDetailWindow::OnVerifyTrade(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeDetailWindow*>(context);
    HWND owner = self->m_pWindow->GetHwnd();
    int status = ZYKPay_TradeStatus_NULL;
    double totalAmount = 0.0;
    std::wstring link, token, buyer, error;
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    // A missing service counts as a failed query; error is then empty and the plain failure text
    // is shown.
    if (service == nullptr || !service->QueryTrade(self->m_Trade.MerchantID, self->m_Trade.TradeNo, status,
                                                   link, totalAmount, token, buyer, error)) {
        UIMessageBox(owner, kVerifyFailed + error, kMessageCaption, MB_OK);
        return 1;
    }
    std::wstring stateText;
    std::wstring amountText;
    // Trade and refund states share one number range, with the refund states starting at
    // ZYKPay_RefundStatus_NULL. The stored status, not the answer, decides how the answered number
    // is put into words. For a refund the amount is shown as a fixed 0.00.
    if (self->m_Trade.TradeStatus >= ZYKPay_RefundStatus_NULL) {
        stateText = GetRefundStatusCode(ZYKPay_RefundStatus(status));
        amountText = L"0.00";
    } else {
        stateText = GetTradeStatusText(ZYKPay_TradeStatus(status));
        amountText = DoubleToText(totalAmount, 4);
    }
    std::wstring message;
    // The status alone decides which message appears; the amount is shown for information and not
    // compared.
    if (status == self->m_Trade.TradeStatus) {
        message = std::wstring(kStateSame) + kStateIs + stateText + L">\n" + kAmountIs + amountText + L">" +
                  kYuan + L"\n";
    } else {
        message =
            std::wstring(kStateDifferent) + kStateIs + stateText + L">\n" + kAmountIs + amountText + L">\n";
    }
    UIMessageBox(owner, message, kMessageCaption, MB_OK);
    return 1;
}

int CTradeDetailWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeDetailWindow*>(context);
    // Emptied before the loop ends, so the next opening does not begin with the texts of this
    // trade.
    self->ClearTradeInfo();
    UIPostQuitMessage(0);
    return 1;
}
