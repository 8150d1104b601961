/*
 * Drives the payment channel window through its real controls and compares the message boxes, the
 * requests sent and the records kept by the fixture's cloud. A test seeds merchants, passes its
 * steps to WhileShown, picks a merchant, fills in a page and presses its save button. In the
 * fixture's counts, request 21 is a channel read and request 20 a channel save. Channel and
 * SignKeyParts then look at what was stored, under method 1 for Alipay, 2 for WeChat Pay and 3 for
 * PayPal. Key and certificate files come from the shared merchant support helpers.
 */
#include "windows/merchant/PayChannelWindow.h"

#include "foundation/EncodingHelpers.h"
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
#include "ui/WindowsUI_OptionButton.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/AliPaySetPage.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct MerchantKeys {
    std::wstring publicPem, privatePem;
};

// The pair is generated on the first call and reused by later ones, since making a 2048-bit key is
// slow. Tests may therefore compare stored parts with Keys() after seeding a merchant from it.
const MerchantKeys& Keys() {
    static MerchantKeys keys = [] {
        MerchantKeys made;
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, made.publicPem, made.privatePem, maxPlain);
        return made;
    }();
    return keys;
}

// The Base64 body of a 2048-bit public key as Alipay hands it out: one line of 392 characters.
std::string BareAlipayKey() {
    int maxPlain = 0;
    std::wstring publicPem, privatePem, spki;
    GenerateRsaKeyPairPem(2048, publicPem, privatePem, maxPlain);
    // The 392 characters hold for the SPKI form only: its DER encoding of such a key takes 294
    // bytes, and 294 / 3 * 4 = 392. The conversion must come before the PEM lines are joined.
    ConvertRsaKeyPem(publicPem, spki, 1);
    std::string body;
    for (const std::string& line : {WideToUtf8(spki)}) {
        size_t start = 0;
        while (start < line.size()) {
            // On a last line without a newline, end is npos; substr then clamps the length to the
            // rest of the text, and start moves to the end so the loop stops.
            size_t end = line.find('\n', start);
            std::string piece = line.substr(start, end - start);
            // Drops the BEGIN and END lines, which start with five dashes, and joins the others
            // without line breaks.
            if (piece.rfind("-----", 0) != 0)
                body += piece;
            start = end == std::string::npos ? line.size() : end + 1;
        }
    }
    return body;
}

class PayChannelWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so the failure has
        // to be checked here before the main window is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(window.Init(&mainWindow), 1);
    }
    void TearDown() override {
        // The window goes before the fixture, because Init tied it to the fixture's main window.
        window.Uninit();
        CWindowFixture::TearDown();
    }
    // The steps are registered before Show, which returns once the window is closed. A fatal
    // assertion inside the steps leaves only their lambda, so the close still runs and the test
    // cannot hang in Show.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    template <class T> T* Control(int id) { return UITestFind<T>(window.GetWindow(), id); }
    CWindowsUI_TextEdit* Edit(int id) { return Control<CWindowsUI_TextEdit>(id); }
    CWindowsUI_ListBox* List() { return Control<CWindowsUI_ListBox>(7005); }
    void Tab(const wchar_t* caption) { UITestClick(UITestFindControl(window.GetWindow(), caption)); }
    // The path is queued before the click, because the file dialog opened by the click takes its
    // answer from that queue.
    void Choose(int browseId, const std::filesystem::path& path) {
        services.fileDialogs.QueuePath(Utf8ToWide(path.string()));
        UITestClick(Control<CWindowsUI_Button>(browseId));
    }
    // Earlier boxes are cleared first, so the returned text belongs to this click and not to a
    // previous save.
    std::wstring Save(int saveId) {
        services.messageBoxes.Clear();
        UITestClick(Control<CWindowsUI_Button>(saveId));
        return services.messageBoxes.LastText();
    }
    // Records are keyed by merchant and method, so "M1" with method 2 would be looked up as
    // "M1#2".
    std::map<std::wstring, std::wstring> Channel(const std::wstring& merchantID, int method) {
        std::map<std::wstring, std::wstring> fields;
        cloud.GetRecord(L"PayChannel", merchantID + L"#" + std::to_wstring(method), fields);
        return fields;
    }
    // MerchantSignKey packs several values into one field with a fixed separator. Callers check
    // the number of parts before indexing, and empty parts count too.
    std::vector<std::wstring> SignKeyParts(const std::wstring& merchantID, int method) {
        std::vector<std::wstring> parts;
        SplitText(Channel(merchantID, method)[L"MerchantSignKey"], L"#@!@#", parts);
        return parts;
    }

    CPayChannelWindow window;
};

