/*
 * Shows one trade and sends a refund request for its whole amount. Init builds the controls once,
 * FillDialog loads the trade held in m_Trade into them, and OnSubmitRefund checks the status and
 * the reason, asks for confirmation and calls the service. The answer is sorted into accepted,
 * outcome unknown and failed; the first two close the dialog, while a failure leaves it open with
 * the reason still entered. Closing empties the controls but does not destroy them, which is left
 * to DestroyWindow.
 */
#include "windows/trade/RefundTradeWindow.h"

#include "console/core/ApplicationObjects.h"
#include "protocol/RequestFields.h"
#include "console/core/TessmorService.h"
#include "console/core/WindowControls.h"
#include "database/DataBaseEngine.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/PaymentEnums.h"
#include "protocol/NetProtocolCommon.h"
#include "protocol/NetProtocol_PaymentServer.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeFieldTexts.h"
#include "windows/trade/TradeRecordWindow.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order they are used.
const wchar_t* const kCaption = L"进行交易退款";
// The order must match the values ShowTradeInfo puts together; its last two entries belong to the
// address and link labels at the end. With fewer labels than kFieldCount the remaining pointers
// would be null.
const wchar_t* const kFieldLabels[CRefundTradeWindow::kFieldCount] = {
    L"记录编号:", L"商户名称:", L"交易名称:", L"交易标识:", L"支付方式:", L"支付模式:",
    L"交易产品:", L"交易金额:", L"交易货币:", L"开始时间:", L"完成时间:", L"交易状态:",
    L"实付金额:", L"客户手机:", L"客户地址:", L"付款链接:"};
const wchar_t* const kReasonLabel = L"退款描述:";
const wchar_t* const kSubmitButton = L"提交退款申请";
const wchar_t* const kNotFinished = L"此交易还未完成,无法进行退款操作!";
const wchar_t* const kNoReason = L"请输入退款操作原因!";
const wchar_t* const kReasonNotCarried = L"退款操作原因含有无法识别的字符,请修改后再提交!";
const wchar_t* const kConfirm = L"确定要对此交易进行退款操作吗?";
const wchar_t* const kSubmitted = L"退款操作提交成功!";
const wchar_t* const kSubmitFailed = L"退款操作提交失败!\n";
const wchar_t* const kNoAnswer = L"退款申请已经发出,但没有收到支付服务的应答!\n";
const wchar_t* const kSendBroken = L"退款申请发送中断,支付服务可能已经收到!\n";
const wchar_t* const kStateUnknown = L"支付服务已经应答,但退款状态未知!\n";
const wchar_t* const kNoAnswerAdvice = L"\n退款可能已经受理,请稍后验证交易结果,切勿重复提交退款!";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWindowId = 14101;
constexpr int kFieldBase = 13102;
constexpr int kButtonId = 14136;
constexpr int kWidth = 400;
constexpr int kHeight = 680;
constexpr int kTop = 10;
constexpr int kRowStep = 31;
constexpr ValueFieldColumn kFieldColumn = {14, 96, 290, 26};
constexpr int kReasonHeight = 80;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 30;

} // namespace

CRefundTradeWindow::CRefundTradeWindow() : CTradeInfoDialog(kFieldCount, 0) {}

CRefundTradeWindow::~CRefundTradeWindow() = default;

