// Pictures of the service-order wizard: its three pages for a new order, and the payment page of an
// order in work, with the packages and orders of an in-process cloud stand-in; the loading window
// of the submission.
#include "console/core/ApplicationObjects.h"
#include "console/core/TessmorUser.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/SystemConfig.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinTessmorServer.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/settings/CompanyInfoPage.h"
#include "windows/settings/OrderLoadWindow.h"
#include "windows/settings/QualyPaymentPage.h"
#include "windows/settings/ServerDeployPage.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

const wchar_t* const kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const wchar_t* const kKey = L"k3y0123456789abcdefghijKLMNOPQRS";
constexpr int kMode = 6;

// The wizard's world: the cloud stand-in with the operator's packages, an engine in session with
// it (the account of a console not logged in), and the objects the wizard reads.
struct COrderShotWorld {
    explicit COrderShotWorld(CUIShot& shot) {
        pool.Init(64, 16, 64, 0.5f);
        cloud.Start();
        cloud.AcceptCryptSession(kIdentity, kMode, kKey);
        cloud.AcceptLogin(0, L"");
        engine.Init(&pool);
        engine.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        engine.SetTimeout(3000);
        engine.SetSession(kIdentity, L"", kKey, kMode);
        objects.m_pSkinManager = shot.manager;
        objects.m_pMemoryPool = &pool;
        objects.m_pTessmorEngine = &engine;
        objects.m_pTessmorUser = &user;
        objects.m_pSystemConfig = &settings;
        scope = std::make_unique<CApplicationObjectsScope>(objects);
    }
    ~COrderShotWorld() {
        // Teardown runs backwards: the objects are withdrawn before what they point to stops, and
        // the engine, which uses both the cloud and the pool, is shut down before either.
        scope.reset();
        engine.Uninit();
        cloud.Stop();
        pool.Uninit();
    }
    // Stores an order as two linked records: the details under infoId in TaskInfo, and the order
    // itself under its number in TaskOrder, pointing back through TaskInfoID. For TO-1001 with
    // infoId 1, both sides carry the text "1". Give each order its own infoId, or two orders would
    // refer to the same details. The map is taken by value because the package key is added to it,
    // replacing any such entry the caller passed.
    void PutOrder(const std::wstring& number, int type, int status, const std::wstring& key, int infoId,
                  std::map<std::wstring, std::wstring> details) {
        details[L"ServicePackageKey"] = key;
        cloud.PutRecord(L"TaskInfo", 0, L"", std::to_wstring(infoId), details);
        cloud.PutRecord(L"TaskOrder", 0, L"", number,
                        {{L"TaskOrderNo", number},
                         {L"TaskOrderTime", L"2026-12-01 10:00:00"},
                         {L"TaskOrderStatus", std::to_wstring(status)},
                         {L"ServicePackageKey", key},
                         {L"TaskOrderType", std::to_wstring(type)},
                         {L"TaskInfoID", std::to_wstring(infoId)}});
    }

    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CNetWorkEngine_TessmorServer engine;
    CTessmorUser user;
    CSystemConfig settings;
    CApplicationObjects objects;
    std::unique_ptr<CApplicationObjectsScope> scope;
};

void FillCompanyPage(CCompanyInfoPage* page) {
    // The texts stand in the order of the Input enumerators, which serve as indexes in the loop
    // below. With more enumerators than texts the remaining pointers would be null, so a new input
    // needs its text at the matching place.
    const wchar_t* texts[CCompanyInfoPage::Input_Count] = {L"上海示例网络科技有限公司",
                                                           L"王五",
                                                           L"上海市徐汇区漕溪北路88号",
                                                           L"310104000123456",
                                                           L"91350100M000100Y43",
                                                           L"招商银行上海徐汇支行",
                                                           L"121908765410201",
                                                           L"/home/merchant/Desktop/营业执照副本.png",
                                                           L"/home/merchant/Desktop/身份证正面.jpg",
                                                           L"/home/merchant/Desktop/身份证反面.jpg",
                                                           L"赵六",
                                                           L"zhao@example.com",
                                                           L"13900139000",
                                                           L"上海市徐汇区"};
    for (int input = 0; input < CCompanyInfoPage::Input_Count; ++input)
        page->GetInputEdit(static_cast<CCompanyInfoPage::Input>(input))->SetText(texts[input]);
}

