/*
 * Supplies the HTTP-specific half of an action dialog whose common part lives in
 * CActionDialogFrame. CreateKindControls builds the rows, LoadKindFields and ResetKindFields fill
 * or empty them, ValidateKind checks them from top to bottom, and AddKind or ModifyKind reads them
 * again and passes them to the merchant or to the existing action. The controls are the only store
 * for the input, so a value corrected during validation must be written back to its control to
 * reach the save. The save methods do no checks of their own and rely on ValidateKind having
 * returned 1 for the same contents.
 */
#include "windows/merchant/HttpActionDialog.h"

#include "console/core/WindowControls.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/HttpAction.h"
#include "model/MerchantInfo.h"
#include "model/ProductInfo.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

#include <vector>

namespace {

// The dialog's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"交易HTTP联动设置";
const wchar_t* const kNameLabel = L"HTTP联动名称:";
const wchar_t* const kProtocolLabel = L"HTTP协议类型:";
const wchar_t* const kServerLabel = L"服务器的地址:";
const wchar_t* const kPortLabel = L"服务器的端口:";
const wchar_t* const kPathLabel = L"服务器Action:";
const wchar_t* const kFormatLabel = L"联动数据格式:";
const wchar_t* const kSignLabel = L"联动验签模式:";
const wchar_t* const kRestrictionLabel = L"产品标识限定:";
const wchar_t* const kTradeDocument = L"交易联动协议文档";
const wchar_t* const kRefundDocument = L"退款联动协议文档";
const wchar_t* const kNoName = L"请输入HTTP联动名称!";
const wchar_t* const kNameKeyword = L"HTTP联动名称不允许使用关键字:";
const wchar_t* const kNameField = L"HTTP联动名称";
const wchar_t* const kNoProtocol = L"请选择HTTP协议类型!";
const wchar_t* const kNoServer = L"请输入服务器IP地址!";
const wchar_t* const kBadServer = L"请输入服务器IP地址格式不正确!";
const wchar_t* const kNoPort = L"请输入服务器端口地址!";
const wchar_t* const kBadPort = L"服务器端口地址必须为数字";
const wchar_t* const kPortRange = L"服务器端口地址必须在1-65535之间";
const wchar_t* const kNoPath = L"请输入服务器Action,以/符号起始!";
const wchar_t* const kPathStart = L"服务器Action请以/符号起始!";
const wchar_t* const kBadPath = L"服务器Action格式不正确";
const wchar_t* const kNoFormat = L"请选择HTTP数据格式!";
const wchar_t* const kNoSign = L"请选择联动验签模式!";
// Goes before the unknown product ID and kUnknownProductEnd after it, so the ID appears between
// angle brackets in the message.
const wchar_t* const kUnknownProduct = L"产品标识限定:<";
const wchar_t* const kUnknownProductEnd = L">所指定的产品不存在!\n如设置为空或ALL则表示不限制产品标识!";
const wchar_t* const kAddFailed = L"创建HTTP交易联动失败";
const wchar_t* const kAddDone = L"创建交易HTTP联动成功!您的设置已生效!";
const wchar_t* const kModifyFailed = L"修改交易HTTP联动失败";
const wchar_t* const kModifyDone = L"修改交易HTTP联动成功!您的配置已生效!";
const wchar_t* const kAllProducts = L"ALL";
// The four-letter text NULL, not a null pointer; it fills two text arguments of both the add and
// the modify call that have no row in this dialog.
const wchar_t* const kUnsent = L"NULL";
// Allowed in the path besides digits and letters: /shop/notify.php passes, while /notify?id=1 is
// refused because of the question mark and the equals sign.
const wchar_t* const kPathChars = L"/._-";

struct Item {
    const wchar_t* text;
    int data;
};
// The protocol is saved by its text, through ProtocolText, so the underscore in HTTP_ is part of
// the value handed over and the numbers here are not read back.
const Item kProtocols[] = {{L"HTTP_", 0}, {L"HTTPS", 1}};
// For formats and sign modes the number is what gets saved and what LoadKindFields selects by.
// Texts may be reworded freely, but changing a number changes the meaning of existing actions.
const Item kFormats[] = {{L"Form表单格式", 1}, {L"Json字串格式", 2}};
const Item kSignModes[] = {{L"无签名", 0}, {L"MD5(简单)", 1}, {L"RSA_SHA256(安全)", 2}};

constexpr int kWindowId = 13101;
constexpr unsigned kPicture = 303;
constexpr int kTryMaxCount = 50;
constexpr int kTryInterval = 10;

// The values are matched to KindTexts by position. Most are plain strings, so two swapped entries
// still compile and merely show the wrong message.
const CActionDialogFrame::KindTexts kTexts = {kCaption,   kWindowId,     500,        640,          kPicture,
                                              kNameLabel, kNameField,    kNoName,    kNameKeyword, kAddFailed,
                                              kAddDone,   kModifyFailed, kModifyDone};

} // namespace