// Alipay ids: APPID 7103, key file 7105, browse 7106, limits 7108 and 7110, save 7114.
TEST_F(PayChannelWindowTest, EmptyChannelShowsWithoutMessageAndIsAskedOnce) {
    SeedMerchant(L"甲商户");
    SeedMerchant(L"乙商户");
    WhileShown([&] {
        EXPECT_EQ(UITestGetText(Control<CWindowsUI_Label>(7003)), L"设置支付通道的参数");
        // No merchant is selected yet, and this refusal comes before any check of the page's
        // fields.
        EXPECT_EQ(Save(7114), L"请选择要设置的对应商户!");
        services.messageBoxes.Clear();
        UITestPickItem(List(), 0);
        EXPECT_TRUE(services.messageBoxes.GetShown().empty());
        EXPECT_EQ(UITestGetText(Edit(7103)), L"");
        EXPECT_EQ(UITestGetText(Edit(7108)), L"0.00");
        EXPECT_EQ(UITestGetText(Edit(7105)), L"");
        EXPECT_EQ(UITestGetCheck(Control<CWindowsUI_OptionButton>(7113)), 1) << "停用";
        // One read for each of the three channels.
        EXPECT_EQ(Requests(21), 3);
        // The second merchant adds three reads, 3 + 3 = 6, and going back to the first adds none.
        UITestPickItem(List(), 1);
        UITestPickItem(List(), 0);
        EXPECT_EQ(Requests(21), 6) << "a merchant asked before is answered from what it holds";
        // The pages switch with their tabs.
        EXPECT_TRUE(Control<CWindowsUI_Button>(7114)->GetHwnd()->isVisible());
        Tab(L"微信支付通道");
        EXPECT_FALSE(Control<CWindowsUI_Button>(7114)->GetHwnd()->isVisible());
        EXPECT_TRUE(Control<CWindowsUI_Button>(7220)->GetHwnd()->isVisible());
    });
}

TEST_F(PayChannelWindowTest, AlipayChecksInOrder) {
    SeedMerchant(L"甲商户", Keys().privatePem, Keys().publicPem);
    // Only the name is made and nothing is written there, which is what the case of a file that
    // does not exist needs.
    const auto missing = MerchantTestPath("missing", ".txt");
    const auto shortKey = MerchantTestPath("short", ".txt");
    const auto longKey = MerchantTestPath("long", ".txt");
    // Lengths of 389 and 401 lie on either side of the 392 characters of a real bare key, so both
    // the lower and the upper bound are tried.
    WriteFileBytes(shortKey, std::string(389, 'A'));
    WriteFileBytes(longKey, std::string(401, 'A'));
    struct Case {
        std::wstring appId, daily, trade;
        std::filesystem::path file;
        std::wstring message;
    };
    const std::wstring okId = L"2021000123456789";
    // Each row passes the checks of the rows before it and fails the next one, which pins their
    // order. The APPIDs have 15 digits, 17 digits, and 16 characters with a letter; okId has 16
    // digits. The rows with empty limits get as far as the file check, so an empty limit is
    // accepted.
    const std::vector<Case> cases = {
        {L"", L"", L"", "", L"请输入商户APPID!"},
        {L"202100012345678", L"", L"", "", L"商户APPID格式错误!"},
        {L"20210001234567890", L"", L"", "", L"商户APPID格式错误!"},
        {L"2021000123456a89", L"", L"", "", L"商户APPID格式错误!"},
        {okId, L"1万", L"", "", L"每日交易限额必须为数字元为单位,设置为0则无限制!"},
        {okId, L"100.5", L"-1", "", L"单笔交易上限必须为数字元为单位,设置为0则无限制!"},
        {okId, L"", L"", "", L"请设置支付宝公钥文件!"},
        {okId, L"", L"", missing, L"支付宝公钥文件不存在!"},
        {okId, L"", L"", shortKey, L"支付宝公钥文件格式无效!"},
        {okId, L"", L"", longKey, L"支付宝公钥文件格式无效!"},
    };
    WhileShown([&] {
        UITestPickItem(List(), 0);
        for (const Case& c : cases) {
            Edit(7103)->SetText(c.appId);
            Edit(7108)->SetText(c.daily);
            Edit(7110)->SetText(c.trade);
            // The window stays open across the cases, so a path left by the case before has to be
            // cleared by hand.
            if (c.file.empty())
                Edit(7105)->SetText(L"");
            else
                Choose(7106, c.file);
            EXPECT_EQ(Save(7114), c.message) << WideToUtf8(c.appId);
        }
    });
    // A refused save must stop in the window and send nothing to the cloud.
    EXPECT_EQ(Requests(20), 0);
    EXPECT_EQ(ReadFileBytes(shortKey), std::string(389, 'A')) << "a refused file stays as it was";
}

