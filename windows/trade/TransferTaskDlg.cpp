/*
 * Lets the user enter or change one transfer task through a modal window that is built once and
 * reused. Each showing fills the choosers, blanks the fields, loads the task when modifying, and
 * runs until the window closes. The button handlers check the inputs and write them straight into
 * the caller's task, whose pointer is held only while that showing lasts. Saving sets an accepted
 * flag that the caller gets back, whereas a reset changes the task at once and needs no saving.
 * The task stays the caller's to free.
 */
#include "windows/trade/TransferTaskDlg.h"

#include "console/core/MerchantChoosers.h"
#include "protocol/RequestFields.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/TransferWindow.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order its checks run.
const wchar_t* const kCaption = L"转账任务参数设置";
const wchar_t* const kMessageCaption = L"信息";
const wchar_t* const kMerchantLabel = L"转账来源商户:";
const wchar_t* const kMethodLabel = L"转账支付方式:";
const wchar_t* const kAmountLabel = L"转账的总金额:";
const wchar_t* const kTypeLabel = L"转账收款方式:";
const wchar_t* const kAccountLabel = L"转账收款账户:";
const wchar_t* const kNameLabel = L"收款真实姓名:";
const wchar_t* const kVerifyName = L"验证姓名";
const wchar_t* const kDescLabel = L"转账描述信息:";
const wchar_t* const kStateLabel = L"转账任务状态:";
const wchar_t* const kResetButton = L"重新转账";
const wchar_t* const kHint =
    L"提示:账户唯一标识可通过创建一个0.1元的支付链接,\n 并勾选<显示客户标识>,买家支付后即可"
    L"显示获得.\n 另外在交易HTTP回调通知也会返回此标识!";
const wchar_t* const kAddButton = L"添加转账任务";
const wchar_t* const kModifyButton = L"修改转账任务";
const wchar_t* const kAlipayBalance = L"支付宝账户余额";
const wchar_t* const kWeChatBalance = L"微信账户余额";
const wchar_t* const kByAccountID = L"账户唯一标识转账";
const wchar_t* const kByLoginName = L"账户登录名称转账";

const wchar_t* const kNoMerchant = L"请选择要转账的来源商户!";
const wchar_t* const kNoMethod = L"请选择转账的支付方式!";
const wchar_t* const kNoAmount = L"请输入转账的金额!";
const wchar_t* const kBadAmount = L"请输入正确转账的金额,转账金额必须是数字,以元为单位,最小转账为1元!";
const wchar_t* const kNoType = L"请选择转账的收款方式!";
const wchar_t* const kWeChatLoginName = L"微信仅支持通过账户唯一标识进行转账!";
const wchar_t* const kNoAccount = L"请输入转账的收款账户!";
const wchar_t* const kNoName = L"请输入转账的收款真实姓名!";
const wchar_t* const kNoDesc = L"请输入转账的收款描述信息!";
// A submitted task keeps what was submitted; only a reset makes it editable again.
const wchar_t* const kNotEditable =
    L"该转账任务已经提交,不能修改!\n如需重新转账,请先点击<重新转账>重置任务状态.";
const wchar_t* const kResetQuestion = L"重置后该转账任务将会被重新提交.\n确定要重置该转账任务状态吗?";
const wchar_t* const kResetRisk = L"警告:该转账任务可能已经转账成功,重置后再次提交可能导致重复付款!\n"
                                  L"请先在转账记录中核实该笔转账.\n确定仍要重置该转账任务吗?";

constexpr int kWidth = 440;
constexpr int kHeight = 450;
constexpr int kLabelX = 20;
constexpr int kFieldX = 130;
constexpr int kFieldWidth = 270;
constexpr int kFieldHeight = 24;
// Rows are 34 apart and fields 24 high, which leaves a gap of 10 between neighbouring fields.
constexpr int kRowStep = 34;
constexpr int kFirstRow = 16;
constexpr int kDropHeight = 100;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

} // namespace

CTransferTaskDlg::CTransferTaskDlg() = default;

CTransferTaskDlg::~CTransferTaskDlg() {
    Uninit();
}

