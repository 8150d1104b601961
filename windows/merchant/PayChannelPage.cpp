/*
 * Builds a pay-channel page, fills it from a channel record and writes the edited values back.
 * Init creates the group box, lets the derived class add its rows, then adds the limits, the
 * status and the save button; until it has succeeded, Load refuses. Load remembers the channel,
 * and OnSave takes that same channel, compares its merchant with the one selected in the window's
 * list, runs the derived CheckFields and Collect, and calls SetPayChannel. Controls and channel
 * are borrowed pointers that the page never frees.
 */
#include "windows/merchant/PayChannelPage.h"

#include "console/core/ApplicationObjects.h"
#include "protocol/RequestFields.h"
#include "console/core/TessmorUser.h"
#include "console/core/WindowControls.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/FileHelpers.h"
#include "foundation/InputValidators.h"
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "model/PayChannelInfo.h"
#include "netclients/PFXCertificate.h"
#include "ui/ShellFunctions.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindowCommon.h"
#include "windows/merchant/PayChannelWindow.h"

#include <climits>
#include <cstdlib>

#include <QWidget>

namespace {

// The texts every page shares, in the order its save uses them.
const wchar_t* const kBrowse = L"浏览";
const wchar_t* const kDailyLimit = L"每日交易限额:";
const wchar_t* const kTradeLimit = L"单笔交易上限:";
const wchar_t* const kStatus = L"通道状态:";
const wchar_t* const kEnabled = L"启用";
const wchar_t* const kDisabled = L"停用";
const wchar_t* const kSave = L"保存设置";
const wchar_t* const kChooseMerchant = L"请选择要设置的对应商户!";
const wchar_t* const kMismatch = L"商户意外匹配错误!";
const wchar_t* const kBadDailyLimit = L"每日交易限额必须为数字元为单位,设置为0则无限制!";
const wchar_t* const kBadTradeLimit = L"单笔交易上限必须为数字元为单位,设置为0则无限制!";
const wchar_t* const kSaved = L"设置支付通道成功!";
const wchar_t* const kSaveFailed = L"设置支付通道失败!";
const wchar_t* const kMessageCaption = L"信息";

// The page area of the window and the rows inside a page.
constexpr int kPageX = 175;
constexpr int kPageY = 118;
constexpr int kPageWidth = 400;
constexpr int kPageHeight = 450;
constexpr int kLabelX = 20;
constexpr int kFieldX = 120;
constexpr int kFieldWidth = 200;
constexpr int kFieldHeight = 25;
constexpr int kFirstRowY = 60;
constexpr int kRowStep = 40;

// A limit as it goes out: the typed yuan (empty or not a number: 0, no limit) rounded to cents.
double Cents(const std::wstring& text) {
    return RoundToCents(TextToDouble(text));
}

} // namespace

CPayChannelPage::CPayChannelPage(int firstId, int filePart, int startEnabled, const wchar_t* browseTitle,
                                 const wchar_t* browseFilter)
    : m_nFirstId(firstId), m_nNextId(firstId), m_nRowY(kFirstRowY), m_nFilePart(filePart),
      m_bStartEnabled(startEnabled), m_pBrowseTitle(browseTitle), m_pBrowseFilter(browseFilter) {}

CPayChannelPage::~CPayChannelPage() = default;

// Refuses a second call until Uninit has run. A failure partway leaves m_bCreated at 0 and removes
// nothing; the owning window then calls Uninit and destroys the controls with itself.
int CPayChannelPage::Init(CPayChannelWindow* owner) {
    if (m_bCreated || owner == nullptr || owner->GetWindow() == nullptr)
        return 0;
    m_pOwner = owner;
    m_pManager = ConsoleSkin();
    if (m_pManager == nullptr || !CreateControls())
        return 0;
    m_bCreated = 1;
    return 1;
}

