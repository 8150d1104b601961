#include "windows/merchant/MerchantWindow.h"

#include "foundation/HashHelpers.h"
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/MerchantInfo.h"
#include "protocol/NetProtocol_TessmorServer.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_Label.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

const wchar_t* const kKeyQuestion = L"监测到您正在修改商户秘钥,如果修改了此秘钥:\n"
                                    L" 您还需要手工对支付宝网站中对应的商户秘钥进行同步,\n"
                                    L" 假如您正在使用HTTP交易联动,还需要同步修改联动验签秘钥.\n"
                                    L" 您确定要继续修改此商户秘钥吗?";

struct KeyPair {
    std::wstring publicPem, privatePem;
};

const KeyPair& TestKeys() {
    static KeyPair keys = [] {
        KeyPair made;
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, made.publicPem, made.privatePem, maxPlain);
        return made;
    }();
    return keys;
}

class MerchantWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        window.Uninit();
        CWindowFixture::TearDown();
    }

    // Runs the steps inside the window's modal loop, then closes it.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    template <class T> T* Control(int id) { return UITestFind<T>(window.GetWindow(), id); }
    CWindowsUI_ListBox* List() { return Control<CWindowsUI_ListBox>(6005); }
    CWindowsUI_TextEdit* Edit(int id) { return Control<CWindowsUI_TextEdit>(id); }
    CWindowsUI_TextArea* Desc() { return Control<CWindowsUI_TextArea>(6009); }
    CWindowsUI_TextEdit* KeyField() { return Edit(6021); }
    CWindowsUI_Button* Button(const wchar_t* text) {
        return UITestFind<CWindowsUI_Button>(window.GetWindow(), text);
    }

    // Types a complete, valid merchant.
    void TypeMerchant(const std::wstring& name) {
        UITestType(Edit(6007), name);
        UITestType(Desc(), L"网上商店");
        UITestPickItem(Control<CWindowsUI_ComboBox>(6011), 1);
        UITestType(Edit(6013), L"021-5555");
        UITestType(Edit(6015), L"shop@example.com");
        UITestType(Edit(6017), L"上海市浦东新区");
        UITestType(Edit(6019), L"91310000MA1");
    }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }

    CMerchantWindow window;
};

TEST_F(MerchantWindowTest, ControlsFollowTheTable) {
    CWindowsUI_Window* w = window.GetWindow();
    EXPECT_EQ(w->GetState().caption, L"设置商户信息");
    EXPECT_EQ(w->GetState().width, 600);
    EXPECT_EQ(w->GetState().height, 550);
    EXPECT_EQ(w->GetParent(), mainWindow.GetWindow());
    EXPECT_EQ(Control<CWindowsUI_Label>(6003)->GetText(), L"设置您商户的基本信息");
    EXPECT_EQ(Edit(6007)->GetMaxLength(), 40);
    EXPECT_EQ(Desc()->GetMaxLength(), 190);
    EXPECT_EQ(Edit(6017)->GetMaxLength(), 190);
    EXPECT_EQ(UITestGetRows(Control<CWindowsUI_ComboBox>(6011)).size(), 4u);
    EXPECT_EQ(UITestGetText(Control<CWindowsUI_Button>(6027)), L"删除商户");
    CMerchantWindow unbuilt;
    EXPECT_EQ(unbuilt.Show(), 0);
}

