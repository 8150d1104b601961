/*
 * Builds and runs the modal dialog that creates or modifies one profit-sharing rule. Init creates
 * the window and its two child dialogs, and Show loads the fields. The edit and receiver buttons
 * then change m_Products, m_Amounts and m_Receivers, which are what gets saved; the text area and
 * the list box just display them. A save button runs CheckInput, then GatherTexts, then the
 * model's add or modify call, and after success updates the owner window and closes. Each receiver
 * row carries a pointer to its record in m_Receivers, so row and record must come and go together.
 * OnClose empties everything, which the next Show in mode 1 relies on.
 */
#include "windows/trade/TradeSettleEditDialog.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/TradeSettleInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/SettleConditionDlg.h"
#include "windows/trade/SettleRecverDlg.h"
#include "windows/trade/TradeSettleWindow.h"

#include <QListWidget>
#include <QWidget>

#include <cstdlib>
#include <cwchar>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"分润规则设置";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kMerchantNameLabel = L"商户名称:";
const wchar_t* const kNameLabel = L"分润规则名称:";
const wchar_t* const kDescLabel = L"分润规则描述:";
const wchar_t* const kMethodLabel = L"交易支付方式:";
const wchar_t* const kWeChatPay = L"微信支付";
const wchar_t* const kAliPay = L"支付宝支付";
const wchar_t* const kConditionLabel = L"交易分润规则:";
const wchar_t* const kEditCondition = L"编辑分润规则";
const wchar_t* const kRecverLabel = L"分润接收者列表:";
const wchar_t* const kAddRecver = L"添加接收者";
const wchar_t* const kRemoveRecver = L"移除接收者";
const wchar_t* const kStatusLabel = L"分润规则状态:";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kAddRule = L"添加方案";
const wchar_t* const kModifyRule = L"修改方案";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kConditionProducts = L"当同时购买产品时:";
const wchar_t* const kConditionAmounts = L"当满足购买金额时:";
const wchar_t* const kConditionNotice =
    L"注意:\r\n(1)仅对符合条件的商品金额部分分润!\r\n(2)上线前请谨慎测试确认!避免出现资损!\r\n";
const wchar_t* const kFixedItem = L" 固定值:";
const wchar_t* const kPercentItem = L" 百分比:";
const wchar_t* const kChooseMethodFirst = L"请先选择分账的支付方式";
const wchar_t* const kNoName = L"请输入分账规则名称!";
const wchar_t* const kNameKeyword = L"分账规则名称不允许使用关键字:";
const wchar_t* const kNameField = L"分账规则名称";
const wchar_t* const kNoDesc = L"请输入分账规则描述!";
const wchar_t* const kDescField = L"分账规则描述";
const wchar_t* const kNoMethod = L"请选择交易支付方式!";
const wchar_t* const kNoCondition = L"请输入交易分账规则!";
const wchar_t* const kNoRecver = L"请输入分账接收者信息!";
// The 30% is plain text here, while CheckInput compares with CSettleRecverDlg::kWeChatMaxPercent.
// A change of that limit has to be made in both places.
const wchar_t* const kWeChatTotal = L"微信分润接收者的百分比合计不能超过30%";
const wchar_t* const kConditionTooLong = L"交易分账规则过长,请减少产品条件!";
const wchar_t* const kRecversTooLong = L"分账接收者信息过长,请减少接收者!";
const wchar_t* const kRecverRefused = L"分账接收者的姓名或标识含有不允许的字符!";
const wchar_t* const kAddFailed = L"添加交易分润规则失败";
const wchar_t* const kAddDone = L"创建交易分润规则成功!您的设置已生效!";
const wchar_t* const kModifyFailed = L"修改交易分润规则失败";
const wchar_t* const kModifyDone = L"修改交易分润规则成功!您的设置已生效!";
const wchar_t* const kMessageCaption = L"信息";

