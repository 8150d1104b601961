/*
 * Runs the service-order wizard around two lists of server records, the packages and the task
 * orders, which this window owns and the pages read. Show first fetches both lists through
 * SyncTaskInfo, hands the chosen orders to the pages, and only then enters the modal loop. Closing
 * resets the pages and frees the lists, but the window and pages stay built until Uninit, so the
 * next Show starts from new data. The order to keep throughout is that pages let go of their
 * record pointers, or load new ones, whenever the lists are freed.
 */
#include "windows/settings/BrisqQualyWindow.h"

#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "protocol/TessmorServerRecords.h"
#include "ui/UIResources.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"
#include "ui/WindowsUICtrl.h"
#include "ui/WindowsUI_Image.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/CompanyInfoPage.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/QualyPaymentPage.h"
#include "windows/settings/ServerDeployPage.h"
#include "console/core/WindowControls.h"

#include <cstdlib>

#include <QWidget>

namespace {

// The wizard's texts, in the order it uses them.
const wchar_t* const kSyncFailed = L"同步订单任务信息失败!";
const wchar_t* const kPackagesFailed = L"获取服务套餐信息失败!";
const wchar_t* const kMessageCaption = L"信息";

const wchar_t* const kCaption = L"Brisq支付专家服务";
const wchar_t* const kHeading = L"  请您填写的基本信息,让Brisq支付专家协助您完成办理";

constexpr int kBaseId = 37000;
constexpr int kWidth = 600;
constexpr int kHeight = 780;
constexpr int kHeadingX = 10;

// The records are released with free, so whatever fills these lists must allocate them with malloc
// and leave ownership here. Clearing the vector afterwards makes a second call harmless.
template <class Record> void FreeRecords(std::vector<Record*>& records) {
    for (Record* record : records)
        free(record);
    records.clear();
}

} // namespace

CBrisqQualyWindow::~CBrisqQualyWindow() {
    Uninit();
}

int CBrisqQualyWindow::Init(CQualyApplyWindow* owner) {
    return InitWindow(owner != nullptr ? owner->GetWindow() : nullptr);
}

// Stops at the first control that cannot be built and returns 0. What exists by then stays in the
// members, where Uninit finds it.
int CBrisqQualyWindow::CreateControls() {
    int id = kBaseId + 1;
    if (!CreateFrame(id++, kCaption, kWidth, kHeight, OnClose))
        return 0;
    // Registered before the pages exist, which is why OnUserMessage tests the payment page for
    // null.
    m_pWindow->SetOnUserMessage(OnUserMessage, this);

    if (!AddWindowBanner(m_pWindow, id, kWidth, kHeading, &m_pBanner, &m_pHeading))
        return 0;
    // This heading starts nearer the left edge than the other banners' titles.
    m_pHeading->GetHwnd()->move(kHeadingX, m_pHeading->GetHwnd()->y());

    // All three pages are allocated before the first Init runs, so a failing Init leaves every
    // pointer set for Uninit to delete.
    m_pCompanyInfoPage = new CCompanyInfoPage();
    m_pServerDeployPage = new CServerDeployPage();
    m_pPaymentPage = new CQualyPaymentPage();
    if (!m_pCompanyInfoPage->Init(this) || !m_pServerDeployPage->Init(this) || !m_pPaymentPage->Init(this))
        return 0;
    // Written on the banner, which the window stacks above the later controls.
    RaiseBannerTitle(m_pHeading);
    return 1;
}

// The pages are not dropped here: Uninit owns and deletes them, and clearing their pointers would
// leak them.
void CBrisqQualyWindow::ForgetControls() {
    m_pBanner = nullptr;
    m_pHeading = nullptr;
}

int CBrisqQualyWindow::Uninit() {
    // The pages first: the payment page takes its timer callback out and frees its browser and
    // loading window while the window that holds them still exists.
    if (m_pPaymentPage != nullptr)
        m_pPaymentPage->Uninit();
    delete m_pPaymentPage;
    delete m_pServerDeployPage;
    delete m_pCompanyInfoPage;
    m_pPaymentPage = nullptr;
    m_pServerDeployPage = nullptr;
    m_pCompanyInfoPage = nullptr;
    // The lists go after the pages, which may still hold pointers to the records until they are
    // deleted.
    ClearTaskOrders();
    ClearServicePackages();
    return CSettingsWindow::Uninit();
}

int CBrisqQualyWindow::Show() {
    // A wizard that shows already is only raised.
    if (m_bCreated && !UIIsModalLoopRunning(m_pWindow)) {
        // A failure also drops the package list, so the next Show requests both lists again
        // instead of keeping half of an earlier attempt.
        if (!SyncTaskInfo()) {
            ClearTaskOrders();
            ClearServicePackages();
            ShowMessage(kSyncFailed, MB_OK);
            return 1;
        }
        // A new run begins on the company page, whichever page was visible when the wizard was
        // last closed.
        m_pCompanyInfoPage->Show();
        m_pServerDeployPage->Hide();
        m_pPaymentPage->Hide();
    }
    return CSettingsWindow::Show();
}

void CBrisqQualyWindow::ShowMessage(const std::wstring& text, UINT type) {
    UIMessageBox(m_pWindow != nullptr ? m_pWindow->GetHwnd() : nullptr, text, kMessageCaption, type);
}

// Without a user object the values are 0 and empty strings; the callers do not test for this and
// send their request all the same.
void CBrisqQualyWindow::GetAccountValues(int& accountId, std::wstring& sessionId, std::wstring& clientType) {
    CTessmorUser* user = GetApplicationObjects().m_pTessmorUser;
    accountId = user != nullptr ? user->GetUserAccountID() : 0;
    sessionId = user != nullptr ? user->GetUserSessionID() : std::wstring();
    clientType = user != nullptr ? user->GetClientType() : std::wstring();
}

