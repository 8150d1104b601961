// The service-order wizard against the stand-ins: the account server that logs the merchant in and
// hands out the session key, the cloud with its packages and task orders, a file server for the
// scans, the domain-check API, and the browser fake for the pay page.
#include "tests/windows/SettingsWindowTest.h"

#include "foundation/TextHelpers.h"
#include "model/NotifySettings.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinCloudApiServer.h"
#include "standin/StandinFileServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ui/FakeBrowserView.h"
#include "ui/WebBrowserCtrl.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_GroupBox.h"
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_Progress.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/settings/BrisqQualyWindow.h"
#include "windows/settings/CompanyInfoPage.h"
#include "windows/settings/OrderLoadWindow.h"
#include "windows/settings/QualyApplyWindow.h"
#include "windows/settings/QualyPaymentPage.h"
#include "windows/settings/ServerDeployPage.h"

#include <cwchar>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A valid code of 18 characters whose last one is the check character. The rows for bad codes are
// small changes of it, and the upload request is expected to carry it as its name.
const wchar_t* const kCreditCode = L"91350100M000100Y43";
// Answers are registered under the full text of the question, so these strings must equal the
// window's wording character for character, line breaks included.
const wchar_t* const kSubmitQuestion =
    L"为提高办理效率避免延误,请您认真确认所填内容无误.\n确定要提交此订单吗?";
const wchar_t* const kCheckQuestion =
    L"您尚未检查(H5)支付域名是否可用!\n这可能会导致此域名不能成功被注册!\n您确定要继续吗?";
const char* const kAccessKeyId = "LTAI-ORDERS";
const char* const kAccessKeySecret = "orders-secret";

using Input = CCompanyInfoPage::Input;

// Binary mode keeps the bytes unchanged, and an existing file is truncated, which lets a test put
// back a scan it removed. The stream closes on return, so the file is complete for the next step.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Logs the merchant in, hands the session to the cloud engine and builds the order wizard inside
// its hub window. The hub owns the wizard, and the three page pointers come from the wizard, so
// they are valid from SetUp until hub.Uninit. Most tests call the pages' static click handlers
// directly while nothing is on the screen; a few run the wizard in a real showing.
class BrisqQualyWindowTest : public CSettingsWindowTest {
protected:
    void SetUp() override {
        CSettingsWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        // The merchant logs in at the account server, which also vouches for his sessions at the cloud.
        accountServer.SetSessionMode(6);
        ASSERT_EQ(accountServer.Start(), 1);
        accountServer.AddAccount(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"商户");
        // The cloud accepts the sessions that the account server hands out, so both have to know
        // the same login.
        cloud.UseSessionsOf(accountServer);
        accountEngine.SetServer(CConsoleFixture::kClientIdentity, CApplicationEnv::kClientType, L"127.0.0.1",
                                accountServer.Port(), L"", L"");
        supportEngine.SetServer(L"127.0.0.1", 1, L"", L"");
        ASSERT_EQ(accountEngine.Init(&pool), 1);
        ASSERT_EQ(supportEngine.Init(&pool), 1);
        user.Init(&accountEngine, &supportEngine, &env);
        std::wstring error;
        ASSERT_EQ(user.Login(CConsoleFixture::kMobile, CConsoleFixture::kPassword, L"", L"NULL", error), 1)
            << WideToUtf8(error);
        accountId = user.GetUserAccountID();
        std::wstring key;
        int mode = 0;
        // The key and mode exist only after the login above. They are passed to the cloud engine
        // below, which does not log in itself.
        ASSERT_EQ(accountEngine.GetCryptSession(key, mode), 1);
        ASSERT_EQ(tessmor.Init(&pool), 1);
        tessmor.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        tessmor.SetTimeout(3000);
        tessmor.SetSession(CConsoleFixture::kClientIdentity, CApplicationEnv::kClientType, key, mode);
        // The shared objects are filled before the wizard is created and initialised further down,
        // and the cloud engine's entry is cleared again in TearDown.
        objects.m_pAccountEngine = &accountEngine;
        objects.m_pSupportEngine = &supportEngine;
        objects.m_pTessmorUser = &user;
        objects.m_pTessmorEngine = &tessmor;
        objects.m_pSystemConfig = &settings;

        // Adds the self-deployment package at a price of 0.00, which is why a self-deployed order
        // totals just the qualification's 999.00.
        cloud.AddServicePackage({L"3", L"自行部署", L"自己部署搭建", L"0.00", L"", L"", L"DEPLOY_SELF", L"",
                                 L"0", L"true", L"OPM0001", L"OPP0003"});
        files = std::make_unique<CStandinFileServer>(fileRoot.Path());
        ASSERT_EQ(files->Start(), 1);
        // The cloud tells the client where to upload; with this entry the scans end up in
        // fileRoot, where a test reads them back.
        cloud.SetUpdateServer(L"StandinFiles", L"127.0.0.1", files->Port(), L"upload", L"upload", L"HTTP");
        ASSERT_EQ(domainApi.Start(), 1);
        domainApi.AddAccessKey(kAccessKeyId, kAccessKeySecret);
        domainApi.SetTakenDomain("taken.com");
        CNotifySettings::SetSmsAccessKey(Utf8ToWide(kAccessKeyId), Utf8ToWide(kAccessKeySecret));
        // Both overrides are scoped objects kept in envs, so they last for the whole test and end
        // when TearDown clears the list.
        envs.push_back(std::make_unique<CScopedEnv>("BRISQPAY_CLOUD_SERVER",
                                                    "127.0.0.1:" + std::to_string(cloud.Port())));
        envs.push_back(std::make_unique<CScopedEnv>(CServerDeployPage::kDomainServerSetting,
                                                    "127.0.0.1:" + std::to_string(domainApi.Port())));

        // The three scans cover three formats, and the upper-case extension of the front side is
        // there to show that it is accepted and stored in lower case.
        WriteFile(scans / "licence.png", "PNG licence bytes");
        WriteFile(scans / "front.JPG", "JPEG front side");
        WriteFile(scans / "back.bmp", "BM back side");

        // Created with new because the hub takes it over: hub.Uninit deletes it, and the fixture
        // must not.
        wizard = new CBrisqQualyWindow();
        hub.SetServiceOrderWindow(wizard);
        ASSERT_EQ(hub.Init(&mainWindow), 1);
        // Replaces the page's waiting with nothing, so a submission runs through its steps without
        // real pauses.
        wizard->GetPaymentPage()->SetSleepFunction([](int) {});
        company = wizard->GetCompanyInfoPage();
        deploy = wizard->GetServerDeployPage();
        payment = wizard->GetPaymentPage();
    }

    // Windows go first, while the engines and servers they use are still there. After hub.Uninit
    // the wizard and page pointers are dangling and must not be used.
    void TearDown() override {
        hub.Uninit();
        CNotifySettings::SetSmsAccessKey(L"", L"");
        envs.clear();
        domainApi.Stop();
        // SetUp can stop at a failed ASSERT before the file server is created, and TearDown runs
        // all the same.
        if (files)
            files->Stop();
        // The shared pointer is cleared before the engine is shut down, so nothing can reach the
        // engine through it afterwards.
        objects.m_pTessmorEngine = nullptr;
        tessmor.Uninit();
        user.Uninit();
        accountEngine.Uninit();
        supportEngine.Uninit();
        CSettingsWindowTest::TearDown();
        // Stopped after the base class has finished, because the cloud was told to check its
        // sessions against this server.
        accountServer.Stop();
    }

