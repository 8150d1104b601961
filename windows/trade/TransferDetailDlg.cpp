#include "windows/trade/TransferDetailDlg.h"

#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "foundation/ClipBoardCtrl.h"
#include "foundation/NumberText.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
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
const wchar_t* const kCopied = L"已复制";
const wchar_t* const kMessageCaption = L"信息";

constexpr int kWidth = 440;
constexpr int kHeight = 620;
constexpr int kLabelX = 20;
constexpr int kFieldX = 130;
constexpr int kFieldWidth = 280;
constexpr int kFieldHeight = 24;
constexpr int kRowStep = 38;
constexpr int kFirstRow = 16;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
constexpr ARGB kLightYellow = 0xFFFFFF80;

} // namespace

CTransferDetailDlg::CTransferDetailDlg() = default;

CTransferDetailDlg::~CTransferDetailDlg() {
    Uninit();
}

int CTransferDetailDlg::Init(CTransferRecordWindow* owner) {
    if (m_bCreated || owner == nullptr || GetApplicationObjects().m_pSkinManager == nullptr)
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

int CTransferDetailDlg::CreateControls() {
    CWindowsUICtrl* manager = GetApplicationObjects().m_pSkinManager;
    m_pWindow =
        manager->CreateWindow(kBaseId, L"", L"", kCaption, m_pOwner->GetWindow(), 0, 0, kWidth, kHeight);
    if (m_pWindow == nullptr || !m_pWindow->IsCreated())
        return 0;
    if (CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv)
        m_pWindow->SetIcon(env->GetAppIcon());
    m_pWindow->SetMinimizeBox(0);
    m_pWindow->SetMaximizeBox(0);
    m_pWindow->SetFixedSize(0);
    m_pWindow->SetOnClose(OnClose, this);
    CWindowsUI_FontType* font16 = manager->GetFontType(L"宋体16");
    int id = kBaseId + 1;
    for (int i = 0; i < kFieldCount; ++i) {
        const int top = kFirstRow + i * kRowStep;
        CWindowsUI_Label* label =
            manager->CreateLabel(m_pWindow, id++, L"VistaLabel", kLabels[i], kLabelX, top, 110, 20);
        if (label == nullptr)
            return 0;
        m_pWindow->AddControl(label);
        label->SetAlign(0);
        label->SetTransparent(1);
        label->FitToText();
        int width = 0;
        int height = 0;
        GetWindowSize(label->GetHwnd(), &width, &height);
        label->GetHwnd()->move(kLabelX, top + kFieldHeight / 2 - height / 2);
        m_pLabels[i] = label;
        CWindowsUI_TextEdit* field = manager->CreateTextEdit(m_pWindow, id++, L"VistaTextEdit", L"", kFieldX,
                                                             top, kFieldWidth, kFieldHeight);
        if (field == nullptr)
            return 0;
        m_pWindow->AddControl(field);
        field->SetBorder(1);
        field->SetFont(font16);
        field->SetReadOnly(1);
        field->SetBackColor(kLightYellow);
        m_pFields[i] = field;
    }
    m_pCopyButton =
        manager->CreateButton(m_pWindow, id++, L"BlueButton", kCopyButton, (kWidth - kButtonWidth) / 2,
                              kFirstRow + kFieldCount * kRowStep + 6, kButtonWidth, kButtonHeight);
    if (m_pCopyButton == nullptr)
        return 0;
    m_pWindow->AddControl(m_pCopyButton);
    m_pCopyButton->SetOnClick(OnCopy, this);
    return 1;
}

int CTransferDetailDlg::DestroyWindow() {
    CWindowsUICtrl* manager = GetApplicationObjects().m_pSkinManager;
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
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pRecord = record;
    SetFields(record);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    m_pRecord = nullptr;
    return 1;
}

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
    for (CWindowsUI_TextEdit* field : m_pFields)
        field->SetText(L"");
    return 1;
}

int CTransferDetailDlg::OnCopy(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferDetailDlg*>(context);
    std::wstring text;
    for (int i = 0; i < kFieldCount; ++i)
        text += kCopyLabels[i] + self->m_pFields[i]->GetText() + L"\n";
    CClipBoardCtrl clipboard;
    const int opened = clipboard.Init(nullptr) && clipboard.Open();
    if (opened) {
        clipboard.SetText(text);
        clipboard.Close();
    }
    clipboard.Uninit();
    if (opened)
        UIMessageBox(self->m_pWindow->GetHwnd(), kCopied, kMessageCaption, MB_OK);
    return 1;
}

int CTransferDetailDlg::OnClose(CWindowsUI_Window*, void* context) {
    static_cast<CTransferDetailDlg*>(context)->ClearFields();
    UIPostQuitMessage(0);
    return 1;
}