void ChooseExpertDeployment(CServerDeployPage* page) {
    page->GetDomainEdit()->SetText(L"pay.example-shop.cn");
    // The two combo boxes are looked up by control ID inside the page's group box, and entries 0
    // and 1 are chosen by position.
    UITestFind<CWindowsUI_ComboBox>(page->GetGroupBox(), 37212)->SetSelection(0);
    UITestFind<CWindowsUI_ComboBox>(page->GetGroupBox(), 37214)->SetSelection(1);
}

// Opens the wizard and pictures it once the step has brought it into its state.
void CaptureWizard(CUIShot& shot, std::function<void(CBrisqQualyWindow&)> step) {
    // The fake browsers are in place before the wizard is created and, being declared first,
    // remain until it is destroyed.
    CFakeBrowserScope browsers;
    CBrisqQualyWindow wizard;
    if (!wizard.Init(nullptr))
        return;
    // Registered before Show, so the step runs once the wizard is up and before the picture is
    // taken. Holding step and wizard by reference works because both live until Show has returned.
    shot.CaptureWhenShown(wizard.GetWindow(), [&] { step(wizard); });
    wizard.Show();
    wizard.Uninit();
}

} // namespace

UI_SHOT(OrderWizard_CompanyPage) {
    COrderShotWorld world(shot);
    // No page is switched here: the wizard opens on the company page, which the other wizard shots
    // hide first.
    CaptureWizard(shot, [](CBrisqQualyWindow& wizard) { FillCompanyPage(wizard.GetCompanyInfoPage()); });
}

UI_SHOT(OrderWizard_DeployPage) {
    COrderShotWorld world(shot);
    CaptureWizard(shot, [](CBrisqQualyWindow& wizard) {
        wizard.GetCompanyInfoPage()->Hide();
        // The choices are made while the page is still hidden, so it appears already filled.
        ChooseExpertDeployment(wizard.GetServerDeployPage());
        wizard.GetServerDeployPage()->Show();
    });
}

UI_SHOT(OrderWizard_PaymentPage) {
    COrderShotWorld world(shot);
    CaptureWizard(shot, [](CBrisqQualyWindow& wizard) {
        // Both earlier pages are filled before the payment page is shown, so the company data and
        // the deployment choice of the new order are there when it appears.
        FillCompanyPage(wizard.GetCompanyInfoPage());
        ChooseExpertDeployment(wizard.GetServerDeployPage());
        wizard.GetCompanyInfoPage()->Hide();
        wizard.GetPaymentPage()->Show();
    });
}

UI_SHOT(OrderWizard_PaymentPage_InWork) {
    COrderShotWorld world(shot);
    // Both orders are stored before the wizard is created, and the pages are not filled, so the
    // details come from these records. The two differ in type, 0 and 1, and share status 3. The
    // doubled backslashes in the image path yield qualy\0\CompanyLicenseImage.png, where \0 is a
    // backslash and a digit and not a terminating null.
    world.PutOrder(L"TO-1001", 0, 3, L"PAYQUALY", 1,
                   {{L"CompanyName", L"上海示例网络科技有限公司"},
                    {L"ContactName", L"赵六"},
                    {L"ContactPhone", L"13900139000"},
                    {L"CompanyLicenseImage", L"qualy\\0\\CompanyLicenseImage.png"}});
    world.PutOrder(L"TO-1002", 1, 3, L"DEPLOY_12M_01L", 2,
                   {{L"DeployServerDomain", L"pay.example-shop.cn"},
                    {L"DeployServerDataBase", L"1"},
                    {L"DeployServerOptimiz", L"1"},
                    {L"DeployServerSecurity", L"1"}});
    CaptureWizard(shot, [](CBrisqQualyWindow& wizard) {
        wizard.GetCompanyInfoPage()->Hide();
        wizard.GetPaymentPage()->Show();
    });
}

UI_SHOT(OrderWizard_Submitting) {
    COrderShotWorld world(shot);
    COrderLoadWindow load;
    if (!load.Init())
        return;
    // Registered before RunJob, which shows the window. The job function returns 0 without doing
    // anything, so the step text and the progress of 20 are set by hand, and EndJob follows the
    // capture because it finishes the run.
    UITestWhenShown(load.GetWindow(), [&] {
        load.SetStep(L"上传资质申请数据.", COrderLoadWindow::kStepColour);
        load.SetProgress(20);
        shot.Capture(load.GetWindow());
        load.EndJob();
    });
    load.RunJob(
        L"正在提交您的需求", nullptr, [](void*) { return 0; }, nullptr);
}