int CPayChannelPage::CreateControls() {
    CWindowsUI_Window* window = m_pOwner->GetWindow();
    // Both counters restart here, so a page initialised again after Uninit gets the same
    // identifiers and positions.
    m_nNextId = m_nFirstId;
    m_nRowY = kFirstRowY;
    m_pGroup = m_pManager->CreateGroupBox(window, m_nNextId++, L"VistaGroupBox", L"", kPageX, kPageY,
                                          kPageWidth, kPageHeight);
    if (m_pGroup == nullptr)
        return 0;
    window->AddControl(m_pGroup);
    m_pGroup->SetFont(m_pManager->GetFontType(L"宋体16"));
    // The derived rows move m_nRowY and m_nNextId on, so everything below starts where they ended.
    // After six rows the daily limit sits at 60 + 6 * 40 = 300, the trade limit at 340 and the
    // status row at 380.
    if (!CreateFields())
        return 0;
    if (!(m_pDailyLimitEdit = AddTextRow(kDailyLimit, 20, 0)) ||
        !(m_pTradeLimitEdit = AddTextRow(kTradeLimit, 20, 0)))
        return 0;
    m_pDailyLimitEdit->SetText(L"0");
    m_pTradeLimitEdit->SetText(L"0");
    if (!AddRowLabel(kStatus))
        return 0;
    if (!AddStatusOptions(m_pGroup, m_nNextId, kEnabled, kDisabled, kFieldX, m_nRowY - 3, 1, m_pEnabledOption,
                          m_pDisabledOption))
        return 0;
    SelectStatus(m_bStartEnabled);
    // Placed from the group box's bottom right corner, at 305, 412, and not from m_nRowY: a page
    // with more rows has to end above it.
    if (!(m_pSaveButton = AddButton(m_pGroup, m_nNextId++, kSave, kPageWidth - 95, kPageHeight - 38, 80, 25,
                                    OnSave, this)))
        return 0;
    return 1;
}

// Takes an identifier but leaves m_nRowY alone; the caller moves to the next row once the field
// stands beside the label.
CWindowsUI_Label* CPayChannelPage::AddRowLabel(const wchar_t* label) {
    return AddLabel(m_pGroup, m_nNextId++, label, kLabelX, m_nRowY + 4);
}

CWindowsUI_TextEdit* CPayChannelPage::AddTextRow(const wchar_t* label, int maxChars, int password) {
    if (!AddRowLabel(label))
        return nullptr;
    CWindowsUI_TextEdit* edit = AddEdit(m_pGroup, m_nNextId++, kFieldX, m_nRowY, kFieldWidth, 25, maxChars);
    if (edit != nullptr && password)
        edit->SetPassword(1);
    m_nRowY += kRowStep;
    return edit;
}

// The edit is returned, not stored: CreateFields has to put it into m_pFileEdit, which Load,
// OnBrowse and ReadCertificateFile rely on. The row takes three identifiers (label, edit, button),
// where the other rows take two.
CWindowsUI_TextEdit* CPayChannelPage::AddFileRow(const wchar_t* label) {
    if (!AddRowLabel(label))
        return nullptr;
    CWindowsUI_TextEdit* edit = AddEdit(m_pGroup, m_nNextId++, kFieldX, m_nRowY, kFieldWidth, 25);
    if (edit == nullptr)
        return nullptr;
    MakeValueField(edit);
    CWindowsUI_Button* browse = m_pManager->CreateButton(
        m_pGroup, m_nNextId++, L"BlueButton", kBrowse, kFieldX + kFieldWidth + 5, m_nRowY, 50, kFieldHeight);
    if (browse == nullptr)
        return nullptr;
    m_pGroup->AddControl(browse);
    browse->SetOnClick(OnBrowse, this);
    m_nRowY += kRowStep;
    return edit;
}

CWindowsUI_ComboBox* CPayChannelPage::AddComboRow(const wchar_t* label) {
    if (!AddRowLabel(label))
        return nullptr;
    CWindowsUI_ComboBox* combo = m_pManager->CreateComboBox(m_pGroup, m_nNextId++, L"VistaComboBox", kFieldX,
                                                            m_nRowY, kFieldWidth, 100);
    if (combo == nullptr)
        return nullptr;
    m_pGroup->AddControl(combo);
    combo->SetFont(m_pManager->GetFontType(L"宋体16"));
    combo->SetBorder(1);
    combo->SetDropHeight(100);
    m_nRowY += kRowStep;
    return combo;
}

