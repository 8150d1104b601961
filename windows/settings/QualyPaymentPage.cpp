/*
 * Shows an order's summary, submits a new order on a worker thread and then takes the user through
 * payment, acceptance or cancellation. Show picks the summary and the buttons by the order status.
 * A submission copies the input into a SubmitOrder on the user-interface thread, RunSubmitSteps
 * works from that copy, and a posted message brings the outcome to OnWindowMessage, which keeps
 * the order numbers and opens the pay page. While m_bPaymentPending is set, a timer asks that page
 * for the trade status. Package keys and order numbers held in members connect the summary, the
 * submission and the pay address.
 */
#include "windows/settings/QualyPaymentPage.h"

#include "console/core/ApplicationConfigFile.h"
#include "console/core/ApplicationEnv.h"
#include "console/core/ApplicationObjects.h"
#include "console/core/ServerSettings.h"
#include "console/core/TessmorUser.h"
#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/SystemConfig.h"
#include "netclients/TransFileCtrl.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"
#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WebBrowserCtrl.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/settings/CompanyInfoPage.h"
#include "windows/settings/OrderLoadWindow.h"
#include "windows/settings/ServerDeployPage.h"
#include "windows/settings/SettingsWindow.h"
#include "console/core/WindowControls.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <QWidget>

namespace {

// The page's texts, in the order it uses them.
const wchar_t* const kNoBrowser = L"当前环境无法显示支付页面!";
const wchar_t* const kQualyHeader = L"\r\n<Brisq支付资质代理申请>\r\n";
const wchar_t* const kCompanyName = L"企业名称:";
const wchar_t* const kContactName = L"联系人名称:";
const wchar_t* const kContactPhone = L"联系人电话:";
const wchar_t* const kFee = L"费用:";
const wchar_t* const kDeployHeader = L"\r\n<Brisq支付安心部署>\r\n";
const wchar_t* const kDomain = L"H5支付域名:";
const wchar_t* const kDomainGift = L"(赠送)\r\n";
const wchar_t* const kSpecification = L"支付服务器规格:";
const wchar_t* const kOptimise = L"Brisq支付专属优化:";
const wchar_t* const kSecurity = L"Brisq支付安全加固:";
const wchar_t* const kYes = L"是";
const wchar_t* const kNo = L"否";
const wchar_t* const kTotal = L"\r\n总计费用:";
const wchar_t* const kStatus = L"☆当前状态:";
const wchar_t* const kSubmitQuestion =
    L"为提高办理效率避免延误,请您认真确认所填内容无误.\n确定要提交此订单吗?";
const wchar_t* const kSubmitTitle = L"正在提交您的需求";
const wchar_t* const kStepStart = L"开始提交";
const wchar_t* const kStepUpload = L"上传资质申请数据.";
const wchar_t* const kStepQualy = L"创建资质申请任务.";
const wchar_t* const kStepDeploy = L"创建服务部署任务.";
const wchar_t* const kStepStatus = L"确认订单任务状态.";
const wchar_t* const kStepDone = L"提交完成";
const wchar_t* const kBadCreditCode = L"企业统一社会信用代码格式有误!";
const wchar_t* const kConnectFailed = L"连接文件服务器失败";
const wchar_t* const kFolderFailed = L"创建上传目录失败!";
const wchar_t* const kLicenseFailed = L"上传企业执照文件失败!";
const wchar_t* const kFrontFailed = L"上传法人照片1文件失败!";
const wchar_t* const kBackFailed = L"上传法人照片2文件失败!";
const wchar_t* const kNoQualyPackage = L"找不到选择的资质申请套餐!";
const wchar_t* const kNoDeployPackage = L"找不到选择的部署服务套餐!";
const wchar_t* const kSubmitFailed = L"数据提交过程中发生错误,请重新操作!FailedStep=";
const wchar_t* const kAcceptQuestion =
    L"您正在选择验收完成此任务订单!\n这将导致此任务订单的工作内容完成并结束!\n您确定要验收完成此任务订单吗?";
const wchar_t* const kAccepted = L"操作成功,任务订单已经被验收完成!";
const wchar_t* const kAcceptFailed = L"验收完成任务订单操作失败!";
const wchar_t* const kAbandonQuestion = L"您正在选择放弃此任务订单!\n这将导致此任务订单的工作内容会被放弃!\n"
                                        L"您已支付此任务订单的费用也将不会退还!\n您确定要取消此任务订单吗?";
const wchar_t* const kAbandoned = L"操作成功,任务订单已经被放弃!";
const wchar_t* const kAbandonFailed = L"放弃任务订单操作失败!";

const wchar_t* const kTitle = L"请确认您的清单,我们即将开始为您工作!";
const wchar_t* const kSummaryPlaceholder = L"AAAA\nBBBB\nCCCC";
const wchar_t* const kPrevious = L"上一步";
const wchar_t* const kSubmit = L"提交办理";
const wchar_t* const kPay = L"立即支付";
const wchar_t* const kAccept = L"验收完成";
const wchar_t* const kConfirm = L"任务确认";
const wchar_t* const kAbandon = L"取消订单";

const wchar_t* const kQualyPackageKey = L"PAYQUALY";
// Stands for deployment without the expert service. It is submitted like the other packages but
// left out of the payment.
const wchar_t* const kSelfDeployKey = L"DEPLOY_SELF";
const wchar_t* const kDeployKeyPrefix = L"DEPLOY_";
const wchar_t* const kDeployKeySuffix = L"_01L";
const wchar_t* const kUpdateDataType = L"QualyTaskImage";
const wchar_t* const kDefaultPage = L"DefaultPage.html";
const wchar_t* const kTradeStatusFunction = L"GetTradeStatus";
const wchar_t* const kTradeSuccess = L"TRADE_SUCCESS";

constexpr int kBaseId = 37300;
constexpr int kSummaryX = 10;
constexpr int kSummaryY = 12;
constexpr int kSummaryWidth = 530;
constexpr int kSummaryHeight = 560;
// Works out to 582, ten below the summary's bottom edge at 572.
constexpr int kButtonRow = kSummaryY + 560 + 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;

static_assert(CCompanyInfoPage::Input_Count == 14, "the order copies the fourteen inputs");

// Formats with two decimals, so 1299.5 becomes 1299.50.
std::wstring Price(double price) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%.2f", price);
    return text;
}

