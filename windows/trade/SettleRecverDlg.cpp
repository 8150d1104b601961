/*
 * Runs the modal entry of one profit-sharing receiver and writes a rule's receivers as one line of
 * text. Init builds the window and all its controls once, and Show needs that to have succeeded.
 * Show clears the fields, waits in the modal loop and copies the entry out only when the confirm
 * button has set m_bAccepted. That button first runs CheckInput, which reads the same edits and
 * stops at the first failed check. The window, its controls and the pay method of the current call
 * are members, since the static callbacks reach them through the context pointer.
 */
#include "windows/trade/SettleRecverDlg.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/TradeSettleInfo.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <cwchar>

#include <QWidget>

namespace {

// The dialog's texts, in the order its checks run.
const wchar_t* const kCaption = L"设置交易分润接收者";
const wchar_t* const kNameLabel = L"分润接收者姓名:";
const wchar_t* const kAccountLabel = L"接收者账户标识:";
const wchar_t* const kModeLabel = L"选择分润的模式:";
const wchar_t* const kPercent = L"按百分比";
const wchar_t* const kFixed = L"按固定值";
const wchar_t* const kValueLabel = L"设置分润的数值:";
const wchar_t* const kHint =
    L"需填写分润接收者的真实姓名!\n账户标识请填微信号或支付宝账号\n微信分润最大为交易额的30%";
const wchar_t* const kConfirm = L"确认设置";
const wchar_t* const kNoName = L"请输入接收者名称";
const wchar_t* const kNoAccount = L"请输入接收者标识,实际将以此标识进行分润";
const wchar_t* const kNoMode = L"请选择分润的模式";
const wchar_t* const kNoValue = L"请输入分润的数值,这是一个百分比值或固定值,精确2位小数";
const wchar_t* const kBadValue = L"请输入分润正确的数值,这是一个百分比值或固定值,精确2位小数";
const wchar_t* const kNameField = L"接收者名称";
const wchar_t* const kNameTooLong = L"接收者名称不能超过49个字符";
const wchar_t* const kAccountField = L"接收者标识";
const wchar_t* const kAccountTooLong = L"接收者标识不能超过49个字符";
const wchar_t* const kBadPercent = L"按百分比分润的数值应大于0且不超过100,精确2位小数";
const wchar_t* const kBadFixed = L"按固定值分润的数值应大于0,精确2位小数";
const wchar_t* const kWeChatLimit = L"微信分润最大为交易额的30%";
const wchar_t* const kMessageCaption = L"信息";

// The receiver text separates its items and fields with these.
const wchar_t* const kRefusedChars = L"|#$%,";

// The controls take the ids that follow: 33302 for the name label up to 33311 for the confirm
// button.
constexpr int kWindowId = 33301;
constexpr int kWidth = 400;
constexpr int kHeight = 280;
constexpr int kPayMethodWeChat = 2;

// The number of decimals of a number text.
size_t DecimalsOf(const std::wstring& text) {
    // Counts what follows the first point: "12.345" gives 3, while "12" and "12." both give 0.
    const size_t point = text.find(L'.');
    return point == std::wstring::npos ? 0 : text.size() - point - 1;
}

} // namespace

CSettleRecverDlg::CSettleRecverDlg() = default;

CSettleRecverDlg::~CSettleRecverDlg() {
    Uninit();
}

int CSettleRecverDlg::Init(CWindowsUI_Window* ownerWindow) {
    // A second call is refused with 0 and leaves the existing window and its owner as they are.
    if (m_bCreated)
        return 0;
    // The owner must be stored first, because CreateControls passes it on when it makes the
    // window.
    m_pOwnerWindow = ownerWindow;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        // CreateControls can stop halfway, so the window made so far is destroyed and the members
        // go back to null; Init can then be tried again.
        DestroyWindow();
        m_pOwnerWindow = nullptr;
        return 0;
    }
    // Set only once every control exists. Show relies on this flag and uses the controls without
    // testing them for null.
    m_bCreated = 1;
    return 1;
}