// The eight checks run in order; the first failure is the one shown, and nothing is sent.
TEST_F(MerchantWindowTest, ChecksRefuseInOrderWithTheFieldsMessage) {
    struct Case {
        int field;
        std::wstring text;
        std::wstring message;
    };
    const std::vector<Case> cases = {
        {6007, L"", L"请输入商户名称!"},
        {6007, L"my SeLect shop", L"商户名称不允许使用关键字:select"},
        {6007, L"商店\U0001F600", L"商户名称不允许使用字符:\U0001F600"},
        {6009, L"", L"请输入商户描述!"},
        {6009, L"update now", L"商户描述不允许使用关键字:update"},
        {6013, L"", L"请输入商户电话!"},
        {6013, L"+86-21-5555", L"请输入正确的商户电话!"},
        {6013, L"021 5555", L"请输入正确的商户电话!"},
        {6015, L"", L"请输入商户邮箱!"},
        {6015, L"shop.example.com", L"请输入正确的邮箱地址!"},
        {6017, L"", L"请输入商户地址!"},
        {6017, L"1号(东门)", L"商户地址不允许使用关键字:("},
        {6019, L"", L"请输入信用代码!"},
        {6019, L"xp_1", L"信用代码不允许使用关键字:xp_"},
        {0, L"", L"请先生成商户公钥!"},
    };
    const int before = Requests();
    const int adds = Requests(10);
    WhileShown([&] {
        for (const Case& c : cases) {
            TypeMerchant(L"甲商户");
            if (c.field == 6009)
                Desc()->SetText(c.text);
            else if (c.field != 0)
                Edit(c.field)->SetText(c.text);
            services.messageBoxes.Clear();
            UITestClick(Button(L"添加商户"));
            EXPECT_EQ(LastBox(), c.message) << WideToUtf8(c.text);
            EXPECT_EQ(services.messageBoxes.GetShown().size(), 1u);
        }
    });
    EXPECT_EQ(Requests(10), adds);
    EXPECT_EQ(Requests() - before, 1) << "only the list was loaded";
}

// Add, modify and delete reach the cloud with the typed fields and the generated keys; the list
// follows each.
TEST_F(MerchantWindowTest, AddModifyDeleteReachTheCloud) {
    std::wstring merchantID;
    WhileShown([&] {
        TypeMerchant(L"新商户");
        UITestClick(Button(L"生成"));
        const std::wstring fingerprint = UITestGetText(KeyField());
        EXPECT_EQ(fingerprint.size(), 32u);
        UITestClick(Button(L"添加商户"));
        EXPECT_EQ(LastBox(), L"商户信息添加成功");
        ASSERT_EQ(UITestGetRows(List()).size(), 1u);
        EXPECT_EQ(UITestGetText(List()), L"新商户") << "the new merchant is selected";

        CMerchantInfo* merchant = nullptr;
        ASSERT_EQ(manage.FindMerchantByName(L"新商户", merchant), 1);
        merchantID = merchant->GetMerchantID();
        std::map<std::wstring, std::wstring> fields;
        ASSERT_EQ(cloud.GetRecord(L"Merchant", merchantID, fields), 1);
        EXPECT_EQ(fields[L"MerchantType"], L"个体工商业主");
        EXPECT_EQ(fields[L"MerchantPhone"], L"021-5555");
        EXPECT_EQ(fields[L"MerchantAddress"], L"上海市浦东新区");
        EXPECT_EQ(Md5TextHex(fields[L"MerchantPublicKey"]), fingerprint);
        EXPECT_NE(fields[L"MerchantPrivateKey"].find(L"BEGIN RSA PRIVATE KEY"), std::wstring::npos);
        const std::wstring storedPrivate = fields[L"MerchantPrivateKey"];

        // The pair went with the add: a modify now keeps the stored keys and asks no key question.
        UITestType(Edit(6007), L"改名商户");
        services.messageBoxes.Expect(L"您确定要修改该商户吗?", IDYES);
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(LastBox(), L"商户信息修改成功");
        EXPECT_EQ(UITestGetRows(List())[0][0], L"改名商户");
        fields.clear();
        cloud.GetRecord(L"Merchant", merchantID, fields);
        EXPECT_EQ(fields[L"MerchantName"], L"改名商户");
        EXPECT_EQ(fields[L"MerchantPrivateKey"], storedPrivate);
        for (const auto& shown : services.messageBoxes.GetShown())
            EXPECT_NE(shown.text, kKeyQuestion);

        UITestPickItem(List(), 0);
        services.messageBoxes.Expect(L"您确定要删除该商户吗?", IDYES);
        UITestClick(Button(L"删除商户"));
        EXPECT_EQ(LastBox(), L"商户删除成功!");
        EXPECT_TRUE(UITestGetRows(List()).empty());
        EXPECT_EQ(UITestGetText(Edit(6007)), L"");
    });
    EXPECT_EQ(cloud.RecordCount(L"Merchant"), 0);
    EXPECT_EQ(Requests(11), 1);
    EXPECT_EQ(Requests(12), 1);
}