// A bare key is framed in memory into lines of 63 characters; the chosen file is not rewritten.
// The merchant's own pair goes as parts 1 and 2; saving again with "(已设置)" keeps part 4.
TEST_F(PayChannelWindowTest, AlipayFramesABareKeyAndKeepsStoredParts) {
    const std::wstring id = SeedMerchant(L"甲商户", Keys().privatePem, Keys().publicPem);
    SeedMerchant(L"乙商户");
    const std::string bare = BareAlipayKey();
    ASSERT_EQ(bare.size(), 392u);
    const auto keyFile = MerchantTestPath("alipay", ".txt");
    // The line ending makes the file 394 bytes long; it must be accepted and must not end up in
    // the stored key.
    WriteFileBytes(keyFile, bare + "\r\n");
    WhileShown([&] {
        UITestPickItem(List(), 0);
        UITestType(Edit(7103), L"2021000123456789");
        UITestType(Edit(7108), L"100.5");
        Choose(7106, keyFile);
        UITestSetCheck(UITestFindControl(window.GetWindow(), L"启用"), 1);
        EXPECT_EQ(Save(7114), L"设置支付通道成功!");

        // Leaving the merchant and coming back refills the page from the stored channel. The key
        // field then shows only a placeholder, so the second save has no file to read.
        UITestPickItem(List(), 1);
        UITestPickItem(List(), 0);
        EXPECT_EQ(UITestGetText(Edit(7105)), L"(已设置)");
        EXPECT_EQ(UITestGetText(Edit(7108)), L"100.50");
        EXPECT_EQ(UITestGetCheck(Control<CWindowsUI_OptionButton>(7112)), 1);
        EXPECT_EQ(Save(7114), L"设置支付通道成功!");
    });
    EXPECT_EQ(ReadFileBytes(keyFile), bare + "\r\n");
    EXPECT_EQ(Requests(20), 2);
    const auto parts = SignKeyParts(id, 1);
    ASSERT_EQ(parts.size(), 4u);
    std::string expected = "-----BEGIN PUBLIC KEY-----\n";
    // Six full lines start at 0, 63, 126, 189, 252 and 315; the remaining 392 - 378 = 14
    // characters form the last line.
    for (size_t at = 0; at < 378; at += 63)
        expected += bare.substr(at, 63) + "\n";
    expected += bare.substr(378) + "\n-----END PUBLIC KEY-----\n";
    EXPECT_EQ(WideToUtf8(parts[3]), expected) << "six lines of 63 and one of 14, the second save kept it";
    std::wstring pkcs8, spki;
    // The expected values are converted the same way as the stored ones: the private key with 0
    // and the public key with 1. The comparison is of exact text, so the PEM form matters as well
    // as the key.
    ConvertRsaKeyPem(Keys().privatePem, pkcs8, 0);
    ConvertRsaKeyPem(Keys().publicPem, spki, 1);
    EXPECT_EQ(parts[0], pkcs8);
    EXPECT_EQ(parts[1], spki);
    EXPECT_EQ(parts[2], L"");
    auto channel = Channel(id, 1);
    // The unused parameter is stored as the word NULL, not as an empty text.
    EXPECT_EQ(channel[L"PayChannelParam1"], L"NULL");
    EXPECT_EQ(channel[L"PayChannelAmountLimit"], L"100.50");
    // The framed key is one openssl reads.
    const auto framed = MerchantTestPath("framed", ".pem");
    WriteFileBytes(framed, expected);
    EXPECT_TRUE(RunOpenssl({"pkey", "-pubin", "-in", framed.string(), "-noout"}));
    // A file already in PEM form is taken as it is.
    EXPECT_EQ(CAliPaySetPage::FrameBareKey(bare), expected);
}