int CSettleRecverDlg::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwnerWindow, kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    // The chain stops at the first control that cannot be made, so the order here also fixes the
    // ids and keeps later members null.
    if (!(m_pNameLabel = AddLabel(m_pWindow, id++, kNameLabel, 20, 16)) ||
        !(m_pNameEdit = AddEdit(m_pWindow, id++, 140, 12, 230, 25)) ||
        !(m_pAccountLabel = AddLabel(m_pWindow, id++, kAccountLabel, 20, 50)) ||
        !(m_pAccountEdit = AddEdit(m_pWindow, id++, 140, 46, 230, 25)) ||
        !(m_pModeLabel = AddLabel(m_pWindow, id++, kModeLabel, 20, 84)) ||
        !(m_pModeCombo = AddCombo(m_pWindow, id++, 140, 80, 230, 100)) ||
        !(m_pValueLabel = AddLabel(m_pWindow, id++, kValueLabel, 20, 118)) ||
        !(m_pValueEdit = AddEdit(m_pWindow, id++, 140, 114, 230, 25)))
        return 0;
    // The order of the two items matters: Show and CheckInput use the index of the selection as
    // the mode, 0 for a percentage and 1 for a fixed sum.
    m_pModeCombo->AddItem(kPercent, 0);
    m_pModeCombo->AddItem(kFixed, 1);
    // Without a preselected mode the user has to choose one; CheckInput refuses an index below 0.
    m_pModeCombo->SetSelection(-1);
    m_pHint = ui->CreateLabel(m_pWindow, id++, L"VistaLabel", kHint, 20, 150, 250, 60);
    if (m_pHint == nullptr)
        return 0;
    m_pWindow->AddControl(m_pHint);
    m_pHint->SetAlign(0);
    m_pHint->SetTransparent(1);
    m_pHint->SetTextColor(kWindowRed);
    if (!(m_pConfirm = AddButton(m_pWindow, id++, kConfirm, 280, 196, 90, 32)))
        return 0;
    m_pConfirm->SetOnClick(OnConfirm, this);
    return 1;
}

int CSettleRecverDlg::DestroyWindow() {
    // Only the window is handed to the manager; the pointers to its controls are just dropped
    // below, so that none outlives it. A repeated call finds a null window and destroys nothing.
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pNameLabel = m_pAccountLabel = m_pModeLabel = m_pValueLabel = m_pHint = nullptr;
    m_pNameEdit = m_pAccountEdit = m_pValueEdit = nullptr;
    m_pModeCombo = nullptr;
    m_pConfirm = nullptr;
    return 1;
}

int CSettleRecverDlg::Uninit() {
    m_pOwnerWindow = nullptr;
    DestroyWindow();
    // Lets Init build the dialog anew, and makes Show return 0 until then.
    m_bCreated = 0;
    return 1;
}

int CSettleRecverDlg::Show(std::wstring& name, std::wstring& account, int& mode, double& amount,
                           int& accepted, int payMethod) {
    if (!m_bCreated)
        return 0;
    // A call while the dialog is already open only raises it. It returns 1 without touching the
    // out-arguments or the running entry, so callers must look at accepted and not at the result.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    // The flag and the fields survive from the previous run. Without this reset, closing the
    // window unconfirmed would report the earlier entry as accepted.
    m_bAccepted = 0;
    m_nPayMethod = payMethod;
    m_pNameEdit->SetText(L"");
    m_pAccountEdit->SetText(L"");
    m_pValueEdit->SetText(L"");
    m_pModeCombo->SetSelection(-1);
    m_pWindow->CenterOnScreen();
    // Blocks until the window closes. The entry is read from the controls afterwards, so closing
    // must leave them alive.
    m_pWindow->Show(1);
    if (m_bAccepted) {
        name = m_pNameEdit->GetText();
        account = m_pAccountEdit->GetText();
        mode = m_pModeCombo->GetSelection();
        // CheckInput has already required number text here, so the conversion works on a checked
        // value.
        amount = TextToDouble(m_pValueEdit->GetText());
        accepted = 1;
    }
    return 1;
}

