/*
 * Supplies the SMS-specific part of an action dialog whose common fields and flow come from
 * CActionDialogFrame. The chosen trigger decides which two templates are offered, and the chosen
 * template decides both the preview text and who receives the message. A customer template fixes
 * the receiver to a placeholder, while a merchant template needs a typed mobile number. Loading an
 * existing action replays the same two change handlers in that order, and saving reads the
 * template code back out of the selected combo text.
 */
#include "windows/merchant/SmsgActionDialog.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/SmsgAction.h"
#include "ui/ControlHelpers.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易短信联动设置";
const wchar_t* const kNameLabel = L"短信联动名称:";
const wchar_t* const kReceiverLabel = L"短信者手机号:";
const wchar_t* const kTemplateLabel = L"短信内容模板:";
const wchar_t* const kPreviewLabel = L"短信内容预览:";
const wchar_t* const kNoName = L"请输入短信联动名称!";
const wchar_t* const kNameKeyword = L"短信联动名称不允许使用关键字:";
const wchar_t* const kNameField = L"短信联动名称";
const wchar_t* const kNoTemplate = L"请选择短信内容模板!";
const wchar_t* const kNoReceiver = L"请输入短信接收者手机号!";
const wchar_t* const kBadReceiver = L"短信接收者手机号格式不正确";
const wchar_t* const kAddFailed = L"添加交易短信联动失败";
const wchar_t* const kAddDone = L"创建交易短信联动成功!您的设置已生效!";
const wchar_t* const kModifyFailed = L"修改交易短信联动失败";
const wchar_t* const kModifyDone = L"修改交易短信联动成功!您的设置已生效!";
const wchar_t* const kUnsent = L"NULL";

// The templates offered per trigger: the receiver's words, "|" and the code.
const wchar_t* const kTradeTemplates[] = {L"向商户发送通知|SMS_165115763", L"向客户发送通知|SMS_165115765"};
// The codes after the bar must also appear in the two code tables below. One missing there would
// leave the receiver field unchanged on selection, and validation would demand a mobile number for
// it.
const wchar_t* const kRefundTemplates[] = {L"向商户发送通知|SMS_165105877", L"向客户发送通知|SMS_165105879"};
const wchar_t* const kMerchantCodes[] = {L"SMS_165115763", L"SMS_165105877"};
const wchar_t* const kCustomerCodes[] = {L"SMS_165115765", L"SMS_165105879"};
// The template's placeholders and the words the preview shows for them, in replacing order.
const std::pair<const wchar_t*, const wchar_t*> kPreviewWords[] = {
    {L"${US}", L"${客户手机}"}, {L"${MN}", L"${商户名称}"}, {L"${QY}", L"${交易数量}"},
    {L"${PN}", L"${产品名称}"}, {L"${TM}", L"${合计金额}"}, {L"${TN}", L"${交易编号}"},
    {L"${RM}", L"${退款金额}"}};

constexpr int kWindowId = 13301;
constexpr unsigned kPicture = 304;
constexpr ARGB kWhite = 0xFFFFFFFF;

// Compares the characters, not the pointers. The parameter type accepts only tables of exactly two
// codes.
bool IsOneOf(const std::wstring& code, const wchar_t* const (&codes)[2]) {
    return code == codes[0] || code == codes[1];
}

const CActionDialogFrame::KindTexts kTexts = {kCaption,   kWindowId,     500,        470,          kPicture,
                                              kNameLabel, kNameField,    kNoName,    kNameKeyword, kAddFailed,
                                              kAddDone,   kModifyFailed, kModifyDone};

} // namespace

CSmsgActionDialog::CSmsgActionDialog() : CActionDialogFrame(kTexts) {}

CSmsgActionDialog::~CSmsgActionDialog() = default;

// Rows are stacked from the y the frame passes in, kRowStep apart. The frame's trigger combo must
// already exist, because its handler is attached first.
int CSmsgActionDialog::CreateKindControls(int& id, int y) {
    m_pTriggerCombo->SetOnSelChange(OnTriggerChange, this);
    if (!(m_pReceiverEdit = AddRowEdit(id, y, kReceiverLabel, 40)))
        return 0;
    y += kRowStep;
    if (!(m_pTemplateCombo = AddRowCombo(id, y, kTemplateLabel)))
        return 0;
    m_pTemplateCombo->SetOnSelChange(OnTemplateChange, this);
    y += kRowStep;
    if (AddLabel(m_pWindow, id++, kPreviewLabel, kLabelX, y + 4) == nullptr)
        return 0;
    if (!(m_pPreviewArea =
              AddTextArea(m_pWindow, id++, kFieldX, y, 250, 75, WS_VSCROLL | ES_AUTOVSCROLL, 1, 0)))
        return 0;
    return 1;
}

// Takes what follows the bar: in "向商户发送通知|SMS_165115763" the bar is at index 7, so the code starts
// at 8 and is "SMS_165115763". An item without a bar gives an empty code, as does having no
// selection.
std::wstring CSmsgActionDialog::SelectedCode() {
    const int index = m_pTemplateCombo->GetSelection();
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !m_pTemplateCombo->GetItem(index, text, data))
        return L"";
    const size_t bar = text.find(L'|');
    return bar == std::wstring::npos ? L"" : text.substr(bar + 1);
}