// Needs the skin and an owner whose window already exists, since that window becomes the parent. A
// second call while created returns 0 and changes nothing. When any control fails, the partly
// built window is destroyed and the owner forgotten, so Init can be tried again.
int CTransferTaskDlg::Init(CTransferWindow* owner) {
    if (m_bCreated || owner == nullptr || ConsoleSkin() == nullptr)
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

// Builds the rows from top to bottom and stops at the first control that cannot be made. It cleans
// up nothing itself: Init calls DestroyWindow on a 0 result.
int CTransferTaskDlg::CreateControls() {
    CWindowsUICtrl* manager = ConsoleSkin();
    m_pWindow = CreateConsoleWindow(kBaseId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight, 1);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    // Identifiers are handed out in creation order, so inserting a control shifts those of all
    // later ones. The merchant label gets 35102 and its chooser 35103.
    int id = kBaseId + 1;
    // Until the hint, row is the vertical centre of a line and not its top: 16 + 24 / 2 = 28 for
    // the first, then 62, 96 and so on. Labels, fields and the smaller check box can thus share
    // one centre whatever their heights.
    int row = kFirstRow + kFieldHeight / 2;
    auto label = [&](const wchar_t* text, int centre) {
        return AddRowLabel(m_pWindow, id++, text, kLabelX, centre);
    };
    auto combo = [&](int centre) {
        return AddCombo(m_pWindow, id++, kFieldX, centre - kFieldHeight / 2, kFieldWidth, kDropHeight,
                        kDropHeight);
    };
    auto edit = [&](int centre, int width, int maxLength) {
        return AddEdit(m_pWindow, id++, kFieldX, centre - kFieldHeight / 2, width, kFieldHeight, maxLength);
    };

    if (!(m_pMerchantLabel = label(kMerchantLabel, row)) || !(m_pMerchantCombo = combo(row)))
        return 0;
    row += kRowStep;
    if (!(m_pMethodLabel = label(kMethodLabel, row)) || !(m_pMethodCombo = combo(row)))
        return 0;
    row += kRowStep;
    if (!(m_pAmountLabel = label(kAmountLabel, row)) || !(m_pAmountEdit = edit(row, kFieldWidth, 20)))
        return 0;
    row += kRowStep;
    if (!(m_pTypeLabel = label(kTypeLabel, row)) || !(m_pTypeCombo = combo(row)))
        return 0;
    row += kRowStep;
    if (!(m_pAccountLabel = label(kAccountLabel, row)) || !(m_pAccountEdit = edit(row, kFieldWidth, 40)))
        return 0;
    row += kRowStep;
    // The field is shortened by 90 to make room for the check box: it spans 130 to 310, and the
    // box 320 to 400.
    if (!(m_pNameLabel = label(kNameLabel, row)) || !(m_pNameEdit = edit(row, kFieldWidth - 90, 40)))
        return 0;
    m_pVerifyName = manager->CreateCheckBox(m_pWindow, id++, L"BlueCheckBox", kVerifyName,
                                            kFieldX + kFieldWidth - 80, row - 10, 80, 20);
    if (m_pVerifyName == nullptr)
        return 0;
    m_pWindow->AddControl(m_pVerifyName);
    m_pVerifyName->SetTextColor(kWindowBlack);
    row += kRowStep;
    if (!(m_pDescLabel = label(kDescLabel, row)) || !(m_pDescEdit = edit(row, kFieldWidth, 40)))
        return 0;
    row += kRowStep;
    if (!(m_pStateLabel = label(kStateLabel, row)) || !(m_pStateEdit = edit(row, kFieldWidth - 110, 40)))
        return 0;
    MakeValueField(m_pStateEdit);
    m_pResetButton = AddButton(m_pWindow, id++, kResetButton, kFieldX + kFieldWidth - kButtonWidth,
                               row - kButtonHeight / 2, kButtonWidth, kButtonHeight, OnResetTask, this);
    if (m_pResetButton == nullptr)
        return 0;
    // From here on row is a top edge. The state row is centred on 266, so the hint starts at 296.
    row += kRowStep - 4;

    m_pHintLabel = AddLabel(m_pWindow, id++, kHint, kLabelX, row);
    if (m_pHintLabel == nullptr)
        return 0;
    m_pHintLabel->SetTextColor(kWindowRed);
    // The hint runs over several lines, so its height is measured after creation and the buttons
    // are placed 10 below its real end.
    int hintWidth = 0;
    int hintHeight = 0;
    GetWindowSize(m_pHintLabel->GetHwnd(), &hintWidth, &hintHeight);
    row += hintHeight + 10;

    const int buttonX = (kWidth - kButtonWidth) / 2;
    // Both buttons take the same place, x = (440 - 100) / 2 = 170. Show makes just one of them
    // visible, according to the mode.
    m_pAddButton =
        AddButton(m_pWindow, id++, kAddButton, buttonX, row, kButtonWidth, kButtonHeight, OnAddTask, this);
    m_pModifyButton = AddButton(m_pWindow, id++, kModifyButton, buttonX, row, kButtonWidth, kButtonHeight,
                                OnModifyTask, this);
    return m_pAddButton != nullptr && m_pModifyButton != nullptr;
}

// Destroys the window and then clears every control pointer, so that none is left pointing at a
// control that went with it. It also works on a half-built window, which is how Init uses it after
// a failure.
int CTransferTaskDlg::DestroyWindow() {
    CWindowsUICtrl* manager = ConsoleSkin();
    if (m_pWindow != nullptr && manager != nullptr)
        manager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pMerchantLabel = nullptr;
    m_pMerchantCombo = nullptr;
    m_pMethodLabel = nullptr;
    m_pMethodCombo = nullptr;
    m_pAmountLabel = nullptr;
    m_pAmountEdit = nullptr;
    m_pTypeLabel = nullptr;
    m_pTypeCombo = nullptr;
    m_pAccountLabel = nullptr;
    m_pAccountEdit = nullptr;
    m_pNameLabel = nullptr;
    m_pNameEdit = nullptr;
    m_pVerifyName = nullptr;
    m_pDescLabel = nullptr;
    m_pDescEdit = nullptr;
    m_pStateLabel = nullptr;
    m_pStateEdit = nullptr;
    m_pResetButton = nullptr;
    m_pHintLabel = nullptr;
    m_pAddButton = nullptr;
    m_pModifyButton = nullptr;
    return 1;
}

// Can be called repeatedly, and on a dialog that was never created. The task is only forgotten,
// not freed, because it belongs to the caller.
int CTransferTaskDlg::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    m_pTask = nullptr;
    return 1;
}

