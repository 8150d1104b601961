/*
 * Builds and drives the wizard page on which the user picks expert deployment or deployment by
 * himself. CreateControls lays out the inputs and ties the buttons, options and domain edit to
 * static callbacks, which get the page back through their context pointer. The two deployment
 * choices switch the expert inputs on or off as one set, and Validate decides from the same
 * controls whether the payment page may follow. m_bDomainChecked says that the domain in the edit
 * passed the availability check or came from an order, so edits clear it. LoadTaskInfo fills the
 * controls from an order, then sets whether they can be changed.
 */
#include "windows/settings/ServerDeployPage.h"

#include "console/core/ApplicationObjects.h"
#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "model/NotifySettings.h"
#include "netclients/AliyunShotMessageCtrl.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"
#include "ui/UIServices.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/settings/CompanyInfoPage.h"
#include "windows/settings/QualyPaymentPage.h"
#include "console/core/WindowControls.h"
#include "windows/settings/SettingsWindow.h"
#include "windows/settings/QualyWizardPage.h"

#include <cstdlib>

#include <QWidget>

namespace {

// The page's texts, in the order its checks run.
const wchar_t* const kNoDomain = L"请输入(H5)支付域名!";
const wchar_t* const kDomainUnreadable = L"(H5)支付域名包含无法识别的字符!";
// Asked rather than reported: Validate shows it with yes and no buttons, and yes lets the user go
// on without a check.
const wchar_t* const kDomainNotChecked =
    L"您尚未检查(H5)支付域名是否可用!\n这可能会导致此域名不能成功被注册!\n您确定要继续吗?";
const wchar_t* const kNoSpecification = L"请选择支付服务器规格!";
const wchar_t* const kNoDataBase = L"请选择支付数据库类型!";
const wchar_t* const kChooseDomain = L"请选择您想要使用的域名!\n域名可以是.com .cn .net .xyz .vip";
const wchar_t* const kBadDomain = L"您输入的域名格式有误!请输入合法的域名.";
const wchar_t* const kCheckFailed = L"查询域名可用性失败!";
const wchar_t* const kDomainFree = L"恭喜您,此域名可以使用!";
const wchar_t* const kDomainTaken = L"此域名已经被注册,无法使用!";

const wchar_t* const kTitle = L"Brisq支付专家安心部署服务:";
const wchar_t* const kIntroduction =
    L"   (82%的用户已选择)\n Brisq支付服务器采用经过专为支付业务而精简优化的正版操作系统.\n "
    L"同时对Brisq支付服务采用专家级的深度优化以及安全加固方案. \n 确保您的聚合支付系统到手即用!\n";
const wchar_t* const kServiceLabel = L"Brisq支付部署服务:";
const wchar_t* const kExpert = L"专家优化部署";
const wchar_t* const kSelf = L"自己部署搭建";
const wchar_t* const kDomainLabel = L"赠送(H5)支付域名:";
const wchar_t* const kCheck = L"注册检查";
const wchar_t* const kSpecLabel = L"选择服务器的规格:";
const wchar_t* const kDataBaseLabel = L"选择数据库的类型:";
const wchar_t* const kOptimiseLabel = L"Brisq支付专属优化:";
const wchar_t* const kOptimise = L"性能优化";
const wchar_t* const kSecurityLabel = L"Brisq支付安全加固:";
const wchar_t* const kSecurity = L"安全加固";
const wchar_t* const kNote =
    L"Brisq支付是私有化的聚合支付系统! \n服务器资源,网络带宽,皆由您一人独享. 且没有任何交易访问限制.";
const wchar_t* const kPrevious = L"上一步";
const wchar_t* const kNext = L"下一步";
// The package key by which LoadTaskInfo recognises an order for self-deployment; other keys are
// taken as expert deployment.
const wchar_t* const kSelfDeployKey = L"DEPLOY_SELF";

// The months become the item data of the plan list. GetSpecificationPeriod returns them and
// LoadTaskInfo selects by them.
const struct {
    const wchar_t* text;
    int months;
} kSpecifications[] = {{L"(一年期)Brisq支付服务器2V 4G 2M", 12}};
// The type is item data too and must match the numbers in the server's orders: with a changed
// number, LoadTaskInfo would select another entry for an existing order.
const struct {
    const wchar_t* text;
    int type;
} kDataBases[] = {{L"(便携)默认", 0}, {L"(小型)MySQL", 1}, {L"(中型)SQLServer", 2}, {L"(大型)OracleDB", 3}};

// Control ids run upwards from kBaseId + 1 in the order of creation, so a control added in the
// middle shifts the ids of the later ones.
constexpr int kBaseId = 37200;
constexpr int kLabelX = 20;
constexpr int kFieldX = 170;
constexpr int kOptionGroup = 1;
constexpr ARGB kGrey = 0xFF808080;

// "host" or "host:port" of the domain API setting; the provider's host on port 80 otherwise.
void ReadDomainEndpoint(std::wstring& host, int& port) {
    // The defaults are written first and replaced only at the very end, so each early return
    // leaves the complete default pair and never half of a setting.
    host = CServerDeployPage::kDefaultDomainHost;
    port = 80;
    const char* value = std::getenv(CServerDeployPage::kDomainServerSetting);
    if (value == nullptr || *value == '\0')
        return;
    const std::wstring text = Utf8ToWide(value);
    std::wstring name = text;
    int number = 80;
    // The last colon splits name and port: "api:8080" gives "api" and 8080. Without a colon the
    // whole text is the name and the port stays 80.
    const size_t colon = text.rfind(L':');
    if (colon != std::wstring::npos) {
        name = text.substr(0, colon);
        const std::wstring digits = text.substr(colon + 1);
        // At most five digits keep the number at 99999 or below, so the conversion cannot
        // overflow; the range test then drops values such as 70000. "api:" with nothing after the
        // colon also falls back to the defaults.
        if (digits.empty() || digits.size() > 5 || !IsNumberText(digits, 0))
            return;
        number = TextToInt(digits);
        if (number < 1 || number > 65535)
            return;
    }
    // A colon left in the name means there was more than one: "a:b:80" splits into "a:b" and 80
    // and is refused. The slash likewise refuses a setting with a path, such as "api/path".
    if (name.empty() || name.find_first_of(L" \t\r\n/@:?#") != std::wstring::npos)
        return;
    host = name;
    port = number;
}

} // namespace