// Only drops pointers and destroys nothing. With m_bCreated back at 0, Load refuses until the next
// Init, which matters because the derived class's own field pointers are not reset here.
int CPayChannelPage::Uninit() {
    m_bCreated = 0;
    // The controls go with the owner's window.
    m_pGroup = nullptr;
    m_pFileEdit = m_pDailyLimitEdit = m_pTradeLimitEdit = nullptr;
    m_pEnabledOption = m_pDisabledOption = nullptr;
    m_pSaveButton = nullptr;
    m_pChannel = nullptr;
    m_pOwner = nullptr;
    return 1;
}

int CPayChannelPage::ShowPage(int visible) {
    // Hiding the group box is enough, as the page's controls are created with it as their parent.
    if (m_pGroup != nullptr)
        m_pGroup->SetVisible(visible);
    return 1;
}

int CPayChannelPage::EnableEdit(int on) {
    // Only the button goes: the fields can still be edited, but the page has no other way to save.
    if (m_pSaveButton != nullptr)
        m_pSaveButton->SetVisible(on);
    return 1;
}

void CPayChannelPage::SelectStatus(int enabled) {
    m_pEnabledOption->SetCheck(enabled ? 1 : 0);
    m_pDisabledOption->SetCheck(enabled ? 0 : 1);
}

// Clears first so that nothing of the previous channel stays in fields LoadFields might skip. The
// channel is kept as a bare pointer and used again by OnSave, so it has to stay alive until the
// next Load, ForgetChannel or Uninit.
int CPayChannelPage::Load(CPayChannelInfo* channel) {
    if (!m_bCreated || channel == nullptr)
        return 0;
    ClearFields();
    m_pChannel = channel;
    LoadFields(channel);
    m_pDailyLimitEdit->SetText(DoubleToText(channel->GetPayChannelAmountLimit(), 2));
    m_pTradeLimitEdit->SetText(DoubleToText(channel->GetPayChannelTradeLimit(), 2));
    std::wstring part;
    switch (m_nFilePart) {
    case 0:
        channel->GetSignKeyPart1(part);
        break;
    default:
        channel->GetSignKeyPart4(part);
        break;
    }
    // The part is read only to learn whether one is stored; its text goes no further than this
    // function.
    m_pFileEdit->SetText(part.empty() ? L"" : kPlaceholder);
    SelectStatus(channel->GetPayChannelStatus() == 1);
    return 1;
}

int CPayChannelPage::ForgetChannel() {
    m_pChannel = nullptr;
    return 1;
}

int CPayChannelPage::Message(const std::wstring& text) {
    UIMessageBox(m_pOwner->GetWindow()->GetHwnd(), text, kMessageCaption, MB_OK | MB_ICONINFORMATION);
    return 1;
}

int CPayChannelPage::CheckGbk(const std::wstring& text, const wchar_t* fieldName) {
    const std::wstring refused = FindRefusedCharacter(text);
    if (refused.empty())
        return 1;
    Message(RefusedCharacterText(fieldName, refused));
    return 0;
}

// Needed because Cents turns text that is not a number into 0, which means no limit: "abc" has to
// be stopped here, while an empty field passes and goes out as 0. OnSave does not call this
// itself, so a page's CheckFields must.
int CPayChannelPage::CheckLimits() {
    const std::wstring daily = m_pDailyLimitEdit->GetText();
    // The comma shows the message first and then returns 0 in place of the 1 that Message gives.
    if (!daily.empty() && !IsNumberText(daily, 1))
        return Message(kBadDailyLimit), 0;
    const std::wstring trade = m_pTradeLimitEdit->GetText();
    if (!trade.empty() && !IsNumberText(trade, 1))
        return Message(kBadTradeLimit), 0;
    return 1;
}