TEST_F(MerchantWindowTest, RefusedDeleteKeepsTheRowAndNoKeepsEverything) {
    SeedMerchant(L"甲商户");
    WhileShown([&] {
        UITestPickItem(List(), 0);
        services.messageBoxes.Expect(L"您确定要删除该商户吗?", IDNO);
        UITestClick(Button(L"删除商户"));
        EXPECT_EQ(Requests(12), 0);

        FailCommand(12, 26);
        services.messageBoxes.Expect(L"您确定要删除该商户吗?", IDYES);
        UITestClick(Button(L"删除商户"));
        EXPECT_EQ(LastBox(), L"商户删除失败!" + CNetProtocol_TessmorServer::GetResultText(26));
        EXPECT_EQ(UITestGetRows(List()).size(), 1u);
        EXPECT_EQ(UITestGetText(Edit(6007)), L"甲商户");
    });
}

TEST_F(MerchantWindowTest, NoSelectionAsksForOneAndTenMerchantsAreTheLimit) {
    for (int i = 0; i < 10; ++i)
        SeedMerchant(L"商户" + std::to_wstring(i));
    const int adds = Requests(10);
    WhileShown([&] {
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(LastBox(), L"请选择要修改的商户!");
        UITestClick(Button(L"删除商户"));
        EXPECT_EQ(LastBox(), L"请选择要删除的商户!");
        UITestClick(Button(L"导出"));
        EXPECT_EQ(LastBox(), L"请选择要导出公钥的商户!\n如果您正在添加商户,请先完成商户添加操作!");

        TypeMerchant(L"第十一个");
        UITestClick(Button(L"生成"));
        UITestClick(Button(L"添加商户"));
        EXPECT_EQ(LastBox(), L"创建的商户数量已达到上限");
    });
    EXPECT_EQ(Requests(10), adds);
    EXPECT_EQ(cloud.RecordCount(L"Merchant"), 10);
}

// A new pair offered to a modify asks first; No puts the stored fingerprint back and drops the
// pair, so the next modify keeps the stored keys. Yes sends the new pair once.
TEST_F(MerchantWindowTest, KeyQuestionAndFingerprints) {
    const std::wstring id = SeedMerchant(L"甲商户", TestKeys().privatePem, TestKeys().publicPem);
    SeedMerchant(L"无钥商户", L"", L"");
    WhileShown([&] {
        UITestPickItem(List(), 1);
        EXPECT_EQ(UITestGetText(KeyField()), L"(获取失败)");
        UITestPickItem(List(), 0);
        const std::wstring stored = Md5TextHex(TestKeys().publicPem);
        EXPECT_EQ(UITestGetText(KeyField()), stored);

        UITestClick(Button(L"生成"));
        EXPECT_NE(UITestGetText(KeyField()), stored);
        services.messageBoxes.Expect(kKeyQuestion, IDNO);
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(UITestGetText(KeyField()), stored);
        EXPECT_EQ(Requests(11), 0);

        services.messageBoxes.Expect(L"您确定要修改该商户吗?", IDYES);
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(LastBox(), L"商户信息修改成功") << "no key question without a new pair";

        EXPECT_EQ(UITestGetText(List()), L"") << "nothing stays selected after a modify";
        UITestPickItem(List(), 0);
        UITestClick(Button(L"生成"));
        const std::wstring fresh = UITestGetText(KeyField());
        services.messageBoxes.Expect(kKeyQuestion, IDYES);
        services.messageBoxes.Expect(L"您确定要修改该商户吗?", IDYES);
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(LastBox(), L"商户信息修改成功");
        std::map<std::wstring, std::wstring> fields;
        cloud.GetRecord(L"Merchant", id, fields);
        EXPECT_EQ(Md5TextHex(fields[L"MerchantPublicKey"]), fresh);

        // The pair was used: another merchant's modify does not get it.
        UITestPickItem(List(), 1);
        services.messageBoxes.Clear();
        services.messageBoxes.Expect(L"您确定要修改该商户吗?", IDYES);
        UITestClick(Button(L"修改商户"));
        EXPECT_EQ(LastBox(), L"商户信息修改失败!商户私钥数据加载失败!请重试");
        for (const auto& shown : services.messageBoxes.GetShown())
            EXPECT_NE(shown.text, kKeyQuestion);
    });
    EXPECT_EQ(Requests(11), 2);
}

