/*
 * Supplies the mail-specific half of an action dialog built on CActionDialogFrame: one protocol
 * combo followed by eight text rows for the server, the account, the sender and the recipients.
 * The rows are created from a table, filled from an existing mail action or emptied, and checked
 * in screen order by ValidateKind. AddKind and ModifyKind then read the same controls again and
 * hand the texts to the merchant or to the action. Nothing is kept between these steps except the
 * controls, and the save methods count on a preceding successful validation.
 */
#include "windows/merchant/MailActionDialog.h"

#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MailAction.h"
#include "model/MerchantInfo.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

#include <vector>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易邮件联动设置";
const wchar_t* const kNameLabel = L"邮件联动名称:";
const wchar_t* const kProtocolLabel = L"邮件协议类型:";
const wchar_t* const kServerLabel = L"邮件服务器地址:";
const wchar_t* const kPortLabel = L"邮件服务器端口:";
const wchar_t* const kAccountLabel = L"邮件服务器账户:";
const wchar_t* const kPasswordLabel = L"邮件服务器密码:";
const wchar_t* const kSenderNameLabel = L"邮件发送者名称:";
const wchar_t* const kSenderAddressLabel = L"邮件发送者邮箱:";
const wchar_t* const kRecverNameLabel = L"邮件接收者名称:";
const wchar_t* const kRecverAddressLabel = L"邮件接收者地址:";
// Serves as both the label and the saved value, because ProtocolText returns the item's text;
// LoadKindFields looks up the stored protocol against it too.
const wchar_t* const kSmtp = L"SMTP";
const wchar_t* const kNoName = L"请输入MAIL联动名称!";
// The keyword messages end in a colon because ValidateKind appends the keyword it found.
const wchar_t* const kNameKeyword = L"MAIL联动名称不允许使用关键字:";
const wchar_t* const kNameField = L"MAIL联动名称";
const wchar_t* const kNoProtocol = L"请选择MAIL协议类型!";
const wchar_t* const kNoServer = L"请输入邮件服务器地址!";
const wchar_t* const kBadServer = L"请输入邮件服务器地址格式不正确!";
const wchar_t* const kNoPort = L"请输入邮件服务器端口地址!";
const wchar_t* const kBadPort = L"邮件服务器端口地址必须为数字";
const wchar_t* const kPortRange = L"邮件服务器端口地址必须在1-65535之间";
const wchar_t* const kNoAccount = L"请输入邮件服务器账户名称!";
const wchar_t* const kAccountKeyword = L"邮件服务器账户名称不允许使用关键字:";
const wchar_t* const kAccountField = L"邮件服务器账户名称";
const wchar_t* const kNoPassword = L"请输入邮件服务器账户密码!";
const wchar_t* const kPasswordKeyword = L"邮件服务器账户密码不允许使用关键字:";
const wchar_t* const kPasswordField = L"邮件服务器账户密码";
const wchar_t* const kNoSenderName = L"请输入邮件发送者名称!";
const wchar_t* const kSenderNameKeyword = L"邮件发送者名称不允许使用关键字:";
const wchar_t* const kSenderNameField = L"邮件发送者名称";
const wchar_t* const kNoSenderAddress = L"请输入邮件发送者地址!";
const wchar_t* const kBadSenderAddress = L"邮件发送者地址格式错误";
const wchar_t* const kSenderAddressField = L"邮件发送者地址";
const wchar_t* const kNoRecverName = L"请输入邮件接收者名称!";
const wchar_t* const kRecverNameKeyword = L"邮件接收者名称不允许使用关键字:";
const wchar_t* const kRecverNameField = L"邮件接收者名称";
const wchar_t* const kNoRecverAddress = L"请输入邮件接收者地址!";
const wchar_t* const kBadRecverAddress = L"邮件接收者地址格式不正确!";
const wchar_t* const kRecverAddressField = L"邮件接收者地址";
const wchar_t* const kAddFailed = L"创建交易邮件联动失败";
const wchar_t* const kAddDone = L"创建交易邮件联动创建成功!您的配置已生效!";
const wchar_t* const kModifyFailed = L"修改交易邮件联动失败";
const wchar_t* const kModifyDone = L"修改交易邮件联动成功!您的配置已生效!";
// The text NULL rather than a null pointer, given for the two arguments of the add and modify
// calls that this dialog has no rows for.
const wchar_t* const kUnsent = L"NULL";

constexpr int kWindowId = 13201;
constexpr unsigned kPicture = 302;