CHttpActionDialog::CHttpActionDialog() : CActionDialogFrame(kTexts) {}

CHttpActionDialog::~CHttpActionDialog() = default;

int CHttpActionDialog::BottomY() const {
    return 470;
}

// Creates the rows from top to bottom. Both lambdas capture y by reference and move it one
// kRowStep down after a row, so the order of the calls below is the order on screen. Returns 0 as
// soon as one control can't be created.
int CHttpActionDialog::CreateKindControls(int& id, int y) {
    // The items parameter is generic so that each array keeps its own length: three entries for
    // the sign modes, two for the others.
    auto combo = [&](CWindowsUI_ComboBox*& box, const wchar_t* label, const auto& items) {
        if (!(box = AddRowCombo(id, y, label)))
            return false;
        for (const Item& item : items)
            box->AddItem(item.text, item.data);
        y += kRowStep;
        return true;
    };
    auto edit = [&](CWindowsUI_TextEdit*& field, const wchar_t* label, int maxChars) {
        field = AddRowEdit(id, y, label, maxChars);
        y += kRowStep;
        return field != nullptr;
    };
    // The || chain runs left to right and stops at the first failure, so no later row is attempted
    // after one is missing.
    if (!combo(m_pProtocolCombo, kProtocolLabel, kProtocols) || !edit(m_pServerEdit, kServerLabel, 40) ||
        !edit(m_pPortEdit, kPortLabel, 20) || !edit(m_pPathEdit, kPathLabel, 250) ||
        !combo(m_pFormatCombo, kFormatLabel, kFormats) || !combo(m_pSignCombo, kSignLabel, kSignModes) ||
        !edit(m_pRestrictionEdit, kRestrictionLabel, 250))
        return 0;
    // The documents, below the bottom row; the service lock leaves them.
    const int docsY = BottomY() + 45;
    CWindowsUI_Button** buttons[] = {&m_pTradeDocButton, &m_pRefundDocButton};
    const wchar_t* texts[] = {kTradeDocument, kRefundDocument};
    for (int i = 0; i < 2; ++i) {
        // With a step of 165 and a width of 150 the buttons stand 15 apart, starting at kFieldX -
        // 110 and kFieldX + 55; docsY is 470 + 45 = 515.
        CWindowsUI_Button* button =
            AddButton(m_pWindow, id++, texts[i], kFieldX - 110 + 165 * i, docsY, 150, 25);
        if (button == nullptr)
            return 0;
        *buttons[i] = button;
    }
    m_pTradeDocButton->SetOnClick(OnTradeDocument, this);
    m_pRefundDocButton->SetOnClick(OnRefundDocument, this);
    return 1;
}

// Returns the text of the selected protocol, or an empty text when nothing is selected or the item
// can't be read.
std::wstring CHttpActionDialog::ProtocolText() {
    const int index = m_pProtocolCombo->GetSelection();
    std::wstring text;
    intptr_t data = 0;
    if (index < 0 || !m_pProtocolCombo->GetItem(index, text, data))
        return L"";
    return text;
}

// Drops the found flag, so a caller can't tell a missing selection from a real value. ValidateKind
// refuses the format and sign combos without a selection, which is what makes the result usable in
// AddKind and ModifyKind.
int CHttpActionDialog::SelectedData(CWindowsUI_ComboBox* combo) {
    int found = 0;
    return static_cast<int>(SelectedComboData(combo, found));
}

// Turns an empty restriction into ALL, the explicit form of no limit; a list such as P1,P2 is
// returned unchanged.
std::wstring CHttpActionDialog::BodyInfo() {
    const std::wstring restriction = m_pRestrictionEdit->GetText();
    return restriction.empty() ? kAllProducts : restriction;
}

// Leaves the controls untouched when m_pAction is null or is not an HTTP action, since the cast
// gives null in both cases.
void CHttpActionDialog::LoadKindFields() {
    auto* action = dynamic_cast<CHttpAction*>(m_pAction);
    if (action == nullptr)
        return;
    SelectComboByPrefix(m_pProtocolCombo, action->GetHttpServerProtocol());
    m_pServerEdit->SetText(action->GetHttpServerIP());
    m_pPortEdit->SetText(UIntToText(static_cast<unsigned>(action->GetHttpServerPort())));
    m_pPathEdit->SetText(action->GetHttpAction());
    m_pFormatCombo->SelectByData(action->GetHttpFormat());
    m_pSignCombo->SelectByData(action->GetHttpSignMode());
    m_pRestrictionEdit->SetText(action->GetHttpBodyInfo());
}

// Sets the combos to -1, no selection, so that ValidateKind demands a deliberate choice instead of
// accepting a default.
void CHttpActionDialog::ResetKindFields() {
    for (CWindowsUI_TextEdit* edit : {m_pServerEdit, m_pPortEdit, m_pPathEdit, m_pRestrictionEdit})
        edit->SetText(L"");
    for (CWindowsUI_ComboBox* combo : {m_pProtocolCombo, m_pFormatCombo, m_pSignCombo})
        combo->SetSelection(-1);
}