// A value put into the pay page's address: its UTF-8 bytes percent-encoded.
std::wstring EncodeValue(const std::wstring& value) {
    // UrlEncode works on bytes, so the text goes to UTF-8 first and the encoded result is widened
    // again for the address.
    return Utf8ToWide(UrlEncode(WideToUtf8(value), 1, 1));
}

// Each placeholder replaced by its value in one pass over the template, so that a value is never
// searched for placeholders itself.
std::wstring FillTemplate(const std::wstring& text,
                          const std::vector<std::pair<std::wstring, std::wstring>>& placeholders) {
    // Copies the template character by character and jumps over each placeholder found. With @A
    // standing for x@B, the template 1@A2 gives 1x@B2, and the @B that came in with the value
    // stays as it is.
    std::wstring out;
    size_t position = 0;
    while (position < text.size()) {
        bool replaced = false;
        for (const auto& [name, value] : placeholders) {
            // The first matching name wins, so a name that begins with another name must be listed
            // before it. Names must not be empty, since an empty one would match without moving
            // position forward. Near the end compare sees a shorter piece of text, which simply
            // does not match.
            if (text.compare(position, name.size(), name) == 0) {
                out += value;
                position += name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[position++];
    }
    return out;
}

// Gives the transport number that CTransFileCtrl::Connect is called with. The comparison is
// case-sensitive, and any other text gives -1, which UploadImages treats as a failed connection.
int ProtocolToTransport(const std::wstring& protocol) {
    if (protocol == L"FTP")
        return 1;
    if (protocol == L"HTTP")
        return 0;
    if (protocol == L"BOS")
        return 2;
    return -1;
}

} // namespace

CQualyPaymentPage::CQualyPaymentPage()
    : m_Sleep(
          [](int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }) {}

CQualyPaymentPage::~CQualyPaymentPage() {
    Uninit();
}

// The function is called on the worker thread during a submission, so a replacement must be able
// to run there and should be set before a job starts.
void CQualyPaymentPage::SetSleepFunction(SleepFunction sleep) {
    m_Sleep = std::move(sleep);
}

// The status callback goes into the application's timer list before the page is built; the
// loading window comes last.
int CQualyPaymentPage::CreateControls() {
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    // From here on the list holds this page's raw address. m_bTimerRegistered records that, so
    // that Uninit takes the entry out before the page goes away. Without a list the page is still
    // built, but no tick will notice a finished payment.
    if (env != nullptr && env->m_CallBackList != nullptr &&
        env->m_CallBackList->AddCallBack(kTimerName, reinterpret_cast<uintptr_t>(this), OnTradeStatusTimer))
        m_bTimerRegistered = 1;
    if (!CreatePageControls())
        return 0;
    m_pLoadWindow = std::make_unique<COrderLoadWindow>();
    return m_pLoadWindow->Init();
}

// Can be called repeatedly, and the destructor relies on that: each part is released only if it is
// still there.
int CQualyPaymentPage::Uninit() {
    if (m_bTimerRegistered) {
        CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
        CTimerCallBackList* list = env != nullptr ? env->m_CallBackList : nullptr;
        int index = 0;
        DELEGATECALLBACKCTRL_ITEM* item = nullptr;
        // The list is searched by name, so the context is compared too. An entry that another page
        // registered under the same name stays in place.
        if (list != nullptr && list->FindByName(kTimerName, index, item) &&
            item->context == reinterpret_cast<uintptr_t>(this))
            list->RemoveCallBack(kTimerName);
        m_bTimerRegistered = 0;
    }
    // This has to come before the order is released: the loading window's Uninit waits for a
    // running worker, and that worker reads m_pSubmitOrder.
    if (m_pLoadWindow) {
        m_pLoadWindow->Uninit();
        m_pLoadWindow.reset();
    }
    m_pSubmitOrder.reset();
    m_pBrowser.reset();
    m_bPaymentPending = 0;
    m_bCreated = 0;
    return 1;
}

int CQualyPaymentPage::CreatePageControls() {
    CWindowsUICtrl* skin = ConsoleSkin();
    if (skin == nullptr)
        return 0;
    CWindowsUI_FontType* font16 = skin->GetFontType(L"宋体16");
    int id = kBaseId + 1;
    if (!CreatePageFrame(id, kTitle))
        return 0;

    m_pSummary = skin->CreateTextArea(m_pGroupBox, id++, L"VistaTextArea", kSummaryPlaceholder, kSummaryX,
                                      kSummaryY, kSummaryWidth, kSummaryHeight, WS_VSCROLL | ES_AUTOVSCROLL);
    if (m_pSummary == nullptr)
        return 0;
    m_pGroupBox->AddControl(m_pSummary);
    m_pSummary->SetBorder(1);
    m_pSummary->SetFont(font16);
    m_pSummary->SetReadOnly(1);

    m_pBrowser = std::make_unique<CWebBrowserCtrl>();
    // The browser takes exactly the summary's rectangle, from (10, 12) to (540, 572), so the page
    // shows one of them and hides the other.
    const RECT area{kSummaryX, kSummaryY, kSummaryX + kSummaryWidth, kSummaryY + kSummaryHeight};
    // Without a browser (QtWebEngine refused to run) the pay page cannot be shown; the rest of the
    // wizard still works, and paying says so.
    m_pBrowser->Create(area, m_pGroupBox->GetHwnd());
    m_pBrowser->SetOnDocumentComplete([](CWebBrowserCtrl*, void*) {}, nullptr);
    m_pBrowser->SetVisible(0);

    // Submit, pay, accept and task confirm share the middle place.
    const int middle = (kGroupWidth - kButtonWidth) / 2;
    // Previous sits 120 to the left of the middle button and cancel 120 to the right. Previous
    // alone starts visible; Show reveals the others to suit the order status.
    const struct {
        CWindowsUI_Button** button;
        const wchar_t* style;
        const wchar_t* caption;
        int x;
        int visible;
        WINDOWSUI_BUTTON_CLICKPROC handler;
    } buttons[] = {
        {&m_pPreviousButton, L"BlueBeforButton", kPrevious, middle - kButtonWidth - 40, 1, OnPreviousClick},
        {&m_pSubmitButton, L"BlueButton", kSubmit, middle, 0, OnSubmitClick},
        {&m_pPayButton, L"BlueButton", kPay, middle, 0, OnPayClick},
        {&m_pAcceptButton, L"BlueButton", kAccept, middle, 0, OnAcceptClick},
        {&m_pConfirmButton, L"BlueButton", kConfirm, middle, 0, OnTaskConfirmClick},
        {&m_pAbandonButton, L"BlueButton", kAbandon, middle + kButtonWidth + 40, 0, OnAbandonClick},
    };
    for (const auto& entry : buttons) {
        *entry.button = AddStyledButton(m_pGroupBox, id++, entry.style, entry.caption, entry.x, kButtonRow,
                                        kButtonWidth, kButtonHeight, entry.handler, this);
        if (*entry.button == nullptr)
            return 0;
        (*entry.button)->SetVisible(entry.visible);
    }
    return 1;
}

int CQualyPaymentPage::Show() {
    if (!CQualyWizardPage::Show())
        return 0;
    // Fetched on each showing, and before the switch below, because the summaries and
    // TakeOrderValues read the input and the task records through these two pointers.
    m_pCompanyInfoPage = m_pWizard->GetCompanyInfoPage();
    m_pServerDeployPage = m_pWizard->GetServerDeployPage();
    // All action buttons are hidden first, so that none is left over from an earlier status and
    // the switch needs to reveal only its own.
    for (CWindowsUI_Button* button :
         {m_pSubmitButton, m_pPayButton, m_pAbandonButton, m_pAcceptButton, m_pConfirmButton})
        button->SetVisible(0);
    CApplicationEnv* env = GetApplicationObjects().m_pApplicationEnv;
    const std::wstring resourcePath = env != nullptr ? env->GetResourcePath() : std::wstring();
    // Replaces whatever the browser showed before, such as the pay page of an earlier order.
    m_pBrowser->Navigate(L"file://" + resourcePath + kDefaultPage);
    m_pBrowser->SetVisible(0);
    m_pSummary->SetVisible(0);
    // Starts at 0, the status of an order that has not been submitted yet.
    int status = 0;
    m_pWizard->GetOrderStatus(status);
    switch (status) {
    case 0:
        ShowNewOrderSummary();
        m_pSummary->SetVisible(1);
        m_pSubmitButton->SetVisible(1);
        break;
    // Status 2 is what RunSubmitSteps sets at its end: the order exists on the server and can be
    // paid or cancelled.
    case 2:
        ShowNewOrderSummary();
        // Must follow the summary. ShowNewOrderSummary writes package keys taken from the current
        // selection, and this call replaces them with the keys stored in the task records, which
        // the pay address has to match.
        TakeOrderValues();
        m_pSummary->SetVisible(1);
        m_pAbandonButton->SetVisible(1);
        m_pPayButton->SetVisible(1);
        break;
    // In these two states the order can be accepted or cancelled, and paying is no longer offered.
    case 3:
    case 4:
        ShowExistingOrderSummary();
        TakeOrderValues();
        m_pSummary->SetVisible(1);
        m_pAbandonButton->SetVisible(1);
        m_pAcceptButton->SetVisible(1);
        break;
    // Any other status shows neither a summary nor an action button.
    default:
        break;
    }
    return 1;
}

int CQualyPaymentPage::Reset() {
    if (!m_bCreated)
        return 0;
    // Numbers and keys describe a single order. If they stayed, a later pay address or status
    // change could name the previous order.
    m_QualyTaskOrderNo.clear();
    m_DeployTaskOrderNo.clear();
    m_QualyPackageKey.clear();
    m_DeployPackageKey.clear();
    m_pPreviousButton->SetVisible(1);
    m_pBrowser->SetVisible(0);
    for (CWindowsUI_Button* button :
         {m_pSubmitButton, m_pPayButton, m_pAbandonButton, m_pAcceptButton, m_pConfirmButton})
        button->SetVisible(0);
    // Makes the timer stop asking the page for a trade status.
    m_bPaymentPending = 0;
    return 1;
}

// Copies the number and package key of both tasks out of their records. A missing record gives
// empty texts, and BuildPayPageAddress leaves such a task out.
int CQualyPaymentPage::TakeOrderValues() {
    TessmorServer_TaskOrderInfo* qualy = m_pCompanyInfoPage->GetTaskRecord();
    TessmorServer_TaskOrderInfo* deploy = m_pServerDeployPage->GetTaskRecord();
    m_QualyTaskOrderNo = qualy != nullptr ? qualy->TaskOrderNo : L"";
    m_QualyPackageKey = qualy != nullptr ? qualy->TaskOrderPackageKey : L"";
    m_DeployTaskOrderNo = deploy != nullptr ? deploy->TaskOrderNo : L"";
    m_DeployPackageKey = deploy != nullptr ? deploy->TaskOrderPackageKey : L"";
    return 1;
}

// Besides writing the text, this stores the chosen package keys in members. TakeSubmitOrder and
// BuildPayPageAddress use them later, so the summary must have been built before an order is
// submitted.
int CQualyPaymentPage::ShowNewOrderSummary() {
    double total = 0;
    std::wstring text = kQualyHeader;
    text += kCompanyName + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_CompanyName) + L"\r\n";
    text += kContactName + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_ContactName) + L"\r\n";
    text += kContactPhone + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_ContactPhone) + L"\r\n";
    TessmorServer_ServicePackageInfo* package = nullptr;
    // The fee line, the key and the share of the total depend on the package being found. Without
    // it the summary shows the contact data and adds nothing to the total.
    if (m_pWizard->FindServicePackage(kQualyPackageKey, package)) {
        text += kFee + Price(package->ServicePackagePrice) + L"\r\n";
        m_QualyPackageKey = package->ServicePackageKey;
        total += package->ServicePackagePrice;
    }
    if (m_pServerDeployPage->IsExpertDeploy()) {
        text += kDeployHeader;
        std::wstring key = kDeployKeyPrefix;
        // The key is put together from the period: 6 months gives DEPLOY_06M_01L. Another period
        // leaves the bare prefix DEPLOY_, and the deployment lines appear only if a package with
        // exactly that key exists.
        switch (m_pServerDeployPage->GetSpecificationPeriod()) {
        case 3:
            // One side has to be a std::wstring, because two plain wide-character pointers cannot
            // be joined with +. The same holds for the wrapped texts below.
            key += std::wstring(L"03M") + kDeployKeySuffix;
            break;
        case 6:
            key += std::wstring(L"06M") + kDeployKeySuffix;
            break;
        case 12:
            key += std::wstring(L"12M") + kDeployKeySuffix;
            break;
        default:
            break;
        }
        package = nullptr;
        if (m_pWizard->FindServicePackage(key, package)) {
            text += kDomain + m_pServerDeployPage->GetDomainText() + kDomainGift;
            text += kSpecification + std::wstring(package->ServicePackageName) + L"\r\n";
            text += kOptimise + std::wstring(m_pServerDeployPage->GetOptimise() ? kYes : kNo) + L"\r\n";
            text += kSecurity + std::wstring(m_pServerDeployPage->GetSecurity() ? kYes : kNo) + L"\r\n";
            text += kFee + Price(package->ServicePackagePrice) + L"\r\n";
            m_DeployPackageKey = package->ServicePackageKey;
            // Both fees are summed before the total is written: 300 and 1200.5 give 1500.50.
            total += package->ServicePackagePrice;
        }
    } else {
        // Deployment by the merchant himself adds no lines and no fee, but its key is still needed
        // for the deployment order that is submitted.
        m_DeployPackageKey = kSelfDeployKey;
    }
    text += kTotal + Price(total) + L"\r\n\r\n";
    m_pSummary->SetText(text);
    return 1;
}