// Matched to KindTexts by position, so the order must follow that struct; the compiler won't
// notice two exchanged strings.
const CActionDialogFrame::KindTexts kTexts = {kCaption,   kWindowId,     500,        650,          kPicture,
                                              kNameLabel, kNameField,    kNoName,    kNameKeyword, kAddFailed,
                                              kAddDone,   kModifyFailed, kModifyDone};

} // namespace

CMailActionDialog::CMailActionDialog() : CActionDialogFrame(kTexts) {}

CMailActionDialog::~CMailActionDialog() = default;

// Places the combo at the y it is given and the edits below it. Returns 0 at the first control
// that can't be created, leaving the remaining members as they were.
int CMailActionDialog::CreateKindControls(int& id, int y) {
    if (!(m_pProtocolCombo = AddRowCombo(id, y, kProtocolLabel)))
        return 0;
    m_pProtocolCombo->AddItem(kSmtp, 0);
    struct Row {
        // A reference to the member pointer, so assigning row.edit below stores the new control in
        // the dialog itself. This works through a const Row because const doesn't reach what a
        // reference refers to.
        CWindowsUI_TextEdit*& edit;
        const wchar_t* label;
        int maxChars;
    };
    // The table order is the order on screen and of control creation. The recipient rows allow
    // more characters than the sender rows, 90 and 180 against 40 and 80; the address row may hold
    // several addresses.
    const Row rows[] = {
        {m_pServerEdit, kServerLabel, 40},         {m_pPortEdit, kPortLabel, 20},
        {m_pAccountEdit, kAccountLabel, 40},       {m_pPasswordEdit, kPasswordLabel, 40},
        {m_pSenderNameEdit, kSenderNameLabel, 40}, {m_pSenderAddressEdit, kSenderAddressLabel, 80},
        {m_pRecverNameEdit, kRecverNameLabel, 90}, {m_pRecverAddressEdit, kRecverAddressLabel, 180}};
    for (const Row& row : rows) {
        // Steps down before creating, since the combo already occupies the starting y: the server
        // edit lands one kRowStep below it and the recipient address eight.
        y += kRowStep;
        if (!(row.edit = AddRowEdit(id, y, row.label, row.maxChars)))
            return 0;
    }
    // Must follow the loop, which is what creates the edit.
    m_pPasswordEdit->SetPassword(1);
    return 1;
}

// Gives the selected item's text, or an empty text when there is no selection or the item can't be
// read. ValidateKind passes the combo to CheckServerRows with a message for a missing protocol.
std::wstring CMailActionDialog::ProtocolText() {
    const int index = m_pProtocolCombo->GetSelection();
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !m_pProtocolCombo->GetItem(index, text, data))
        return L"";
    return text;
}

// Does nothing when m_pAction is null or of another kind. The rows get the stored values, password
// included, so saving without edits passes the same account data back through ModifyKind.
void CMailActionDialog::LoadKindFields() {
    auto* action = dynamic_cast<CMailAction*>(m_pAction);
    if (action == nullptr)
        return;
    SelectComboByPrefix(m_pProtocolCombo, action->GetMailServerProtocol());
    m_pServerEdit->SetText(action->GetMailServerIP());
    // The port is a number in the action but text in the row; the save methods convert it back
    // with TextToUInt.
    m_pPortEdit->SetText(UIntToText(static_cast<unsigned>(action->GetMailServerPort())));
    m_pAccountEdit->SetText(action->GetMailServerUserName());
    m_pPasswordEdit->SetText(action->GetMailServerUserPass());
    m_pSenderNameEdit->SetText(action->GetMailSenderName());
    m_pSenderAddressEdit->SetText(action->GetMailSenderAddress());
    m_pRecverNameEdit->SetText(action->GetMailRecverName());
    m_pRecverAddressEdit->SetText(action->GetMailRecverAddress());
}

// Clears the protocol as well, although it has a single item, so the user has to select it for a
// new action.
void CMailActionDialog::ResetKindFields() {
    for (CWindowsUI_TextEdit* edit :
         {m_pServerEdit, m_pPortEdit, m_pAccountEdit, m_pPasswordEdit, m_pSenderNameEdit,
          m_pSenderAddressEdit, m_pRecverNameEdit, m_pRecverAddressEdit})
        edit->SetText(L"");
    m_pProtocolCombo->SetSelection(-1);
}

