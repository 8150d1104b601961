/*
 * Runs the modal window that lists the profit-sharing rules of a chosen merchant and lets the user
 * add, edit and delete them. Show fills the merchant combo, a selection there loads the merchant's
 * rules, and SetRuleItem turns each into a row whose data is the rule's pointer. The edit and
 * delete handlers get the rule back from that data, and the edit dialog calls SetRuleItem or
 * UpdateRuleItem after a save. The rows do not own the rules: deletion goes through the merchant,
 * and closing just clears the list.
 */
#include "windows/trade/TradeSettleWindow.h"

#include "console/core/MerchantChoosers.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "model/MerchantInfo.h"
#include "model/PaymentEnums.h"
#include "model/TradeSettleInfo.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_ImageList.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListView.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/trade/SettleConditionDlg.h"
#include "windows/trade/SettleRecverDlg.h"
#include "windows/trade/TradeSettleEditDialog.h"

#include <QWidget>

#include <vector>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易分润设置";
const wchar_t* const kHeading = L"您可在此设置交易分润规则\n当交易满足规则时会自动将资金分润至合作伙伴账户";
const wchar_t* const kMerchantLabel = L"选择商户:";
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kListLabel = L"当前交易分润规则:(双击查看修改)";
const wchar_t* const kAddRule = L"添加分润规则";
const wchar_t* const kDeleteRule = L"删除分润规则";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kAmountWord = L" 交易额";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kNotLoaded = L"交易分润规则未完成加载!请重新选择商户重试";
const wchar_t* const kChooseMerchant = L"请选择对应的商户!";
const wchar_t* const kChooseEditMerchant = L"请选择要编辑的商户!";
const wchar_t* const kChooseRule = L"请选择要删除的交易分润规则!";
const wchar_t* const kRuleMissing = L"未找到要删除的交易分润规则!";
const wchar_t* const kDeleteQuestionHead = L"您确定要删除<";
const wchar_t* const kDeleteQuestionTail = L">这个交易分润规则吗?";
const wchar_t* const kDeleteFailed = L"删除操作失败!";
const wchar_t* const kDeleteDone = L"交易分润规则删除成功!";
const wchar_t* const kMessageCaption = L"信息";

struct Column {
    const wchar_t* title;
    int width;
};
// The position in this table is the column number. SetRuleItem writes columns 1 to 5 by number, so
// a change of order here must be repeated there.
const Column kColumns[] = {{L"标识", 52},      {L"分润名称", 80},  {L"支付方式", 60},
                           {L"分润规则", 270}, {L"分润对象", 150}, {L"分润状态", 50}};

constexpr int kWindowId = 33001;
constexpr int kWidth = 650;
constexpr int kHeight = 540;
constexpr unsigned kRowPicture = 300;

} // namespace

CTradeSettleWindow::CTradeSettleWindow() = default;

// Can follow an explicit Uninit, which leaves null pointers behind that the second call skips.
CTradeSettleWindow::~CTradeSettleWindow() {
    Uninit();
}

