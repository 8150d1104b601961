/*
 * Shows one transfer record as a modal dialog of labelled fields and copies them on request. Init
 * builds the window under the record window and must succeed before Show does anything; Show fills
 * the fields and then waits until OnClose empties them and posts the quit message. Labels, copy
 * labels, field controls and texts are parallel arrays matched by index, so a new field needs the
 * same place in each of them and a larger kFieldCount. The record stays the caller's and is not
 * freed here.
 */
#include "windows/trade/TransferDetailDlg.h"

#include "console/core/WindowControls.h"
#include "foundation/NumberText.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TradeInfoDialog.h"
#include "windows/trade/TransferRecordWindow.h"

#include <QWidget>

namespace {

// The dialog's texts.
const wchar_t* const kCaption = L"转账任务详细信息";
const wchar_t* const kLabels[CTransferDetailDlg::kFieldCount] = {
    L"转账记录编号:", L"转账来源商户:", L"转账任务标识:", L"转账支付方式:", L"转账总共金额:",
    L"转账任务描述:", L"转账收款方式:", L"转账收款账户:", L"收款真实姓名:", L"转账开始时间:",
    L"转账结束时间:", L"转账任务状态:", L"转账任务凭据:"};
// The labels of the copied lines; lines 1, 2, 6 and 9 differ from the dialog's own labels.
const wchar_t* const kCopyLabels[CTransferDetailDlg::kFieldCount] = {
    L"记录编号:",     L"转账商户名称:", L"转账任务标识:", L"转账支付方式:", L"转账总共金额:",
    L"转账备注信息:", L"转账收款方式:", L"转账收款账户:", L"收款真实名称:", L"转账开始时间:",
    L"转账结束时间:", L"转账任务状态:", L"转账任务凭据:"};
const wchar_t* const kCopyButton = L"复制记录";

constexpr int kWidth = 440;
constexpr int kHeight = 620;
constexpr ValueFieldColumn kFieldColumn = {20, 130, 280, 24};
constexpr int kRowStep = 38;
constexpr int kFirstRow = 16;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

} // namespace

CTransferDetailDlg::CTransferDetailDlg() = default;

CTransferDetailDlg::~CTransferDetailDlg() {
    Uninit();
}

int CTransferDetailDlg::Init(CTransferRecordWindow* owner) {
    if (m_bCreated || owner == nullptr || ConsoleSkin() == nullptr)
        return 0;
    m_pOwner = owner;
    // CreateControls takes the parent window from m_pOwner, so the owner is set before it and
    // cleared again on failure, which lets Init be tried once more.
    if (!CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CTransferDetailDlg::CreateControls() {
    m_pWindow = CreateConsoleWindow(kBaseId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);
    int id = kBaseId + 1;
    if (!AddValueFieldRows(m_pWindow, id, kLabels, kFieldCount, kFieldColumn, kFirstRow, kRowStep, m_pLabels,
                           m_pFields))
        return 0;
    // Centred below the last row: x is (440 - 100) / 2 = 170 and y is 16 + 13 * 38 + 6 = 516.
    m_pCopyButton =
        AddButton(m_pWindow, id++, kCopyButton, (kWidth - kButtonWidth) / 2,
                  kFirstRow + kFieldCount * kRowStep + 6, kButtonWidth, kButtonHeight, OnCopy, this);
    return m_pCopyButton != nullptr;
}

// Also clears up a half-built dialog after a failed CreateControls, so it accepts a null window.
int CTransferDetailDlg::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    for (int i = 0; i < kFieldCount; ++i) {
        m_pLabels[i] = nullptr;
        m_pFields[i] = nullptr;
    }
    m_pCopyButton = nullptr;
    return 1;
}

// May run twice: the destructor calls it again after an explicit Uninit and finds the pointers
// null.
int CTransferDetailDlg::Uninit() {
    DestroyWindow();
    m_pOwner = nullptr;
    m_pRecord = nullptr;
    m_bCreated = 0;
    return 1;
}

int CTransferDetailDlg::Show(const TransferTask* record) {
    if (!m_bCreated || record == nullptr)
        return 0;
    // A dialog already showing is only raised; it keeps its present record and the new one is
    // ignored.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    // Kept only while the modal loop runs, because the record belongs to a list row that can be
    // freed afterwards.
    m_pRecord = record;
    SetFields(record);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    m_pRecord = nullptr;
    return 1;
}

// The texts follow the order of kLabels. The end time appears as TransferTimeText gives it,
// without the "----" the record list uses.
int CTransferDetailDlg::SetFields(const TransferTask* record) {
    const std::wstring texts[kFieldCount] = {UIntToText(static_cast<unsigned>(record->ID)),
                                             TransferMerchantName(record->MerchantID),
                                             record->TransferNo,
                                             TransferPayMethodText(record->TransferPayMethod),
                                             TransferAmountText(record->TransferAmount),
                                             record->TransferDesc,
                                             TransferTypeText(record->TransferType),
                                             record->TransferAccount,
                                             record->TransferRealName,
                                             TransferTimeText(record->TransferBeginTime),
                                             TransferTimeText(record->TransferEndinTime),
                                             TransferStatusText(record->TransferStatus),
                                             record->TransferToken};
    for (int i = 0; i < kFieldCount; ++i)
        m_pFields[i]->SetText(texts[i]);
    return 1;
}

int CTransferDetailDlg::ClearFields() {
    ClearValueFields(m_pFields, kFieldCount);
    return 1;
}

// Copies what the fields hold, not the record, under kCopyLabels instead of the labels on screen.
int CTransferDetailDlg::OnCopy(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferDetailDlg*>(context);
    CopyValueFields(self->m_pWindow, kCopyLabels, self->m_pFields, kFieldCount);
    return 1;
}

int CTransferDetailDlg::OnClose(CWindowsUI_Window*, void* context) {
    static_cast<CTransferDetailDlg*>(context)->ClearFields();
    // Ends the modal loop, so that Show returns.
    UIPostQuitMessage(0);
    return 1;
}