int CPayChannelPage::ReadChosenFile(const std::wstring& path, const wchar_t* missing,
                                    const wchar_t* unreadable, std::string& bytes) {
    if (!IsPathExist(path))
        return Message(missing), 0;
    unsigned char* buffer = nullptr;
    int size = 0;
    if (!ReadWholeFile(path, buffer, size))
        return Message(unreadable), 0;
    bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<size_t>(size));
    // ReadWholeFile hands the buffer over to its caller, so it is released here, after the bytes
    // have been copied out.
    std::free(buffer);
    return 1;
}

int CPayChannelPage::ReadCertificateFile(const std::wstring& password, const CertificateTexts& texts,
                                         std::wstring& filePart) {
    const std::wstring path = m_pFileEdit->GetText();
    if (path.empty())
        return Message(texts.none), 0;
    // An exact match means the user chose no new file. The function returns before a file is
    // opened or the password is tried.
    if (path == kPlaceholder) {
        filePart = kPlaceholder;
        return 1;
    }
    std::string bytes;
    if (!ReadChosenFile(path, texts.missing, texts.unreadable, bytes))
        return 0;
    if (!IsPkcs12File(bytes, password))
        return Message(texts.invalid), 0;
    filePart = Base64Text(bytes);
    return 1;
}

int CPayChannelPage::OnBrowse(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPayChannelPage*>(context);
    std::wstring folder;
    if (CTessmorUser* user = GetApplicationObjects().m_pTessmorUser)
        folder = user->GetUserResourcePath();
    std::wstring path;
    // A cancelled dialog leaves the field as it was, placeholder included. A chosen path
    // overwrites the placeholder, and that is what makes the next save read the new file.
    if (SelectOpenFile(self->m_pOwner->GetHwnd(), self->m_pBrowseTitle, folder, self->m_pBrowseFilter,
                       path) &&
        !path.empty())
        self->m_pFileEdit->SetText(path);
    return 1;
}

int CPayChannelPage::OnSave(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CPayChannelPage*>(context);
    CWindowsUI_ListBox* list = self->m_pOwner->GetMerchantList();
    int index = -1;
    auto* merchant = reinterpret_cast<CMerchantInfo*>(SelectedListData(list, 0, index));
    if (merchant == nullptr)
        return self->Message(kChooseMerchant);
    CPayChannelInfo* channel = self->m_pChannel;
    // Selecting a merchant whose channel could not be read leaves the previous merchant's channel
    // on the page, and ForgetChannel leaves none. Both cases end here: with a channel of merchant
    // A shown and B selected, nothing is written to either.
    if (channel == nullptr || channel->GetMerchantID() != merchant->GetMerchantID())
        return self->Message(kMismatch);
    std::wstring filePart;
    if (!self->CheckFields(filePart))
        return 0;
    Request request;
    if (!self->Collect(merchant, filePart, request))
        return 1;
    std::wstring error;
    // The configuration has no field on the page, so the channel's own value is passed back
    // unchanged. The limits go through Cents only now, after CheckFields has accepted their texts.
    if (!channel->SetPayChannel(
            request.mchAppID, request.parts[0], request.parts[1], request.parts[2], request.parts[3],
            request.param1, request.param2, request.param3, channel->GetPayChannelConfig(), request.currency,
            Cents(self->m_pDailyLimitEdit->GetText()), Cents(self->m_pTradeLimitEdit->GetText()),
            self->m_pEnabledOption->GetCheck() ? 1 : 0, error))
        return self->Message(kSaveFailed + error);
    return self->Message(kSaved);
}

int IsPkcs12File(const std::string& bytes, const std::wstring& password) {
    // The loader takes the size as an int, so a larger size has to be refused before the cast
    // below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX))
        return 0;
    PFXCertStore* store = nullptr;
    X509* certificate = nullptr;
    const int loaded = LoadPFXCertificate(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<int>(bytes.size()), password, store, certificate);
    // Only the outcome is wanted, so what was loaded is released at once, after a failed load as
    // well.
    FreePFXCertificate(certificate, store);
    return loaded;
}

std::wstring Base64Text(const std::string& bytes) {
    std::string out;
    if (!Base64EncodeBytes(bytes.size(), out, bytes.data()))
        return L"";
    // Base64 is plain ASCII, so copying char by char into wide characters keeps the text intact.
    return std::wstring(out.begin(), out.end());
}