// Returns 0 for a null owner, for a repeated call while created, or when something cannot be
// built; each failure undoes what was made before it. m_bCreated is set last, so Show does nothing
// until the edit dialog is ready too.
int CTradeSettleWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    // The edit dialog comes after the controls because its own window is created with this one as
    // parent, taken through GetWindow.
    m_pEditDialog = std::make_unique<CTradeSettleEditDialog>();
    if (!m_pEditDialog->Init(this)) {
        Uninit();
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

// Returns 0 at the first control that cannot be created and leaves the cleanup to Init. Callbacks
// are attached only after their control has been checked.
int CTradeSettleWindow::CreateControls() {
    CWindowsUICtrl* ui = m_pManager;
    m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight);
    if (m_pWindow == nullptr)
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kHeading, &m_pPicture, &m_pHeading))
        return 0;

    if (!(m_pMerchantLabel = AddLabel(m_pWindow, id++, kMerchantLabel, 20, 98)) ||
        !(m_pMerchantCombo = AddCombo(m_pWindow, id++, 95, 94, 210, 100)) ||
        !(m_pMerchantIdLabel = AddLabel(m_pWindow, id++, kMerchantIdLabel, 330, 98)) ||
        !MakeValueField(m_pMerchantIdEdit = AddEdit(m_pWindow, id++, 405, 94, 220, 25, 40)) ||
        !(m_pListLabel = AddLabel(m_pWindow, id++, kListLabel, 20, 134)))
        return 0;
    m_pMerchantCombo->SetSelection(-1);
    m_pMerchantCombo->SetOnSelChange(OnMerchantChange, this);
    // The image list is created without a parent window, unlike the controls, which is why
    // DestroyWindow destroys it separately.
    m_pImages = ui->CreateImageList(id++, L"VistaImageList", 48, 48, 1, 1);
    if (m_pImages == nullptr)
        return 0;
    int first = 0;
    m_pImages->AddBitmap(LoadBitmapResource(ConsoleModule(), kRowPicture), &first);
    m_pRuleList = AddRecordList(m_pWindow, id++, LVS_REPORT, 20, 156, 605, 290);
    if (m_pRuleList == nullptr)
        return 0;
    m_pRuleList->SetImageList(m_pImages, 1);
    int index = 0;
    for (const Column& column : kColumns) {
        int added = 0;
        m_pRuleList->InsertColumn(index, column.title, column.width, index, added);
        ++index;
    }
    m_pRuleList->SetOnDoubleClick(OnEditRule, this);
    if (!(m_pAddButton = AddButton(m_pWindow, id++, kAddRule, 355, 458, 130, 34)) ||
        !(m_pDeleteButton = AddButton(m_pWindow, id++, kDeleteRule, 495, 458, 130, 34)) ||
        !(m_pServiceNotice = AddLabel(m_pWindow, id++, kServiceNotice, 20, 466)))
        return 0;
    m_pAddButton->SetOnClick(OnAddRule, this);
    m_pDeleteButton->SetOnClick(OnDeleteRule, this);
    m_pServiceNotice->SetTextColor(kWindowRed);
    // The right edge used below is 625, which is the delete button's 495 + 130 and also the list's
    // 20 + 605. A notice 300 wide would thus move to x = 325. If the button moves, this number has
    // to follow.
    m_pServiceNotice->SetVisible(0);
    // In the place of the delete button, right-aligned to its edge.
    if (QWidget* widget = m_pServiceNotice->GetHwnd())
        widget->move(625 - widget->width(), widget->y());
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// Also serves a window that is only partly built. The image list is released after the window,
// whose rule list uses it.
int CTradeSettleWindow::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    if (m_pImages != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pImages);
    m_pImages = nullptr;
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pHeading = m_pMerchantLabel = m_pMerchantIdLabel = m_pListLabel = m_pServiceNotice = nullptr;
    m_pMerchantCombo = nullptr;
    m_pMerchantIdEdit = nullptr;
    m_pRuleList = nullptr;
    m_pAddButton = m_pDeleteButton = nullptr;
    return 1;
}

// The edit dialog goes first, as its window has this one as parent. Afterwards Init can be called
// again.
int CTradeSettleWindow::Uninit() {
    if (m_pEditDialog != nullptr) {
        m_pEditDialog->Uninit();
        m_pEditDialog.reset();
    }
    DestroyWindow();
    m_pOwner = nullptr;
    m_bCreated = 0;
    return 1;
}