// Defined here and not in the header, where the domain client's type is only forward-declared:
// unique_ptr needs the complete type to delete it.
CServerDeployPage::CServerDeployPage() = default;

// The client is made near the end of CreateControls, so a page that was not built, or only partly,
// has nothing to shut down.
CServerDeployPage::~CServerDeployPage() {
    if (m_pDomainClient)
        m_pDomainClient->Uninit();
}

// Creates the controls and gives up with 0 at the first that fails, leaving the earlier ones in
// place. Each pointer is stored in its member, through which the other methods reach the control.
int CServerDeployPage::CreateControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return 0;
    int id = kBaseId + 1;
    // The frame comes first because it makes m_pGroupBox, the parent of the controls below. It
    // also moves id past the ids it used.
    if (!CreatePageFrame(id, kTitle))
        return 0;

    if (!(m_pIntroLabel = AddLabel(m_pGroupBox, id++, kIntroduction, 48, 70)))
        return 0;
    // The badge covers x 20 to 46, so the introduction at x 48 starts just to the right of it.
    m_pBadge = skin->CreateImage(m_pGroupBox, id++, L"VistaImage", 0, kLabelX, 64, 27, 27);
    if (m_pBadge == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pBadge);
    m_pBadge->SetSkinRect(885, 160, 27, 27);
    m_pBadge->SetEnabled(0);

    constexpr int kServiceRow = 36;
    if (!(m_pServiceLabel = AddRowLabel(m_pGroupBox, id++, kServiceLabel, kLabelX, kServiceRow)))
        return 0;
    // Pointers to the members let one loop create both options and store each in its own field.
    // They start at x 170 and 320; at 130 wide, the first ends 20 pixels before the second.
    const struct {
        CWindowsUI_OptionButton** option;
        const wchar_t* caption;
        int x;
        WINDOWSUI_OPTIONBUTTON_CLICKPROC handler;
    } options[] = {{&m_pExpertOption, kExpert, kFieldX, OnExpertDeployClick},
                   {&m_pSelfOption, kSelf, kFieldX + 150, OnSelfDeployClick}};
    for (const auto& entry : options) {
        *entry.option = skin->CreateOptionButton(m_pGroupBox, id++, L"BlueOptionButton", entry.caption,
                                                 entry.x, kServiceRow - 12, 130, 24);
        if (*entry.option == nullptr)
            return 0;
        m_pGroupBox->AddControl(*entry.option);
        (*entry.option)->SetGroup(kOptionGroup);
        (*entry.option)->SetTextColor(kWindowBlack);
        (*entry.option)->SetOnClick(entry.handler, this);
    }
    m_pExpertOption->SetCheck(1);

    // row is the vertical centre of a form row, and rows are 48 apart: domain 190, plan 238,
    // database 286, optimisation 334, hardening 382. A field 26 high starts 13 above its centre,
    // so the domain edit begins at 177.
    int row = 190;
    if (!(m_pDomainLabel = AddRowLabel(m_pGroupBox, id++, kDomainLabel, kLabelX, row)))
        return 0;
    if (!(m_pDomainEdit = AddEdit(m_pGroupBox, id++, kFieldX, row - kSettingsFieldHeight / 2, 240,
                                  kSettingsFieldHeight, 200)))
        return 0;
    m_pDomainEdit->SetText(kPlaceholderDomain);
    m_pDomainEdit->SetOnTextChange(OnDomainTextChange, this);
    if (!(m_pCheckButton = AddStyledButton(m_pGroupBox, id++, L"BlueButton", kCheck, kFieldX + 250, row - 12,
                                           80, 25, OnCheckDomainClick, this)))
        return 0;

    row += 48;
    if (!(m_pSpecLabel = AddRowLabel(m_pGroupBox, id++, kSpecLabel, kLabelX, row)))
        return 0;
    if (!(m_pSpecCombo = AddCombo(m_pGroupBox, id++, kFieldX, row - kSettingsFieldHeight / 2, 330,
                                  kSettingsFieldHeight)))
        return 0;
    for (const auto& item : kSpecifications)
        m_pSpecCombo->AddItem(item.text, item.months);
    row += 48;
    if (!(m_pDataBaseLabel = AddRowLabel(m_pGroupBox, id++, kDataBaseLabel, kLabelX, row)))
        return 0;
    if (!(m_pDataBaseCombo = AddCombo(m_pGroupBox, id++, kFieldX, row - kSettingsFieldHeight / 2, 330,
                                      kSettingsFieldHeight)))
        return 0;
    for (const auto& item : kDataBases)
        m_pDataBaseCombo->AddItem(item.text, item.type);

    const struct {
        CWindowsUI_Label** label;
        const wchar_t* labelText;
        CWindowsUI_CheckBox** box;
        const wchar_t* caption;
    } boxes[] = {{&m_pOptimiseLabel, kOptimiseLabel, &m_pOptimiseCheck, kOptimise},
                 {&m_pSecurityLabel, kSecurityLabel, &m_pSecurityCheck, kSecurity}};
    for (const auto& entry : boxes) {
        row += 48;
        if (!(*entry.label = AddRowLabel(m_pGroupBox, id++, entry.labelText, kLabelX, row)))
            return 0;
        *entry.box = skin->CreateCheckBox(m_pGroupBox, id++, L"BlueCheckBox", entry.caption, kFieldX,
                                          row - 12, 120, 24);
        if (*entry.box == nullptr)
            return 0;
        m_pGroupBox->AddControl(*entry.box);
        (*entry.box)->SetTextColor(kWindowBlack);
        (*entry.box)->SetCheck(1);
    }

    if (!(m_pNoteLabel = AddLabel(m_pGroupBox, id++, kNote, kLabelX, row + 50)))
        return 0;
    m_pNoteLabel->SetTextColor(kWindowRed);
    m_pNoteLabel->FitToText();

    // The buttons sit evenly about the middle of the 550 wide box: at 80 wide they span 175 to 255
    // and 295 to 375, each 20 away from the centre at 275.
    const struct {
        CWindowsUI_Button** button;
        const wchar_t* style;
        const wchar_t* caption;
        int x;
        WINDOWSUI_BUTTON_CLICKPROC handler;
    } buttons[] = {
        {&m_pPreviousButton, L"BlueBeforButton", kPrevious, kGroupWidth / 2 - 100, OnPreviousClick},
        {&m_pNextButton, L"BlueAfterButton", kNext, kGroupWidth / 2 + 20, OnNextClick}};
    for (const auto& entry : buttons) {
        if (!(*entry.button = AddStyledButton(m_pGroupBox, id++, entry.style, entry.caption, entry.x,
                                              kGroupHeight - 50, 80, 25, entry.handler, this)))
            return 0;
    }

    m_pDomainClient = std::make_unique<CAliyunShotMessageCtrl>();
    PrepareDomainClient();
    m_bDomainChecked = 0;
    return 1;
}

