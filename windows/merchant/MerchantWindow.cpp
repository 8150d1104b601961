/*
 * Runs the modal window in which merchants are picked from a list and added, changed, deleted or
 * have a key exported. Init builds the controls once; Show refills the list and empties the fields
 * before entering the modal loop, and OnClose ends that loop. List rows carry a CMerchantInfo
 * pointer as item data, from which the static click handlers, given the window as context, recover
 * the merchant. Generated keys wait in the two m_Held members: generating fills them, adding
 * requires them, and modifying takes their presence as a request to replace the merchant's keys.
 */
#include "windows/merchant/MerchantWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/MainWindowInterface.h"
#include "console/core/WindowControls.h"
#include "foundation/FileHelpers.h"
#include "foundation/HashHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/RsaHelpers.h"
#include "foundation/SystemEnvironment.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "ui/ControlHelpers.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"

#include <QWidget>

namespace {

// The window's texts, in the order its checks and actions use them.
const wchar_t* const kCaption = L"设置商户信息";
const wchar_t* const kTitle = L"设置您商户的基本信息";
const wchar_t* const kListLabel = L"商户列表:";
const wchar_t* const kNameLabel = L"商户名称:";
const wchar_t* const kDescLabel = L"商户描述:";
const wchar_t* const kTypeLabel = L"商户类型:";
const wchar_t* const kPhoneLabel = L"商户电话:";
const wchar_t* const kEmailLabel = L"商户邮箱:";
const wchar_t* const kAddressLabel = L"商户地址:";
const wchar_t* const kCreditLabel = L"信用代码:";
const wchar_t* const kKeyLabel = L"商户公钥:";
const wchar_t* const kGenerate = L"生成";
const wchar_t* const kExport = L"导出";
const wchar_t* const kServiceNotice = L"监测到支付服务已经开启,请先关闭服务后操作!";
const wchar_t* const kAdd = L"添加商户";
const wchar_t* const kModify = L"修改商户";
const wchar_t* const kDelete = L"删除商户";
// CreateControls stores i + 1 as item data, so the first text gets 1 and the last 4. Its loop
// bound is a literal 4 and has to change together with this array.
const wchar_t* const kTypes[] = {L"有限责任公司", L"个体工商业主", L"个人独资企业", L"国有国营企业"};
const wchar_t* const kFetchFailed = L"(获取失败)";

const wchar_t* const kNoName = L"请输入商户名称!";
const wchar_t* const kNameKeyword = L"商户名称不允许使用关键字:";
const wchar_t* const kNameField = L"商户名称";
const wchar_t* const kNoDesc = L"请输入商户描述!";
const wchar_t* const kDescKeyword = L"商户描述不允许使用关键字:";
const wchar_t* const kDescField = L"商户描述";
const wchar_t* const kNoType = L"请输入商户类型!";
const wchar_t* const kTypeKeyword = L"商户类型不允许使用关键字:";
const wchar_t* const kTypeField = L"商户类型";
const wchar_t* const kNoPhone = L"请输入商户电话!";
const wchar_t* const kBadPhone = L"请输入正确的商户电话!";
const wchar_t* const kPhoneKeyword = L"商户电话不允许使用关键字:";
const wchar_t* const kNoEmail = L"请输入商户邮箱!";
const wchar_t* const kBadEmail = L"请输入正确的邮箱地址!";
const wchar_t* const kEmailKeyword = L"商户邮箱不允许使用关键字:";
const wchar_t* const kEmailField = L"商户邮箱";
const wchar_t* const kNoAddress = L"请输入商户地址!";
const wchar_t* const kAddressKeyword = L"商户地址不允许使用关键字:";
const wchar_t* const kAddressField = L"商户地址";
const wchar_t* const kNoCredit = L"请输入信用代码!";
const wchar_t* const kCreditKeyword = L"信用代码不允许使用关键字:";
const wchar_t* const kCreditField = L"信用代码";
const wchar_t* const kNoKeyPair = L"请先生成商户公钥!";

const wchar_t* const kLimitReached = L"创建的商户数量已达到上限";
const wchar_t* const kAddDone = L"商户信息添加成功";
const wchar_t* const kAddFailed = L"商户信息添加失败!";
const wchar_t* const kChooseToModify = L"请选择要修改的商户!";
const wchar_t* const kKeyQuestion = L"监测到您正在修改商户秘钥,如果修改了此秘钥:\n"
                                    L" 您还需要手工对支付宝网站中对应的商户秘钥进行同步,\n"
                                    L" 假如您正在使用HTTP交易联动,还需要同步修改联动验签秘钥.\n"
                                    L" 您确定要继续修改此商户秘钥吗?";
const wchar_t* const kModifyQuestion = L"您确定要修改该商户吗?";
const wchar_t* const kModifyDone = L"商户信息修改成功";
const wchar_t* const kModifyFailed = L"商户信息修改失败!";
const wchar_t* const kChooseToDelete = L"请选择要删除的商户!";
const wchar_t* const kDeleteQuestion = L"您确定要删除该商户吗?";
const wchar_t* const kDeleteDone = L"商户删除成功!";
const wchar_t* const kDeleteFailed = L"商户删除失败!";
const wchar_t* const kChooseToExport = L"请选择要导出公钥的商户!\n如果您正在添加商户,请先完成商户添加操作!";
const wchar_t* const kExportTitle = L"保存商户公钥";
// The private key is offered as a choice of its own, never reached by typing an extension alone.
const wchar_t* const kExportFilter = L"商户公钥(*.pem)|*.pem|商户私钥(*.pvm)|*.pvm";
const wchar_t* const kPrivateExportQuestion =
    L"导出的商户私钥文件未加密,任何得到此文件的人都可以冒用该商户签名.\n您确定要导出商户私钥吗?";
const wchar_t* const kPublicExportFailed = L"导出商户公钥失败,请重新尝试!";
const wchar_t* const kPublicExportDone = L"商户公钥导出成功!";
const wchar_t* const kPrivateExportFailed = L"导出商户私钥失败,请重新尝试!";
const wchar_t* const kPrivateExportDone = L"商户私钥导出成功!";
const wchar_t* const kMessageCaption = L"信息";

// The window takes 6001 and its controls count up from 6002 in creation order, so inserting a
// control shifts the ids of those built after it.
constexpr int kWindowId = 6001;
constexpr int kWidth = 600;
constexpr int kHeight = 550;
constexpr int kListX = 15;
constexpr int kListY = 112;
constexpr int kLabelX = 235;
constexpr int kFieldX = 315;
constexpr int kFieldWidth = 250;
constexpr int kFieldHeight = 25;
constexpr int kBottomY = 465;

} // namespace