// Refuses a null owner and a second call while created. m_pOwner is set before CreateControls
// because the frame is created on the owner's window; a failure part way destroys what was made
// and clears the owner, so Init can be tried again.
int CRefundTradeWindow::Init(CTradeRecordWindow* owner) {
    if (m_bCreated || owner == nullptr)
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

int CRefundTradeWindow::CreateControls() {
    if (!CreateFrame(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kFieldBase;
    if (!AddFieldRows(id, kFieldLabels, 0, kFieldCount, kFieldColumn, kTop, kRowStep))
        return 0;
    // The reason area starts below the sixteen field rows: 10 + 16 * 31 = 506. The button then
    // sits at 506 + 80 + 14 = 600, centred at x = (400 - 120) / 2 = 140.
    const int reasonY = kTop + kFieldCount * kRowStep;
    m_pReasonLabel = AddRowLabel(m_pWindow, id++, kReasonLabel, kFieldColumn.labelX,
                                 reasonY + kFieldColumn.fieldHeight / 2);
    m_pReasonArea =
        AddTextArea(m_pWindow, id++, kFieldColumn.fieldX, reasonY, kFieldColumn.fieldWidth, kReasonHeight);
    if (m_pReasonLabel == nullptr || m_pReasonArea == nullptr)
        return 0;
    m_pSubmitButton =
        AddButton(m_pWindow, kButtonId, kSubmitButton, (kWidth - kButtonWidth) / 2,
                  reasonY + kReasonHeight + 14, kButtonWidth, kButtonHeight, OnSubmitRefund, this);
    return m_pSubmitButton != nullptr;
}

// The pointers are cleared along with the frame, so that ClearTradeInfo's null check holds after
// the controls are gone.
int CRefundTradeWindow::DestroyWindow() {
    DestroyFrame();
    m_pReasonLabel = nullptr;
    m_pReasonArea = nullptr;
    m_pSubmitButton = nullptr;
    return 1;
}

int CRefundTradeWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    return 1;
}

CWindowsUI_Window* CRefundTradeWindow::GetMessageOwner() const {
    return m_pOwner != nullptr ? m_pOwner->GetWindow() : nullptr;
}

// ShowTradeInfo goes first because it makes the product lookup whose failure text is returned
// here.
std::wstring CRefundTradeWindow::FillDialog() {
    ShowTradeInfo();
    return GetProductFailure();
}

int CRefundTradeWindow::ShowTradeInfo() {
    std::wstring products;
    GetTradeProducts(m_Trade.MerchantID, m_Trade.TradeNo, products);
    // The shared texts have to fill the first fourteen labels, so that the two values added below
    // land on the fifteenth and sixteenth.
    std::vector<std::wstring> values = GetTradeDialogTexts(m_Trade, products);
    values.push_back(m_Trade.TradeClientIP);
    values.push_back(m_Trade.TradeLink);
    SetFieldTexts(values);
    m_pReasonArea->SetText(L"");
    return 1;
}

int CRefundTradeWindow::ClearTradeInfo() {
    ClearFieldTexts();
    if (m_pReasonArea != nullptr)
        m_pReasonArea->SetText(L"");
    return 1;
}

// The checks run from cheapest to final: trade status, reason present, reason encodable,
// confirmation. Each one that stops the refund leaves the dialog open and sends nothing.
int CRefundTradeWindow::OnSubmitRefund(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CRefundTradeWindow*>(context);
    HWND owner = self->m_pWindow->GetHwnd();
    const UINT info = MB_OK | MB_ICONINFORMATION;
    if (self->m_Trade.TradeStatus != ZYKPay_TradeStatus_SUCCESS) {
        UIMessageBox(owner, kNotFinished, kMessageCaption, info);
        return 1;
    }
    const std::wstring reason = self->m_pReasonArea->GetText();
    if (reason.empty()) {
        UIMessageBox(owner, kNoReason, kMessageCaption, info);
        return 1;
    }
    // A reason that code page 936 cannot hold is refused here, before the request, so the user can
    // still reword it.
    if (!IsCodePage936Text(reason)) {
        UIMessageBox(owner, kReasonNotCarried, kMessageCaption, info);
        return 1;
    }
    // The request values are copied before the confirmation box opens, so what is sent is what
    // m_Trade held at the click, even if it changes while the box is up.
    const std::wstring merchantId = self->m_Trade.MerchantID;
    const std::wstring tradeNo = self->m_Trade.TradeNo;
    const std::wstring tradeToken = self->m_Trade.TradeToken;
    const std::wstring tradeTime = self->m_Trade.TradeBeginTime;
    // The whole paid amount, in the trade's own currency, to the cent.
    const double amount = RoundToCents(self->m_Trade.TotalAmount);
    const int currency = self->m_Trade.TradeCurrency;
    if (UIMessageBox(owner, kConfirm, kMessageCaption, MB_YESNO) != IDYES)
        return 1;
    CTessmorService* service = GetApplicationObjects().m_pTessmorService;
    std::wstring refundNo, error;
    // Without a service the call is skipped and error stays empty; control then goes on to the
    // outcome checks below.
    if (service != nullptr && service->RefundTrade(merchantId, tradeNo, tradeToken, tradeTime, amount,
                                                   currency, reason, refundNo, error)) {
        UIMessageBox(owner, kSubmitted, kMessageCaption, info);
        // The row is set to waiting, not to refunded: success here only means that the request was
        // submitted.
        if (self->m_pOwner != nullptr)
            self->m_pOwner->UpdateSelectedTrade(tradeNo, ZYKPay_RefundStatus_WAIT);
        self->m_pWindow->Close();
        return 1;
    }
    // This has to come before the general failure message, which would invite a retry. The cases
    // are told apart by comparing error with the protocol's own result texts, so the service must
    // pass those on unchanged; an added prefix would defeat the comparisons below.
    if (CNetProtocol_PaymentServer::IsOutcomeUnknownText(error)) {
        // Not a failure: the service may have taken the refund. The dialog closes so that the same
        // request is not sent again by a second click; the trade's row is left as it was.
        // Says what happened: the sending broke off, the service answered that it does not know,
        // or no usable answer came back.
        const wchar_t* said = kNoAnswer;
        if (error == CNetProtocol_PaymentServer::GetResultText(NetResult_SendFailed))
            said = kSendBroken;
        else if (error == CNetProtocol_PaymentServer::GetResultText(NetResult_Unknown))
            said = kStateUnknown;
        UIMessageBox(owner, said + error + kNoAnswerAdvice, kMessageCaption, info);
        self->m_pWindow->Close();
        return 1;
    }
    // What remains is a definite failure: the window stays open and the reason is kept, so the
    // user can submit again.
    UIMessageBox(owner, kSubmitFailed + error, kMessageCaption, info);
    return 1;
}

// Runs for the user's closing as well as for the Close calls in OnSubmitRefund. The fields are
// emptied so the next trade does not start with old texts, and the quit message ends the dialog's
// message loop.
int CRefundTradeWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CRefundTradeWindow*>(context);
    self->ClearTradeInfo();
    UIPostQuitMessage(0);
    return 1;
}
