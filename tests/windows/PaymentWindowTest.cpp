/*
 * Tests the payment link: first its text, built directly by BuildPayLink, then the window that
 * collects the inputs and hands the finished link on. The fixture supplies settings from a real
 * SQLite file, one merchant with one product, and a clipboard kept in memory. The settings must be
 * open and installed in the shared objects before the window is initialised, and TearDown undoes
 * this in reverse. The last test also needs the zbarimg program, which reads the saved QR picture
 * back.
 */
#include "windows/merchant/PaymentWindow.h"

#include "foundation/TextHelpers.h"
#include "platform/ClipboardProvider.h"
#include "tests/support/console/WindowFixture.h"
#include "tests/windows/MerchantWindowsSupport.h"
#include "ui/WindowsUI_Button.h"
#include "ui/WindowsUI_CheckBox.h"
#include "ui/WindowsUI_ComboBox.h"
#include "ui/WindowsUI_ListBox.h"
#include "ui/WindowsUI_TextArea.h"
#include "ui/WindowsUI_TextEdit.h"
#include "ui/WindowsUI_Window.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

class PaymentWindowTest : public CWindowFixture {
protected:
    void SetUp() override {
        CWindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        // A fatal failure here ends SetUp early, but TearDown still runs, so its steps have to
        // cope with a window that was never initialised.
        ASSERT_EQ(settings.Open(), 1);
        ASSERT_EQ(settings.config.SetTessmorServiceIP(L"127.0.0.1"), 1);
        ASSERT_EQ(settings.config.SetTessmorServicePort(8888), 1);
        objects.m_pSystemConfig = &settings.config;
        merchantID = SeedMerchant(L"甲商户");
        productID = SeedProduct(merchantID, L"复印纸", 12.35f);
        ASSERT_EQ(window.Init(&mainWindow), 1);
        SetClipboardProvider(&clipboard);
    }
    void TearDown() override {
        // The provider is global while the clipboard belongs to this fixture, so it is taken out
        // before the fixture object goes away.
        SetClipboardProvider(nullptr);
        window.Uninit();
        objects.m_pSystemConfig = nullptr;
        CWindowFixture::TearDown();
    }
    // Show returns only after the window closes, so the steps end by closing it. A failed
    // assertion in them returns to this lambda and the close still happens.
    void WhileShown(const std::function<void()>& steps) {
        UITestWhenShown(window.GetWindow(), [&] {
            steps();
            UITestCloseWindow(window.GetWindow());
        });
        ASSERT_EQ(window.Show(), 1);
    }
    template <class T> T* Control(int id) { return UITestFind<T>(window.GetWindow(), id); }
    CWindowsUI_ComboBox* Combo(int id) { return Control<CWindowsUI_ComboBox>(id); }
    CWindowsUI_TextEdit* Edit(int id) { return Control<CWindowsUI_TextEdit>(id); }
    std::wstring Link() { return UITestGetText(Control<CWindowsUI_TextArea>(8837)); }
    CWindowsUI_Button* Button(const wchar_t* text) {
        return UITestFind<CWindowsUI_Button>(window.GetWindow(), text);
    }
    std::wstring LastBox() { return services.messageBoxes.LastText(); }
    // Merchant, product, pay method and mode, quantity.
    void ChooseTrade(int method, int mode, const std::wstring& quantity) {
        // The order matters: the product list depends on the merchant, and the rows of the mode
        // combo depend on the pay method. The arguments are row positions; rows 1 and 0 give ALP
        // and QR in the link.
        UITestPickItem(Combo(8805), 0);
        UITestPickItem(Control<CWindowsUI_ListBox>(8807), 0);
        UITestPickItem(Combo(8819), method);
        UITestPickItem(Combo(8822), mode);
        UITestType(Edit(8825), quantity);
    }

    CMerchantTestSettings settings;
    CMemoryClipboardProvider clipboard;
    std::wstring merchantID, productID;
    CPaymentWindow window;
};

