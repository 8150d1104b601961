/*
 * Builds and runs the modal dialog that adds or modifies one action of a merchant, leaving each
 * kind's own fields to virtual methods. Init creates the window and its controls once; Show then
 * picks the mode, fills the controls and runs the dialog until it closes. The button handlers
 * check the shared fields, then the kind's, hand the values to AddKind or ModifyKind, update the
 * owner's list and close the window. OnClose drops the merchant and action, blanks the fields for
 * the next showing and posts the quit message.
 */
#include "windows/merchant/ActionDialogFrame.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/BaseAction.h"
#include "model/MerchantInfo.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/TradeActionWindow.h"

#include <QWidget>

namespace {

// The shared texts, in the order the dialog uses them.
const wchar_t* const kMerchantIdLabel = L"商户标识:";
const wchar_t* const kMerchantNameLabel = L"商户名称:";
const wchar_t* const kTriggerLabel = L"联动触发时机:";
const wchar_t* const kTriggerTrade = L"当交易支付完成时";
const wchar_t* const kTriggerRefund = L"当交易退款完成时";
const wchar_t* const kStatusLabel = L"联动启用状态:";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kAdd = L"添加联动";
const wchar_t* const kModify = L"修改联动";
const wchar_t* const kNoTrigger = L"请选择联动触发时机!";
const wchar_t* const kNoStatus = L"请设置联动启用状态!";
const wchar_t* const kMessageCaption = L"信息";

constexpr unsigned kHighestPort = 65535;

} // namespace

// The struct is copied, but its texts are pointers, so the strings themselves must outlive the
// dialog.
CActionDialogFrame::CActionDialogFrame(const KindTexts& texts) : m_Texts(texts) {}

CActionDialogFrame::~CActionDialogFrame() {
    DestroyWindow();
}

// CreateControls reaches the pure virtual CreateKindControls, so Init must not be called from this
// class's constructor. A failure destroys the half-made window and clears the owner, which lets
// Init be tried again.
int CActionDialogFrame::Init(CTradeActionWindow* owner) {
    if (m_bCreated || owner == nullptr || owner->GetWindow() == nullptr)
        return 0;
    // Set before CreateControls, which takes the parent window from it.
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls()) {
        DestroyWindow();
        m_pOwner = nullptr;
        return 0;
    }
    m_bCreated = 1;
    return 1;
}

int CActionDialogFrame::Uninit() {
    DestroyWindow();
    m_pOwner = nullptr;
    m_bCreated = 0;
    return 1;
}

int CActionDialogFrame::DestroyWindow() {
    // A second call finds m_pWindow null and destroys nothing, so the destructor may follow
    // Uninit.
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    // The window owned every control.
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pMerchantIdEdit = m_pMerchantNameEdit = m_pNameEdit = nullptr;
    m_pTriggerCombo = nullptr;
    m_pEnabled = m_pDisabled = nullptr;
    m_pServiceNotice = nullptr;
    m_pAddButton = m_pModifyButton = nullptr;
    return 1;
}

// A row uses up two identifiers: entered with id 101, the label gets 101, the edit 102, and the
// caller goes on from 103.
CWindowsUI_TextEdit* CActionDialogFrame::AddRowEdit(int& id, int y, const wchar_t* label, int maxChars) {
    if (AddLabel(m_pWindow, id++, label, kLabelX, y + 4) == nullptr)
        return nullptr;
    return AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, 25, maxChars);
}

CWindowsUI_ComboBox* CActionDialogFrame::AddRowCombo(int& id, int y, const wchar_t* label) {
    if (AddLabel(m_pWindow, id++, label, kLabelX, y + 4) == nullptr)
        return nullptr;
    return AddCombo(m_pWindow, id++, kFieldX, y, kFieldWidth, 100);
}