// Runs when the page is built and again before each domain request, so a changed access key or
// environment setting is taken up without rebuilding the page. The client must already exist.
void CServerDeployPage::PrepareDomainClient() {
    std::wstring host;
    int port = 80;
    ReadDomainEndpoint(host, port);
    // Only the domain API is used here.
    m_pDomainClient->SetEndpoints(L"", 0, host, port);
    std::wstring accessKeyId;
    std::wstring accessKeySecret;
    CNotifySettings::GetSmsAccessKey(accessKeyId, accessKeySecret);
    m_pDomainClient->Init(accessKeyId, accessKeySecret);
    // Overwrites the local copy of the secret before the string goes away. The length stays the
    // same, so the existing buffer is written over instead of being replaced by a new one.
    accessKeySecret.assign(accessKeySecret.size(), L'\0');
}

// The record is dropped even when the page has not been built; ResetInputs then returns 0 and
// touches no control.
int CServerDeployPage::Reset() {
    m_pTaskRecord = nullptr;
    return ResetInputs();
}

// Restores the starting choices but, unlike Reset, keeps the task record. It ends in
// ExpertDeployChosen because an earlier self-deployment leaves the fields grey and disabled. The
// enabled state of the two option buttons is not changed here; SetInputsEnabled does that.
int CServerDeployPage::ResetInputs() {
    if (!m_bCreated)
        return 0;
    m_pExpertOption->SetCheck(1);
    m_pSelfOption->SetCheck(0);
    m_pDomainEdit->SetText(kPlaceholderDomain);
    m_bDomainChecked = 0;
    m_pSpecCombo->SetSelection(-1);
    m_pDataBaseCombo->SetSelection(-1);
    m_pOptimiseCheck->SetCheck(1);
    m_pSecurityCheck->SetCheck(1);
    return ExpertDeployChosen();
}