// The counterpart for an order that is already running: it shows each task's status where the
// new-order summary shows fees, and it leaves the stored package keys alone.
int CQualyPaymentPage::ShowExistingOrderSummary() {
    std::wstring text = kQualyHeader;
    text += kCompanyName + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_CompanyName) + L"\r\n";
    text += kContactName + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_ContactName) + L"\r\n";
    text += kContactPhone + m_pCompanyInfoPage->GetInputText(CCompanyInfoPage::Input_ContactPhone) + L"\r\n";
    TessmorServer_ServicePackageInfo* package = nullptr;
    TessmorServer_TaskOrderInfo* qualy = m_pCompanyInfoPage->GetTaskRecord();
    // The package serves as a condition here: the status line appears only if the task has a
    // record and its package key is still known to the wizard.
    if (qualy != nullptr && m_pWizard->FindServicePackage(qualy->TaskOrderPackageKey, package)) {
        std::wstring status;
        CNetProtocol_TessmorServer::GetTaskStatusText(static_cast<int>(qualy->TaskOrderStatus), status);
        text += kStatus + status + L"\r\n";
    }
    if (m_pServerDeployPage->IsExpertDeploy()) {
        text += kDeployHeader;
        TessmorServer_TaskOrderInfo* deploy = m_pServerDeployPage->GetTaskRecord();
        package = nullptr;
        // The same condition covers the whole deployment block, because the specification line
        // takes its name from the package. If the lookup fails, just the heading remains.
        if (deploy != nullptr && m_pWizard->FindServicePackage(deploy->TaskOrderPackageKey, package)) {
            text += kDomain + m_pServerDeployPage->GetDomainText() + kDomainGift;
            text += kSpecification + std::wstring(package->ServicePackageName) + L"\r\n";
            text += kOptimise + std::wstring(m_pServerDeployPage->GetOptimise() ? kYes : kNo) + L"\r\n";
            text += kSecurity + std::wstring(m_pServerDeployPage->GetSecurity() ? kYes : kNo) + L"\r\n";
            std::wstring status;
            CNetProtocol_TessmorServer::GetTaskStatusText(static_cast<int>(deploy->TaskOrderStatus), status);
            text += kStatus + status + L"\r\n";
        }
    }
    m_pSummary->SetText(text);
    return 1;
}