// The link as it is built from the settings and the inputs: host by domain or address and port,
// SELECT without a mode, the optional parts only when given, values that could split it encoded.
TEST_F(PaymentWindowTest, LinkTexts) {
    // One row is one call with quantity 2. Port 8888 is written after the address, port 80 is left
    // out, and a domain replaces both address and port. The guest value "optional" is the default
    // and does not appear, while "null" and "required" do.
    struct Case {
        std::wstring domain;
        int port;
        int method, mode;
        std::wstring name, guest, returnURL, custom;
        int showDetail;
        std::wstring link;
    };
    const std::vector<Case> cases = {
        {L"", 8888, 1, 1, L"", L"optional", L"", L"", 0,
         L"http://127.0.0.1:8888/"
         L"tradepayment?MerchantID=M1&TradeProduct=P1&TradePayMethod=ALP&TradePayMode=QR"
         L"&TradeQuantity=2"},
        {L"", 80, 0, 0, L"", L"optional", L"", L"", 0,
         L"http://127.0.0.1/"
         L"tradepayment?MerchantID=M1&TradeProduct=P1&TradePayMethod=SELECT&TradeQuantity=2"},
        {L"pay.example.com", 8888, 3, 4, L"Shop_1", L"null", L"", L"", 1,
         L"http://pay.example.com/"
         L"tradepayment?MerchantID=M1&TradeProduct=P1&TradePayMethod=PPP&TradePayMode=GW"
         L"&TradeQuantity=2&TradeName=Shop_1&TradeGuestInput=null&ShowDetail=YES"},
        {L"", 8888, 2, 3, L"A&B=C 1", L"required", L"https://shop.example.com/done?x=1", L"k#1", 0,
         L"http://127.0.0.1:8888/"
         L"tradepayment?MerchantID=M1&TradeProduct=P1&TradePayMethod=WXP&TradePayMode=H5N"
         L"&TradeQuantity=2&TradeName=A%26B%3DC%201&TradeGuestInput=required"
         L"&TradeReturnURL=https%3A%2F%2Fshop.example.com%2Fdone%3Fx%3D1&TradeCustomParam=k%231"},
    };
    for (const Case& c : cases) {
        // Domain and port are set for every row, so nothing carries over from the row before.
        ASSERT_EQ(settings.config.SetTessmorDomain(c.domain), 1);
        ASSERT_EQ(settings.config.SetTessmorServicePort(c.port), 1);
        std::wstring link;
        ASSERT_EQ(CPaymentWindow::BuildPayLink(L"M1", L"P1", ZYKPay_PayMethod(c.method),
                                               ZYKPay_PayMode(c.mode), c.name, 2, c.guest, c.returnURL,
                                               c.custom, c.showDetail, link),
                  1);
        // The whole text is compared, so the order of the parameters counts too. "A&B=C 1" has to
        // become "A%26B%3DC%201", with the space as %20 and not as a plus sign.
        EXPECT_EQ(link, c.link);
    }
}

TEST_F(PaymentWindowTest, ChecksInOrderWithoutIcon) {
    WhileShown([&] {
        // Clearing the boxes first makes sure the expected text comes from this click. Each call
        // below fails one check further than the last, as one more input is supplied in between.
        auto generate = [&](const std::wstring& expected) {
            services.messageBoxes.Clear();
            UITestClick(Button(L"生成支付链接"));
            EXPECT_EQ(LastBox(), expected);
        };
        generate(L"请选择交易所属商户!");
        UITestPickItem(Combo(8805), 0);
        EXPECT_EQ(UITestGetText(Edit(8811)), merchantID);
        // The host field shows address and port, since no domain has been set in these settings.
        EXPECT_EQ(UITestGetText(Edit(8809)), L"127.0.0.1:8888");
        generate(L"请选择要交易的产品!");
        UITestPickItem(Control<CWindowsUI_ListBox>(8807), 0);
        EXPECT_EQ(UITestGetText(Edit(8813)), productID);
        EXPECT_EQ(UITestGetText(Edit(8817)), L"12.35");
        UITestPickItem(Combo(8822), L"AAAA");
        generate(L"请选择交易支付方式!");
        UITestPickItem(Combo(8819), L"PAYPAL付款");
        // The offered modes follow the pay method: PayPal leaves a single one, and changing to
        // WeChat replaces it with three.
        EXPECT_EQ(UITestGetRows(Combo(8822)), (std::vector<std::vector<std::wstring>>{{L"GW网关支付"}}));
        UITestPickItem(Combo(8819), L"微信");
        EXPECT_EQ(UITestGetRows(Combo(8822)).size(), 3u);
        // Changing the method leaves no mode chosen, so the mode has to be picked again.
        generate(L"请选择交易付款模式!");
        UITestPickItem(Combo(8822), 0);
        generate(L"请输入交易产品数量!");
        // Only digits count as a number here, so a decimal point, a sign, a leading space and a
        // trailing letter are each refused.
        for (const wchar_t* quantity : {L"1.5", L"-1", L" 1", L"2a"}) {
            Edit(8825)->SetText(quantity);
            generate(L"交易产品数量必须为数字,默认不填写则为1个!");
        }
        // These consist of digits but have the value zero, so they pass the first quantity check
        // and fail the second, whatever their length.
        for (const wchar_t* quantity : {L"0", L"000"}) {
            Edit(8825)->SetText(quantity);
            generate(L"交易产品数量必须为数字,必须为大于0的整数!");
        }
        // Compared for equality, so an added icon flag would fail the test.
        EXPECT_EQ(services.messageBoxes.GetShown().back().type, UINT(MB_OK));
        // None of the refused attempts may leave a link behind.
        EXPECT_EQ(Link(), L"");
    });
}