// Makes the expert inputs usable and ticks both boxes. The domain text and list selections that
// SelfDeployChosen wiped are not brought back, so the user has to enter them again before Validate
// passes. Setting the option buttons is left to the callers.
int CServerDeployPage::ExpertDeployChosen() {
    m_pDomainEdit->SetEnabled(1);
    m_pDomainEdit->SetBackColor(kWindowWhite);
    m_pCheckButton->SetEnabled(1);
    m_pSpecCombo->SetEnabled(1);
    m_pSpecCombo->SetBackColor(kWindowWhite);
    m_pDataBaseCombo->SetEnabled(1);
    m_pDataBaseCombo->SetBackColor(kWindowWhite);
    m_pOptimiseCheck->SetEnabled(1);
    m_pOptimiseCheck->SetCheck(1);
    m_pSecurityCheck->SetEnabled(1);
    m_pSecurityCheck->SetCheck(1);
    m_pGroupBox->Redraw();
    return 1;
}

// Empties the inputs as well as disabling them, so the getters report an empty domain, -1 for both
// lists and 0 for both boxes.
int CServerDeployPage::SelfDeployChosen() {
    m_pDomainEdit->SetText(L"");
    m_pDomainEdit->SetBackColor(kGrey);
    m_pDomainEdit->SetEnabled(0);
    m_pCheckButton->SetEnabled(0);
    m_pSpecCombo->SetSelection(-1);
    m_pSpecCombo->SetBackColor(kGrey);
    m_pSpecCombo->SetEnabled(0);
    m_pDataBaseCombo->SetSelection(-1);
    m_pDataBaseCombo->SetBackColor(kGrey);
    m_pDataBaseCombo->SetEnabled(0);
    m_pOptimiseCheck->SetCheck(0);
    m_pOptimiseCheck->SetEnabled(0);
    m_pSecurityCheck->SetCheck(0);
    m_pSecurityCheck->SetEnabled(0);
    m_pGroupBox->Redraw();
    return 1;
}