// The window takes this id and its controls take the following ones in creation order, so the
// picture gets 33102. Ids used by other windows must stay clear of that run.
constexpr int kWindowId = 33101;
constexpr int kWidth = 500;
constexpr int kHeight = 680;
constexpr unsigned kPictureResource = 300;
// Must equal the item data given to the WeChat entry of the method combo in CreateControls, as
// CheckInput compares the selected data with it.
constexpr int kPayMethodWeChat = 2;
// The cloud server's rule record holds at most this many characters of each text.
constexpr size_t kMaxRuleText = 499;

} // namespace

// Constructor and destructor are defined in this file because the header just forward-declares the
// two child dialog classes, and unique_ptr needs the complete type wherever it may delete its
// object.
CTradeSettleEditDialog::CTradeSettleEditDialog() = default;

// Uninit may already have run by then. That does no harm, as it tests its pointers for null and
// sets them to null afterwards.
CTradeSettleEditDialog::~CTradeSettleEditDialog() {
    Uninit();
}

// Returns 0 for a null owner, for a second call while created, and when a window cannot be built;
// otherwise 1. m_bCreated is set last, so Show refuses a dialog that is only partly built. The
// owner must outlive the dialog or call Uninit first, since its pointer is kept.
int CTradeSettleEditDialog::Init(CTradeSettleWindow* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    // At this point no child dialog exists yet, so destroying the window is enough to undo the
    // work. The later failure needs the full Uninit.
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_pConditionDlg = std::make_unique<CSettleConditionDlg>();
    m_pRecverDlg = std::make_unique<CSettleRecverDlg>();
    if (!m_pConditionDlg->Init(m_pWindow) || !m_pRecverDlg->Init(m_pWindow)) {
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Creates the controls from top to bottom and returns 0 at the first one that fails, leaving the
// cleanup to Init. The chained conditions run from left to right and stop at a failure, so the ids
// follow the order of the lines and no callback is attached to a missing control.
int CTradeSettleEditDialog::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    m_pPicture = ui->CreateImage(m_pWindow, id++, L"VistaImage", 1, 20, 14, 64, 64);
    if (m_pPicture == nullptr)
        return 0;
    m_pWindow->AddControl(m_pPicture);
    m_pPicture->LoadFromResource(ConsoleModule(), kPictureResource);
    if (!(m_pMerchantIdLabel = AddLabel(m_pWindow, id++, kMerchantIdLabel, 100, 20)) ||
        !MakeValueField(m_pMerchantIdEdit = AddEdit(m_pWindow, id++, 180, 16, 290, 25, 40)) ||
        !(m_pMerchantNameLabel = AddLabel(m_pWindow, id++, kMerchantNameLabel, 100, 54)) ||
        !MakeValueField(m_pMerchantNameEdit = AddEdit(m_pWindow, id++, 180, 50, 290, 25, 40)) ||
        !(m_pNameLabel = AddLabel(m_pWindow, id++, kNameLabel, 20, 100)) ||
        !(m_pNameEdit = AddEdit(m_pWindow, id++, 130, 96, 340, 25, 50)) ||
        !(m_pDescLabel = AddLabel(m_pWindow, id++, kDescLabel, 20, 136)) ||
        !(m_pDescEdit = AddEdit(m_pWindow, id++, 130, 132, 340, 25, 80)) ||
        !(m_pMethodLabel = AddLabel(m_pWindow, id++, kMethodLabel, 20, 172)) ||
        !(m_pMethodCombo = AddCombo(m_pWindow, id++, 130, 168, 200, 100)) ||
        !(m_pConditionLabel = AddLabel(m_pWindow, id++, kConditionLabel, 20, 208)))
        return 0;
    // The item data is the pay method number itself: LoadFields selects by it and the save
    // handlers pass it on. The order of the entries can change freely, but their numbers must
    // match those stored in the rules.
    m_pMethodCombo->AddItem(kWeChatPay, 2);
    m_pMethodCombo->AddItem(kAliPay, 1);
    m_pMethodCombo->SetSelection(-1);
    m_pConditionArea = AddTextArea(m_pWindow, id++, 20, 230, 450, 118, WS_VSCROLL | ES_AUTOVSCROLL, 1);
    if (m_pConditionArea == nullptr)
        return 0;
    if (!(m_pEditCondition = AddButton(m_pWindow, id++, kEditCondition, 350, 354, 120, 30)) ||
        !(m_pRecverLabel = AddLabel(m_pWindow, id++, kRecverLabel, 20, 366)))
        return 0;
    m_pEditCondition->SetOnClick(OnEditCondition, this);
    m_pRecverList = ui->CreateListBox(m_pWindow, id++, L"VistaListBox", 20, 390, 450, 128);
    if (m_pRecverList == nullptr)
        return 0;
    m_pWindow->AddControl(m_pRecverList);
    m_pRecverList->SetFont(ui->GetFontType(L"宋体16"));
    m_pRecverList->SetBorder(1);
    if (!(m_pAddRecver = AddButton(m_pWindow, id++, kAddRecver, 240, 524, 110, 30)) ||
        !(m_pRemoveRecver = AddButton(m_pWindow, id++, kRemoveRecver, 360, 524, 110, 30)) ||
        !(m_pStatusLabel = AddLabel(m_pWindow, id++, kStatusLabel, 20, 570)))
        return 0;
    m_pAddRecver->SetOnClick(OnAddRecver, this);
    m_pRemoveRecver->SetOnClick(OnRemoveRecver, this);
    // The loop stores each button through its member's address, so both arrays must keep the same
    // order. The x position is 130 + 90 * i: 130 for the enabled option and 220 for the disabled
    // one, which leaves 10 between two buttons 80 wide.
    CWindowsUI_OptionButton** options[] = {&m_pEnabled, &m_pDisabled};
    const wchar_t* optionTexts[] = {kEnabled, kDisabled};
    for (int i = 0; i < 2; ++i) {
        CWindowsUI_OptionButton* option = ui->CreateOptionButton(m_pWindow, id++, L"BlueOptionButton",
                                                                 optionTexts[i], 130 + 90 * i, 564, 80, 30);
        if (option == nullptr)
            return 0;
        m_pWindow->AddControl(option);
        option->SetTabStyle(0);
        option->SetGroup(1);
        *options[i] = option;
    }
    m_pEnabled->SetCheck(1);
    m_pDisabled->SetCheck(0);
    // Both save buttons occupy the same rectangle. They start hidden, and LoadFields shows at most
    // one of them.
    if (!(m_pAddButton = AddButton(m_pWindow, id++, kAddRule, 350, 600, 120, 34)) ||
        !(m_pModifyButton = AddButton(m_pWindow, id++, kModifyRule, 350, 600, 120, 34)) ||
        !(m_pServiceNotice = AddLabel(m_pWindow, id++, kServiceNotice, 20, 608)))
        return 0;
    m_pAddButton->SetOnClick(OnAddRule, this);
    m_pModifyButton->SetOnClick(OnModifyRule, this);
    m_pAddButton->SetVisible(0);
    m_pModifyButton->SetVisible(0);
    m_pServiceNotice->SetTextColor(kWindowRed);
    m_pServiceNotice->SetVisible(0);
    return 1;
}

// Works on a window that is only partly built, as after a failed CreateControls. The controls are
// not destroyed one by one here; their pointers are all set to null together with the window's, so
// none is left pointing at a control of a destroyed window.
int CTradeSettleEditDialog::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pMerchantIdLabel = m_pMerchantNameLabel = m_pNameLabel = m_pDescLabel = m_pMethodLabel = nullptr;
    m_pConditionLabel = m_pRecverLabel = m_pStatusLabel = m_pServiceNotice = nullptr;
    m_pMerchantIdEdit = m_pMerchantNameEdit = m_pNameEdit = m_pDescEdit = nullptr;
    m_pMethodCombo = nullptr;
    m_pConditionArea = nullptr;
    m_pRecverList = nullptr;
    m_pEditCondition = m_pAddRecver = m_pRemoveRecver = m_pAddButton = m_pModifyButton = nullptr;
    m_pEnabled = m_pDisabled = nullptr;
    return 1;
}