int CActionDialogFrame::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(m_Texts.windowId, m_Texts.caption, m_pOwner->GetWindow(),
                                          m_Texts.width, m_Texts.height)))
        return 0;
    // The static handlers get the object back from this context pointer, so it must outlive the
    // window.
    m_pWindow->SetOnClose(OnClose, this);

    int id = m_Texts.windowId + 1;
    if (!(m_pPicture = AddDialogPicture(m_pWindow, id++, m_Texts.picture)))
        return 0;

    int y = 15;
    if (!(m_pMerchantIdEdit = AddRowEdit(id, y, kMerchantIdLabel, 40)))
        return 0;
    y += kRowStep;
    if (!(m_pMerchantNameEdit = AddRowEdit(id, y, kMerchantNameLabel, 40)))
        return 0;
    for (CWindowsUI_TextEdit* edit : {m_pMerchantIdEdit, m_pMerchantNameEdit}) {
        MakeValueField(edit);
    }
    y += kRowStep;
    if (!(m_pNameEdit = AddRowEdit(id, y, m_Texts.nameLabel, 40)))
        return 0;
    y += kRowStep;
    if (!(m_pTriggerCombo = AddRowCombo(id, y, kTriggerLabel)))
        return 0;
    // The item data carries the step that OnAdd and OnModify read back, so neither depends on the
    // order of the items.
    m_pTriggerCombo->AddItem(kTriggerTrade, CBaseAction::StepTrade);
    m_pTriggerCombo->AddItem(kTriggerRefund, CBaseAction::StepRefund);
    y += kRowStep;
    if (AddLabel(m_pWindow, id++, kStatusLabel, kLabelX, y + 6) == nullptr)
        return 0;
    if (!AddStatusOptions(m_pWindow, id, kEnabled, kDisabled, kFieldX, y, 0, m_pEnabled, m_pDisabled))
        return 0;
    // The shared rows stand at 15, 50, 85, 120 and 155; one more step of 35 gives kFirstKindRow,
    // 190. Another shared row would need that constant raised.
    if (!CreateKindControls(id, kFirstKindRow))
        return 0;

    const int bottom = BottomY();
    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, 15, bottom + 6)))
        return 0;
    // 200 + 285 - 80 = 405, so the buttons end at 485, level with the fields. Both take the same
    // place because LoadAction shows at most one of them.
    const int buttonX = kFieldX + kFieldWidth - 80;
    CWindowsUI_Button** buttons[] = {&m_pAddButton, &m_pModifyButton};
    const wchar_t* buttonTexts[] = {kAdd, kModify};
    for (int i = 0; i < 2; ++i) {
        CWindowsUI_Button* button = AddButton(m_pWindow, id++, buttonTexts[i], buttonX, bottom, 80, 30);
        if (button == nullptr)
            return 0;
        button->SetVisible(0);
        *buttons[i] = button;
    }
    m_pAddButton->SetOnClick(OnAdd, this);
    m_pModifyButton->SetOnClick(OnModify, this);
    return 1;
}

int CActionDialogFrame::Show(CMerchantInfo* merchant, CBaseAction* action, int mode) {
    if (!m_bCreated || merchant == nullptr)
        return 0;
    // A call while the dialog is open only raises it; the merchant, action and mode being edited
    // stay as they are.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pMerchant = merchant;
    // Mode 0 with a null action falls back to adding, so m_nMode is 0 only when m_pAction is set.
    // LoadAction relies on this when it reads the action.
    m_pAction = mode == 0 ? action : nullptr;
    m_nMode = mode == 0 && action != nullptr ? 0 : 1;
    LoadAction();
    return ShowConsoleWindow(m_pWindow);
}

// When adding, only the merchant's fields are written here. The name, trigger, state and kind
// fields are blank because OnClose reset them after the previous showing.
int CActionDialogFrame::LoadAction() {
    m_pMerchantIdEdit->SetText(m_pMerchant->GetMerchantID());
    m_pMerchantNameEdit->SetText(m_pMerchant->GetMerchantName());
    m_pAddButton->SetVisible(m_nMode == 1);
    m_pModifyButton->SetVisible(m_nMode == 0);
    if (m_nMode == 0) {
        m_pNameEdit->SetText(m_pAction->GetActionName());
        m_pTriggerCombo->SelectByData(m_pAction->GetActionStep());
        // Status 1 shows as enabled and any other value as disabled, so exactly one option is
        // checked.
        const int enabled = m_pAction->GetActionStatus() == 1;
        m_pEnabled->SetCheck(enabled);
        m_pDisabled->SetCheck(!enabled);
        LoadKindFields();
    }
    const int locked = IsPaymentServiceRunning();
    m_pServiceNotice->SetVisible(locked);
    // Must come after the mode has set the buttons' visibility, or the lock would be undone.
    if (locked) {
        m_pAddButton->SetVisible(0);
        m_pModifyButton->SetVisible(0);
    }
    return 1;
}

// No trigger selected and neither option checked is a state Validate refuses, so a new action
// needs a deliberate choice of both.
int CActionDialogFrame::Reset() {
    m_pMerchantIdEdit->SetText(L"");
    m_pMerchantNameEdit->SetText(L"");
    m_pNameEdit->SetText(L"");
    m_pTriggerCombo->SetSelection(-1);
    m_pEnabled->SetCheck(0);
    m_pDisabled->SetCheck(0);
    ResetKindFields();
    return 1;
}