// Changes whether the inputs react, not their values or colours. The deployment option must be set
// beforehand because it is read here. The previous and next buttons are left alone, so a read-only
// order can still be paged through.
int CServerDeployPage::SetInputsEnabled(int enabled) {
    if (!m_bCreated)
        return 0;
    m_pExpertOption->SetEnabled(enabled);
    m_pSelfOption->SetEnabled(enabled);
    // With self-deployment chosen the expert inputs stay disabled.
    const int expertInputs = enabled && IsExpertDeploy() ? 1 : 0;
    m_pDomainEdit->SetEnabled(expertInputs);
    m_pSpecCombo->SetEnabled(expertInputs);
    m_pDataBaseCombo->SetEnabled(expertInputs);
    m_pOptimiseCheck->SetEnabled(expertInputs);
    m_pSecurityCheck->SetEnabled(expertInputs);
    m_pCheckButton->SetEnabled(expertInputs);
    return 1;
}

// The page keeps the pointer and does not free it, so the record must stay alive while the page
// refers to it. Null means there is no order: the inputs become editable but keep their present
// values, which only a reset restores.
int CServerDeployPage::LoadTaskInfo(TessmorServer_TaskOrderInfo* record) {
    m_pTaskRecord = record;
    if (record == nullptr) {
        SetInputsEnabled(1);
        return 1;
    }
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    CBrisqQualyWindow::GetAccountValues(accountId, sessionId, clientType);
    std::wstring domain;
    std::wstring machine;
    std::wstring packageKey;
    int dataBase = 0;
    int optimise = 0;
    int security = 0;
    int code = 5;
    // Without an engine, or when the request fails, the inputs keep what they showed. The order's
    // status still decides whether they can be edited, and the result is still 1.
    CNetWorkEngine_TessmorServer* engine = GetApplicationObjects().m_pTessmorEngine;
    if (engine != nullptr &&
        engine->GetDeployTaskInfo(accountId, sessionId, clientType, static_cast<int>(record->TaskInfoID),
                                  domain, machine, dataBase, optimise, security, packageKey, code)) {
        // Both branches change enabled states on the way, so SetInputsEnabled has to come after
        // them to have the last word.
        if (packageKey == kSelfDeployKey) {
            m_pSelfOption->SetCheck(1);
            m_pExpertOption->SetCheck(0);
            SelfDeployChosen();
        } else {
            // ExpertDeployChosen must run before the order's values go in: it ticks both boxes and
            // would otherwise overwrite a stored 0.
            m_pExpertOption->SetCheck(1);
            m_pSelfOption->SetCheck(0);
            ExpertDeployChosen();
            m_pDomainEdit->SetText(domain);
            // The plan length is read from the package key: one containing "12M" gives 12, the
            // item data of the plan in the list. If several marks occur the last test that matches
            // wins; with none the period stays 0.
            int period = 0;
            if (packageKey.find(L"03M") != std::wstring::npos)
                period = 3;
            if (packageKey.find(L"06M") != std::wstring::npos)
                period = 6;
            if (packageKey.find(L"12M") != std::wstring::npos)
                period = 12;
            // Cleared first so that the plan of an earlier order does not remain when no item
            // carries this period. The database list is treated the same way.
            m_pSpecCombo->SetSelection(-1);
            m_pSpecCombo->SelectByData(period);
            m_pDataBaseCombo->SetSelection(-1);
            m_pDataBaseCombo->SelectByData(dataBase);
            m_pOptimiseCheck->SetCheck(optimise ? 1 : 0);
            m_pSecurityCheck->SetCheck(security ? 1 : 0);
            // Set after the text, because OnDomainTextChange clears the flag. The domain of a
            // placed order counts as checked, so Validate does not ask about it.
            m_bDomainChecked = 1;
        }
    }
    // A cancelled order may be ordered again, so it stays editable.
    SetInputsEnabled(record->TaskOrderStatus == 0 ? 1 : 0);
    return 1;
}

// Also 0 while the controls do not exist yet, as in the getters for the two boxes.
int CServerDeployPage::IsExpertDeploy() const {
    return m_pExpertOption != nullptr && m_pExpertOption->GetCheck() == 1 ? 1 : 0;
}

std::wstring CServerDeployPage::GetDomainText() const {
    return m_pDomainEdit != nullptr ? m_pDomainEdit->GetText() : std::wstring();
}

// The result is the item data, not the position: the plan at position 0 yields 12.
int CServerDeployPage::GetSpecificationPeriod() const {
    std::wstring text;
    intptr_t data = 0;
    if (m_pSpecCombo == nullptr || !m_pSpecCombo->GetItem(m_pSpecCombo->GetSelection(), text, data))
        return -1;
    return static_cast<int>(data);
}