// The child dialogs go first because they were initialised with m_pWindow as their parent. The
// window goes before the receiver records, so no list row is left holding the pointer of a freed
// record. With m_bCreated back at 0, Init can be called again.
int CTradeSettleEditDialog::Uninit() {
    if (m_pRecverDlg != nullptr) {
        m_pRecverDlg->Uninit();
        m_pRecverDlg.reset();
    }
    if (m_pConditionDlg != nullptr) {
        m_pConditionDlg->Uninit();
        m_pConditionDlg.reset();
    }
    DestroyWindow();
    CTradeSettleInfo::FreeRecvList(m_Receivers);
    m_Products.Clear();
    m_Amounts.Clear();
    m_pOwner = nullptr;
    m_pMerchant = nullptr;
    m_pRule = nullptr;
    m_bCreated = 0;
    return 1;
}

// The merchant and the rule are borrowed and must stay alive until OnClose drops them. Mode 1 adds
// a rule; LoadFields treats any other value as modifying.
int CTradeSettleEditDialog::Show(CMerchantInfo* merchant, CTradeSettleInfo* rule, int mode) {
    if (!m_bCreated)
        return 0;
    // A call while the dialog is already open just brings it to the front. The new arguments are
    // ignored, so the rule being edited is not swapped under the user's input.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pMerchant = merchant;
    m_pRule = rule;
    m_nMode = mode;
    LoadFields();
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    return 1;
}