    std::wstring Scan(const char* name) { return Utf8ToWide((scans / name).string()); }

    // An order of the merchant on the cloud with its details.
    void SeedOrder(const std::wstring& number, int type, int status, const std::wstring& key, int infoId,
                   std::map<std::wstring, std::wstring> details) {
        // The details come by value, so the package key can be added here; the order record
        // repeats the same key.
        details[L"ServicePackageKey"] = key;
        // The order points to its details through TaskInfoID. Seeding TO-A2 with 502, for example,
        // makes the wizard ask the cloud for details record 502. Seeding a number again with
        // another status replaces the earlier record, which the table-driven tests use.
        cloud.PutRecord(L"TaskInfo", accountId, L"", std::to_wstring(infoId), details);
        cloud.PutRecord(L"TaskOrder", accountId, L"", number,
                        {{L"TaskOrderNo", number},
                         {L"TaskOrderTime", L"2026-12-01 10:00:00"},
                         {L"TaskOrderStatus", std::to_wstring(status)},
                         {L"ServicePackageKey", key},
                         {L"TaskOrderType", std::to_wstring(type)},
                         {L"TaskInfoID", std::to_wstring(infoId)}});
    }
    // Seeds an order of type 0, the qualification. The image of the identity card's back side is
    // left empty on purpose, so a test can tell a stored scan from a missing one.
    void SeedQualyOrder(const std::wstring& number, int status, int infoId, const std::wstring& name) {
        SeedOrder(number, 0, status, L"PAYQUALY", infoId,
                  {{L"CompanyName", name},
                   {L"CompanyOwner", L"张三"},
                   {L"CompanyAddress", L"上海市"},
                   {L"CompanyLicense", L"L-001"},
                   {L"CompanyCreditCode", kCreditCode},
                   {L"CompanyBankName", L"招商银行"},
                   {L"CompanyBankAccount", L"6222"},
                   {L"CompanyLicenseImage", L"/qualy/1/CompanyLicenseImage.png"},
                   {L"CompanyOwner1Image", L"/qualy/1/CompanyOwner1Image.jpg"},
                   {L"CompanyOwner2Image", L""},
                   {L"ContactName", L"李四"},
                   {L"ContactMail", L"li@example.com"},
                   {L"ContactPhone", L"021-5555"},
                   {L"ContactAddress", L"浦东"}});
    }
    // Seeds an order of type 1, the deployment, with database 2, optimisation on and hardening
    // off, so that the three loaded values can be told apart.
    void SeedDeployOrder(const std::wstring& number, int status, int infoId, const std::wstring& key) {
        SeedOrder(number, 1, status, key, infoId,
                  {{L"DeployServerDomain", L"pay.shop.cn"},
                   {L"DeployServerDataBase", L"2"},
                   {L"DeployServerOptimiz", L"1"},
                   {L"DeployServerSecurity", L"0"}});
    }

    // Valid inputs on the company page, with the scans as chosen files.
    void FillCompanyPage() {
        // The texts stand in the order of the Input enumeration, which serves as the index below.
        // An input added to the enumeration without a text here would stay empty.
        const std::wstring texts[CCompanyInfoPage::Input_Count] = {
            L"示例科技有限公司", L"王五",          L"上海市徐汇区", L"310000000001",
            kCreditCode,         L"中国银行",      L"1234567890",   Scan("licence.png"),
            Scan("front.JPG"),   Scan("back.bmp"), L"赵六",         L"zhao@example.com",
            L"13900139000",      L"上海市"};
        for (int input = 0; input < CCompanyInfoPage::Input_Count; ++input)
            company->GetInputEdit(static_cast<Input>(input))->SetText(texts[input]);
    }
    CWindowsUI_UIControl* DeployControl(const std::wstring& name) {
        return UITestFindControl(deploy->GetGroupBox(), name);
    }
    // The combo boxes are found by 37200 plus an offset: 37212 for the server plan and 37214 for
    // the database.
    CWindowsUI_ComboBox* DeployCombo(int offset) {
        return UITestFind<CWindowsUI_ComboBox>(deploy->GetGroupBox(), 37200 + offset);
    }
    CWindowsUI_Button* PaymentButton(const std::wstring& caption) {
        return UITestFind<CWindowsUI_Button>(payment->GetGroupBox(), caption);
    }
    // isVisible would be false for everything while the wizard is not on the screen. isVisibleTo
    // asks whether the control would show if its parent did, so the page's own hiding and showing
    // can be tested without a showing.
    bool Visible(CWindowsUI_UIControl* control) {
        return control->GetHwnd()->isVisibleTo(control->GetHwnd()->parentWidget());
    }
    // The order as the merchant leaves the deployment page: expert, checked domain, 12 months, MySQL.
    void ChooseExpertDeployment() {
        deploy->GetDomainEdit()->SetText(L"pay.shop.cn");
        // The later steps depend on this domain, so a text the edit did not take over should be
        // noticed here.
        ASSERT_EQ(deploy->GetDomainEdit()->GetText(), L"pay.shop.cn");
        // Plan 0 is the package DEPLOY_12M_01L, and database 1 is sent to the cloud as
        // DeployServerDataBase 1.
        DeployCombo(kSpecComboOffset)->SetSelection(0);
        DeployCombo(kDataBaseComboOffset)->SetSelection(1);
    }
    // The option clicked while the page is not on the screen: the handler its click runs.
    void ChooseDeployment(bool expert) {
        UITestFind<CWindowsUI_OptionButton>(deploy->GetGroupBox(), expert ? L"专家优化部署" : L"自己部署搭建")
            ->SetCheck(1);
        UITestFind<CWindowsUI_OptionButton>(deploy->GetGroupBox(), expert ? L"自己部署搭建" : L"专家优化部署")
            ->SetCheck(0);
        // Both options already have their final state when the handler runs, so it cannot see two
        // chosen or none.
        expert ? CServerDeployPage::OnExpertDeployClick(nullptr, 1, deploy)
               : CServerDeployPage::OnSelfDeployClick(nullptr, 1, deploy);
    }
    // The wizard synchronised and the payment page shown, as after "下一步" twice.
    void OpenPaymentPage(bool sync = true) {
        // Tests that have synchronised and then filled the pages pass false: another
        // synchronisation here would load the cloud's orders over their input.
        if (sync) {
            ASSERT_EQ(wizard->SyncTaskInfo(), 1);
        }
        payment->Reset();
        company->Hide();
        deploy->Hide();
        payment->Show();
    }
    // Submits from the payment page; the failed step's message, empty for success.
    std::wstring Submit() {
        services.messageBoxes.Expect(kSubmitQuestion, IDYES);
        // Remembers how many boxes there were, so a failure message from an earlier submission in
        // the same test is not taken for this one's.
        const size_t before = services.messageBoxes.GetShown().size();
        CQualyPaymentPage::OnSubmitClick(nullptr, payment);
        const auto shown = services.messageBoxes.GetShown();
        std::wstring failure;
        for (size_t i = before; i < shown.size(); ++i) {
            // rfind with position 0 tests for a prefix; the rest of the message carries the number
            // of the failed step.
            if (shown[i].text.rfind(L"数据提交过程中发生错误", 0) == 0)
                failure = shown[i].text;
        }
        return failure;
    }
    std::vector<std::wstring> BoxTexts() {
        std::vector<std::wstring> texts;
        for (const auto& shown : services.messageBoxes.GetShown())
            texts.push_back(shown.text);
        return texts;
    }
    // Gives the view created last, or null as long as no pay page has been opened.
    CFakeBrowserView* Browser() { return browsers.views.empty() ? nullptr : browsers.views.back(); }