// WeChat Pay ids: APPID 7203, AppSecret 7205, merchant id 7207, API key 7209, certificate 7211,
// browse 7212, save 7220.
TEST_F(PayChannelWindowTest, WeChatCertificateOpensWithTheMerchantId) {
    const std::wstring id = SeedMerchant(L"甲商户");
    const auto wrong = MerchantTestPath("wx-wrong", ".p12");
    const auto legacy = MerchantTestPath("wx-legacy", ".p12");
    // The certificate's password has to equal the merchant id typed on the page. This file has
    // another password and is refused; the next one matches and also covers the legacy algorithms.
    ASSERT_TRUE(MakePkcs12File(wrong, "not-the-id", 0));
    ASSERT_TRUE(MakePkcs12File(legacy, "1900000109", 1));
    WhileShown([&] {
        UITestPickItem(List(), 0);
        Tab(L"微信支付通道");
        EXPECT_EQ(UITestGetCheck(Control<CWindowsUI_OptionButton>(7219)), 1) << "an empty channel is 停用";
        // The steps add up: each fills in or corrects one field, the others keep their values, and
        // the next message shows which check is reached. Moving a step would change the messages
        // after it.
        const std::vector<std::pair<std::function<void()>, std::wstring>> steps = {
            {[&] { UITestType(Edit(7203), L"WX8888888888888888"); }, L"商户APPID格式错误!"},
            {[&] { UITestType(Edit(7203), L"wx8888888888888888"); }, L"请输入商户AppSecret!"},
            {[&] { UITestType(Edit(7205), L"secret-0001"); }, L"请输入商户ID!"},
            {[&] { UITestType(Edit(7207), L"190000010a"); }, L"商户ID格式错误!"},
            {[&] { UITestType(Edit(7207), L"1900000109"); }, L"请输入商户API KEY!"},
            {[&] { UITestType(Edit(7209), L"key;1"); }, L"商户API KEY不允许使用关键字:;"},
            {[&] { UITestType(Edit(7209), L"apikey0001"); }, L"请设置商户证书文件!"},
            {[&] { Choose(7212, wrong); }, L"商户证书文件格式无效!"},
            {[&] { Choose(7212, legacy); }, L"设置支付通道成功!"},
        };
        for (const auto& [step, message] : steps) {
            step();
            EXPECT_EQ(Save(7220), message);
        }
    });
    const auto parts = SignKeyParts(id, 2);
    ASSERT_EQ(parts.size(), 4u);
    std::string base64;
    const std::string bytes = ReadFileBytes(legacy);
    // The stored part is the Base64 text of the whole certificate file, byte for byte, not a key
    // taken out of it.
    Base64EncodeBytes(bytes.size(), base64, bytes.data());
    EXPECT_EQ(WideToUtf8(parts[0]), base64);
    auto channel = Channel(id, 2);
    EXPECT_EQ(channel[L"PayChannelParam1"], L"1900000109");
    EXPECT_EQ(channel[L"PayChannelParam2"], L"apikey0001");
    EXPECT_EQ(channel[L"PayChannelParam3"], L"secret-0001");
    // The limit was never typed, so it keeps the default of an empty channel.
    EXPECT_EQ(channel[L"PayChannelAmountLimit"], L"0.00");
}

// PayPal ids: certificate browse 7310, password 7312, currency 7314, save 7322.
TEST_F(PayChannelWindowTest, PayPalCurrencyAndCertificatePassword) {
    const std::wstring id = SeedMerchant(L"甲商户");
    const auto certificate = MerchantTestPath("paypal", ".p12");
    ASSERT_TRUE(MakePkcs12File(certificate, "ssl-pass", 0));
    WhileShown([&] {
        UITestPickItem(List(), 0);
        Tab(L"PAYPAL支付通道");
        auto* currency = Control<CWindowsUI_ComboBox>(7314);
        ASSERT_EQ(UITestGetRows(currency).size(), 25u);
        EXPECT_EQ(UITestGetText(currency), L"澳元(AUD)")
            << "renminbi is not offered; a stored 0 keeps the combo";
        UITestType(Edit(7303), L"app-1");
        UITestType(Edit(7305), L"client-1");
        UITestType(Edit(7307), L"secret-1");
        Choose(7310, certificate);
        // The certificate is chosen but its password is still empty, so it cannot be opened.
        // Typing the password below is enough, without choosing the file again.
        EXPECT_EQ(Save(7322), L"商户证书文件格式无效!");
        UITestType(Edit(7312), L"ssl-pass");
        UITestPickItem(currency, L"美元(USD)");
        EXPECT_EQ(Save(7322), L"设置支付通道成功!");
    });
    auto channel = Channel(id, 3);
    // The currency is stored as a number, here 25 for the US dollar, and not as the caption picked
    // in the combo.
    EXPECT_EQ(channel[L"PayChannelCurrency"], L"25");
    EXPECT_EQ(channel[L"PayChannelParam3"], L"ssl-pass");
    EXPECT_EQ(channel[L"PayChannelStatus"], L"false") << "an empty channel loads as 停用";
}