// The result is 1 in all cases, so a button handler can return it directly. CheckInput and
// GatherTexts need 0 after a message and therefore write "return Message(...), 0", where the comma
// operator drops the 1.
int CTradeSettleEditDialog::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

// The headings are written even when both containers are empty. An empty text area therefore means
// that no condition has been shown since the last reset, which is what CheckInput tests; whether
// the condition can be written as text is left to GatherTexts.
int CTradeSettleEditDialog::ShowCondition() {
    std::wstring productText, amountText;
    CSettleConditionDlg::FormatCondition(m_pMerchant, m_Products, m_Amounts, productText, amountText);
    m_pConditionArea->SetText(kConditionProducts + productText + L"\r\n" + kConditionAmounts + amountText +
                              L"\r\n" + kConditionNotice);
    return 1;
}

// The row's data is the record's own address, by which OnRemoveRecver finds it again, so the
// record must live as long as the row. wcsnlen limits the read to kMaxTextLength, as wcsncpy in
// OnAddRecver writes no terminator after a text of that full length. RecverFixed 1 shows the
// amount with ￥, any other value shows it with %.
int CTradeSettleEditDialog::AddRecverItem(SettleRecverInfo* receiver) {
    const std::wstring name(receiver->RecverName,
                            wcsnlen(receiver->RecverName, CSettleRecverDlg::kMaxTextLength));
    const std::wstring account(receiver->RecverAccount,
                               wcsnlen(receiver->RecverAccount, CSettleRecverDlg::kMaxTextLength));
    const std::wstring amount = DoubleToText(receiver->RecverAmount, 2);
    const std::wstring text =
        name + L"(" + account + L")" +
        (receiver->RecverFixed == 1 ? kFixedItem + amount + L"￥" : kPercentItem + amount + L"%");
    return m_pRecverList->AddItem(text, reinterpret_cast<intptr_t>(receiver));
}