    static constexpr int kSpecComboOffset = 12;
    static constexpr int kDataBaseComboOffset = 14;

    CFakeBrowserScope browsers;
    CStandinAccountAuthServer accountServer;
    CNetWorkEngine_TessmorServer tessmor;
    CTempFolder fileRoot{"brisq-order-files"};
    CTempFolder scans{"brisq-order-scans"};
    std::unique_ptr<CStandinFileServer> files;
    CStandinCloudApiServer domainApi;
    std::vector<std::unique_ptr<CScopedEnv>> envs;
    int accountId = 0;
    CQualyApplyWindow hub;
    CBrisqQualyWindow* wizard = nullptr;
    CCompanyInfoPage* company = nullptr;
    CServerDeployPage* deploy = nullptr;
    CQualyPaymentPage* payment = nullptr;
};

} // namespace

TEST_F(BrisqQualyWindowTest, CompanyPageChecksRunInInputOrder) {
    struct Case {
        int input;
        std::wstring text;
        const wchar_t* message; // null: the page may be left
    };
    // Every row starts from a valid page and spoils one input. Of the bad credit codes the first
    // has 17 characters, the second a wrong check character and the third a lower-case letter; the
    // path-like one has exactly 18 characters, so it fails by its alphabet and not by its length.
    const Case cases[] = {
        {Input::Input_CompanyName, L"", L"请输入企业名称信息!"},
        {Input::Input_CompanyOwner, L"", L"请输入企业法人信息!"},
        {Input::Input_CompanyAddress, L"", L"请输入企业地址信息!"},
        {Input::Input_CompanyLicense, L"", L"请输入企业证照编号信息!"},
        {Input::Input_CompanyCreditCode, L"", L"请输入企业统一社会信用代码信息!"},
        {Input::Input_CompanyBankName, L"", L"请输入企业银行名称信息!"},
        {Input::Input_CompanyBankAccount, L"", L"请输入企业对公银行账户信息!"},
        {Input::Input_LicenseImage, L"", L"请输入企业营业执照副本信息!"},
        {Input::Input_Owner1Image, L"", L"请输入企业法人身份证正面信息!"},
        {Input::Input_Owner2Image, L"", L"请输入企业法人身份证反面信息!"},
        {Input::Input_ContactName, L"", L"联系人名称!"},
        {Input::Input_ContactMail, L"", L"联系人邮箱!"},
        {Input::Input_ContactPhone, L"", L"联系人电话!"},
        {Input::Input_ContactAddress, L"", L"联系人地址!"},
        // Blanks are text.
        {Input::Input_ContactAddress, L" ", nullptr},
        // What code page 936 cannot carry is refused by name, before anything is sent.
        {Input::Input_CompanyName, L"示例\U0001F600公司", L"企业名称包含无法识别的字符!"},
        // The credit code names the upload on the server: 18 characters of its alphabet and the right
        // check character.
        {Input::Input_CompanyCreditCode, L"91350100M000100Y4",
         L"企业统一社会信用代码格式有误,请输入18位统一社会信用代码!"},
        {Input::Input_CompanyCreditCode, L"91350100M000100Y44",
         L"企业统一社会信用代码格式有误,请输入18位统一社会信用代码!"},
        {Input::Input_CompanyCreditCode, L"91350100m000100Y43",
         L"企业统一社会信用代码格式有误,请输入18位统一社会信用代码!"},
        {Input::Input_CompanyCreditCode, L"../../etc/passwd/1",
         L"企业统一社会信用代码格式有误,请输入18位统一社会信用代码!"},
        {Input::Input_CompanyCreditCode, L"91310000MA1FL5R2XL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.text) + " in input " + std::to_string(c.input));
        FillCompanyPage();
        company->GetInputEdit(static_cast<Input>(c.input))->SetText(c.text);
        services.messageBoxes.Clear();
        EXPECT_EQ(company->Validate(), c.message == nullptr ? 1 : 0);
        // The whole list is compared, so a refusal must show exactly one box and an accepted page
        // none.
        EXPECT_EQ(BoxTexts(),
                  c.message == nullptr ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
    }
}

TEST_F(BrisqQualyWindowTest, ScansAreChosenAsExistingPicturesOfBoundedSize) {
    WriteFile(scans / "empty.png", "");
    WriteFile(scans / "scan.gif", "GIF89a");
    {
        std::ofstream big(scans / "big.jpeg", std::ios::binary);
        // Seeking to the limit and writing one byte makes a file of kMaxScanBytes + 1 bytes, the
        // smallest size that is too large, without writing its content. The block closes the
        // stream, so the size is on disk before the file is chosen.
        big.seekp(static_cast<std::streamoff>(CCompanyInfoPage::kMaxScanBytes));
        big.put('x');
    }
    struct Case {
        std::wstring chosen; // empty: cancelled
        const wchar_t* message;
        std::wstring kept;
    };
    // The rows build on each other: a cancelled or refused choice has to leave the licence scan
    // that the first row set, until the last row replaces it.
    const Case cases[] = {
        {Scan("licence.png"), nullptr, Scan("licence.png")},
        {L"", nullptr, Scan("licence.png")},
        {Scan("missing.png"), L"所选择的扫描件文件不存在!", Scan("licence.png")},
        {Scan("scan.gif"), L"请选择jpg,jpeg,png或bmp格式的扫描件!", Scan("licence.png")},
        {Scan("empty.png"), L"所选择的扫描件文件内容为空!", Scan("licence.png")},
        {Scan("big.jpeg"), L"所选择的扫描件超过10MB,请压缩后重新选择!", Scan("licence.png")},
        {Scan("front.JPG"), nullptr, Scan("front.JPG")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.chosen));
        services.messageBoxes.Clear();
        services.fileDialogs.QueuePath(c.chosen);
        CCompanyInfoPage::OnBrowseLicenseClick(nullptr, company);
        EXPECT_EQ(BoxTexts(),
                  c.message == nullptr ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.message});
        EXPECT_EQ(company->GetInputText(Input::Input_LicenseImage), c.kept);
    }
    // The dialogs were recorded in order, so the first entry belongs to the first row.
    const auto asked = services.fileDialogs.GetAsked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].kind, L"open");
    EXPECT_EQ(asked[0].title, L"请选择企业营业执照副本");
    // The other two buttons fill their own inputs.
    services.fileDialogs.QueuePath(Scan("front.JPG"));
    CCompanyInfoPage::OnBrowseFrontClick(nullptr, company);
    services.fileDialogs.QueuePath(Scan("back.bmp"));
    CCompanyInfoPage::OnBrowseBackClick(nullptr, company);
    EXPECT_EQ(company->GetInputText(Input::Input_Owner1Image), Scan("front.JPG"));
    EXPECT_EQ(company->GetInputText(Input::Input_Owner2Image), Scan("back.bmp"));
    // The extension starts after the last dot and is lower-cased; the dot in the folder name "a.b"
    // does not count.
    EXPECT_EQ(CCompanyInfoPage::GetScanExtension(L"/a.b/SCAN.JPG"), L"jpg");
    // A backslash is not taken as a separator here. All that follows the last dot is returned, and
    // "png\c" is none of the accepted extensions.
    EXPECT_EQ(CCompanyInfoPage::GetScanExtension(L"/a\\b.PNG\\c"), L"png\\c");
}