// If the window is already open it is just brought to the front, so the chosen merchant and the
// rows stay as they are.
int CTradeSettleWindow::Show() {
    if (!m_bCreated)
        return 0;
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(nullptr, m_pMerchantCombo, 1);
    // Starts without a chosen merchant, so the rules appear only after the user picks one. The
    // rule list needs no clearing here, as OnClose has emptied it.
    m_pMerchantCombo->SetSelection(-1);
    // While the payment service runs, the notice takes the place of the add and delete buttons. A
    // double click still opens a rule, and the edit dialog then hides its own save buttons.
    const int locked = IsPaymentServiceRunning();
    m_pServiceNotice->SetVisible(locked);
    m_pAddButton->SetVisible(!locked);
    m_pDeleteButton->SetVisible(!locked);
    m_pWindow->CenterOnScreen();
    m_pWindow->Show(1);
    return 1;
}

int CTradeSettleWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

// The result can be null when no merchant is chosen, and each handler tests for that before it
// goes on.
CMerchantInfo* CTradeSettleWindow::SelectedMerchant() {
    return ChosenMerchant(m_pMerchantCombo);
}

// With row -1 it appends a row holding the rule's pointer, and InsertItem puts the new index into
// row; with any other value it rewrites that row's texts. Either way the texts are derived from
// what the rule stores now. Returns 0 for a null rule or a failed insert.
int CTradeSettleWindow::SetRuleItem(CTradeSettleInfo* rule, int row) {
    if (rule == nullptr)
        return 0;
    if (row == -1) {
        if (!m_pRuleList->InsertItem(m_pRuleList->GetCount(), L"", &row, 0, reinterpret_cast<LPARAM>(rule)))
            return 0;
    }
    CVectorCtrl<std::wstring> products;
    CMapCtrl<CompareMode, double> amounts;
    CTradeSettleInfo::ParseCondition(rule->GetTradeSettleCondition(), products, amounts);
    std::wstring productText, amountText;
    CSettleConditionDlg::FormatCondition(rule->GetMerchantInfo(), products, amounts, productText, amountText);
    // The parsed receiver records are needed just for building the text. They have to be freed
    // here, after FormatRecvers has read them, as nothing else refers to them.
    CVectorCtrl<SettleRecverInfo*> receivers;
    CTradeSettleInfo::ParseRecvConfig(rule->GetTradeSettleRecvConfig(), receivers);
    std::wstring receiverText;
    CSettleRecverDlg::FormatRecvers(receivers, receiverText);
    CTradeSettleInfo::FreeRecvList(receivers);

    m_pRuleList->SetItemText(row, 1, rule->GetTradeSettleName());
    m_pRuleList->SetItemText(
        row, 2, GetPayMethodText(static_cast<ZYKPay_PayMethod>(rule->GetTradeSettlePayMethod())));
    m_pRuleList->SetItemText(row, 3, productText + kAmountWord + amountText);
    m_pRuleList->SetItemText(row, 4, receiverText);
    m_pRuleList->SetItemText(row, 5, rule->GetTradeSettleStatus() == 1 ? kEnabled : kDisabled);
    return 1;
}

// Finds the row by the rule's pointer, since the edit may have changed the name and every other
// text. If no row holds the rule, nothing changes and the result is still 1.
int CTradeSettleWindow::UpdateRuleItem(CTradeSettleInfo* rule) {
    for (int row = 0; row < m_pRuleList->GetCount(); ++row) {
        std::wstring text;
        intptr_t data = 0;
        int image = 0;
        if (m_pRuleList->GetItem(row, text, data, image) && reinterpret_cast<CTradeSettleInfo*>(data) == rule)
            return SetRuleItem(rule, row);
    }
    return 1;
}