// In mode 1 this fills just the merchant fields and picks the save button; the rest keeps the
// state left by CreateControls or ResetFields. For an existing rule it takes the stored texts
// apart into the three containers and then shows them.
int CTradeSettleEditDialog::LoadFields() {
    if (m_pMerchant != nullptr) {
        m_pMerchantIdEdit->SetText(m_pMerchant->GetMerchantID());
        m_pMerchantNameEdit->SetText(m_pMerchant->GetMerchantName());
    }
    m_pAddButton->SetVisible(m_nMode == 1);
    m_pModifyButton->SetVisible(m_nMode != 1);
    if (m_nMode != 1 && m_pRule != nullptr) {
        m_pNameEdit->SetText(m_pRule->GetTradeSettleName());
        m_pDescEdit->SetText(m_pRule->GetTradeSettleDesc());
        // A stored method that matches no entry leaves the combo without a selection, so
        // CheckInput asks for a method before the rule can be saved.
        if (!m_pMethodCombo->SelectByData(m_pRule->GetTradeSettlePayMethod()))
            m_pMethodCombo->SetSelection(-1);
        CTradeSettleInfo::ParseCondition(m_pRule->GetTradeSettleCondition(), m_Products, m_Amounts);
        ShowCondition();
        CTradeSettleInfo::FreeRecvList(m_Receivers);
        m_pRecverList->Clear();
        CTradeSettleInfo::ParseRecvConfig(m_pRule->GetTradeSettleRecvConfig(), m_Receivers);
        for (int i = 0; i < m_Receivers.Size(); ++i) {
            if (SettleRecverInfo* receiver = m_Receivers.GetAt(static_cast<unsigned>(i)))
                AddRecverItem(receiver);
        }
        // Status 1 counts as enabled and every other value as disabled. Both options are set, so
        // that exactly one is checked.
        const int enabled = m_pRule->GetTradeSettleStatus() == 1;
        m_pEnabled->SetCheck(enabled);
        m_pDisabled->SetCheck(!enabled);
    }
    // This has to follow the choice of the save button by mode, because it overrides it: with the
    // service running in mode 1, the add button is shown above and hidden again here.
    const int locked = IsPaymentServiceRunning();
    m_pServiceNotice->SetVisible(locked);
    if (locked) {
        m_pAddButton->SetVisible(0);
        m_pModifyButton->SetVisible(0);
    }
    return 1;
}

// Clears the list box before the records are freed, so no row keeps a pointer to released memory.
// It runs at closing, not at opening, so a rule added later starts from these values.
int CTradeSettleEditDialog::ResetFields() {
    for (CWindowsUI_TextEdit* edit : {m_pMerchantIdEdit, m_pMerchantNameEdit, m_pNameEdit, m_pDescEdit})
        edit->SetText(L"");
    m_pConditionArea->SetText(L"");
    m_pMethodCombo->SetSelection(-1);
    m_pRecverList->Clear();
    // Only a new dialog starts enabled; after a close the next rule starts disabled.
    m_pEnabled->SetCheck(0);
    m_pDisabled->SetCheck(1);
    m_Products.Clear();
    m_Amounts.Clear();
    CTradeSettleInfo::FreeRecvList(m_Receivers);
    return 1;
}

// Checks the fields in the order they have on screen and stops at the first failure, so the user
// sees one message at a time. It changes nothing, and both save handlers must call it before they
// gather the texts.
int CTradeSettleEditDialog::CheckInput() {
    const std::wstring name = m_pNameEdit->GetText();
    if (name.empty())
        return Message(kNoName), 0;
    std::wstring keyword;
    if (FindSqlKeyword(name, keyword))
        return Message(kNameKeyword + keyword), 0;
    if (const std::wstring c = FindRefusedCharacter(name, L""); !c.empty())
        return Message(RefusedCharacterText(kNameField, c)), 0;
    const std::wstring desc = m_pDescEdit->GetText();
    if (desc.empty())
        return Message(kNoDesc), 0;
    if (const std::wstring c = FindRefusedCharacter(desc, L""); !c.empty())
        return Message(RefusedCharacterText(kDescField, c)), 0;
    int found = 0;
    // The found flag, not the number, tells whether a method is selected. The save handlers read
    // the combo again without testing the flag, since they get there only after this check.
    const int method = static_cast<int>(SelectedComboData(m_pMethodCombo, found));
    if (!found)
        return Message(kNoMethod), 0;
    if (m_pConditionArea->GetText().empty())
        return Message(kNoCondition), 0;
    if (m_pRecverList->GetCount() <= 0)
        return Message(kNoRecver), 0;
    // The total is checked here because a receiver is entered on its own and the method can still
    // be changed afterwards. Fixed amounts are left out: with the limit of 30 that the message
    // names, shares of 20% and 10% beside a fixed 5 add up to 30 and pass, while 20% and 10.5%
    // give 30.5 and are refused.
    if (method == kPayMethodWeChat) {
        double percent = 0;
        for (int i = 0; i < m_Receivers.Size(); ++i) {
            const SettleRecverInfo* receiver = m_Receivers.GetAt(static_cast<unsigned>(i));
            if (receiver != nullptr && receiver->RecverFixed != 1)
                percent += receiver->RecverAmount;
        }
        // The small margin absorbs the rounding of binary fractions: 0.1 + 0.2, for example, gives
        // slightly more than 0.3. Without it, shares that reach the limit exactly could be
        // refused.
        if (percent > CSettleRecverDlg::kWeChatMaxPercent + 1e-9)
            return Message(kWeChatTotal), 0;
    }
    return 1;
}