// A failed read reports each channel and leaves the pages to the merchant shown before, whose
// channels no save will take for the newly selected one.
TEST_F(PayChannelWindowTest, ReadFailuresAndTheMismatchRefusal) {
    SeedMerchant(L"甲商户");
    SeedMerchant(L"乙商户");
    WhileShown([&] {
        UITestPickItem(List(), 0);
        // The first merchant is loaded before this line. From here on command 21 fails with result
        // code 20; that 20 is a result and has nothing to do with request 20, the save.
        FailCommand(21, 20);
        services.messageBoxes.Clear();
        UITestPickItem(List(), 1);
        const auto shown = services.messageBoxes.GetShown();
        // Fatal because the checks below index the three boxes, which must come in the order
        // Alipay, WeChat Pay, PayPal.
        ASSERT_EQ(shown.size(), 3u);
        // The cloud's reason follows each.
        const std::wstring reason = CNetProtocol_TessmorServer::GetResultText(20);
        ASSERT_FALSE(reason.empty());
        EXPECT_EQ(shown[0].text, L"读取支付宝支付通道参数失败!" + reason);
        EXPECT_EQ(shown[1].text, L"读取微信支付通道参数失败!" + reason);
        EXPECT_EQ(shown[2].text, L"读取PAYPAL支付通道参数失败!" + reason);
        // The list already selects the second merchant while the page still holds the first one's
        // channel, and save compares the two.
        EXPECT_EQ(Save(7114), L"商户意外匹配错误!");
    });
    EXPECT_EQ(Requests(20), 0);
}

// Closing forgets the channels shown: their merchant, deleted before the next showing, is never
// read by a save there.
TEST_F(PayChannelWindowTest, AMerchantDeletedWhileClosedIsNotReadBySave) {
    const std::wstring doomed = SeedMerchant(L"甲商户");
    SeedMerchant(L"乙商户");
    WhileShown([&] { ASSERT_EQ(UITestPickItem(List(), L"甲商户"), 1); });
    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(doomed, merchant), 1);
    std::wstring error;
    ASSERT_EQ(manage.DeleteMerchant(merchant, error), 1) << WideToUtf8(error);
    WhileShown([&] {
        // With the reads failing, the second merchant's channels cannot fill the pages. Save
        // therefore meets the state that closing left behind, which is the case under test.
        FailCommand(21, 20);
        ASSERT_EQ(UITestPickItem(List(), L"乙商户"), 1);
        EXPECT_EQ(Save(7114), L"商户意外匹配错误!");
    });
}

TEST_F(PayChannelWindowTest, ServiceLockHidesSaving) {
    CMerchantTestSettings settings;
    ASSERT_EQ(settings.Open(), 1);
    ASSERT_EQ(settings.StartLockedService(), 1);
    // The settings are local to this test, so the pointer must be reset at the end, before they
    // are destroyed and before TearDown runs.
    objects.m_pTessmorService = &settings.service;
    SeedMerchant(L"甲商户");
    WhileShown([&] {
        EXPECT_TRUE(Control<CWindowsUI_Label>(7009)->GetHwnd()->isVisible());
        UITestPickItem(List(), 0);
        // A click that returns 0 did not reach the button. The input fields stay visible under the
        // lock, as the last check shows.
        EXPECT_EQ(UITestClick(Control<CWindowsUI_Button>(7114)), 0);
        Tab(L"微信支付通道");
        EXPECT_EQ(UITestClick(Control<CWindowsUI_Button>(7220)), 0);
        EXPECT_TRUE(Control<CWindowsUI_TextEdit>(7203)->GetHwnd()->isVisible());
    });
    objects.m_pTessmorService = nullptr;
}

} // namespace