TEST_F(BrisqQualyWindowTest, AnOrderInWorkLoadsReadOnlyAndTheLaterRecordOfATypeWins) {
    // Two orders of the same type differ in details id and company name, so the loaded name tells
    // which of them was used.
    SeedQualyOrder(L"TO-A1", 3, 501, L"旧公司");
    SeedQualyOrder(L"TO-A2", 3, 502, L"新公司");
    SeedDeployOrder(L"TO-B1", 3, 503, L"DEPLOY_12M_01L");
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);

    EXPECT_EQ(company->GetInputText(Input::Input_CompanyName), L"新公司");
    // A stored scan is shown as a fixed word instead of its server path, and the empty one stays
    // empty.
    EXPECT_EQ(company->GetInputText(Input::Input_LicenseImage), L"已设置");
    EXPECT_EQ(company->GetInputText(Input::Input_Owner1Image), L"已设置");
    EXPECT_EQ(company->GetInputText(Input::Input_Owner2Image), L""); // none stored
    EXPECT_EQ(company->GetInputText(Input::Input_ContactAddress), L"浦东");
    EXPECT_FALSE(company->GetInputEdit(Input::Input_CompanyName)->GetHwnd()->isEnabled());
    EXPECT_FALSE(UITestFindControl(company->GetGroupBox(), L"浏览")->GetHwnd()->isEnabled());
    auto received = cloud.Received();
    // One request for 502 proves that the older order's details 501 were not fetched at all.
    ASSERT_EQ(cloud.ReceivedCount(117), 1);
    for (const auto& request : received) {
        if (request.command == 117) {
            EXPECT_EQ(request.fields.at(L"QualyTaskInfoID"), L"502");
        }
    }

    EXPECT_EQ(deploy->IsExpertDeploy(), 1);
    EXPECT_EQ(deploy->GetDomainText(), L"pay.shop.cn");
    // The period of 12 comes from the seeded package key DEPLOY_12M_01L; the order's details hold
    // no period.
    EXPECT_EQ(deploy->GetSpecificationPeriod(), 12);
    EXPECT_EQ(deploy->GetDataBaseType(), 2);
    EXPECT_EQ(deploy->GetOptimise(), 1);
    EXPECT_EQ(deploy->GetSecurity(), 0);
    // A domain that came with an order counts as checked, although no check was made in this run.
    EXPECT_EQ(deploy->IsDomainChecked(), 1);
    EXPECT_FALSE(deploy->GetDomainEdit()->GetHwnd()->isEnabled());
    int status = -1;
    ASSERT_EQ(wizard->GetOrderStatus(status), 1);
    EXPECT_EQ(status, 3);
}

TEST_F(BrisqQualyWindowTest, ACancelledOrderLoadsEditableWithItsScansToChooseAgain) {
    SeedQualyOrder(L"TO-C1", 0, 601, L"取消的公司");
    SeedDeployOrder(L"TO-C2", 0, 602, L"DEPLOY_SELF");
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);
    int status = -1;
    wizard->GetOrderStatus(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(company->GetInputText(Input::Input_CompanyName), L"取消的公司");
    // The seeded order does have a stored licence image. For a cancelled order it is not offered
    // again, because a new submission has to upload local files.
    EXPECT_EQ(company->GetInputText(Input::Input_LicenseImage), L"");
    EXPECT_TRUE(company->GetInputEdit(Input::Input_CompanyName)->GetHwnd()->isEnabled());
    EXPECT_TRUE(UITestFindControl(company->GetGroupBox(), L"浏览")->GetHwnd()->isEnabled());
    services.messageBoxes.Clear();
    // The loaded texts pass, so the check gets as far as the first missing scan.
    EXPECT_EQ(company->Validate(), 0);
    EXPECT_EQ(services.messageBoxes.LastText(), L"请输入企业营业执照副本信息!");

    // The self-deployment comes back chosen, with its options open and the expert inputs closed.
    EXPECT_EQ(deploy->IsExpertDeploy(), 0);
    EXPECT_TRUE(DeployControl(L"专家优化部署")->GetHwnd()->isEnabled());
    EXPECT_FALSE(deploy->GetDomainEdit()->GetHwnd()->isEnabled());
}

TEST_F(BrisqQualyWindowTest, AnOrderWhoseDetailsCannotBeHadStaysEmptyAndClosed) {
    SeedQualyOrder(L"TO-D1", 3, 701, L"公司");
    // Makes the cloud refuse the request for the qualification's details, while the list of orders
    // can still be had. The synchronisation as a whole therefore succeeds.
    FailCommand(117, 13);
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);
    StopFailing();
    EXPECT_EQ(company->GetInputText(Input::Input_CompanyName), L"");
    EXPECT_FALSE(company->GetInputEdit(Input::Input_CompanyName)->GetHwnd()->isEnabled());
    services.messageBoxes.Clear();
    // The inputs are empty and also disabled, so the merchant cannot leave this page until a later
    // synchronisation brings the details.
    EXPECT_EQ(company->Validate(), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"请输入企业名称信息!"});
}

TEST_F(BrisqQualyWindowTest, DeploymentPageChecks) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        int answer; // to the unchecked-domain question
        std::vector<std::wstring> messages;
        int valid;
    };
    auto pickPlan = [this](int index) { DeployCombo(kSpecComboOffset)->SetSelection(index); };
    auto dataBase = [this](int index) { DeployCombo(kDataBaseComboOffset)->SetSelection(index); };
    // Reset leaves the expert deployment chosen with some text in the domain edit, which is why
    // the row without any set-up gets as far as the question. The row that sets no plan and
    // database 0 shows that the plan is checked before the database.
    const Case cases[] = {
        {"self deployment", [&] { ChooseDeployment(false); }, IDNO, {}, 1},
        {"empty domain", [&] { deploy->GetDomainEdit()->SetText(L""); }, IDNO, {L"请输入(H5)支付域名!"}, 0},
        {"unchecked, not going on", [&] {}, IDNO, {kCheckQuestion}, 0},
        {"unchecked, going on without a server plan",
         [&] { dataBase(0); },
         IDYES,
         {kCheckQuestion, L"请选择支付服务器规格!"},
         0},
        {"no database", [&] { pickPlan(0); }, IDYES, {kCheckQuestion, L"请选择支付数据库类型!"}, 0},
        {"complete",
         [&] {
             pickPlan(0);
             dataBase(3);
         },
         IDYES,
         {kCheckQuestion},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        deploy->Reset();
        c.setUp();
        services.messageBoxes.Clear();
        // An answer is registered for every row, also for those that should end before the
        // question; the comparison of all box texts shows whether it was asked.
        services.messageBoxes.Expect(kCheckQuestion, c.answer);
        EXPECT_EQ(deploy->Validate(), c.valid);
        EXPECT_EQ(BoxTexts(), c.messages);
    }
}