// Returns 1 when the dialog was run, whichever way it ended; whether the task was saved is told by
// accepted alone. Any mode other than kModeModify is taken as adding.
int CTransferTaskDlg::Show(int mode, TransferTask* task, int& accepted) {
    accepted = 0;
    if (!m_bCreated || task == nullptr)
        return 0;
    // A second call during a showing must not replace m_pTask or refill the choosers under the
    // running one. It brings the window forward and returns 0 with accepted still 0.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 0;
    }
    m_nMode = mode == kModeModify ? kModeModify : kModeAdd;
    m_pTask = task;
    // The choosers are filled first because selections can only be made among existing items.
    // ResetFields then removes what the previous showing left, including its accepted flag, before
    // LoadTask writes the task's values.
    FillCombos();
    ResetFields();
    const int modify = m_nMode == kModeModify ? 1 : 0;
    m_pAddButton->SetVisible(modify ? 0 : 1);
    m_pModifyButton->SetVisible(modify);
    m_pStateLabel->SetVisible(modify);
    m_pStateEdit->SetVisible(modify);
    m_pResetButton->SetVisible(modify);
    if (modify)
        LoadTask(task);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    // Runs once the modal showing is over. The handlers read the chooser data while the window is
    // open, so the choosers must not be emptied earlier.
    ClearCombos();
    accepted = m_bAccepted;
    m_pTask = nullptr;
    return 1;
}

// Each item carries its task constant as data, so selections are stored and restored by value and
// not by position. Show pairs this with ClearCombos; otherwise items would pile up from one
// showing to the next.
int CTransferTaskDlg::FillCombos() {
    if (IMainWindowInterface* main = GetApplicationObjects().m_pMainWindow)
        main->FillMerchantList(nullptr, m_pMerchantCombo, 0);
    m_pMethodCombo->AddItem(kAlipayBalance, kTransferPayAlipay);
    m_pMethodCombo->AddItem(kWeChatBalance, kTransferPayWeChat);
    m_pTypeCombo->AddItem(kByAccountID, kTransferToAccountID);
    m_pTypeCombo->AddItem(kByLoginName, kTransferToLoginName);
    return 1;
}