int CSmsgActionDialog::OnTriggerChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CSmsgActionDialog*>(context);
    // Cleared before the trigger is examined, so without a valid trigger no templates remain on
    // offer.
    self->m_pTemplateCombo->Clear();
    const int index = self->m_pTriggerCombo->GetSelection();
    std::wstring text;
    intptr_t step = 0;
    if (index < 0 || !self->m_pTriggerCombo->GetItem(index, text, step))
        return 1;
    // Each trigger item carries its step as item data; any step other than StepTrade gets the
    // refund templates. Both tables have two entries, which keeps this a reference to an array
    // that the loop can walk; tables of different lengths would not compile here.
    const auto& templates = step == CBaseAction::StepTrade ? kTradeTemplates : kRefundTemplates;
    for (const wchar_t* item : templates)
        self->m_pTemplateCombo->AddItem(item, 0);
    return 1;
}

int CSmsgActionDialog::OnTemplateChange(CWindowsUI_ComboBox*, void* context) {
    auto* self = static_cast<CSmsgActionDialog*>(context);
    if (self->m_pTemplateCombo->GetSelection() < 0)
        return 1;
    const std::wstring code = self->SelectedCode();
    std::wstring text;
    // Without a manager the text stays empty, and so does the preview.
    if (CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage)
        manage->GetText(code, text);
    if (IsOneOf(code, kCustomerCodes)) {
        self->m_pReceiverEdit->SetText(kGuestMobile);
        // The placeholder is not meant for typing over; the merchant branch makes the field
        // editable and white again.
        MakeValueField(self->m_pReceiverEdit);
    } else if (IsOneOf(code, kMerchantCodes)) {
        std::wstring number;
        // Restores the number stored in the action being edited, replacing anything typed since.
        // If that action used a customer template, the stored value is the placeholder, so it is
        // blanked and the user has to enter a real number. A new action also starts blank.
        if (auto* action = dynamic_cast<CSmsgAction*>(self->m_pAction)) {
            number = action->GetSmsgPhoneNumber();
            if (number == kGuestMobile)
                number.clear();
        }
        self->m_pReceiverEdit->SetText(number);
        self->m_pReceiverEdit->SetReadOnly(0);
        self->m_pReceiverEdit->SetBackColor(kWhite);
    }
    // The replacement words contain none of the placeholders searched for, so text already
    // replaced is not changed again by a later pass.
    for (const auto& [placeholder, word] : kPreviewWords)
        text = ReplaceAllText(text, placeholder, word);
    self->m_pPreviewArea->SetText(text);
    return 1;
}

void CSmsgActionDialog::LoadKindFields() {
    auto* action = dynamic_cast<CSmsgAction*>(m_pAction);
    if (action == nullptr)
        return;
    // The templates must be in the combo before the stored code can be selected, and they depend
    // on the trigger, so the trigger has to be set before this method runs.
    OnTriggerChange(m_pTriggerCombo, this);
    // Stays in the field if no template ends up selected, because OnTemplateChange then returns
    // early; otherwise that handler may overwrite it.
    m_pReceiverEdit->SetText(action->GetSmsgPhoneNumber());
    const std::wstring code = action->GetSmsgTemplateCode();
    if (!code.empty())
        m_pTemplateCombo->SelectByText(code);
    OnTemplateChange(m_pTemplateCombo, this);
}

void CSmsgActionDialog::ResetKindFields() {
    m_pReceiverEdit->SetText(L"");
    m_pPreviewArea->SetText(L"");
    // With no selection, ValidateKind refuses to go on until the user picks a template.
    m_pTemplateCombo->SetSelection(-1);
}

int CSmsgActionDialog::ValidateKind() {
    if (m_pTemplateCombo->GetSelection() < 0)
        return Message(kNoTemplate), 0;
    const std::wstring code = SelectedCode();
    // Customer templates skip the receiver checks, since their field holds the placeholder, which
    // is no mobile number. The comma expressions show the message and then return 0.
    if (!IsOneOf(code, kCustomerCodes)) {
        const std::wstring receiver = m_pReceiverEdit->GetText();
        if (receiver.empty())
            return Message(kNoReceiver), 0;
        if (!IsMobileText(receiver))
            return Message(kBadReceiver), 0;
    }
    return 1;
}

int CSmsgActionDialog::AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                               std::wstring& error) {
    // kUnsent is the literal text "NULL", not a null pointer, and fills the four arguments this
    // dialog has no fields for.
    return m_pMerchant->AddSmsgAction(name, step, kActionPriority, status, m_pReceiverEdit->GetText(),
                                      SelectedCode(), kUnsent, kUnsent, kUnsent, kUnsent, action, error);
}

int CSmsgActionDialog::ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) {
    auto* action = dynamic_cast<CSmsgAction*>(m_pAction);
    // A null action or one of another type returns 0 and leaves error as the caller passed it.
    if (action == nullptr)
        return 0;
    return action->ModifySmsgAction(name, step, kActionPriority, status, m_pReceiverEdit->GetText(),
                                    SelectedCode(), kUnsent, kUnsent, kUnsent, kUnsent, &error);
}