TEST_F(BrisqQualyWindowTest, SwitchingToSelfAndBackLeavesTheDomainEmptyAndTheBoxesChecked) {
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);
    // A plan is chosen first, so the period of -1 at the end proves that switching away and back
    // drops the choice.
    DeployCombo(kSpecComboOffset)->SetSelection(0);
    ChooseDeployment(false);
    EXPECT_EQ(deploy->GetDomainText(), L"");
    EXPECT_EQ(deploy->GetOptimise(), 0);
    EXPECT_FALSE(deploy->GetDomainEdit()->GetHwnd()->isEnabled());
    ChooseDeployment(true);
    EXPECT_EQ(deploy->GetDomainText(), L"");
    // Both extras come back checked after the return to the expert deployment, while the domain
    // has to be typed again.
    EXPECT_EQ(deploy->GetOptimise(), 1);
    EXPECT_EQ(deploy->GetSecurity(), 1);
    EXPECT_EQ(deploy->GetSpecificationPeriod(), -1);
    EXPECT_TRUE(deploy->GetDomainEdit()->GetHwnd()->isEnabled());
}

TEST_F(BrisqQualyWindowTest, TheDomainIsCheckedWithASignedRequestTheStandInVerifies) {
    struct Case {
        std::wstring typed;
        const wchar_t* message;
        std::string asked; // the DomainName the API verified; empty: no request
        int checked;
    };
    const Case cases[] = {
        {L"", L"请选择您想要使用的域名!\n域名可以是.com .cn .net .xyz .vip", "", 0},
        {L"bad_domain!.com", L"您输入的域名格式有误!请输入合法的域名.", "", 0},
        {L"WWW.www.Free-Shop.CN", L"恭喜您,此域名可以使用!", "free-shop.cn", 1},
        {L"www.taken.com", L"此域名已经被注册,无法使用!", "taken.com", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.typed));
        deploy->GetDomainEdit()->SetText(c.typed);
        const int acceptedBefore = domainApi.AcceptedCount();
        services.messageBoxes.Clear();
        CServerDeployPage::OnCheckDomainClick(nullptr, deploy);
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{c.message});
        EXPECT_EQ(deploy->IsDomainChecked(), c.checked);
        EXPECT_EQ(deploy->GetDomainText(), c.typed); // the edit keeps what was typed
        if (c.asked.empty()) {
            EXPECT_EQ(domainApi.AcceptedCount(), acceptedBefore);
        } else {
            EXPECT_EQ(domainApi.AcceptedCount(), acceptedBefore + 1) << domainApi.LastRefusal();
            // A copy of its own, because operator[] on a map may insert and cannot be used on a
            // const one.
            auto fields = domainApi.LastAccepted();
            EXPECT_EQ(fields["DomainName"], c.asked);
            EXPECT_EQ(fields["Action"], "CheckDomain");
            EXPECT_EQ(fields["AccessKeyId"], kAccessKeyId);
        }
    }
    // A change of the text takes the check back.
    deploy->GetDomainEdit()->SetText(L"free-shop.cn");
    CServerDeployPage::OnCheckDomainClick(nullptr, deploy);
    ASSERT_EQ(deploy->IsDomainChecked(), 1);
    // One more character is enough; the result of a check belongs to the exact text it was made
    // for.
    deploy->GetDomainEdit()->SetText(L"free-shop.cnx");
    EXPECT_EQ(deploy->IsDomainChecked(), 0);

    // A key the provider does not know: the query fails and the flag stays as it was.
    CNotifySettings::SetSmsAccessKey(L"LTAI-OTHER", L"other");
    services.messageBoxes.Clear();
    CServerDeployPage::OnCheckDomainClick(nullptr, deploy);
    EXPECT_EQ(services.messageBoxes.LastText(), L"查询域名可用性失败!");
    EXPECT_EQ(deploy->IsDomainChecked(), 0);
}