// 0 is a real type, that of the first entry, so a missing choice has to be recognised by -1 and
// not by zero.
int CServerDeployPage::GetDataBaseType() const {
    std::wstring text;
    intptr_t data = 0;
    if (m_pDataBaseCombo == nullptr ||
        !m_pDataBaseCombo->GetItem(m_pDataBaseCombo->GetSelection(), text, data))
        return -1;
    return static_cast<int>(data);
}

int CServerDeployPage::GetOptimise() const {
    return m_pOptimiseCheck != nullptr && m_pOptimiseCheck->GetCheck() == 1 ? 1 : 0;
}

int CServerDeployPage::GetSecurity() const {
    return m_pSecurityCheck != nullptr && m_pSecurityCheck->GetCheck() == 1 ? 1 : 0;
}

// Self-deployment has nothing to check and passes at once. Otherwise the tests follow the form
// from top to bottom and stop at the first refusal.
int CServerDeployPage::Validate() {
    if (!IsExpertDeploy())
        return 1;
    const std::wstring domain = GetDomainText();
    if (domain.empty()) {
        ShowMessage(kNoDomain, MB_OK);
        return 0;
    }
    // IsCodePage936Text accepts empty text, hence the separate test before it.
    if (!IsCodePage936Text(domain)) {
        ShowMessage(kDomainUnreadable, MB_OK);
        return 0;
    }
    // The question is put only while the flag is 0; an answer other than yes keeps the user on the
    // page.
    if (!m_bDomainChecked && ShowMessage(kDomainNotChecked, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return 0;
    if (m_pSpecCombo->GetSelection() < 0) {
        ShowMessage(kNoSpecification, MB_OK);
        return 0;
    }
    if (m_pDataBaseCombo->GetSelection() < 0) {
        ShowMessage(kNoDataBase, MB_OK);
        return 0;
    }
    return 1;
}

// Returns 1 on every path because it serves as the click handler's result; the outcome is in
// m_bDomainChecked and the message shown.
int CServerDeployPage::CheckDomain() {
    const std::wstring typed = GetDomainText();
    if (typed.empty()) {
        ShowMessage(kChooseDomain, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    if (!IsDomainText(typed)) {
        ShowMessage(kBadDomain, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    std::wstring domain = ToLowerText(typed);
    while (domain.rfind(L"www.", 0) == 0)
        domain.erase(0, 4);
    PrepareDomainClient();
    int available = 0;
    std::wstring status;
    // A failed request says nothing about the domain, so the flag is left as it was.
    if (!m_pDomainClient->CheckDomain(domain, available, status)) {
        ShowMessage(kCheckFailed, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    if (available) {
        m_bDomainChecked = 1;
        ShowMessage(kDomainFree, MB_OK | MB_ICONINFORMATION);
    } else {
        m_bDomainChecked = 0;
        ShowMessage(kDomainTaken, MB_OK | MB_ICONINFORMATION);
    }
    return 1;
}

// Going back needs no Validate; unfinished inputs simply stay in the controls.
int CServerDeployPage::OnPreviousClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CServerDeployPage*>(context);
    self->Hide();
    self->m_pWizard->GetCompanyInfoPage()->Show();
    return 1;
}

// Validate runs while the page is still visible, so the user can correct the field a message is
// about. Hiding comes before showing because the pages share one window.
int CServerDeployPage::OnNextClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CServerDeployPage*>(context);
    if (self->Validate()) {
        self->Hide();
        self->m_pWizard->GetPaymentPage()->Show();
    }
    return 1;
}

// An availability result holds only for the text that was checked, so any edit calls for a new
// check.
int CServerDeployPage::OnDomainTextChange(CWindowsUI_TextEdit*, void* context) {
    static_cast<CServerDeployPage*>(context)->m_bDomainChecked = 0;
    return 1;
}

void CServerDeployPage::OnExpertDeployClick(CWindowsUI_OptionButton*, int, void* context) {
    static_cast<CServerDeployPage*>(context)->ExpertDeployChosen();
}

void CServerDeployPage::OnSelfDeployClick(CWindowsUI_OptionButton*, int, void* context) {
    static_cast<CServerDeployPage*>(context)->SelfDeployChosen();
}

int CServerDeployPage::OnCheckDomainClick(CWindowsUI_Button*, void* context) {
    return static_cast<CServerDeployPage*>(context)->CheckDomain();
}