// A text of 499 characters passes and one of 500 is refused. After a 0 the output strings may
// already be partly filled, so callers must not use them.
int CTradeSettleEditDialog::GatherTexts(std::wstring& condition, std::wstring& receivers) {
    if (!CTradeSettleInfo::FormatCondition(m_Products, m_Amounts, condition))
        return Message(kNoCondition), 0;
    if (condition.size() > kMaxRuleText)
        return Message(kConditionTooLong), 0;
    if (!CTradeSettleInfo::FormatRecvConfig(m_Receivers, receivers))
        return Message(kRecverRefused), 0;
    if (receivers.size() > kMaxRuleText)
        return Message(kRecversTooLong), 0;
    return 1;
}

// The condition dialog is handed empty containers, so an accepted edit replaces the whole
// condition instead of extending it.
int CTradeSettleEditDialog::OnEditCondition(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    // The condition dialog fills copies: a cancelled edit keeps the condition the rule had.
    CVectorCtrl<std::wstring> products;
    CMapCtrl<CompareMode, double> amounts;
    int accepted = 0;
    self->m_pConditionDlg->Show(self->m_pMerchant, products, amounts, accepted);
    if (!accepted)
        return 1;
    // Both containers are emptied before copying, so no product or amount of the old condition
    // stays among the new ones.
    self->m_Products.Clear();
    for (int i = 0; i < products.Size(); ++i)
        self->m_Products.Add(products.GetAt(static_cast<unsigned>(i)));
    self->m_Amounts.Clear();
    for (int i = 0; i < amounts.Size(); ++i) {
        CompareMode kind = CompareMode_NULL;
        double amount = 0;
        if (amounts.GetAt(static_cast<unsigned>(i), kind, amount))
            self->m_Amounts.Add(kind, amount);
    }
    return self->ShowCondition();
}

// A pay method must be selected first, because the receiver dialog is given it. Cancelling that
// dialog leaves the list as it was.
int CTradeSettleEditDialog::OnAddRecver(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    int found = 0;
    const int method = static_cast<int>(SelectedComboData(self->m_pMethodCombo, found));
    if (!found) {
        UIMessageBox(self->m_pWindow->GetHwnd(), kChooseMethodFirst, kMessageCaption, MB_OK);
        return 1;
    }
    std::wstring name, account;
    int mode = 0, accepted = 0;
    double amount = 0;
    self->m_pRecverDlg->Show(name, account, mode, amount, accepted, method);
    if (!accepted)
        return 1;
    // The record must come from the C allocator, as OnRemoveRecver releases it with std::free.
    // Zeroing it also gives defined values to whatever is not set below.
    auto* receiver = static_cast<SettleRecverInfo*>(std::calloc(1, sizeof(SettleRecverInfo)));
    if (receiver == nullptr)
        return 1;
    // The dialog refused anything longer than the fields hold.
    wcsncpy(receiver->RecverName, name.c_str(), CSettleRecverDlg::kMaxTextLength);
    wcsncpy(receiver->RecverAccount, account.c_str(), CSettleRecverDlg::kMaxTextLength);
    // Any mode other than 1 is stored as 0, a percentage. AddRecverItem and CheckInput both test
    // for exactly 1.
    receiver->RecverFixed = mode == 1 ? 1 : 0;
    receiver->RecverAmount = amount;
    // From here on m_Receivers owns the record, and the list row merely refers to it.
    self->m_Receivers.Add(receiver);
    self->AddRecverItem(receiver);
    return 1;
}