// Stops at the first bad row, shows its message and returns 0; the comma expressions do both in
// one statement. The restriction comes last because its check needs the merchant's product list.
int CHttpActionDialog::ValidateKind() {
    if (!CheckServerRows(m_pProtocolCombo, m_pServerEdit, m_pPortEdit,
                         {kNoProtocol, kNoServer, kBadServer, kNoPort, kBadPort, kPortRange}))
        return 0;
    const std::wstring path = m_pPathEdit->GetText();
    if (path.empty())
        return Message(kNoPath), 0;
    // Reading the first character relies on the empty check above.
    if (path[0] != L'/')
        return Message(kPathStart), 0;
    std::wstring message;
    if (!CheckTextChars(path, TEXTCHARS_DIGIT | TEXTCHARS_UPPER | TEXTCHARS_LOWER, kPathChars, message))
        return Message(kBadPath + message), 0;
    if (m_pFormatCombo->GetSelection() < 0)
        return Message(kNoFormat), 0;
    if (m_pSignCombo->GetSelection() < 0)
        return Message(kNoSign), 0;
    return CheckRestriction();
}

// Accepts an empty text, exactly ALL, or a comma-separated list in which each non-empty piece
// equals a product ID of the merchant. ALL counts only as the whole text: in ALL,P1 it is looked
// up like any other ID. The comparison is case-sensitive.
int CHttpActionDialog::CheckRestriction() {
    const std::wstring restriction = TrimText(m_pRestrictionEdit->GetText(), L",", -1, 1);
    // Writes the trimmed text back because BodyInfo reads the edit again when saving.
    m_pRestrictionEdit->SetText(restriction);
    if (restriction.empty() || restriction == kAllProducts)
        return 1;
    std::vector<std::wstring> productIDs;
    int count = 0;
    // Copies the IDs while the list is locked and releases it before any message is shown. If the
    // lock fails, no IDs are collected and any listed product is reported as unknown.
    if (m_pMerchant->LockProductList(count)) {
        for (int i = 0; i < count; ++i) {
            CProductInfo* product = nullptr;
            if (m_pMerchant->GetProductAt(i, product) && product != nullptr)
                productIDs.push_back(product->GetProductID());
        }
        m_pMerchant->UnlockProductList();
    }
    std::vector<std::wstring> pieces;
    SplitText(restriction, L",", pieces);
    for (const std::wstring& piece : pieces) {
        // Empty pieces are ignored, so P1,,P2 is checked as P1 and P2.
        if (piece.empty())
            continue;
        bool found = false;
        for (const std::wstring& id : productIDs)
            found = found || id == piece;
        if (!found)
            return Message(kUnknownProduct + piece + kUnknownProductEnd), 0;
    }
    return 1;
}

// Sends the row values along with the fixed priority, try count and try interval. The port
// conversion depends on CheckServerRows having accepted the text beforehand.
int CHttpActionDialog::AddKind(const std::wstring& name, int step, int status, CBaseAction*& action,
                               std::wstring& error) {
    return m_pMerchant->AddHttpAction(
        name, step, kActionPriority, status, ProtocolText(), m_pServerEdit->GetText(),
        static_cast<int>(TextToUInt(m_pPortEdit->GetText())), kUnsent, kUnsent, m_pPathEdit->GetText(),
        SelectedData(m_pSignCombo), SelectedData(m_pFormatCombo), BodyInfo(), kTryMaxCount, kTryInterval,
        action, error);
}

// Passes the same settings as AddKind, so a new argument value usually has to change in both.
// Returns 0 with error untouched when m_pAction is not an HTTP action.
int CHttpActionDialog::ModifyKind(const std::wstring& name, int step, int status, std::wstring& error) {
    auto* action = dynamic_cast<CHttpAction*>(m_pAction);
    if (action == nullptr)
        return 0;
    return action->ModifyHttpAction(
        name, step, kActionPriority, status, ProtocolText(), m_pServerEdit->GetText(),
        static_cast<int>(TextToUInt(m_pPortEdit->GetText())), kUnsent, kUnsent, m_pPathEdit->GetText(),
        SelectedData(m_pSignCombo), SelectedData(m_pFormatCombo), BodyInfo(), kTryMaxCount, kTryInterval,
        &error);
}

// Needs neither the button nor the context, so it works without any dialog state.
int CHttpActionDialog::OnTradeDocument(CWindowsUI_Button*, void*) {
    OpenDocumentPage(kTradeDocumentPath);
    return 1;
}

int CHttpActionDialog::OnRefundDocument(CWindowsUI_Button*, void*) {
    OpenDocumentPage(kRefundDocumentPath);
    return 1;
}