// Gathers everything the worker needs while still on the user-interface thread, so that the upload
// and the requests do not have to read any control.
int CQualyPaymentPage::TakeSubmitOrder(SubmitOrder& order) {
    CApplicationObjects& objects = GetApplicationObjects();
    CBrisqQualyWindow::GetAccountValues(order.accountId, order.sessionId, order.clientType);
    order.clientIdentity =
        objects.m_pConfigFile != nullptr ? objects.m_pConfigFile->GetClientIdentity() : std::wstring();
    order.mobile =
        objects.m_pTessmorUser != nullptr ? objects.m_pTessmorUser->GetUserMobile() : std::wstring();
    GetServerAddress(Server_Tessmor, order.cloudHost, order.cloudPort);
    // The pool and the account engine are passed as pointers and not copied, so both must outlive
    // the job.
    order.pool = objects.m_pMemoryPool;
    order.accountEngine = objects.m_pAccountEngine;
    // The array is indexed by the Input values themselves, which lets the worker pick entries by
    // the same names.
    for (int input = 0; input < CCompanyInfoPage::Input_Count; ++input)
        order.company[input] = m_pCompanyInfoPage->GetInputText(static_cast<CCompanyInfoPage::Input>(input));
    TessmorServer_ServicePackageInfo* package = nullptr;
    if (m_pWizard->FindServicePackage(kQualyPackageKey, package)) {
        order.qualyPackageFound = 1;
        order.qualyPackageKey = package->ServicePackageKey;
    }
    order.expert = m_pServerDeployPage->IsExpertDeploy();
    order.domain = m_pServerDeployPage->GetDomainText();
    order.dataBase = m_pServerDeployPage->GetDataBaseType();
    order.optimise = m_pServerDeployPage->GetOptimise();
    order.security = m_pServerDeployPage->GetSecurity();
    package = nullptr;
    // Looks up the key that the summary stored, which for self-deployment is DEPLOY_SELF. If
    // nothing is found the flag is not set, and SubmitDeployOrder later fails with its own
    // message.
    if (m_pWizard->FindServicePackage(m_DeployPackageKey, package)) {
        order.deployPackageFound = 1;
        order.deployPackageKey = package->ServicePackageKey;
    }
    return 1;
}