CMerchantWindow::CMerchantWindow() = default;

CMerchantWindow::~CMerchantWindow() {
    Uninit();
}

// Returns 0 and changes nothing on a call after success or with a null owner. A failed build is
// torn down and the owner dropped, so Init can be tried again; m_bCreated is set last, which keeps
// Show from running a half-built window.
int CMerchantWindow::Init(IMainWindowInterface* owner) {
    if (m_bCreated || owner == nullptr)
        return 0;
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

// Stops at the first control that cannot be made and returns 0, leaving the clean-up to Init.
int CMerchantWindow::CreateControls() {
    if (!(m_pWindow = CreateConsoleWindow(kWindowId, kCaption, m_pOwner->GetWindow(), kWidth, kHeight)))
        return 0;
    m_pWindow->SetOnClose(OnClose, this);

    int id = kWindowId + 1;
    if (!AddWindowBanner(m_pWindow, id, kWidth, kTitle, &m_pPicture, &m_pTitle))
        return 0;
    m_pListLabel = AddLabel(m_pWindow, id++, kListLabel, kListX, kListY - 22);
    if (m_pListLabel == nullptr ||
        !(m_pMerchantList = AddNameList(m_pWindow, id++, kListX, kListY, 200, 330, OnMerchantSelected, this)))
        return 0;

    // Rows start at y = 90, level with the list's label. The step is 36 after a field 25 high and
    // 61 after the description, 50 high, so the gap stays 11: the rows fall at 90, 126, 187, 223,
    // 259, 295, 331 and 367.
    int y = kListY - 22;
    auto row = [&](CWindowsUI_Label*& label, const wchar_t* text) {
        label = AddLabel(m_pWindow, id++, text, kLabelX, y + 4);
        return label != nullptr;
    };
    if (!row(m_pNameLabel, kNameLabel) ||
        !(m_pNameEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, kFieldHeight, 40)))
        return 0;
    y += 36;
    if (!row(m_pDescLabel, kDescLabel))
        return 0;
    if (!(m_pDescArea =
              AddTextArea(m_pWindow, id++, kFieldX, y, kFieldWidth, 50, WS_VSCROLL | ES_AUTOVSCROLL)))
        return 0;
    m_pDescArea->SetMaxLength(190);
    y += 61;
    if (!row(m_pTypeLabel, kTypeLabel))
        return 0;
    if (!(m_pTypeCombo = AddCombo(m_pWindow, id++, kFieldX, y, kFieldWidth, 100)))
        return 0;
    for (int i = 0; i < 4; ++i)
        m_pTypeCombo->AddItem(kTypes[i], i + 1);
    m_pTypeCombo->SetSelection(0);
    y += 36;
    if (!row(m_pPhoneLabel, kPhoneLabel) ||
        !(m_pPhoneEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, kFieldHeight, 20)))
        return 0;
    y += 36;
    if (!row(m_pEmailLabel, kEmailLabel) ||
        !(m_pEmailEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, kFieldHeight, 40)))
        return 0;
    y += 36;
    if (!row(m_pAddressLabel, kAddressLabel) ||
        !(m_pAddressEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, kFieldHeight, 190)))
        return 0;
    y += 36;
    if (!row(m_pCreditLabel, kCreditLabel) ||
        !(m_pCreditEdit = AddEdit(m_pWindow, id++, kFieldX, y, kFieldWidth, kFieldHeight, 40)))
        return 0;
    y += 36;
    if (!row(m_pKeyLabel, kKeyLabel) ||
        !(m_pKeyEdit = AddEdit(m_pWindow, id++, kFieldX, y, 190, kFieldHeight, 40)))
        return 0;
    // The key field only displays a fingerprint: no handler reads its text back. The keys to store
    // come from the held pair or the placeholder.
    MakeValueField(m_pKeyEdit);
    if (!(m_pGenerateButton = AddButton(m_pWindow, id++, kGenerate, kFieldX + 193, y, 40, kFieldHeight,
                                        OnGenerateKeyPair, this)) ||
        !(m_pExportButton =
              AddButton(m_pWindow, id++, kExport, kFieldX + 236, y, 40, kFieldHeight, OnExportKey, this)))
        return 0;

    if (!(m_pServiceNotice = AddServiceNotice(m_pWindow, id++, kServiceNotice, kListX, kBottomY + 6)))
        return 0;

    // The three buttons end at the right edge of the fields, "删除商户" leftmost.
    CWindowsUI_Button** buttons[] = {&m_pAddButton, &m_pModifyButton, &m_pDeleteButton};
    const wchar_t* texts[] = {kAdd, kModify, kDelete};
    // Buttons are placed from right to left: right starts at 585 and drops by each button's width
    // plus 10. With buttons 80 wide, add would sit at 505, modify at 415 and delete at 325.
    int right = kFieldX + kFieldWidth + 20;
    for (int i = 0; i < 3; ++i) {
        CWindowsUI_Button* button = AddButton(m_pWindow, id++, texts[i], 0, kBottomY, 80, 30);
        if (button == nullptr)
            return 0;
        // Fitting comes before the width is read, because the position is computed from the fitted
        // width and not from the 80 passed above.
        button->FitToSkin();
        QWidget* widget = button->GetHwnd();
        right -= widget->width();
        widget->move(right, kBottomY);
        right -= 10;
        *buttons[i] = button;
    }
    m_pAddButton->SetOnClick(OnAddMerchant, this);
    m_pModifyButton->SetOnClick(OnModifyMerchant, this);
    m_pDeleteButton->SetOnClick(OnDeleteMerchant, this);
    RaiseBannerTitle(m_pTitle);
    return 1;
}