TEST_F(BrisqQualyWindowTest, ANewOrderIsSubmittedPaidAndConfirmedThroughTheWindow) {
    // Taken right after the submission and compared once the wizard has closed, when the total may
    // have grown.
    int shownBoxes = 0;
    UITestWhenShown(wizard->GetWindow(), [&] {
        EXPECT_TRUE(Visible(company->GetGroupBox()));
        EXPECT_TRUE(company->GetInputEdit(Input::Input_CompanyName)->GetHwnd()->isEnabled());
        const std::wstring typed[] = {L"示例科技有限公司", L"王五",     L"上海市徐汇区", L"310000000001",
                                      kCreditCode,         L"中国银行", L"1234567890"};
        for (int input = 0; input < 7; ++input)
            EXPECT_EQ(UITestType(company->GetInputEdit(static_cast<Input>(input)), typed[input]), 1);
        // The file dialogs use up the queued paths one by one, so this order has to match the
        // order of the button ids below: licence, front side, back side.
        const char* chosen[] = {"licence.png", "front.JPG", "back.bmp"};
        for (const char* name : chosen)
            services.fileDialogs.QueuePath(Scan(name));
        // The licence's and the front side's buttons follow their edits, the back side's precedes it.
        for (int id : {37119, 37122, 37124})
            EXPECT_EQ(UITestClick(UITestFind<CWindowsUI_Button>(company->GetGroupBox(), id)), 1);
        const std::wstring contact[] = {L"赵六", L"zhao@example.com", L"13900139000", L"上海市"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(UITestType(company->GetInputEdit(static_cast<Input>(Input::Input_ContactName + i)),
                                 contact[i]),
                      1);
        // The page changes only if its checks pass, so the visible deployment page is also the
        // proof that the typed input was accepted.
        EXPECT_EQ(UITestClick(UITestFindControl(company->GetGroupBox(), L"下一步")), 1);
        ASSERT_TRUE(Visible(deploy->GetGroupBox()));

        EXPECT_EQ(UITestType(deploy->GetDomainEdit(), L"pay.shop.cn"), 1);
        EXPECT_EQ(UITestClick(DeployControl(L"注册检查")), 1);
        EXPECT_EQ(UITestPickItem(DeployCombo(kSpecComboOffset), 0), 1);
        EXPECT_EQ(UITestPickItem(DeployCombo(kDataBaseComboOffset), 1), 1);
        EXPECT_EQ(UITestClick(DeployControl(L"下一步")), 1);
        ASSERT_TRUE(Visible(payment->GetGroupBox()));
        // The total is the sum of both packages, 999.00 + 1999.00 = 2998.00; the domain is listed
        // as a gift and adds nothing.
        EXPECT_EQ(
            payment->GetSummary()->GetText(),
            L"\r\n<Brisq支付资质代理申请>\r\n企业名称:示例科技有限公司\r\n联系人名称:赵六\r\n"
            L"联系人电话:13900139000\r\n费用:999.00\r\n\r\n<Brisq支付安心部署>\r\nH5支付域名:pay.shop.cn("
            L"赠送)"
            L"\r\n支付服务器规格:2核4G\r\nBrisq支付专属优化:是\r\nBrisq支付安全加固:是\r\n费用:1999.00\r\n"
            L"\r\n总计费用:2998.00\r\n\r\n");
        EXPECT_TRUE(Visible(PaymentButton(L"提交办理")));

        services.messageBoxes.Expect(kSubmitQuestion, IDYES);
        EXPECT_EQ(UITestClick(PaymentButton(L"提交办理")), 1); // returns once the loading window closed
        shownBoxes = static_cast<int>(services.messageBoxes.GetShown().size());
        EXPECT_EQ(payment->IsPaymentPending(), 1);
        ASSERT_NE(Browser(), nullptr);
        // With the order placed, the page offers cancelling but no second submission and no way
        // back to the inputs.
        EXPECT_TRUE(Visible(PaymentButton(L"取消订单")));
        EXPECT_FALSE(Visible(PaymentButton(L"提交办理")));
        EXPECT_FALSE(Visible(PaymentButton(L"上一步")));

        // The pay page answers, once paid; the timer's next tick notices.
        env.OnTimer();
        EXPECT_FALSE(Visible(PaymentButton(L"任务确认")));
        Browser()->SetScriptFunction(L"GetTradeStatus",
                                     [](const std::vector<std::wstring>& args, std::wstring& result) {
                                         EXPECT_TRUE(args.empty());
                                         result = L"TRADE_SUCCESS";
                                         return true;
                                     });
        // The same tick handler now gets TRADE_SUCCESS, which ends the pending state and swaps
        // cancelling for confirming.
        env.OnTimer();
        EXPECT_TRUE(Visible(PaymentButton(L"任务确认")));
        EXPECT_FALSE(Visible(PaymentButton(L"取消订单")));
        EXPECT_EQ(payment->IsPaymentPending(), 0);
        // The steps do not close the wizard themselves. Confirming has to do it, or the Show below
        // would not return.
        EXPECT_EQ(UITestClick(PaymentButton(L"任务确认")), 1);
    });
    EXPECT_EQ(wizard->Show(), 1);
    EXPECT_EQ(shownBoxes, 2); // the domain check and the question, nothing about a failure
    EXPECT_EQ(BoxTexts()[0], L"恭喜您,此域名可以使用!");

    // The scans are on the file server under their names, the extension lower-cased.
    const std::filesystem::path folder = fileRoot.Path() / "qualy" / std::to_string(accountId);
    EXPECT_EQ(ReadFileBytes(folder / "CompanyLicenseImage.png"), "PNG licence bytes");
    EXPECT_EQ(ReadFileBytes(folder / "CompanyOwner1Image.jpg"), "JPEG front side");
    EXPECT_EQ(ReadFileBytes(folder / "CompanyOwner2Image.bmp"), "BM back side");

    // Later requests overwrite earlier ones of the same command, so what is checked below is the
    // last request of each kind.
    std::map<int, std::map<std::wstring, std::wstring>> last;
    for (const auto& request : cloud.Received())
        last[request.command] = request.fields;
    EXPECT_EQ(last[111][L"UpdateDataName"], kCreditCode);
    EXPECT_EQ(last[111][L"UpdateDataType"], L"QualyTaskImage");
    // The image paths in the order use backslashes, while the same files are found under qualy and
    // the account number in the file server's folder.
    const std::wstring prefix = L"qualy\\" + std::to_wstring(accountId) + L"\\";
    EXPECT_EQ(last[112][L"CompanyLicenseImage"], prefix + L"CompanyLicenseImage.png");
    EXPECT_EQ(last[112][L"CompanyOwner2Image"], prefix + L"CompanyOwner2Image.bmp");
    EXPECT_EQ(last[112][L"CompanyCreditCode"], kCreditCode);
    EXPECT_EQ(last[112][L"ServicePackageKey"], L"PAYQUALY");
    EXPECT_EQ(last[114][L"DeployServerDomain"], L"pay.shop.cn");
    EXPECT_EQ(last[114][L"DeployServerDataBase"], L"1");
    EXPECT_EQ(last[114][L"ServicePackageKey"], L"DEPLOY_12M_01L");
    // Status 2 marks an order as awaiting payment. It is sent once for both orders, with their
    // numbers joined by "#".
    EXPECT_EQ(last[115][L"UpdateTaskStatus"], L"2");
    std::vector<std::wstring> numbers;
    SplitText(last[115][L"TaskOrderNoList"], L"#", numbers);
    ASSERT_EQ(numbers.size(), 2u);

    // The pay page got the order's address; closing emptied the pages and freed the lists.
    ASSERT_NE(Browser(), nullptr);
    // The address is percent-encoded, with %23 for "#" and %2C for ",". Products, quantities and
    // order numbers are parallel lists, the qualification first and the deployment second.
    EXPECT_EQ(Browser()->navigations.back(),
              L"https://www.brisqpay.com/productpay.csp?MerchantID=OPM0001&TradeProduct=OPP0001%2COPP0002"
              L"&TradeQuantity=1%2C1&TradeGuestMobile=13800138000&TradeCustomParam=ZYK%23BRISQPAY_QUALY%23" +
                  std::to_wstring(accountId) + L"%23" + numbers[0] + L"%2C" + numbers[1] + L"%23zyk");
    EXPECT_EQ(company->GetInputText(Input::Input_CompanyName), L"");
    int status = -1;
    // A result of 0 means that the wizard holds no order any more, so the status it was given is
    // not looked at.
    EXPECT_EQ(wizard->GetOrderStatus(status), 0);
}

TEST_F(BrisqQualyWindowTest, EachFailingStepEndsTheJobWithItsNumber) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        int failedStep;
        const wchar_t* lastStep; // what the loading window showed last
        int progress;
    };
    // The job has five steps of 20 percent each, and the bar stops at the step that failed: step 4
    // at 80, step 5 at 100. Step 1 is covered twice, once without an upload server and once with a
    // scan that is gone.
    const Case cases[] = {
        {"no file server", [&] { FailCommand(111, 13); }, 1, L"上传资质申请数据.", 20},
        {"a scan gone since it was chosen", [&] { std::filesystem::remove(scans / "back.bmp"); }, 1,
         L"上传资质申请数据.", 20},
        {"qualification order refused", [&] { FailCommand(112, 13); }, 2, L"创建资质申请任务.", 40},
        {"deployment order refused", [&] { FailCommand(114, 13); }, 4, L"创建服务部署任务.", 80},
        {"status refused", [&] { FailCommand(115, 13); }, 5, L"确认订单任务状态.", 100},
    };
    // Orders made before a failure stay on the cloud: the wizard is synchronised once, before them.
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for every row because one of them deletes it.
        WriteFile(scans / "back.bmp", "BM back side");
        FillCompanyPage();
        ChooseExpertDeployment();
        // Resets the page and brings the submit button back, which the previous row's failure had
        // hidden.
        OpenPaymentPage(false);
        cloud.ClearReceived();
        // The fault is set after the pages are filled and the received requests cleared, so it
        // hits the submission and nothing before it.
        c.fault();
        EXPECT_EQ(Submit(), L"数据提交过程中发生错误,请重新操作!FailedStep=" + std::to_wstring(c.failedStep));
        StopFailing();
        // The loading window has closed by now, but its controls keep their last state, which
        // tells how far the job got.
        CWindowsUI_Window* load = payment->GetLoadWindow()->GetWindow();
        EXPECT_EQ(UITestGetText(UITestFindControl(load, 37403)), L"正在提交您的需求");
        EXPECT_EQ(UITestGetText(UITestFindControl(load, 37405)), c.lastStep);
        EXPECT_EQ(UITestFind<CWindowsUI_Progress>(load, 37404)->GetPos(), c.progress);
        EXPECT_FALSE(payment->GetLoadWindow()->IsBusy());
        EXPECT_EQ(payment->IsPaymentPending(), 0);
        // The page stays as it was: no way back, no second submission.
        EXPECT_FALSE(Visible(PaymentButton(L"上一步")));
        EXPECT_FALSE(Visible(PaymentButton(L"提交办理")));
        // The scans are uploaded before any order is made, so a failure there must leave no order
        // on the cloud.
        if (c.failedStep == 1) {
            EXPECT_EQ(cloud.ReceivedCount(112), 0);
            EXPECT_EQ(cloud.ReceivedCount(114), 0);
        }
    }
}