// Runs the whole submission from the click: RunJob does not return until the job has ended, and
// OnWindowMessage handles the result in the meantime.
int CQualyPaymentPage::OnSubmitClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyPaymentPage*>(context);
    if (self->ShowMessage(kSubmitQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return 1;
    // Checked before m_pSubmitOrder is replaced, because a running worker holds a reference to the
    // present one.
    if (self->m_pLoadWindow->IsBusy())
        return 1;
    self->m_pPreviousButton->SetVisible(0);
    self->m_pSubmitButton->SetVisible(0);
    self->m_pSubmitOrder = std::make_unique<SubmitOrder>();
    self->TakeSubmitOrder(*self->m_pSubmitOrder);
    // A 0 means that no job was started, so the two buttons come back. After a job that ran,
    // OnWindowMessage has already dealt with the page.
    if (!self->m_pLoadWindow->RunJob(kSubmitTitle, self->m_pWindow, SubmitWorker, self)) {
        self->m_pPreviousButton->SetVisible(1);
        self->m_pSubmitButton->SetVisible(1);
    }
    // The worker has ended by now and the order numbers have been copied, so nothing refers to the
    // order any more.
    self->m_pSubmitOrder.reset();
    return 1;
}

int CQualyPaymentPage::SubmitWorker(void* context) {
    auto* self = static_cast<CQualyPaymentPage*>(context);
    const int failedStep = self->RunSubmitSteps(*self->m_pSubmitOrder);
    // Posted and not called directly, because the answer opens messages and changes controls,
    // which belongs on the user-interface thread. The receiver reads the step from wParam.
    UIPostMessage(self->m_pWindow->GetHwnd(), CBrisqQualyWindow::kSubmitDoneMessage, WPARAM(failedStep),
                  LPARAM(failedStep));
    // 0 tells the thread not to call the routine again; any other value would submit the order a
    // second time.
    return 0;
}

// Runs on the worker thread and returns 0 on success or the number of the step that failed: 1 for
// the upload, 2 for the qualification order, 4 for the deployment order and 5 for the status
// change. The number 3 is not used. Each step runs only after the one before it has succeeded.
int CQualyPaymentPage::RunSubmitSteps(SubmitOrder& order) {
    std::wstring key;
    int mode = 0;
    // Without a session the first request fails and names the step.
    if (order.accountEngine != nullptr)
        order.accountEngine->GetCryptSession(key, mode);
    // The worker talks through an engine of its own. The application's shared engine is used by
    // ChangeTaskStatus on the user-interface thread.
    CNetWorkEngine_TessmorServer engine;
    engine.Init(order.pool);
    engine.SetServer(order.cloudHost, order.cloudPort, L"", L"");
    engine.SetSession(order.clientIdentity, order.clientType, key, mode);
    // Overwrites the local copy of the session key. It has to stay below SetSession, which still
    // needs the real text.
    key.assign(key.size(), L'\0');

    COrderLoadWindow& load = *m_pLoadWindow;
    // Sets text and percentage together. Both calls may come from the worker, as the loading
    // window passes them on to the user-interface thread.
    auto step = [&load](const wchar_t* text, int percent) {
        load.SetStep(text, COrderLoadWindow::kStepColour);
        load.SetProgress(percent);
    };
    std::wstring error;
    std::wstring licenseName;
    std::wstring frontName;
    std::wstring backName;
    int failedStep = 0;
    step(kStepStart, 0);
    step(kStepUpload, 20);
    if (!UploadImages(engine, order, m_Sleep, licenseName, frontName, backName, error)) {
        failedStep = 1;
    } else {
        step(kStepQualy, 40);
        if (!SubmitQualyOrder(engine, order, licenseName, frontName, backName, order.qualyOrderNo, error)) {
            failedStep = 2;
        } else {
            m_Sleep(kPauseMilliseconds);
            step(kStepDeploy, 80);
            if (!SubmitDeployOrder(engine, order, order.deployOrderNo, error)) {
                failedStep = 4;
            } else {
                m_Sleep(kPauseMilliseconds);
                step(kStepStatus, 100);
                // Both orders move to status 2 in one request, and only once both exist. This is
                // the state in which Show offers payment.
                if (!UpdateTaskStatus(engine, order.accountId, order.sessionId, order.clientType,
                                      {order.qualyOrderNo, order.deployOrderNo}, 2, error)) {
                    failedStep = 5;
                } else {
                    m_Sleep(kPauseMilliseconds);
                    step(kStepDone, 100);
                    m_Sleep(kPauseMilliseconds);
                }
            }
        }
    }
    // Every path above ends here, failed or not, so the engine is always shut down before the
    // return.
    engine.Uninit();
    return failedStep;
}

// Checks the input, asks the server where to upload and sends the three pictures. On success the
// three name parameters hold the remote paths that SubmitQualyOrder passes on; on failure error
// holds the reason and the result is 0.
int CQualyPaymentPage::UploadImages(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                                    const SleepFunction& sleep, std::wstring& licenseName,
                                    std::wstring& frontName, std::wstring& backName, std::wstring& error) {
    const std::wstring& creditCode = order.company[CCompanyInfoPage::Input_CompanyCreditCode];
    // The code names the upload on the server: nothing else may reach it.
    if (!CCompanyInfoPage::IsCreditCodeText(creditCode)) {
        error = kBadCreditCode;
        return 0;
    }
    const std::wstring& licensePath = order.company[CCompanyInfoPage::Input_LicenseImage];
    const std::wstring& frontPath = order.company[CCompanyInfoPage::Input_Owner1Image];
    const std::wstring& backPath = order.company[CCompanyInfoPage::Input_Owner2Image];
    // All three files are checked before the first request, so an unusable third picture is
    // noticed before anything has been uploaded.
    for (const std::wstring* path : {&licensePath, &frontPath, &backPath}) {
        if (!CCompanyInfoPage::CheckScanFile(*path, error))
            return 0;
    }
    std::wstring serverName;
    std::wstring serverIP;
    int serverPort = 0;
    std::wstring userName;
    std::wstring userPass;
    std::wstring protocol;
    std::wstring action;
    // Preset so that GetResultText has a code to translate even if the request fails without
    // setting one. The other requests do the same.
    int code = 5;
    if (!engine.GetUpdateServerInfo(order.accountId, order.sessionId, order.clientType, creditCode,
                                    kUpdateDataType, serverName, serverIP, serverPort, userName, userPass,
                                    protocol, action, code)) {
        error = engine.GetResultText(code);
        return 0;
    }
    const int transport = ProtocolToTransport(protocol);
    // The range must be tested before the cast to unsigned short, which would silently turn 70000
    // into 4464.
    if (transport < 0 || serverPort < 1 || serverPort > 65535) {
        // The password is overwritten on this exit too, not just after the connection attempt
        // below.
        userPass.assign(userPass.size(), L'\0');
        error = kConnectFailed;
        return 0;
    }
    CTransFileCtrl files;
    files.Init();
    const int connected =
        files.Connect(serverIP, static_cast<unsigned short>(serverPort), transport, userName, userPass);
    // Comes right after Connect, the last use of the password, and so covers success and failure
    // alike.
    userPass.assign(userPass.size(), L'\0');
    int result = 0;
    if (!connected) {
        error = kConnectFailed;
    } else if (!files.CreateDirectory(action)) {
        error = kFolderFailed;
    } else {
        sleep(kPauseMilliseconds);
        // The table ties each local file to its remote name, the output parameter that receives it
        // and the message for its failure. Its members are references, so writing to remote fills
        // the caller's variable.
        const struct {
            const std::wstring& local;
            const wchar_t* name;
            std::wstring& remote;
            const wchar_t* failure;
        } uploads[] = {
            {licensePath, L"CompanyLicenseImage.", licenseName, kLicenseFailed},
            {frontPath, L"CompanyOwner1Image.", frontName, kFrontFailed},
            {backPath, L"CompanyOwner2Image.", backName, kBackFailed},
        };
        result = 1;
        for (const auto& upload : uploads) {
            // The folder, the fixed name and the extension are joined as they are: the folder up/
            // and a jpg file give up/CompanyLicenseImage.jpg for the licence.
            const std::wstring remote =
                action + upload.name + CCompanyInfoPage::GetScanExtension(upload.local);
            if (!files.UploadFile(upload.local, remote, 0)) {
                error = upload.failure;
                result = 0;
                break;
            }
            // Set only after the upload succeeded, so a name that is filled in stands for a file
            // that was sent.
            upload.remote = remote;
            if (&upload == &uploads[0])
                sleep(kPauseMilliseconds);
        }
    }
    // Disconnect belongs to a successful Connect, while Uninit pairs with Init and runs in either
    // case.
    if (connected)
        files.Disconnect();
    files.Uninit();
    return result;
}

int CQualyPaymentPage::SubmitQualyOrder(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                                        const std::wstring& licenseName, const std::wstring& frontName,
                                        const std::wstring& backName, std::wstring& taskOrderNo,
                                        std::wstring& error) {
    // Tested before the request, so a missing package is reported by its own message and no order
    // is created.
    if (!order.qualyPackageFound) {
        error = kNoQualyPackage;
        return 0;
    }
    // The enum values index this array, so the long argument list below has to keep the order that
    // the engine's parameters expect.
    const std::wstring* c = order.company;
    using P = CCompanyInfoPage;
    int code = 5;
    if (!engine.SubmitQualyOrder(
            order.accountId, order.sessionId, order.clientType, c[P::Input_CompanyName],
            c[P::Input_CompanyOwner], c[P::Input_CompanyAddress], c[P::Input_CompanyLicense],
            c[P::Input_CompanyCreditCode], c[P::Input_CompanyBankName], c[P::Input_CompanyBankAccount],
            licenseName, frontName, backName, c[P::Input_ContactName], c[P::Input_ContactMail],
            c[P::Input_ContactPhone], c[P::Input_ContactAddress], order.qualyPackageKey, taskOrderNo, code)) {
        error = engine.GetResultText(code);
        return 0;
    }
    return 1;
}

int CQualyPaymentPage::SubmitDeployOrder(CNetWorkEngine_TessmorServer& engine, const SubmitOrder& order,
                                         std::wstring& taskOrderNo, std::wstring& error) {
    // Self-deployment still creates an order. Its domain is the literal text NULL and its options
    // are 0, whatever the deployment page holds.
    const std::wstring domain = order.expert ? order.domain : std::wstring(L"NULL");
    const int dataBase = order.expert ? order.dataBase : 0;
    const int optimise = order.expert ? order.optimise : 0;
    const int security = order.expert ? order.security : 0;
    // This applies to self-deployment as well: DEPLOY_SELF must be among the wizard's packages or
    // the submission ends at step 4.
    if (!order.deployPackageFound) {
        error = kNoDeployPackage;
        return 0;
    }
    int code = 5;
    if (!engine.SubmitDeployOrder(order.accountId, order.sessionId, order.clientType, domain, dataBase,
                                  optimise, security, order.deployPackageKey, taskOrderNo, code)) {
        error = engine.GetResultText(code);
        return 0;
    }
    return 1;
}

// Sets one status for a whole list of orders. The engine is a parameter because the worker passes
// its own and ChangeTaskStatus the application's.
int CQualyPaymentPage::UpdateTaskStatus(CNetWorkEngine_TessmorServer& engine, int accountId,
                                        const std::wstring& sessionId, const std::wstring& clientType,
                                        const std::vector<std::wstring>& taskOrderNoList, int status,
                                        std::wstring& error) {
    int code = 5;
    if (!engine.UpdateTaskStatus(accountId, sessionId, clientType, taskOrderNoList, status, code)) {
        error = engine.GetResultText(code);
        return 0;
    }
    return 1;
}

// Returns 0 for messages that are not its own and 1 for the job's report, including a report that
// it ignores.
int CQualyPaymentPage::OnWindowMessage(UINT message, WPARAM wParam, LPARAM) {
    if (message != CBrisqQualyWindow::kSubmitDoneMessage)
        return 0;
    // Only the job's own report ends a job.
    if (!m_pLoadWindow || !m_pLoadWindow->IsBusy() || !m_pSubmitOrder)
        return 1;
    const int failedStep = static_cast<int>(wParam);
    if (failedStep != 0) {
        ShowMessage(kSubmitFailed + std::to_wstring(failedStep), MB_OK);
    } else {
        // The numbers must be copied before EndJob, because once RunJob returns, OnSubmitClick
        // destroys the order that holds them.
        m_QualyTaskOrderNo = m_pSubmitOrder->qualyOrderNo;
        m_DeployTaskOrderNo = m_pSubmitOrder->deployOrderNo;
        OpenPayPage();
    }
    // Comes last and on both paths. Without it RunJob would never return, and the page is already
    // switched over when the loading window closes.
    m_pLoadWindow->EndJob();
    return 1;
}

// Builds the address from the stored package keys and order numbers, so it serves both a fresh
// submission and an order that is paid later.
std::wstring CQualyPaymentPage::BuildPayPageAddress() {
    CApplicationObjects& objects = GetApplicationObjects();
    // The built-in address is the starting value and remains in use when there is no system
    // configuration.
    std::wstring address = CSystemConfig::kDefaultPaymentURL;
    if (objects.m_pSystemConfig != nullptr)
        objects.m_pSystemConfig->GetTessmorPaymentURL(address);
    std::wstring merchantID;
    std::wstring products;
    std::wstring quantities;
    std::wstring orders;
    const struct {
        const std::wstring& packageKey;
        const std::wstring& taskOrderNo;
        bool deployment;
    } items[] = {{m_QualyPackageKey, m_QualyTaskOrderNo, false},
                 {m_DeployPackageKey, m_DeployTaskOrderNo, true}};
    for (const auto& item : items) {
        // A task without a key or a number has nothing to pay for, and self-deployment carries no
        // fee. Both are left out of all three lists.
        if (item.packageKey.empty() || item.taskOrderNo.empty() ||
            (item.deployment && item.packageKey == kSelfDeployKey))
            continue;
        TessmorServer_ServicePackageInfo* package = nullptr;
        if (!m_pWizard->FindServicePackage(item.packageKey, package))
            continue;
        // The three lists grow together, so that position n describes the same order in each. Two
        // orders give P1,P2, and 1,1, and N1,N2, before the closing comma is trimmed.
        products += std::wstring(package->ServicePackagePayProductID) + L",";
        quantities += L"1,";
        orders += item.taskOrderNo + L",";
        // The address has room for one merchant, and the last package listed supplies it.
        merchantID = package->ServicePackagePayMerchantID;
    }
    products = TrimText(products, L",", -1, 1);
    quantities = TrimText(quantities, L",", -1, 1);
    orders = TrimText(orders, L",", -1, 1);
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    CBrisqQualyWindow::GetAccountValues(accountId, sessionId, clientType);
    // Account 42 with the orders N1 and N2 gives ZYK#BRISQPAY_QUALY#42#N1,N2#zyk.
    const std::wstring customParam =
        L"ZYK#BRISQPAY_QUALY#" + std::to_wstring(accountId) + L"#" + orders + L"#zyk";
    const std::wstring mobile =
        objects.m_pTessmorUser != nullptr ? objects.m_pTessmorUser->GetUserMobile() : std::wstring();
    // Values are encoded before they are filled in, so a comma or an ampersand inside one cannot
    // change the structure of the address.
    address = FillTemplate(address, {{L"@MerchantID", EncodeValue(merchantID)},
                                     {L"@TradeProduct", EncodeValue(products)},
                                     {L"@TradeQuantity", EncodeValue(quantities)}});
    // These two are appended with an ampersand, so the configured address must already contain a
    // query. Encoding matters most for the custom parameter: a bare # would start the fragment and
    // cut off the rest.
    address += L"&TradeGuestMobile=" + EncodeValue(mobile);
    address += L"&TradeCustomParam=" + EncodeValue(customParam);
    return address;
}

int CQualyPaymentPage::OpenPayPage() {
    // Leaves the page as it is when there is no browser, so the summary and the buttons stay
    // usable.
    if (!m_pBrowser->IsCreated()) {
        ShowMessage(kNoBrowser, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const std::wstring address = BuildPayPageAddress();
    m_pSummary->SetVisible(0);
    m_pBrowser->Navigate(address);
    m_pBrowser->SetVisible(1);
    m_pSubmitButton->SetVisible(0);
    m_pAcceptButton->SetVisible(0);
    m_pPayButton->SetVisible(0);
    m_pAbandonButton->SetVisible(1);
    // Set only after the address has been opened, since from now on each tick calls a script in
    // the page.
    m_bPaymentPending = 1;
    return 1;
}

int CQualyPaymentPage::OnPayClick(CWindowsUI_Button*, void* context) {
    return static_cast<CQualyPaymentPage*>(context)->OpenPayPage();
}

void CQualyPaymentPage::OnTradeStatusTimer(uintptr_t, uintptr_t context) {
    // The context is the address that CreateControls registered, which is why Uninit must remove
    // the entry before the page is destroyed.
    reinterpret_cast<CQualyPaymentPage*>(context)->TradeStatusTick();
}

int CQualyPaymentPage::TradeStatusTick() {
    // A script call may wait; a tick that comes meanwhile does not ask again.
    if (!m_bPaymentPending || !m_pBrowser || !m_pBrowser->IsCreated() || m_bPolling)
        return 1;
    // Set around the script call alone, and cleared before the result is judged, so a page that
    // gives no answer is asked again on the next tick.
    m_bPolling = 1;
    std::wstring result;
    const int answered = m_pBrowser->CallScript(kTradeStatusFunction, {}, result);
    m_bPolling = 0;
    // m_bPaymentPending is tested a second time because Reset may have cleared it while the script
    // call was waiting. An answer other than TRADE_SUCCESS leaves the payment pending.
    if (!answered || result != kTradeSuccess || !m_bPaymentPending)
        return 1;
    // Cleared first, so the success is handled once and later ticks return at once.
    m_bPaymentPending = 0;
    // Once the order is paid, going back and cancelling are taken away and the confirm button,
    // which closes the window, is what remains.
    m_pPreviousButton->SetVisible(0);
    m_pAbandonButton->SetVisible(0);
    m_pConfirmButton->SetVisible(1);
    m_pGroupBox->Redraw();
    return 1;
}

int CQualyPaymentPage::OnTaskConfirmClick(CWindowsUI_Button*, void* context) {
    static_cast<CQualyPaymentPage*>(context)->m_pWindow->Close();
    return 1;
}

// Applies a status to both tasks of the current order on the calling thread, using the
// application's engine and account values read at the time of the call. Without an engine it fails
// with the text for code 5.
int CQualyPaymentPage::ChangeTaskStatus(int status, std::wstring& error) {
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    CBrisqQualyWindow::GetAccountValues(accountId, sessionId, clientType);
    CNetWorkEngine_TessmorServer* engine = GetApplicationObjects().m_pTessmorEngine;
    if (engine == nullptr) {
        error = CNetProtocol_TessmorServer::GetResultText(5);
        return 0;
    }
    return UpdateTaskStatus(*engine, accountId, sessionId, clientType,
                            {m_QualyTaskOrderNo, m_DeployTaskOrderNo}, status, error);
}

int CQualyPaymentPage::OnAcceptClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyPaymentPage*>(context);
    if (self->ShowMessage(kAcceptQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return 1;
    std::wstring error;
    // Status 5 marks the tasks as accepted. If the request fails the window stays open with its
    // buttons, so the user can try again.
    if (!self->ChangeTaskStatus(5, error)) {
        self->ShowMessage(kAcceptFailed + error, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    self->ShowMessage(kAccepted, MB_OK | MB_ICONINFORMATION);
    self->m_pWindow->Close();
    return 1;
}

int CQualyPaymentPage::OnAbandonClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyPaymentPage*>(context);
    if (self->ShowMessage(kAbandonQuestion, MB_YESNO | MB_ICONINFORMATION) != IDYES)
        return 1;
    std::wstring error;
    // Status 0 marks the tasks as abandoned. It works like accepting: the window closes only after
    // the server has taken the change.
    if (!self->ChangeTaskStatus(0, error)) {
        self->ShowMessage(kAbandonFailed + error, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    self->ShowMessage(kAbandoned, MB_OK | MB_ICONINFORMATION);
    self->m_pWindow->Close();
    return 1;
}

int CQualyPaymentPage::OnPreviousClick(CWindowsUI_Button*, void* context) {
    auto* self = static_cast<CQualyPaymentPage*>(context);
    // This page is hidden before the deployment page appears. Nothing is reset, and the next Show
    // rebuilds the summary from the input as it is then.
    self->Hide();
    self->m_pWizard->GetServerDeployPage()->Show();
    return 1;
}