// Returns 1 even for a refusal; the checks therefore write "return Message(...), 0" to show the
// box and still report failure.
int CActionDialogFrame::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

int CActionDialogFrame::CheckStored(const wchar_t* fieldName, const std::wstring& text) {
    std::wstring message;
    if (CheckStoredText(fieldName, text, message))
        return 1;
    Message(message);
    return 0;
}

int CActionDialogFrame::CheckServerRows(CWindowsUI_ComboBox* protocol, CWindowsUI_TextEdit* server,
                                        CWindowsUI_TextEdit* port, const ServerTexts& texts) {
    if (protocol->GetSelection() < 0)
        return Message(texts.noProtocol), 0;
    const std::wstring address = server->GetText();
    if (address.empty())
        return Message(texts.noServer), 0;
    if (!IsDomainText(address))
        return Message(texts.badServer), 0;
    const std::wstring portText = port->GetText();
    if (portText.empty())
        return Message(texts.noPort), 0;
    if (!IsNumberText(portText, 0))
        return Message(texts.badPort), 0;
    const unsigned portNumber = TextToUInt(portText);
    // 0 and 65536 are refused here, 1 and 65535 pass.
    if (portNumber < 1 || portNumber > kHighestPort)
        return Message(texts.portRange), 0;
    return 1;
}

// Stops at the first refusal, so the user sees one box at a time. ValidateKind runs only after the
// shared fields have passed, and its result is the final answer.
int CActionDialogFrame::Validate() {
    const std::wstring name = m_pNameEdit->GetText();
    if (name.empty())
        return Message(m_Texts.noName), 0;
    std::wstring keyword;
    if (FindSqlKeyword(name, keyword))
        return Message(m_Texts.nameKeyword + keyword), 0;
    if (!CheckStored(m_Texts.nameField, name))
        return 0;
    if (m_pTriggerCombo->GetSelection() < 0)
        return Message(kNoTrigger), 0;
    if (!m_pEnabled->GetCheck() && !m_pDisabled->GetCheck())
        return Message(kNoStatus), 0;
    return ValidateKind();
}

int CActionDialogFrame::OnAdd(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CActionDialogFrame*>(context);
    if (self->m_pMerchant == nullptr || !self->Validate())
        return 0;
    std::wstring text;
    intptr_t step = 0;
    // Validate has already refused an empty selection, so the index is not negative here.
    self->m_pTriggerCombo->GetItem(self->m_pTriggerCombo->GetSelection(), text, step);
    CBaseAction* action = nullptr;
    std::wstring error;
    // Success without a new action counts as failure too, since the owner's list needs the object.
    // The dialog stays open with the entries kept for another try.
    if (!self->AddKind(self->m_pNameEdit->GetText(), static_cast<int>(step),
                       self->m_pEnabled->GetCheck() ? 1 : 0, action, error) ||
        action == nullptr) {
        self->Message(self->m_Texts.addFailed + error);
        return 0;
    }
    self->m_pOwner->SetActionRow(action, -1);
    self->Message(self->m_Texts.addDone);
    self->m_pWindow->Close();
    return 1;
}

int CActionDialogFrame::OnModify(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CActionDialogFrame*>(context);
    if (self->m_pMerchant == nullptr || self->m_pAction == nullptr || !self->Validate())
        return 0;
    std::wstring text;
    intptr_t step = 0;
    self->m_pTriggerCombo->GetItem(self->m_pTriggerCombo->GetSelection(), text, step);
    std::wstring error;
    if (!self->ModifyKind(self->m_pNameEdit->GetText(), static_cast<int>(step),
                          self->m_pEnabled->GetCheck() ? 1 : 0, error)) {
        self->Message(self->m_Texts.modifyFailed + error);
        return 0;
    }
    // The row must be updated before Close, because OnClose sets m_pAction to null.
    self->m_pOwner->UpdateActionRow(self->m_pAction);
    self->Message(self->m_Texts.modifyDone);
    self->m_pWindow->Close();
    return 1;
}

// Runs after a save as well as when the user dismisses the dialog. The pointers are dropped so
// that nothing refers to the merchant or action between showings.
int CActionDialogFrame::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CActionDialogFrame*>(context);
    self->m_pMerchant = nullptr;
    self->m_pAction = nullptr;
    self->Reset();
    UIPostQuitMessage(0);
    return 1;
}