// Destroys the window through the manager and forgets the control pointers without destroying
// controls one by one. It copes with a partly built window and with repeated calls, and leaves
// m_pOwner, m_bCreated and the held keys untouched.
int CMerchantWindow::DestroyWindow() {
    if (m_pWindow != nullptr && m_pManager != nullptr)
        m_pManager->DestroyControl(m_pWindow);
    m_pWindow = nullptr;
    m_pPicture = nullptr;
    m_pTitle = nullptr;
    m_pListLabel = nullptr;
    m_pMerchantList = nullptr;
    m_pNameLabel = m_pDescLabel = m_pTypeLabel = m_pPhoneLabel = m_pEmailLabel = nullptr;
    m_pAddressLabel = m_pCreditLabel = m_pKeyLabel = m_pServiceNotice = nullptr;
    m_pNameEdit = m_pPhoneEdit = m_pEmailEdit = m_pAddressEdit = m_pCreditEdit = m_pKeyEdit = nullptr;
    m_pDescArea = nullptr;
    m_pTypeCombo = nullptr;
    m_pGenerateButton = m_pExportButton = m_pAddButton = m_pModifyButton = m_pDeleteButton = nullptr;
    return 1;
}

// The owner is cleared first, so an OnClose arriving during destruction would skip the list
// clean-up. The destructor runs this too; a second call finds nothing left to destroy.
int CMerchantWindow::Uninit() {
    m_pOwner = nullptr;
    DestroyWindow();
    m_bCreated = 0;
    m_HeldPrivateKey.clear();
    m_HeldPublicKey.clear();
    return 1;
}