// Looks the record up by address rather than by text, so two receivers with the same name and
// account stay distinct. It is freed only if m_Receivers really holds it.
int CTradeSettleEditDialog::OnRemoveRecver(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    int index = self->m_pRecverList->GetSelection();
    // In Qt the current item and the selected item are separate things. The current row is
    // therefore accepted as a fallback only while it is also selected; otherwise the index stays
    // negative and nothing is removed.
    if (index < 0) {
        if (auto* widget = qobject_cast<QListWidget*>(self->m_pRecverList->GetHwnd()))
            index = widget->currentItem() != nullptr && widget->currentItem()->isSelected()
                        ? widget->currentRow()
                        : -1;
    }
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !self->m_pRecverList->GetItem(index, text, data))
        return 1;
    auto* receiver = reinterpret_cast<SettleRecverInfo*>(data);
    for (int i = 0; i < self->m_Receivers.Size(); ++i) {
        if (self->m_Receivers.GetAt(static_cast<unsigned>(i)) == receiver) {
            self->m_Receivers.RemoveAt(static_cast<unsigned>(i));
            std::free(receiver);
            break;
        }
    }
    self->m_pRecverList->DeleteItem(index);
    return 1;
}

// On failure the message includes the error text, and the dialog stays open with its input intact.
// A call that succeeds without delivering a rule counts as a failure too, since the owner needs
// the pointer for its new row.
int CTradeSettleEditDialog::OnAddRule(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    if (self->m_pMerchant == nullptr || !self->CheckInput())
        return 1;
    std::wstring condition, receivers;
    if (!self->GatherTexts(condition, receivers))
        return 1;
    int found = 0;
    const int method = static_cast<int>(SelectedComboData(self->m_pMethodCombo, found));
    CTradeSettleInfo* rule = nullptr;
    std::wstring error;
    if (!self->m_pMerchant->AddTradeSettle(self->m_pNameEdit->GetText(), self->m_pDescEdit->GetText(),
                                           condition, method, receivers, self->m_pEnabled->GetCheck() ? 1 : 0,
                                           rule, error) ||
        rule == nullptr)
        return self->Message(kAddFailed + error);
    // Row -1 tells the owner to append a new row for this rule.
    self->m_pOwner->SetRuleItem(rule, -1);
    self->Message(kAddDone);
    self->m_pWindow->Close();
    return 1;
}

// Changes the existing rule object in place, so the pointer held by the owner's row stays the same
// and just its texts need renewing.
int CTradeSettleEditDialog::OnModifyRule(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    if (self->m_pRule == nullptr || !self->CheckInput())
        return 1;
    std::wstring condition, receivers;
    if (!self->GatherTexts(condition, receivers))
        return 1;
    int found = 0;
    const int method = static_cast<int>(SelectedComboData(self->m_pMethodCombo, found));
    std::wstring error;
    if (!self->m_pRule->ModifyTradeSettle(self->m_pNameEdit->GetText(), self->m_pDescEdit->GetText(),
                                          condition, method, receivers, self->m_pEnabled->GetCheck() ? 1 : 0,
                                          error))
        return self->Message(kModifyFailed + error);
    // Must come before Close, because OnClose sets m_pRule to null.
    self->m_pOwner->UpdateRuleItem(self->m_pRule);
    self->Message(kModifyDone);
    self->m_pWindow->Close();
    return 1;
}

// Drops the borrowed pointers and empties the fields before the quit message is posted, so nothing
// of this rule shows up when the dialog is opened again.
int CTradeSettleEditDialog::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeSettleEditDialog*>(context);
    self->m_pRule = nullptr;
    self->m_pMerchant = nullptr;
    self->ResetFields();
    UIPostQuitMessage(0);
    return 1;
}