// The generated link is what copy, open and the QR picture hand on; a new product empties it.
TEST_F(PaymentWindowTest, CopyOpenAndQRCode) {
    const auto picture = MerchantTestPath("paylink", ".png");
    SeedProduct(merchantID, L"文件夹", 6.5f);
    // Kept outside the steps because the link field is emptied later on, and the decoded picture
    // is compared after the window has closed.
    std::wstring link;
    WhileShown([&] {
        // All three actions need a generated link and refuse with the same message until there is
        // one.
        for (const wchar_t* button : {L"打开连接", L"复制链接", L"生成固码"}) {
            services.messageBoxes.Clear();
            UITestClick(Button(button));
            EXPECT_EQ(LastBox(), L"请先生成支付链接!");
        }
        ChooseTrade(1, 0, L"2");
        UITestPickItem(Combo(8830), 0);
        UITestType(Edit(8828), L"A4 复印纸");
        UITestSetCheck(Control<CWindowsUI_CheckBox>(8834), 1);
        UITestClick(Button(L"生成支付链接"));
        link = Link();
        // The name is encoded byte by byte from UTF-8: each of the three Chinese characters takes
        // three bytes and so three escapes, the first being %E5%A4%8D. Letters and digits stay as
        // they are.
        EXPECT_EQ(link,
                  L"http://127.0.0.1:8888/tradepayment?MerchantID=" + merchantID + L"&TradeProduct=" +
                      productID +
                      L"&TradePayMethod=ALP&TradePayMode=QR&TradeQuantity=2&TradeName=A4%20%E5%A4%8D%E5%8D%B0"
                      L"%E7%BA%B8&TradeGuestInput=null&ShowDetail=YES");

        services.messageBoxes.Clear();
        UITestClick(Button(L"复制链接"));
        EXPECT_EQ(LastBox(), L"已复制");
        EXPECT_EQ(clipboard.GetText(), link);
        UITestClick(Button(L"打开连接"));
        // Copying must not open anything, so the link is the first and only entry at this point.
        ASSERT_EQ(services.shell.GetOpened().size(), 1u);
        EXPECT_EQ(services.shell.GetOpened()[0], link);

        // The save dialog takes this path when the button below is clicked, so it has to be queued
        // first.
        services.fileDialogs.QueuePath(Utf8ToWide(picture.string()));
        UITestClick(Button(L"生成固码"));
        EXPECT_EQ(LastBox(), L"二维码保存成功!");
        EXPECT_EQ(services.fileDialogs.GetAsked().back().filter, L"二维码图片(*.png)|*.png");

        // Row 1 is the second product seeded at the start of this test.
        UITestPickItem(Control<CWindowsUI_ListBox>(8807), 1);
        EXPECT_EQ(Link(), L"") << "choosing another product empties the link";
        UITestClick(Button(L"更多参数"));
        EXPECT_EQ(services.shell.GetOpened().back(),
                  L"https://www.brisqpay.com/Developer/Document/CrateTradeDoc.html");
    });
    QImage image(QString::fromStdString(picture.string()));
    EXPECT_EQ(image.width(), 472);
    EXPECT_EQ(image.height(), 472);
    int status = -1;
    // With -q and --raw the program prints just the decoded text, followed by the newline expected
    // below. If it is not installed, the status is 127.
    const std::string decoded = RunProgram({"zbarimg", "-q", "--raw", picture.string()}, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(decoded, WideToUtf8(link) + "\n");
}

} // namespace