int CTransferTaskDlg::ResetFields() {
    m_pMerchantCombo->SetSelection(-1);
    m_pMethodCombo->SetSelection(-1);
    m_pTypeCombo->SetSelection(-1);
    m_pAmountEdit->SetText(L"");
    m_pAccountEdit->SetText(L"");
    m_pNameEdit->SetText(L"");
    m_pDescEdit->SetText(L"");
    m_pStateEdit->SetText(L"");
    m_pVerifyName->SetCheck(0);
    m_bAccepted = 0;
    return 1;
}

// Fills the fields from the task and leaves the task unchanged. A merchant that is no longer found
// leaves its chooser unselected, so ValidateInput demands a new choice before the task can be
// saved.
int CTransferTaskDlg::LoadTask(const TransferTask* task) {
    CMerchantInfo* merchant = nullptr;
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    if (manage != nullptr && manage->FindMerchant(task->MerchantID, merchant) && merchant != nullptr)
        m_pMerchantCombo->SelectByData(reinterpret_cast<intptr_t>(merchant));
    m_pMethodCombo->SelectByData(task->TransferPayMethod);
    m_pTypeCombo->SelectByData(task->TransferType);
    m_pAmountEdit->SetText(TransferAmountText(task->TransferAmount));
    m_pAccountEdit->SetText(task->TransferAccount);
    // The task has no flag for name checking: a non-empty real name stands for a ticked box.
    // StoreInputs keeps the same convention the other way round.
    if (task->TransferRealName[0] != L'\0') {
        m_pVerifyName->SetCheck(1);
        m_pNameEdit->SetText(task->TransferRealName);
    }
    m_pDescEdit->SetText(task->TransferDesc);
    m_pStateEdit->SetText(TransferStatusText(task->TransferStatus));
    return 1;
}

int CTransferTaskDlg::ClearCombos() {
    if (IMainWindowInterface* main = GetApplicationObjects().m_pMainWindow)
        main->ClearMerchantList(nullptr, m_pMerchantCombo);
    else
        m_pMerchantCombo->Clear();
    m_pMethodCombo->Clear();
    m_pTypeCombo->Clear();
    return 1;
}

int CTransferTaskDlg::Message(const wchar_t* text, unsigned type) {
    return UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, type);
}

// Checks the fields in turn and shows a message for the first one that fails, so the user meets
// one problem at a time. Nothing is written to the task here.
int CTransferTaskDlg::ValidateInput() {
    int found = 0;
    // The item's data is the merchant pointer that StoreInputs will use, so a selected item
    // without data is refused as well.
    if (m_pMerchantCombo->GetSelection() < 0 || SelectedComboData(m_pMerchantCombo, found) == 0) {
        Message(kNoMerchant, MB_OK);
        return 0;
    }
    if (m_pMethodCombo->GetSelection() < 0) {
        Message(kNoMethod, MB_OK);
        return 0;
    }
    const std::wstring amount = m_pAmountEdit->GetText();
    if (amount.empty()) {
        Message(kNoAmount, MB_OK);
        return 0;
    }
    // The number test comes before the conversion, so text that is not a number never reaches the
    // comparison. The least amount is 1: "1" passes and "0.99" is refused.
    if (!IsNumberText(amount, 1) || TextToDouble(amount) < 1) {
        Message(kBadAmount, MB_OK);
        return 0;
    }
    if (m_pTypeCombo->GetSelection() < 0) {
        Message(kNoType, MB_OK);
        return 0;
    }
    if (SelectedComboData(m_pMethodCombo, found) == kTransferPayWeChat &&
        SelectedComboData(m_pTypeCombo, found) == kTransferToLoginName) {
        Message(kWeChatLoginName, MB_OK);
        return 0;
    }
    // A text the payment service cannot be sent in code page 936 is refused with its field's message.
    const std::wstring account = m_pAccountEdit->GetText();
    if (account.empty() || !IsCodePage936Text(account)) {
        Message(kNoAccount, MB_OK);
        return 0;
    }
    const std::wstring name = m_pNameEdit->GetText();
    // The name matters only while the box is ticked; text left in the field with the box clear is
    // neither checked here nor stored later.
    if (m_pVerifyName->GetCheck() == 1 && (name.empty() || !IsCodePage936Text(name))) {
        Message(kNoName, MB_OK);
        return 0;
    }
    const std::wstring desc = m_pDescEdit->GetText();
    if (desc.empty() || !IsCodePage936Text(desc)) {
        Message(kNoDesc, MB_OK);
        return 0;
    }
    return 1;
}