// Appends to the list without clearing it, so the caller must do that first. Returns 0 when there
// is no merchant or the list cannot be locked, and in that case it must not unlock either.
int CTradeSettleWindow::LoadRuleList(CMerchantInfo* merchant) {
    int count = 0;
    if (merchant == nullptr || !merchant->LockTradeSettleList(count))
        return 0;
    // The pointers are collected while the lock is held, and entries that cannot be read are
    // skipped.
    std::vector<CTradeSettleInfo*> rules;
    for (int i = 0; i < count; ++i) {
        CTradeSettleInfo* rule = nullptr;
        if (merchant->GetTradeSettleAt(i, rule) && rule != nullptr)
            rules.push_back(rule);
    }
    // Nothing returns between the successful lock and this call. An early return added in the loop
    // above would leave the list locked.
    merchant->UnlockTradeSettleList();
    // The rows name the condition's products, which may still have to come from the cloud server:
    // they are written after the lock, so that no request waits under it. The rules stay, as only
    // this window deletes them.
    for (CTradeSettleInfo* rule : rules)
        SetRuleItem(rule, -1);
    // Rules the cloud server did not give are not shown as a merchant without rules.
    if (!merchant->IsTradeSettleListLoaded())
        Message(kNotLoaded);
    return 1;
}

// Removes the rows alone; the rules they point to remain with the merchant.
int CTradeSettleWindow::ClearRuleList() {
    return m_pRuleList->Clear();
}

// Without a selected merchant the id field and the rows are left alone. Otherwise the old rows
// must go before loading, or the rules of two merchants would be listed together.
int CTradeSettleWindow::OnMerchantChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CTradeSettleWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return 1;
    self->m_pMerchantIdEdit->SetText(merchant->GetMerchantID());
    self->ClearRuleList();
    return self->LoadRuleList(merchant);
}

// A double click that hits no row arrives with a negative index and is ignored, as is a row
// without a rule. Mode 0 opens the dialog for modifying.
int CTradeSettleWindow::OnEditRule(CWindowsUI_ListView*, int selected, void* context) {
    auto* self = static_cast<CTradeSettleWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr) {
        self->Message(kChooseEditMerchant);
        return 1;
    }
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    if (selected < 0 || !self->m_pRuleList->GetItem(selected, text, data, image) || data == 0)
        return 1;
    self->m_pEditDialog->Show(merchant, reinterpret_cast<CTradeSettleInfo*>(data), 0);
    return 1;
}

// Passes no rule and mode 1. The new row is not added here: the edit dialog calls SetRuleItem
// itself once the rule has been created.
int CTradeSettleWindow::OnAddRule(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    self->m_pEditDialog->Show(merchant, nullptr, 1);
    return 1;
}

// Asks for confirmation with the rule's name and deletes through the merchant before touching the
// list. If that fails, the row stays and the error text is shown.
int CTradeSettleWindow::OnDeleteRule(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CTradeSettleWindow*>(context);
    CMerchantInfo* merchant = self->SelectedMerchant();
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    const int row = self->m_pRuleList->GetSelection();
    if (row < 0)
        return self->Message(kChooseRule);
    std::wstring text;
    intptr_t data = 0;
    int image = 0;
    if (!self->m_pRuleList->GetItem(row, text, data, image) || data == 0)
        return self->Message(kRuleMissing);
    auto* rule = reinterpret_cast<CTradeSettleInfo*>(data);
    if (UIMessageBox(self->m_pWindow->GetHwnd(),
                     kDeleteQuestionHead + rule->GetTradeSettleName() + kDeleteQuestionTail, kMessageCaption,
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 1;
    std::wstring error;
    if (!merchant->DeleteTradeSettle(rule, error))
        return self->Message(kDeleteFailed + error);
    // The row is removed by its index, because the rule pointer must no longer be used after a
    // successful deletion.
    self->m_pRuleList->DeleteItem(row);
    return self->Message(kDeleteDone);
}

// Clears the rows so that no rule pointers are kept while the window is closed, and has the owner
// clear the merchant entries that Show had it fill in. The owner is tested because Uninit sets it
// to null.
int CTradeSettleWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CTradeSettleWindow*>(context);
    self->ClearRuleList();
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(nullptr, self->m_pMerchantCombo);
    self->m_pMerchantIdEdit->SetText(L"");
    UIPostQuitMessage(0);
    return 1;
}