// Checks the rows from top to bottom and stops at the first failure, so the message concerns the
// uppermost bad row. Each return of the form Message(...), 0 shows the text and then yields 0.
int CMailActionDialog::ValidateKind() {
    std::wstring keyword;
    if (!CheckServerRows(m_pProtocolCombo, m_pServerEdit, m_pPortEdit,
                         {kNoProtocol, kNoServer, kBadServer, kNoPort, kBadPort, kPortRange}))
        return 0;
    // The account, password and names: each empty, blacklisted or not storable.
    struct Field {
        CWindowsUI_TextEdit* edit;
        const wchar_t* empty;
        const wchar_t* keyword;
        const wchar_t* name;
    };
    // Only the rows above the sender address are in this table. The recipient name gets the same
    // three checks further down, after the sender address, to keep the screen order.
    const Field named[] = {{m_pAccountEdit, kNoAccount, kAccountKeyword, kAccountField},
                           {m_pPasswordEdit, kNoPassword, kPasswordKeyword, kPasswordField},
                           {m_pSenderNameEdit, kNoSenderName, kSenderNameKeyword, kSenderNameField}};
    for (const Field& field : named) {
        const std::wstring text = field.edit->GetText();
        if (text.empty())
            return Message(field.empty), 0;
        // FindSqlKeyword puts the match into keyword, which is then added to the message so the
        // user can see which word to remove.
        if (FindSqlKeyword(text, keyword))
            return Message(field.keyword + keyword), 0;
        // Returns without a Message here, unlike the two checks above; the field name goes to
        // CheckStored together with the text.
        if (!CheckStored(field.name, text))
            return 0;
    }
    const std::wstring sender = m_pSenderAddressEdit->GetText();
    if (sender.empty())
        return Message(kNoSenderAddress), 0;
    // The sender is tested as one address, so a list separated by semicolons is not split here as
    // it is for the recipients.
    if (!IsEmailText(sender))
        return Message(kBadSenderAddress), 0;
    if (!CheckStored(kSenderAddressField, sender))
        return 0;
    const std::wstring recverName = m_pRecverNameEdit->GetText();
    if (recverName.empty())
        return Message(kNoRecverName), 0;
    if (FindSqlKeyword(recverName, keyword))
        return Message(kRecverNameKeyword + keyword), 0;
    if (!CheckStored(kRecverNameField, recverName))
        return 0;
    const std::wstring recverAddress = m_pRecverAddressEdit->GetText();
    if (recverAddress.empty())
        return Message(kNoRecverAddress), 0;
    std::vector<std::wstring> addresses;
    // Each recipient must be a valid address by itself: A;B is tested as A and then B, and the
    // first bad one is named in the message.
    SplitText(recverAddress, L";", addresses);
    for (const std::wstring& address : addresses) {
        if (!IsEmailText(address))
            return Message(kBadRecverAddress + address), 0;
    }
    // Tests the whole text with its semicolons, since the unsplit list is what AddKind and
    // ModifyKind pass on.
    return CheckStored(kRecverAddressField, recverAddress);
}

// Passes the recipients as one text and the password as typed; the mask set in CreateKindControls
// affects only the display. The port cast assumes the range check in ValidateKind has passed.
int CMailActionDialog::AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                               std::wstring& error) {
    return m_pMerchant->AddMailAction(
        name, step, kActionPriority, status, ProtocolText(), m_pServerEdit->GetText(),
        static_cast<int>(TextToUInt(m_pPortEdit->GetText())), m_pAccountEdit->GetText(),
        m_pPasswordEdit->GetText(), m_pSenderNameEdit->GetText(), m_pSenderAddressEdit->GetText(),
        m_pRecverNameEdit->GetText(), m_pRecverAddressEdit->GetText(), kUnsent, kUnsent, action, error);
}

// Sends the same values in the same order as AddKind, but to the existing action and with error
// passed by address. When m_pAction is not a mail action it returns 0 and error stays unchanged.
int CMailActionDialog::ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) {
    auto* action = dynamic_cast<CMailAction*>(m_pAction);
    if (action == nullptr)
        return 0;
    return action->ModifyMailAction(
        name, step, kActionPriority, status, ProtocolText(), m_pServerEdit->GetText(),
        static_cast<int>(TextToUInt(m_pPortEdit->GetText())), m_pAccountEdit->GetText(),
        m_pPasswordEdit->GetText(), m_pSenderNameEdit->GetText(), m_pSenderAddressEdit->GetText(),
        m_pRecverNameEdit->GetText(), m_pRecverAddressEdit->GetText(), kUnsent, kUnsent, &error);
}