int CSettleRecverDlg::FormatRecvers(const CVectorCtrl<SettleRecverInfo*>& receivers, std::wstring& text) {
    text.clear();
    for (int i = 0; i < receivers.Size(); ++i) {
        const SettleRecverInfo* receiver = receivers.GetAt(static_cast<unsigned>(i));
        if (receiver == nullptr)
            continue;
        // The length is bounded because a name that fills its field may lack a terminator. Only
        // RecverFixed 1 prints the currency sign, any other value prints the percent sign: A with
        // 30 percent and B with a fixed 5 give "A(30.00%)B(5.00￥)".
        text += std::wstring(receiver->RecverName, wcsnlen(receiver->RecverName, kMaxTextLength)) + L"(" +
                DoubleToText(receiver->RecverAmount, 2) + (receiver->RecverFixed == 1 ? L"￥" : L"%") + L")";
    }
    return 1;
}

int CSettleRecverDlg::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK);
    return 1;
}

int CSettleRecverDlg::CheckInput() {
    // Empty fields are reported from top to bottom before any content is judged. The comma
    // expressions show the message, drop its result and return 0.
    const std::wstring name = m_pNameEdit->GetText();
    if (name.empty())
        return Message(kNoName), 0;
    const std::wstring account = m_pAccountEdit->GetText();
    if (account.empty())
        return Message(kNoAccount), 0;
    const int mode = m_pModeCombo->GetSelection();
    if (mode < 0)
        return Message(kNoMode), 0;
    const std::wstring value = m_pValueEdit->GetText();
    if (value.empty())
        return Message(kNoValue), 0;
    // Has to come before the conversion below, so that the range checks compare a real number.
    if (!IsNumberText(value, 1))
        return Message(kBadValue), 0;
    // What the receiver text and its record can carry: nothing is cut or split on the way.
    if (const std::wstring c = FindRefusedCharacter(name, kRefusedChars); !c.empty())
        return Message(RefusedCharacterText(kNameField, c)), 0;
    if (name.size() > static_cast<size_t>(kMaxTextLength))
        return Message(kNameTooLong), 0;
    if (const std::wstring c = FindRefusedCharacter(account, kRefusedChars); !c.empty())
        return Message(RefusedCharacterText(kAccountField, c)), 0;
    if (account.size() > static_cast<size_t>(kMaxTextLength))
        return Message(kAccountTooLong), 0;
    const double amount = TextToDouble(value);
    // Zero is refused and 100 is allowed. The decimals are counted in the text, since the
    // converted double no longer shows them: 12.50 passes and 12.505 does not.
    if (mode == 0 && (amount <= 0 || amount > 100 || DecimalsOf(value) > 2))
        return Message(kBadPercent), 0;
    if (mode == 1 && (amount <= 0 || DecimalsOf(value) > 2))
        return Message(kBadFixed), 0;
    // Reached only with a valid percentage: under pay method 2, 30 passes and 30.01 is refused.
    if (mode == 0 && m_nPayMethod == kPayMethodWeChat && amount > kWeChatMaxPercent)
        return Message(kWeChatLimit), 0;
    return 1;
}

int CSettleRecverDlg::OnConfirm(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CSettleRecverDlg*>(context);
    // A refused entry leaves the window open with its fields unchanged, so the user can correct
    // it.
    if (!self->CheckInput())
        return 1;
    // Must precede Close, because Show looks at the flag as soon as its modal loop has ended.
    self->m_bAccepted = 1;
    self->m_pWindow->Close();
    return 1;
}

int CSettleRecverDlg::OnClose(CWindowsUI_Window*, void* context) {
    (void)context;
    // Ends the modal loop that Show waits in. The flag is left alone, so closing without
    // confirmation counts as no entry.
    UIPostQuitMessage(0);
    return 1;
}