TEST_F(MerchantWindowTest, ExportWritesPemFilesAndThePrivateKeyOnlyWhenConfirmed) {
    SeedMerchant(L"甲商户", TestKeys().privatePem, TestKeys().publicPem);
    const auto publicPath = MerchantTestPath("merchant", ".pem");
    const auto privatePath = MerchantTestPath("merchant", ".pvm");
    const auto refusedPath = MerchantTestPath("merchant-no", ".pvm");
    const auto upperPath = MerchantTestPath("merchant", ".PEM");
    WhileShown([&] {
        UITestPickItem(List(), 0);
        auto exportTo = [&](const std::filesystem::path& path, int answer) {
            services.fileDialogs.QueuePath(Utf8ToWide(path.string()));
            services.messageBoxes.Clear();
            services.messageBoxes.Expect(L"导出的商户私钥文件未加密", answer, UITextMatch::Prefix);
            UITestClick(Button(L"导出"));
        };
        exportTo(publicPath, IDNO);
        EXPECT_EQ(LastBox(), L"商户公钥导出成功!");
        exportTo(refusedPath, IDNO);
        EXPECT_EQ(services.messageBoxes.GetShown().size(), 1u);
        exportTo(privatePath, IDYES);
        EXPECT_EQ(LastBox(), L"商户私钥导出成功!");
        exportTo(upperPath, IDYES);
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
    });
    const std::string publicPem = ReadFileBytes(publicPath);
    EXPECT_EQ(publicPem.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    const std::string privatePem = ReadFileBytes(privatePath);
    EXPECT_EQ(privatePem.rfind("-----BEGIN PRIVATE KEY-----\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(refusedPath));
    EXPECT_FALSE(std::filesystem::exists(upperPath));
    struct stat info {};
    ASSERT_EQ(stat(privatePath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The files hold what openssl reads as the merchant's key.
    int status = -1;
    const std::string modulus =
        RunProgram({"openssl", "rsa", "-pubin", "-in", publicPath.string(), "-noout", "-modulus"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RunProgram({"openssl", "rsa", "-in", privatePath.string(), "-noout", "-modulus"}, status),
              modulus);
    const auto asked = services.fileDialogs.GetAsked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].title, L"保存商户公钥");
    EXPECT_EQ(asked[0].filter, L"商户公钥(*.pem)|*.pem|商户私钥(*.pvm)|*.pvm");
}

// While the payment service runs the notice replaces the buttons that change merchants; selecting
// and exporting stay.
TEST_F(MerchantWindowTest, ServiceLockHidesTheChangingButtons) {
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    objects.m_pTessmorService = &settings.service;
    SeedMerchant(L"甲商户");
    WhileShown([&] {
        EXPECT_EQ(UITestClick(Button(L"添加商户")), 0);
        EXPECT_EQ(UITestClick(Button(L"修改商户")), 0);
        EXPECT_EQ(UITestClick(Button(L"删除商户")), 0);
        EXPECT_EQ(UITestClick(Button(L"生成")), 0);
        EXPECT_TRUE(Control<CWindowsUI_Label>(6024)->GetHwnd()->isVisible());
        EXPECT_EQ(UITestPickItem(List(), 0), 1);
        EXPECT_EQ(UITestGetText(Edit(6007)), L"甲商户");
        EXPECT_EQ(UITestClick(Button(L"导出")), 1);
    });
    objects.m_pTessmorService = nullptr;
    WhileShown([&] {
        EXPECT_FALSE(Control<CWindowsUI_Label>(6024)->GetHwnd()->isVisible());
        EXPECT_TRUE(Button(L"添加商户")->GetHwnd()->isVisible());
    });
}

} // namespace