int CMerchantWindow::Show() {
    if (!m_bCreated)
        return 0;
    // While the loop runs, the window is only raised: going on would wipe the typed fields and the
    // held keys.
    if (UIIsModalLoopRunning(m_pWindow)) {
        m_pWindow->BringToFront();
        return 1;
    }
    m_pOwner->FillMerchantList(m_pMerchantList, nullptr, 1);
    ClearMerchantFields();
    // The service state is read at opening. The export button is not in this list and so stays
    // visible under the lock.
    ShowServiceLock(m_pServiceNotice, {m_pAddButton, m_pModifyButton, m_pDeleteButton, m_pGenerateButton});
    return ShowConsoleWindow(m_pWindow);
}

int CMerchantWindow::Message(const std::wstring& text) {
    UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

// Gives 1 for Yes alone; any other answer counts as a refusal, so callers stop on 0.
int CMerchantWindow::Ask(const std::wstring& text) {
    return UIMessageBox(m_pWindow->GetHwnd(), text, kMessageCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The held pair goes together with the key field: otherwise a pair with no visible fingerprint
// would be stored with the next merchant added. The list selection is left alone.
int CMerchantWindow::ClearMerchantFields() {
    m_pNameEdit->SetText(L"");
    m_pDescArea->SetText(L"");
    m_pPhoneEdit->SetText(L"");
    m_pEmailEdit->SetText(L"");
    m_pAddressEdit->SetText(L"");
    m_pCreditEdit->SetText(L"");
    m_pKeyEdit->SetText(L"");
    m_pTypeCombo->SetSelection(0);
    m_HeldPrivateKey.clear();
    m_HeldPublicKey.clear();
    return 1;
}

// The row data is the raw pointer stored when the row was filled, so it is usable only while that
// merchant exists. Callers take null as nothing chosen. inSelChange is 1 from the selection
// handler and 0 from the buttons; index receives the row for a later update or removal.
CMerchantInfo* CMerchantWindow::SelectedMerchant(int inSelChange, int& index) {
    return reinterpret_cast<CMerchantInfo*>(SelectedListData(m_pMerchantList, inSelChange, index));
}

// The MD5 is taken over the key text itself, so the same key with other line breaks would show a
// different value.
void CMerchantWindow::ShowStoredFingerprint(CMerchantInfo* merchant) {
    std::wstring publicKey;
    if (merchant->GetMerchantPublicKey(publicKey) && !publicKey.empty())
        m_pKeyEdit->SetText(Md5TextHex(publicKey));
    else
        m_pKeyEdit->SetText(kFetchFailed);
}

int CMerchantWindow::OnMerchantSelected(CWindowsUI_ListBox*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    int index = -1;
    CMerchantInfo* merchant = self->SelectedMerchant(1, index);
    if (merchant == nullptr)
        return 1;
    self->m_pNameEdit->SetText(merchant->GetMerchantName());
    self->m_pDescArea->SetText(merchant->GetMerchantDesc());
    // The stored type is matched as a prefix: 个体工商 would select 个体工商业主, item 1. An empty type
    // matches the first item, and a type that matches none leaves the combo's earlier selection in
    // place.
    const std::wstring type = merchant->GetMerchantType();
    for (int i = 0; i < self->m_pTypeCombo->GetCount(); ++i) {
        std::wstring text;
        intptr_t data = 0;
        self->m_pTypeCombo->GetItem(i, text, data);
        if (text.compare(0, type.size(), type) == 0) {
            self->m_pTypeCombo->SetSelection(i);
            break;
        }
    }
    self->m_pPhoneEdit->SetText(merchant->GetMerchantPhone());
    self->m_pEmailEdit->SetText(merchant->GetMerchantEmail());
    self->m_pAddressEdit->SetText(merchant->GetMerchantAddress());
    self->m_pCreditEdit->SetText(merchant->GetMerchantCreditCode());
    self->ShowStoredFingerprint(merchant);
    return 1;
}

// Holds a new 2048-bit pair and shows its fingerprint; no merchant changes until an add or a
// modify succeeds. Another click replaces the pair, while a failed generation leaves the earlier
// pair and the displayed fingerprint as they were.
int CMerchantWindow::OnGenerateKeyPair(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    std::wstring publicPem, privatePem;
    int maxPlain = 0;
    if (!GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain))
        return 1;
    self->m_HeldPublicKey = publicPem;
    self->m_HeldPrivateKey = privatePem;
    self->m_pKeyEdit->SetText(Md5TextHex(publicPem));
    return 1;
}

// Checks the fields from top to bottom and reports only the first problem, because || stops at the
// first failed check. The keys come last and are tested for emptiness alone, so a modify without a
// new pair relies on the placeholder being non-empty.
int CMerchantWindow::CheckMerchantFields(const std::wstring& privateKey, const std::wstring& publicKey) {
    std::wstring keyword, refused;
    // Empty, format, keyword and the characters the cloud request can carry, field by field.
    auto check = [&](const std::wstring& text, const wchar_t* empty, const wchar_t* badFormat, bool formatOk,
                     const wchar_t* keywordText, const wchar_t* fieldName) {
        // The comma operator shows the message and then yields false. Emptiness is tested first,
        // so a blank phone gets the missing-phone text and not the bad-format one; a null
        // badFormat marks a field without a format rule.
        if (text.empty())
            return Message(empty), false;
        if (badFormat != nullptr && !formatOk)
            return Message(badFormat), false;
        if (FindSqlKeyword(text, keyword))
            return Message(keywordText + keyword), false;
        if (!(refused = FindRefusedCharacter(text)).empty())
            return Message(RefusedCharacterText(fieldName, refused)), false;
        return true;
    };
    const std::wstring name = m_pNameEdit->GetText();
    const std::wstring desc = m_pDescArea->GetText();
    const std::wstring type = m_pTypeCombo->GetText();
    const std::wstring phone = m_pPhoneEdit->GetText();
    const std::wstring email = m_pEmailEdit->GetText();
    const std::wstring address = m_pAddressEdit->GetText();
    const std::wstring credit = m_pCreditEdit->GetText();
    if (!check(name, kNoName, nullptr, true, kNameKeyword, kNameField) ||
        !check(desc, kNoDesc, nullptr, true, kDescKeyword, kDescField) ||
        !check(type, kNoType, nullptr, true, kTypeKeyword, kTypeField) ||
        !check(phone, kNoPhone, kBadPhone, IsPhoneText(phone) != 0, kPhoneKeyword, kPhoneLabel) ||
        !check(email, kNoEmail, kBadEmail, IsEmailText(email) != 0, kEmailKeyword, kEmailField) ||
        !check(address, kNoAddress, nullptr, true, kAddressKeyword, kAddressField) ||
        !check(credit, kNoCredit, nullptr, true, kCreditKeyword, kCreditField))
        return 0;
    if (privateKey.empty() || publicKey.empty()) {
        Message(kNoKeyPair);
        return 0;
    }
    return 1;
}

// Hands the fields and the held pair to the merchant manager and lists the new merchant. The pair
// is dropped on success only, so a failed attempt can be repeated with the same keys.
int CMerchantWindow::OnAddMerchant(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    if (!self->CheckMerchantFields(self->m_HeldPrivateKey, self->m_HeldPublicKey))
        return 0;
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    if (manage == nullptr)
        return 1;
    // With kMaxMerchants at 10, an add goes ahead at 9 merchants and is refused at 10, before
    // AddMerchant is called.
    if (manage->GetMerchantCount() >= kMaxMerchants) {
        self->Message(kLimitReached);
        return 1;
    }
    const std::wstring name = self->m_pNameEdit->GetText();
    CMerchantInfo* merchant = nullptr;
    std::wstring error;
    // A success without an object counts as a failure too, because the new row needs the pointer
    // as its data.
    if (!manage->AddMerchant(name, self->m_pDescArea->GetText(), self->m_pTypeCombo->GetText(),
                             self->m_pPhoneEdit->GetText(), self->m_pEmailEdit->GetText(),
                             self->m_pAddressEdit->GetText(), self->m_pCreditEdit->GetText(),
                             self->m_HeldPrivateKey, self->m_HeldPublicKey, merchant, error) ||
        merchant == nullptr) {
        self->Message(kAddFailed + error);
        return 1;
    }
    self->m_HeldPrivateKey.clear();
    self->m_HeldPublicKey.clear();
    self->m_pMerchantList->AddItem(name, reinterpret_cast<intptr_t>(merchant));
    self->m_pMerchantList->SetSelection(self->m_pMerchantList->GetCount() - 1);
    self->Message(kAddDone);
    return 1;
}

// With a pair held, the user confirms twice: the key replacement first, then the modification
// itself. Declining the second question, a failed check or a failed modify keeps the pair for
// another try.
int CMerchantWindow::OnModifyMerchant(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    int index = -1;
    CMerchantInfo* merchant = self->SelectedMerchant(0, index);
    if (merchant == nullptr) {
        self->Message(kChooseToModify);
        return 1;
    }
    // Both halves must be present; otherwise both keys are passed as the placeholder, which stands
    // for keys the user has not replaced.
    const bool newPair = !self->m_HeldPrivateKey.empty() && !self->m_HeldPublicKey.empty();
    const std::wstring privateKey = newPair ? self->m_HeldPrivateKey : CMerchantInfo::kKeyPlaceholder;
    const std::wstring publicKey = newPair ? self->m_HeldPublicKey : CMerchantInfo::kKeyPlaceholder;
    // Refusing the key change abandons the whole modify: the field returns to the stored
    // fingerprint and the pair is discarded, so the next click changes the other fields alone.
    if (newPair && !self->Ask(kKeyQuestion)) {
        self->ShowStoredFingerprint(merchant);
        self->m_HeldPrivateKey.clear();
        self->m_HeldPublicKey.clear();
        return 1;
    }
    if (!self->CheckMerchantFields(privateKey, publicKey))
        return 0;
    if (!self->Ask(kModifyQuestion))
        return 1;
    std::wstring error;
    if (!merchant->ModifyMerchant(self->m_pNameEdit->GetText(), self->m_pDescArea->GetText(),
                                  self->m_pTypeCombo->GetText(), self->m_pPhoneEdit->GetText(),
                                  self->m_pEmailEdit->GetText(), self->m_pAddressEdit->GetText(),
                                  self->m_pCreditEdit->GetText(), privateKey, publicKey, error)) {
        self->Message(kModifyFailed + error);
        return 1;
    }
    // The pair now belongs to this merchant: it is never offered to another one.
    if (newPair) {
        self->m_HeldPrivateKey.clear();
        self->m_HeldPublicKey.clear();
    }
    // The name is read back from the merchant, so the row shows what the object now holds rather
    // than the typed text.
    self->m_pMerchantList->SetItem(index, merchant->GetMerchantName(), reinterpret_cast<intptr_t>(merchant));
    // Dropping the selection makes the next modify or delete require a new choice; the fields keep
    // their text.
    self->m_pMerchantList->SetSelection(-1);
    self->Message(kModifyDone);
    return 1;
}

int CMerchantWindow::OnDeleteMerchant(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    int index = -1;
    CMerchantInfo* merchant = self->SelectedMerchant(0, index);
    if (merchant == nullptr) {
        self->Message(kChooseToDelete);
        return 1;
    }
    if (!self->Ask(kDeleteQuestion))
        return 1;
    CMerchantInfoManage* manage = GetApplicationObjects().m_pMerchantManage;
    std::wstring error;
    // After a successful delete the merchant pointer is not used again: the row is removed through
    // the index taken earlier. Without a manager the failure text appears with nothing appended.
    if (manage == nullptr || !manage->DeleteMerchant(merchant, error)) {
        self->Message(kDeleteFailed + error);
        return 1;
    }
    self->m_pMerchantList->DeleteItem(index);
    self->ClearMerchantFields();
    self->Message(kDeleteDone);
    return 1;
}

// Reading the key, converting it and narrowing the text all come before the file is opened, so a
// failure in any of them leaves an existing file at path untouched.
int CMerchantWindow::ExportKey(CMerchantInfo* merchant, const std::wstring& path, int privateKey) {
    std::wstring key, pem;
    if (privateKey ? !merchant->GetMerchantPrivateKey(key) : !merchant->GetMerchantPublicKey(key))
        return 0;
    // The last argument is 1 for a public key and 0 for a private one, and must agree with the
    // getter used above. An empty PEM is refused even when the conversion reports success.
    if (!ConvertRsaKeyPem(key, pem, privateKey ? 0 : 1) || pem.empty())
        return 0;
    const std::string bytes = WideToNarrow(pem);
    if (bytes.empty())
        return 0;
    // A private key file is readable by its owner only.
    return privateKey ? WriteOwnerOnlyFile(path, bytes)
                      : WriteWholeFile(path, bytes.data(), static_cast<int>(bytes.size()));
}

int CMerchantWindow::OnExportKey(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    int index = -1;
    CMerchantInfo* merchant = self->SelectedMerchant(0, index);
    if (merchant == nullptr) {
        self->Message(kChooseToExport);
        return 1;
    }
    std::wstring desktop, path, extension;
    GetDesktopFolder(0, desktop);
    if (!SelectSaveFile(self->m_pWindow->GetHwnd(), kExportTitle, desktop, kExportFilter, path, extension))
        return 1;
    // The extension decides which key is written: pem the public one, pvm the private one. The
    // private key needs a Yes after the path is chosen and before the key is read.
    if (extension == L"pem") {
        self->Message(self->ExportKey(merchant, path, 0) ? kPublicExportDone : kPublicExportFailed);
    } else if (extension == L"pvm") {
        if (!self->Ask(kPrivateExportQuestion))
            return 1;
        self->Message(self->ExportKey(merchant, path, 1) ? kPrivateExportDone : kPrivateExportFailed);
    }
    return 1;
}

// The rows hold raw merchant pointers, so the owner clears them before the loop ends; this is the
// counterpart of FillMerchantList in Show. The window is not destroyed here, and a later Show uses
// it again.
int CMerchantWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CMerchantWindow*>(context);
    if (self->m_pOwner != nullptr)
        self->m_pOwner->ClearMerchantList(self->m_pMerchantList, nullptr);
    UIPostQuitMessage(0);
    return 1;
}