TEST_F(BrisqQualyWindowTest, SelfDeploymentOrdersOnlyTheQualificationOnThePayPage) {
    ASSERT_EQ(wizard->SyncTaskInfo(), 1);
    FillCompanyPage();
    ChooseDeployment(false);
    OpenPaymentPage(false);
    const std::wstring summary = payment->GetSummary()->GetText();
    EXPECT_EQ(summary.find(L"<Brisq支付安心部署>"), std::wstring::npos);
    // The self-deployment costs 0.00, so the total is the price of the qualification alone.
    EXPECT_NE(summary.find(L"总计费用:999.00"), std::wstring::npos);
    EXPECT_EQ(payment->GetDeployPackageKey(), L"DEPLOY_SELF");
    EXPECT_EQ(Submit(), L"");
    std::map<std::wstring, std::wstring> deployOrder;
    std::wstring qualyNumber;
    // The deployment order is still created on the cloud, even though it is left out of the
    // summary and the pay page.
    for (const auto& request : cloud.Received()) {
        if (request.command == 114)
            deployOrder = request.fields;
    }
    // Without an expert deployment the fields are still sent, with the word NULL for the domain
    // and 0 for the database.
    EXPECT_EQ(deployOrder[L"DeployServerDomain"], L"NULL");
    EXPECT_EQ(deployOrder[L"DeployServerDataBase"], L"0");
    EXPECT_EQ(deployOrder[L"ServicePackageKey"], L"DEPLOY_SELF");
    // One product, one quantity and one order number: the free deployment must not appear in any
    // of the three lists.
    EXPECT_EQ(
        Browser()->navigations.back(),
        L"https://www.brisqpay.com/productpay.csp?MerchantID=OPM0001&TradeProduct=OPP0001&TradeQuantity=1"
        L"&TradeGuestMobile=13800138000&TradeCustomParam=ZYK%23BRISQPAY_QUALY%23" +
            std::to_wstring(accountId) + L"%23" + payment->GetQualyTaskOrderNo() + L"%23zyk");
}

TEST_F(BrisqQualyWindowTest, PayPageAddressEncodesEveryValueAndFillsThePlaceholdersOnce) {
    // No item counts: empty lists and nothing between the two "#".
    OpenPaymentPage();
    // With no order loaded, the two encoded "#" stand directly next to each other where the order
    // numbers would be.
    EXPECT_EQ(payment->BuildPayPageAddress(),
              L"https://www.brisqpay.com/productpay.csp?MerchantID=&TradeProduct=&TradeQuantity="
              L"&TradeGuestMobile=13800138000&TradeCustomParam=ZYK%23BRISQPAY_QUALY%23" +
                  std::to_wstring(accountId) + L"%23%23zyk");
    // Values that look like placeholders or query syntax stay values.
    wizard->ResetPages();
    SeedQualyOrder(L"TO#9", 2, 901, L"公司");
    OpenPaymentPage();
    // The package's pay page ids as an operator could set them.
    TessmorServer_ServicePackageInfo* odd = nullptr;
    // The pointer leads into the wizard's own package list, so the changes below take effect in
    // the next address. They come after the synchronisation, which fetches the packages.
    ASSERT_EQ(wizard->FindServicePackage(L"PAYQUALY", odd), 1);
    // The value contains the name of another placeholder. If the placeholders were filled one
    // after another over the whole text, "@TradeQuantity" inside it would turn into 1; the
    // expected address keeps it and encodes just "&" and "=".
    wcscpy(odd->ServicePackagePayMerchantID, L"M@TradeQuantity&x=1");
    wcscpy(odd->ServicePackagePayProductID, L"P 1/2");
    EXPECT_EQ(
        payment->BuildPayPageAddress(),
        L"https://www.brisqpay.com/productpay.csp?MerchantID=M@TradeQuantity%26x%3D1&TradeProduct=P%201%2F2"
        L"&TradeQuantity=1&TradeGuestMobile=13800138000&TradeCustomParam=ZYK%23BRISQPAY_QUALY%23" +
            std::to_wstring(accountId) + L"%23TO%239%23zyk");
}

