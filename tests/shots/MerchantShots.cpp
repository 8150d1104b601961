// Pictures of the merchant windows with a loaded merchant: the merchant, product, pay-link and
// pay-channel windows over the cloud stand-in, the merchant chosen and its record shown.
#include "foundation/RsaHelpers.h"
#include "tests/shots/ShotRegistry.h"
#include "tests/shots/ShotWorld.h"
#include "tests/support/ui/UITestKit.h"
#include "ui/WindowsUI_Window.h"
#include "windows/merchant/MerchantWindow.h"
#include "windows/merchant/PayChannelWindow.h"
#include "windows/merchant/PaymentWindow.h"
#include "windows/merchant/ProductWindow.h"

namespace {

// The stationery shop and a second merchant, both with a new key pair, and the shop's products.
class CMerchantShotWorld : public CShotWorld {
public:
    CMerchantShotWorld() {
        // The key pair is written into shop before AddMerchant receives it. The second merchant is
        // given the same pair, so one generation serves both.
        ShotMerchant shop = StationeryShop();
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, shop.publicKey, shop.privateKey, maxPlain);
        shopID = AddMerchant(shop);
        AddMerchant({L"北京云端科技", L"软件服务", L"有限责任公司", L"010-6666", L"cloud@example.com",
                     L"北京市海淀区", L"91110000MA2", shop.privateKey, shop.publicKey});
        const std::pair<const wchar_t*, float> products[] = {
            {L"A4复印纸(一箱)", 128.5f}, {L"中性笔(十支装)", 19.9f}, {L"文件夹", 6.5f}};
        // All three products go to the stationery shop; the second merchant gets none, so a shot
        // that needs products has to choose the shop.
        for (const auto& [name, price] : products)
            AddProduct(shopID, name, L"办公用品", price);
    }

    // Kept for shots that seed more records for the shop after construction, as the pay-channel
    // shot does.
    std::wstring shopID;
};

} // namespace

UI_SHOT(MerchantWindow_Loaded) {
    CMerchantShotWorld world;
    ShootWindow<CMerchantWindow>(shot, world.MainWindow(), [](CMerchantWindow& window) {
        UITestPickItem(UITestFindControl(window.GetWindow(), 6005), 0);
    });
}

UI_SHOT(ProductWindow_Loaded) {
    CMerchantShotWorld world;
    ShootWindow<CProductWindow>(shot, world.MainWindow(), [](CProductWindow& window) {
        // The merchant is picked before the product, since the products were added under a
        // particular merchant.
        UITestPickItem(UITestFindControl(window.GetWindow(), 6405), 0);
        UITestPickItem(UITestFindControl(window.GetWindow(), 6407), 0);
    });
}

UI_SHOT(PaymentWindow_Loaded) {
    CMerchantShotWorld world;
    // The link names the payment service's address from the settings.
    world.OpenDatabase();
    // Both settings are stored after the database is opened and before the window is created, so
    // the address is in place when the link is made.
    world.config.SetTessmorServiceIP(L"192.168.1.20");
    world.config.SetTessmorServicePort(8888);
    ShootWindow<CPaymentWindow>(shot, world.MainWindow(), [](CPaymentWindow& window) {
        CWindowsUI_Window* w = window.GetWindow();
        UITestPickItem(UITestFindControl(w, 8805), 0);
        UITestPickItem(UITestFindControl(w, 8807), 0);
        UITestPickItem(UITestFindControl(w, 8819), 1);
        UITestPickItem(UITestFindControl(w, 8822), 0);
        // The button is clicked last, once the picks and the typed 1 are in their controls; an
        // earlier click would make the link from an unfinished form.
        UITestType(UITestFindControl(w, 8825), L"1");
        UITestPickItem(UITestFindControl(w, 8830), 1);
        UITestClick(UITestFindControl(w, L"生成支付链接"));
    });
}

UI_SHOT(PayChannelWindow_Loaded) {
    CMerchantShotWorld world;
    int code = 0;
    // The channel is seeded before the window opens, for the merchant picked below. Split at the
    // marker #@!@#, the key text gives four parts: PRIVATE, PUBLIC, an empty part and ALIPAYKEY.
    // The two markers standing together are therefore intended to be kept as they are.
    world.seed.SetPayChannel(world.kAccount, world.kSession, world.kType, world.shopID, 1,
                             L"2021000123456789", L"PRIVATE#@!@#PUBLIC#@!@##@!@#ALIPAYKEY", L"NULL", L"NULL",
                             L"NULL", L"", 0, 5000.0, 500.0, 1, code);
    ShootWindow<CPayChannelWindow>(shot, world.MainWindow(), [](CPayChannelWindow& window) {
        UITestPickItem(UITestFindControl(window.GetWindow(), 7005), 0);
    });
}

UI_SHOT(PayChannelWindow_PayPal) {
    CMerchantShotWorld world;
    ShootWindow<CPayChannelWindow>(shot, world.MainWindow(), [](CPayChannelWindow& window) {
        // No channel is seeded here. The merchant is chosen first, then the click switches to the
        // PayPal channel.
        UITestPickItem(UITestFindControl(window.GetWindow(), 7005), 0);
        UITestClick(UITestFindControl(window.GetWindow(), L"PAYPAL支付通道"));
    });
}