// Requires a successful ValidateInput just before: the chosen merchant is used without a null
// check. Status, transfer number, token and expiry are left alone, which lets modify keep them and
// makes add set them itself.
void CTransferTaskDlg::StoreInputs(TransferTask* task) {
    int found = 0;
    auto* merchant = ChosenMerchant(m_pMerchantCombo);
    CutTransferText(task->MerchantID, merchant->GetMerchantID());
    task->TransferPayMethod = static_cast<int>(SelectedComboData(m_pMethodCombo, found));
    task->TransferType = static_cast<int>(SelectedComboData(m_pTypeCombo, found));
    task->TransferAmount = RoundToCents(TextToDouble(m_pAmountEdit->GetText()));
    CutTransferText(task->TransferDesc, m_pDescEdit->GetText());
    CutTransferText(task->TransferAccount, m_pAccountEdit->GetText());
    task->TransferBankType = 0;
    // With the box clear an empty name is stored, even if the field still holds text.
    CutTransferText(task->TransferRealName, m_pVerifyName->GetCheck() == 1 ? m_pNameEdit->GetText() : L"");
}

// When a check fails, the window stays open with the inputs as they are, so that the user can
// correct them.
int CTransferTaskDlg::OnAddTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferTaskDlg*>(context);
    if (self->m_pTask == nullptr || !self->ValidateInput())
        return 1;
    *self->m_pTask = TransferTask{};
    // The task was blanked just before, so the fields StoreInputs does not write, such as the
    // number and token, start out empty.
    self->StoreInputs(self->m_pTask);
    self->m_pTask->TransferExpire = 10;
    self->m_pTask->TransferStatus = kTransferStateNew;
    self->m_bAccepted = 1;
    self->m_pWindow->Close();
    return 1;
}

// The status is tested before the inputs, so a submitted task is refused whatever the fields hold.
// A reset made in the same showing sets the status to new, and saving then works at once.
int CTransferTaskDlg::OnModifyTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferTaskDlg*>(context);
    if (self->m_pTask == nullptr)
        return 1;
    if (self->m_pTask->TransferStatus != kTransferStateNew) {
        self->Message(kNotEditable, MB_OK);
        return 1;
    }
    if (!self->ValidateInput())
        return 1;
    self->StoreInputs(self->m_pTask);
    self->m_bAccepted = 1;
    self->m_pWindow->Close();
    return 1;
}

// Asks once for any task and a second time when the status is waiting, done or other. A failed
// task therefore needs a single yes. A no to either question leaves the task untouched.
int CTransferTaskDlg::OnResetTask(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTransferTaskDlg*>(context);
    TransferTask* task = self->m_pTask;
    if (task == nullptr)
        return 1;
    if (self->Message(kResetQuestion, MB_YESNO) != IDYES)
        return 1;
    // A task that may have paid already needs a second, explicit yes.
    const int status = task->TransferStatus;
    if ((status == kTransferStateWaiting || status == kTransferStateDone || status == kTransferStateOther) &&
        self->Message(kResetRisk, MB_YESNO) != IDYES)
        return 1;
    // Written directly to the caller's task, so the reset lasts even if the window is then closed
    // without saving. The number and token go too, since they belong to the earlier submission.
    task->TransferStatus = kTransferStateNew;
    task->TransferNo[0] = L'\0';
    task->TransferToken[0] = L'\0';
    self->m_pStateEdit->SetText(TransferStatusText(kTransferStateNew));
    return 1;
}

// Ends the modal loop in which Show is waiting. The accepted flag is not touched here, so closing
// without a save reports 0.
int CTransferTaskDlg::OnClose(CWindowsUI_Window*, void*) {
    UIPostQuitMessage(0);
    return 1;
}