TEST_F(BrisqQualyWindowTest, ThePaymentPageOffersWhatTheOrderStatusAllows) {
    struct Case {
        int status; // of the first order; -1: none
        bool summary;
        std::vector<std::wstring> buttons; // shown besides "上一步"
    };
    // The row without an order has to be first, because the seeded order stays on the cloud for
    // the rest. A cancelled order, status 0, can be submitted again; statuses 1 and 5 offer
    // nothing but the way back.
    const Case cases[] = {
        {-1, true, {L"提交办理"}},
        {0, true, {L"提交办理"}},
        {1, false, {}},
        {2, true, {L"立即支付", L"取消订单"}},
        {3, true, {L"验收完成", L"取消订单"}},
        {4, true, {L"验收完成", L"取消订单"}},
        {5, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The same number is written each time, so there is one order whose status changes and not
        // a growing list.
        if (c.status >= 0)
            SeedQualyOrder(L"TO-S1", c.status, 951, L"公司");
        wizard->ResetPages();
        OpenPaymentPage();
        EXPECT_EQ(Visible(payment->GetSummary()), c.summary);
        std::vector<std::wstring> shown;
        // The captions are tried in the order in which the table lists them, as the two lists are
        // compared element by element.
        for (const wchar_t* caption : {L"提交办理", L"立即支付", L"验收完成", L"任务确认", L"取消订单"}) {
            if (Visible(PaymentButton(caption)))
                shown.push_back(caption);
        }
        EXPECT_EQ(shown, c.buttons);
        EXPECT_TRUE(Visible(PaymentButton(L"上一步")));
    }
}

TEST_F(BrisqQualyWindowTest, AnOrderAwaitingPaymentReopensWithPayAndTheSamePage) {
    SeedQualyOrder(L"TO-P1", 2, 801, L"公司");
    SeedDeployOrder(L"TO-P2", 2, 802, L"DEPLOY_12M_01L");
    OpenPaymentPage();
    EXPECT_TRUE(Visible(PaymentButton(L"立即支付")));
    EXPECT_TRUE(Visible(PaymentButton(L"取消订单")));
    EXPECT_FALSE(Visible(PaymentButton(L"提交办理")));
    // The page takes over the existing order number, so paying later does not create a second
    // order.
    EXPECT_EQ(payment->GetQualyTaskOrderNo(), L"TO-P1");
    EXPECT_EQ(payment->GetDeployPackageKey(), L"DEPLOY_12M_01L");
    EXPECT_EQ(UITestClick(PaymentButton(L"立即支付")), 0); // the wizard is not shown: through its handler
    CQualyPaymentPage::OnPayClick(nullptr, payment);
    EXPECT_FALSE(payment->GetLoadWindow()->IsBusy());
    // The address carries the two seeded numbers, in the same form as after a fresh submission.
    EXPECT_EQ(Browser()->navigations.back(),
              L"https://www.brisqpay.com/productpay.csp?MerchantID=OPM0001&TradeProduct=OPP0001%2COPP0002"
              L"&TradeQuantity=1%2C1&TradeGuestMobile=13800138000&TradeCustomParam=ZYK%23BRISQPAY_QUALY%23" +
                  std::to_wstring(accountId) + L"%23TO-P1%2CTO-P2%23zyk");
    EXPECT_EQ(payment->IsPaymentPending(), 1);
    // Closing the wizard stops the asking.
    wizard->ResetPages();
    // The number of script calls is taken after the reset; if the tick adds none, the page no
    // longer asks for the trade status.
    const size_t calls = Browser()->calls.size();
    env.OnTimer();
    EXPECT_EQ(Browser()->calls.size(), calls);
}

TEST_F(BrisqQualyWindowTest, AcceptAndAbandonSendTheirStatus) {
    struct Case {
        const wchar_t* button;
        const wchar_t* question;
        int answer;
        int fault;
        const wchar_t* message; // null: nothing after the question
        const wchar_t* status;  // sent, or null
    };
    const wchar_t* accept = L"您正在选择验收完成此任务订单!\n这将导致此任务订单的工作内容完成并结束!"
                            L"\n您确定要验收完成此任务订单吗?";
    const wchar_t* abandon = L"您正在选择放弃此任务订单!\n这将导致此任务订单的工作内容会被放弃!\n"
                             L"您已支付此任务订单的费用也将不会退还!\n您确定要取消此任务订单吗?";
    // A fault of 13 makes the cloud refuse the status update. The status is still expected in the
    // request, since the refusal comes after it was sent; with the answer "no" nothing may be
    // sent.
    const Case cases[] = {
        {L"验收完成", accept, IDNO, 0, nullptr, nullptr},
        {L"验收完成", accept, IDYES, 0, L"操作成功,任务订单已经被验收完成!", L"5"},
        {L"验收完成", accept, IDYES, 13, L"验收完成任务订单操作失败!", L"5"},
        {L"取消订单", abandon, IDYES, 0, L"操作成功,任务订单已经被放弃!", L"0"},
        {L"取消订单", abandon, IDYES, 13, L"放弃任务订单操作失败!", L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.button) + " " + std::to_string(c.answer) + " " + std::to_string(c.fault));
        // Both orders are written again for every row, because an accepted or abandoned order
        // would start the next row with the wrong status.
        SeedQualyOrder(L"TO-W1", 3, 911, L"公司");
        SeedDeployOrder(L"TO-W2", 4, 912, L"DEPLOY_12M_01L");
        wizard->ResetPages();
        OpenPaymentPage();
        EXPECT_TRUE(Visible(PaymentButton(L"验收完成")));
        EXPECT_NE(payment->GetSummary()->GetText().find(L"☆当前状态:正在处理"), std::wstring::npos);
        cloud.ClearReceived();
        // Set after the page was opened, so that the synchronisation does not meet the fault.
        if (c.fault)
            FailCommand(115, c.fault);
        services.messageBoxes.Clear();
        services.messageBoxes.Expect(c.question, c.answer);
        if (std::wstring(c.button) == L"验收完成")
            CQualyPaymentPage::OnAcceptClick(nullptr, payment);
        else
            CQualyPaymentPage::OnAbandonClick(nullptr, payment);
        StopFailing();
        const auto texts = BoxTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0], c.question);
        if (c.message == nullptr) {
            EXPECT_EQ(texts.size(), 1u);
        } else {
            ASSERT_EQ(texts.size(), 2u);
            EXPECT_EQ(texts[1].rfind(c.message, 0), 0u) << WideToUtf8(texts[1]);
            if (c.fault) {
                // The message has to be longer than its fixed beginning, which shows that a reason
                // was added without tying the test to its wording.
                EXPECT_GT(texts[1].size(), std::wstring(c.message).size()); // with the cloud's reason
            }
        }
        auto received = cloud.Received();
        if (c.status == nullptr) {
            EXPECT_EQ(cloud.ReceivedCount(115), 0);
        } else {
            // Accepting or abandoning sends one request for both orders together and does not
            // synchronise again.
            ASSERT_EQ(received.size(), 1u);
            EXPECT_EQ(received[0].fields[L"TaskOrderNoList"], L"TO-W1#TO-W2");
            EXPECT_EQ(received[0].fields[L"UpdateTaskStatus"], c.status);
        }
    }
}

TEST_F(BrisqQualyWindowTest, OpeningSynchronisesEachTimeAndAFailedSyncShowsOnlyItsMessage) {
    // A window that was never initialised reports 0, while a wizard that was built but cannot
    // synchronise reports 1 below.
    CBrisqQualyWindow unbuilt;
    EXPECT_EQ(unbuilt.Show(), 0);

    FailCommand(116, 13);
    // No closing steps are queued here. Show can return only because the wizard does not open
    // after the failed synchronisation.
    EXPECT_EQ(wizard->Show(), 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"同步订单任务信息失败!"});
    StopFailing();

    // The packages cannot be had: said with the reason, and the wizard opens all the same.
    FailCommand(105, 13);
    services.messageBoxes.Clear();
    UITestWhenShown(wizard->GetWindow(), [&] {
        EXPECT_TRUE(company->GetInputEdit(Input::Input_CompanyName)->GetHwnd()->isEnabled());
        UITestCloseWindow(wizard->GetWindow());
    });
    // Unlike the failed order list, missing packages do not keep the wizard closed, so this
    // showing needs the closing steps above.
    EXPECT_EQ(wizard->Show(), 1);
    StopFailing();
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind(L"获取服务套餐信息失败!", 0), 0u);
    EXPECT_GT(BoxTexts()[0].size(), std::wstring(L"获取服务套餐信息失败!").size());

    // From the hub's button; each opening asks again.
    cloud.ClearReceived();
    // The hub's button opens the wizard as a nested modal window, so its closing is queued by
    // title before the hub is shown and the button clicked.
    UITestWhenModalWindow(L"Brisq支付专家服务",
                          [&](CWindowsUI_Window* window) { UITestCloseWindow(window); });
    UITestWhenShown(hub.GetWindow(), [&] {
        EXPECT_EQ(UITestClick(UITestFindControl(hub.GetWindow(), L"一键办理")), 1);
        UITestCloseWindow(hub.GetWindow());
    });
    EXPECT_EQ(hub.Show(), 1);
    UITestWhenShown(wizard->GetWindow(), [&] { UITestCloseWindow(wizard->GetWindow()); });
    EXPECT_EQ(wizard->Show(), 1);
    // Two openings, one from the hub and one directly, each fetch the packages and the order list
    // once.
    EXPECT_EQ(cloud.ReceivedCount(105), 2);
    EXPECT_EQ(cloud.ReceivedCount(116), 2);
}

TEST_F(BrisqQualyWindowTest, TeardownTakesTheStatusCallbackOut) {
    int index = 0;
    DELEGATECALLBACKCTRL_ITEM* item = nullptr;
    ASSERT_EQ(env.m_CallBackList->FindByName(CQualyPaymentPage::kTimerName, index, item), 1);
    // The entry keeps the payment page's address as a plain number. If it outlived the page, the
    // next timer tick would call into a deleted object.
    EXPECT_EQ(item->context, reinterpret_cast<uintptr_t>(payment));
    // TearDown calls Uninit once more, so the hub has to accept a second call.
    hub.Uninit(); // deletes the wizard
    EXPECT_EQ(env.m_CallBackList->FindByName(CQualyPaymentPage::kTimerName, index, item), 0);
    EXPECT_EQ(env.m_CallBackList->GetCount(), 0);
    env.OnTimer(); // nothing left to call
}