int CBrisqQualyWindow::SyncTaskInfo() {
    // The result is ignored on purpose of flow: a missing package list only shows its message,
    // while missing task orders end the synchronisation. Loading it first lets FindServicePackage
    // answer while the pages load.
    LoadServicePackages();
    TessmorServer_TaskOrderInfo* qualyRecord = nullptr;
    TessmorServer_TaskOrderInfo* deployRecord = nullptr;
    if (!LoadTaskOrders(qualyRecord, deployRecord))
        return 0;
    m_pCompanyInfoPage->LoadTaskInfo(qualyRecord);
    m_pServerDeployPage->LoadTaskInfo(deployRecord);
    m_pPaymentPage->LoadTaskInfo();
    return 1;
}

int CBrisqQualyWindow::LoadServicePackages() {
    // Later synchronisations in the same showing reuse the list; ClearServicePackages lowers the
    // flag and so forces a new request.
    if (m_bPackagesLoaded)
        return 1;
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    GetAccountValues(accountId, sessionId, clientType);
    CNetWorkEngine_TessmorServer* engine = GetApplicationObjects().m_pTessmorEngine;
    // Without an engine no call changes the code, so the message text is the one for 5.
    int code = 5;
    if (engine != nullptr &&
        engine->GetServicePackageList(accountId, sessionId, clientType, m_ServicePackages, code)) {
        m_bPackagesLoaded = 1;
        return 1;
    }
    ShowMessage(kPackagesFailed + CNetProtocol_TessmorServer::GetResultText(code),
                MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CBrisqQualyWindow::LoadTaskOrders(TessmorServer_TaskOrderInfo*& qualyRecord,
                                      TessmorServer_TaskOrderInfo*& deployRecord) {
    // Both results start as null and stay so when the request fails or no order of that type
    // exists.
    qualyRecord = nullptr;
    deployRecord = nullptr;
    // The pages point into the list: it is renewed only here, before they load again.
    ClearTaskOrders();
    int accountId = 0;
    std::wstring sessionId;
    std::wstring clientType;
    GetAccountValues(accountId, sessionId, clientType);
    CNetWorkEngine_TessmorServer* engine = GetApplicationObjects().m_pTessmorEngine;
    int code = 5;
    if (engine == nullptr ||
        !engine->GetTaskOrderList(accountId, sessionId, clientType, m_TaskOrders, code)) {
        ClearTaskOrders();
        return 0;
    }
    // A later record replaces an earlier one of its type: with types 0, 1, 0 the third becomes
    // qualyRecord and the second deployRecord. Other types stay in the list but reach no page
    // through these results.
    for (TessmorServer_TaskOrderInfo* record : m_TaskOrders) {
        if (record->TaskOrderType == 0)
            qualyRecord = record;
        else if (record->TaskOrderType == 1)
            deployRecord = record;
    }
    // Set for an empty list too, so that GetOrderStatus can tell "no orders" from "not loaded".
    m_bOrdersLoaded = 1;
    return 1;
}

int CBrisqQualyWindow::GetOrderStatus(int& status) {
    if (!m_bOrdersLoaded)
        return 0;
    // An empty list and a first order with status 0 give the same answer. The first record counts
    // here, whereas LoadTaskOrders picks the last of each type.
    status = m_TaskOrders.empty() ? 0 : static_cast<int>(m_TaskOrders.front()->TaskOrderStatus);
    return 1;
}

// When nothing matches, record keeps its old value, so test the result first. A found record still
// belongs to the list and is valid until ClearServicePackages.
int CBrisqQualyWindow::FindServicePackage(const std::wstring& packageKey,
                                          TessmorServer_ServicePackageInfo*& record) {
    for (TessmorServer_ServicePackageInfo* package : m_ServicePackages) {
        if (packageKey == package->ServicePackageKey) {
            record = package;
            return 1;
        }
    }
    return 0;
}

int CBrisqQualyWindow::ClearTaskOrders() {
    m_bOrdersLoaded = 0;
    FreeRecords(m_TaskOrders);
    return 1;
}

int CBrisqQualyWindow::ClearServicePackages() {
    m_bPackagesLoaded = 0;
    FreeRecords(m_ServicePackages);
    return 1;
}

// The pages are reset before the lists are freed, so that no page keeps a pointer to a freed
// record.
int CBrisqQualyWindow::ResetPages() {
    if (m_pCompanyInfoPage != nullptr)
        m_pCompanyInfoPage->Reset();
    if (m_pServerDeployPage != nullptr)
        m_pServerDeployPage->Reset();
    if (m_pPaymentPage != nullptr)
        m_pPaymentPage->Reset();
    ClearTaskOrders();
    ClearServicePackages();
    return 1;
}

int CBrisqQualyWindow::OnClose(CWindowsUI_Window*, void* context) {
    auto* self = static_cast<CBrisqQualyWindow*>(context);
    self->ResetPages();
    UIPostQuitMessage(0);
    return 1;
}

void CBrisqQualyWindow::OnUserMessage(CWindowsUI_Window*, UINT message, WPARAM wParam, LPARAM lParam,
                                      void* context) {
    auto* self = static_cast<CBrisqQualyWindow*>(context);
    if (self->m_pPaymentPage != nullptr)
        self->m_pPaymentPage->OnWindowMessage(message, wParam, lParam);
}
