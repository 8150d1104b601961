#include "model/BaseAction.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/PayChannelInfo.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/TradeSettleInfo.h"
#include "tests/support/CloudFixture.h"

#include <gtest/gtest.h>

namespace {

class MerchantRecordTest : public CCloudFixture {
protected:
    CMerchantInfo* Load(const std::wstring& id) {
        EXPECT_EQ(manage.LoadMerchantList(), 1);
        CMerchantInfo* merchant = nullptr;
        EXPECT_EQ(manage.FindMerchant(id, merchant), 1);
        return merchant;
    }
    std::wstring Stored(const std::wstring& kind, const std::wstring& id, const std::wstring& field) {
        std::map<std::wstring, std::wstring> fields;
        EXPECT_EQ(cloud.GetRecord(kind, id, fields), 1) << WideToUtf8Text(kind);
        return fields[field];
    }
    static std::string WideToUtf8Text(const std::wstring& text) {
        return std::string(text.begin(), text.end());
    }
};

SYSTEMTIME Day(int day) {
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 5;
    t.wDay = static_cast<uint16_t>(day);
    return t;
}

} // namespace

TEST_F(MerchantRecordTest, KeysAreFetchedOnceAndHeldEnciphered) {
    const std::wstring id =
        SeedMerchant(L"店", L"-----BEGIN PRIVATE KEY-----\nAAA\n", L"-----BEGIN PUBLIC KEY-----\nBBB\n");
    CMerchantInfo* merchant = Load(id);
    ASSERT_NE(merchant, nullptr);
    EXPECT_EQ(merchant->GetHeldPublicKey(), L"");
    cloud.ClearReceived();
    std::wstring key;
    ASSERT_EQ(merchant->GetMerchantPublicKey(key), 1);
    EXPECT_EQ(key, L"-----BEGIN PUBLIC KEY-----\nBBB\n");
    ASSERT_EQ(merchant->GetMerchantPrivateKey(key), 1);
    EXPECT_EQ(key, L"-----BEGIN PRIVATE KEY-----\nAAA\n");
    EXPECT_EQ(Requests(14), 1);
    EXPECT_EQ(Requests(), 1);
    EXPECT_FALSE(merchant->GetHeldPrivateKey().empty());
    EXPECT_EQ(merchant->GetHeldPrivateKey().find(L"PRIVATE"), std::wstring::npos);
    EXPECT_EQ(merchant->GetHeldPublicKey().find(L"BBB"), std::wstring::npos);

    // The windows show "(已设置)" for a held key; given back, it keeps the stored key.
    std::wstring error;
    ASSERT_EQ(merchant->ModifyMerchant(L"新名", L"d", L"t", L"p", L"e", L"a", L"c",
                                       CMerchantInfo::kKeyPlaceholder, L"NEW PUBLIC", error),
              1);
    EXPECT_EQ(Stored(L"Merchant", id, L"MerchantPrivateKey"), L"-----BEGIN PRIVATE KEY-----\nAAA\n");
    EXPECT_EQ(Stored(L"Merchant", id, L"MerchantPublicKey"), L"NEW PUBLIC");
    EXPECT_EQ(merchant->GetMerchantName(), L"新名");
    EXPECT_EQ(merchant->GetHeldPublicKey().find(L"NEW"), std::wstring::npos);
    ASSERT_EQ(merchant->GetMerchantPublicKey(key), 1);
    EXPECT_EQ(key, L"NEW PUBLIC");

    // A failed modify changes nothing.
    FailCommand(11, 21);
    EXPECT_EQ(merchant->ModifyMerchant(L"又一名", L"d", L"t", L"p", L"e", L"a", L"c", L"K1", L"K2", error),
              0);
    EXPECT_EQ(error, L"商户标识不正确!");
    EXPECT_EQ(merchant->GetMerchantName(), L"新名");
}

TEST_F(MerchantRecordTest, APlaceholderKeyThatCannotBeFetchedSendsNothing) {
    const std::wstring id = SeedMerchant(L"店");
    CMerchantInfo* merchant = Load(id);
    FailCommand(14, 4);
    cloud.ClearReceived();
    std::wstring error;
    EXPECT_EQ(merchant->ModifyMerchant(L"n", L"d", L"t", L"p", L"e", L"a", L"c",
                                       CMerchantInfo::kKeyPlaceholder, CMerchantInfo::kKeyPlaceholder, error),
              0);
    EXPECT_EQ(error, L"商户私钥数据加载失败!请重试");
    EXPECT_EQ(Requests(11), 0);
}

TEST_F(MerchantRecordTest, PayChannels) {
    const std::wstring id = SeedMerchant(L"店");
    CMerchantInfo* merchant = Load(id);
    cloud.ClearReceived();
    CPayChannelInfo* channel = nullptr;
    std::wstring error;
    // No channel stored yet: an empty one, kept for the next call.
    ASSERT_EQ(merchant->GetPayChannel(ZYKPay_PayMethod_ALP, channel, error), 1);
    EXPECT_EQ(channel->GetPayChannelStatus(), 0);
    EXPECT_EQ(channel->GetMchAppID(), L"");
    std::wstring part = L"x";
    channel->GetSignKeyPart1(part);
    EXPECT_EQ(part, L"");
    CPayChannelInfo* again = nullptr;
    ASSERT_EQ(merchant->GetPayChannel(ZYKPay_PayMethod_ALP, again, error), 1);
    EXPECT_EQ(again, channel);
    EXPECT_EQ(Requests(21), 1);

    // Four empty parts give the separators alone.
    ASSERT_EQ(channel->SetPayChannel(L"app", L"", L"", L"", L"", L"NULL", L"NULL", L"NULL", L"cfg", 0, 5000,
                                     500, 1, error),
              1);
    const std::wstring key = id + L"#1";
    EXPECT_EQ(Stored(L"PayChannel", key, L"MerchantSignKey"), L"#@!@##@!@##@!@#");

    ASSERT_EQ(channel->SetPayChannel(L"app", L"SECRETONE", L"k2", L"k3", L"k4", L"NULL", L"NULL", L"NULL",
                                     L"cfg", 0, 5000, 500, 1, error),
              1);
    EXPECT_FALSE(channel->GetHeldSignKeyPart(0).empty());
    EXPECT_EQ(channel->GetHeldSignKeyPart(0).find(L"SECRET"), std::wstring::npos);
    EXPECT_NE(channel->GetHeldSignKeyPart(1), L"k2");
    // Part 2 kept as the placeholder, the others typed; a placeholder with a blank is typed text.
    ASSERT_EQ(channel->SetPayChannel(L"app2", L"n1", CPayChannelInfo::kPlaceholder, L"(已设置) ", L"n4",
                                     L"p1", L"p2", L"p3", L"cfg", 25, 9000.5, 800.25, 1, error),
              1);
    EXPECT_EQ(Stored(L"PayChannel", key, L"MerchantSignKey"), L"n1#@!@#k2#@!@#(已设置) #@!@#n4");
    channel->GetSignKeyPart2(part);
    EXPECT_EQ(part, L"k2");
    EXPECT_EQ(channel->GetPayChannelCurrency(), 25);

    // A failed save keeps every held part.
    BreakSession(manage);
    EXPECT_EQ(
        channel->SetPayChannel(L"app3", L"z1", L"z2", L"z3", L"z4", L"", L"", L"", L"", 0, 0, 0, 0, error),
        0);
    EXPECT_EQ(error, L"账户会话标识不正确!");
    channel->GetSignKeyPart1(part);
    EXPECT_EQ(part, L"n1");
    EXPECT_EQ(channel->GetMchAppID(), L"app2");
    RestoreSession(manage);

    // A fresh manager reads the stored channel back and splits its key.
    CMerchantInfoManage other;
    StartManager(other);
    ASSERT_EQ(other.LoadMerchantList(), 1);
    CMerchantInfo* copy = nullptr;
    ASSERT_EQ(other.FindMerchant(id, copy), 1);
    ASSERT_EQ(copy->GetPayChannel(ZYKPay_PayMethod_ALP, channel, error), 1);
    channel->GetSignKeyPart3(part);
    EXPECT_EQ(part, L"(已设置) ");
    channel->GetSignKeyPart4(part);
    EXPECT_EQ(part, L"n4");
    EXPECT_DOUBLE_EQ(channel->GetPayChannelTradeLimit(), 800.25);
    EXPECT_EQ(channel->GetPayChannelStatus(), 1);
    FailCommand(21, 21);
    EXPECT_EQ(copy->GetPayChannel(ZYKPay_PayMethod_WXP, channel, error), 0);
    other.Uninit();
}

TEST_F(MerchantRecordTest, ProductsAddModifyDelete) {
    const std::wstring id = SeedMerchant(L"店");
    FailCommand(33, 4);
    CMerchantInfo* merchant = Load(id);
    StopFailing();
    ASSERT_EQ(merchant->IsProductListLoaded(), 0);
    ASSERT_EQ(merchant->IsPromotionListLoaded(), 1);
    cloud.ClearReceived();
    CProductInfo* product = nullptr;
    CPromotionInfo* promotion = nullptr;
    std::wstring error;
    EXPECT_EQ(merchant->AddProduct(L"茶", L"d", 1, L"NULL", 1, product, error), 0);
    EXPECT_EQ(error, L"产品信息未完成加载!");
    error.clear();
    EXPECT_EQ(merchant->AddPromotion(L"促销", 1, Day(1), Day(2), L"#@#", 0.9f, 1, promotion, error), 0);
    EXPECT_EQ(error, L"产品信息未完成加载!");
    EXPECT_EQ(Requests(), 0);

    EXPECT_EQ(merchant->GetProductCount(), 0);
    EXPECT_EQ(merchant->IsProductListLoaded(), 1);
    ASSERT_EQ(merchant->AddProduct(L"茶", L"d", 18.8f, L"NULL", 1, product, error), 1);
    EXPECT_EQ(Stored(L"Product", product->GetProductID(), L"ProductName"), L"茶");
    CProductInfo* found = nullptr;
    ASSERT_EQ(merchant->FindProduct(product->GetProductID(), found), 1);
    EXPECT_EQ(found, product);

    FailCommand(31, 22);
    EXPECT_EQ(product->ModifyProduct(L"新茶", L"x", 1, L"NULL", 0, error), 0);
    EXPECT_EQ(error, L"产品标识不正确!");
    EXPECT_EQ(product->GetProductName(), L"茶");
    EXPECT_FLOAT_EQ(product->GetProductPrice(), 18.8f);
    StopFailing();
    const std::wstring productID = product->GetProductID();
    ASSERT_EQ(product->ModifyProduct(L"新茶", L"x", 2, L"NULL", 0, error), 1);
    EXPECT_EQ(product->GetProductID(), productID);
    EXPECT_EQ(product->GetProductStatus(), 0);
    product->Clear();
    EXPECT_EQ(product->GetProductName(), L"新茶");

    CProductInfo stranger;
    stranger.Init(merchant);
    stranger.SetProductInfo(productID, L"x", L"", 1, L"", 1);
    cloud.ClearReceived();
    EXPECT_EQ(merchant->DeleteProduct(&stranger, error), 0);
    EXPECT_EQ(Requests(), 0);
    ASSERT_EQ(merchant->DeleteProduct(product, error), 1);
    EXPECT_EQ(merchant->GetProductCount(), 0);
    EXPECT_EQ(cloud.RecordCount(L"Product"), 0);

    // Clear keeps channels and keys; the next lock asks for the products again.
    merchant->Clear();
    cloud.ClearReceived();
    int count = -1;
    merchant->LockProductList(count);
    merchant->UnlockProductList();
    EXPECT_EQ(Requests(33), 1);
}

TEST_F(MerchantRecordTest, PromotionsOrderModifyDelete) {
    const std::wstring id = SeedMerchant(L"店");
    SeedPromotion(id, L"三", 3);
    SeedPromotion(id, L"七", 7);
    SeedPromotion(id, L"五", 5);
    CMerchantInfo* merchant = Load(id);
    auto priorities = [&](int sort) {
        std::vector<unsigned> list;
        int count = 0;
        merchant->LockPromotionList(count, sort);
        for (int i = 0; i < count; i++) {
            CPromotionInfo* promotion = nullptr;
            merchant->GetPromotionAt(i, promotion);
            list.push_back(promotion->GetPromotionPriority());
        }
        CPromotionInfo* none = nullptr;
        EXPECT_EQ(merchant->GetPromotionAt(count, none), 0);
        merchant->UnlockPromotionList();
        return list;
    };
    EXPECT_EQ(priorities(0), (std::vector<unsigned>{3, 7, 5}));
    EXPECT_EQ(priorities(1), (std::vector<unsigned>{7, 5, 3}));

    CPromotionInfo* promotion = nullptr;
    int position = -1;
    int count = 0;
    merchant->LockPromotionList(count, 0);
    merchant->GetPromotionAt(2, promotion);
    merchant->UnlockPromotionList();
    std::wstring error;
    FailCommand(108, 13);
    EXPECT_EQ(promotion->ModifyPromotion(L"改", 9, Day(3), Day(4), L"P9#@#Less#1.00", 0.5f, 0, error), 0);
    EXPECT_EQ(error, L"对象不存在!");
    EXPECT_EQ(promotion->GetPromotionName(), L"三");
    EXPECT_EQ(promotion->GetProductList().GetAt(0), L"ALL");
    EXPECT_EQ(promotion->GetAmountMap().Size(), 1);
    StopFailing();
    ASSERT_EQ(promotion->ModifyPromotion(L"改", 9, Day(3), Day(4), L"P9#@#Less#1.00", 0.5f, 0, error), 1);
    EXPECT_EQ(promotion->GetProductList().GetAt(0), L"P9");
    EXPECT_EQ(promotion->GetPromotionEndinTime().wDay, 4);
    EXPECT_EQ(Stored(L"Promotion", promotion->GetPromotionID(), L"PromotionCondition"), L"P9#@#Less#1.00");

    CPromotionInfo stranger;
    stranger.Init(merchant);
    stranger.SetPromotionInfo(promotion->GetPromotionID(), L"x", 1, Day(1), Day(2), L"", 1, 1);
    cloud.ClearReceived();
    EXPECT_EQ(merchant->DeletePromotion(&stranger, error), 0);
    EXPECT_EQ(Requests(), 0);
    ASSERT_EQ(merchant->FindPromotion(promotion->GetPromotionID(), promotion, position), 1);
    EXPECT_EQ(position, 2);
    ASSERT_EQ(merchant->DeletePromotion(promotion, error), 1);
    EXPECT_EQ(priorities(0), (std::vector<unsigned>{7, 5}));

    ASSERT_EQ(merchant->AddPromotion(L"新", 1, Day(1), Day(9), L"ALL#@#", 1, 1, promotion, error), 1);
    EXPECT_EQ(priorities(0), (std::vector<unsigned>{7, 5, 1}));
    // A list cleared and loaded again holds the added promotion once.
    merchant->ClearPromotionList();
    EXPECT_EQ(priorities(0).size(), 3u);
}

TEST_F(MerchantRecordTest, SettleRules) {
    const std::wstring id = SeedMerchant(L"店");
    CMerchantInfo* merchant = Load(id);
    CTradeSettleInfo* rule = nullptr;
    std::wstring error;
    ASSERT_EQ(merchant->AddTradeSettle(L"规则", L"说明", L"ALL#@#NULL#0.00", ZYKPay_PayMethod_ALP,
                                       L"张三|wx001|5.00|%#李四|ali|2.00|$", 1, rule, error),
              1);
    EXPECT_EQ(Stored(L"TradeSettle", rule->GetTradeSettleID(), L"TradeSettleRecvConfig"),
              L"张三|wx001|5.00|%#李四|ali|2.00|$");
    FailCommand(126, 21);
    EXPECT_EQ(rule->ModifyTradeSettle(L"改", L"d", L"#@#", 2, L"", 0, error), 0);
    EXPECT_EQ(rule->GetTradeSettleName(), L"规则");
    EXPECT_EQ(rule->GetTradeSettlePayMethod(), ZYKPay_PayMethod_ALP);
    StopFailing();
    ASSERT_EQ(rule->ModifyTradeSettle(L"改", L"d", L"#@#", ZYKPay_PayMethod_WXP, L"王五|w|1.00|$", 0, error),
              1);
    EXPECT_EQ(rule->GetTradeSettleStatus(), 0);

    // A fresh load reads the pay method back from its code text.
    CMerchantInfoManage other;
    StartManager(other);
    ASSERT_EQ(other.LoadMerchantList(), 1);
    CMerchantInfo* copy = nullptr;
    ASSERT_EQ(other.FindMerchant(id, copy), 1);
    CTradeSettleInfo* loaded = nullptr;
    int position = -1;
    ASSERT_EQ(copy->FindTradeSettle(rule->GetTradeSettleID(), loaded, position), 1);
    EXPECT_EQ(loaded->GetTradeSettlePayMethod(), ZYKPay_PayMethod_WXP);
    EXPECT_EQ(loaded->GetTradeSettleRecvConfig(), L"王五|w|1.00|$");
    EXPECT_EQ(loaded->GetMerchantInfo(), copy);
    other.Uninit();

    ASSERT_EQ(merchant->DeleteTradeSettle(rule, error), 1);
    int count = -1;
    merchant->LockTradeSettleList(count);
    merchant->UnlockTradeSettleList();
    EXPECT_EQ(count, 0);
}

TEST_F(MerchantRecordTest, ActionAddsAndDeletes) {
    const std::wstring id = SeedMerchant(L"店");
    CMerchantInfo* merchant = Load(id);
    CBaseAction* sms = nullptr;
    CBaseAction* mail = nullptr;
    CBaseAction* http = nullptr;
    std::wstring error;
    ASSERT_EQ(merchant->AddSmsgAction(L"短信", 2, 1, 1, L"13800138000", L"SMS_165115763", L"预览", L"签名",
                                      L"", L"", sms, error),
              1);
    ASSERT_EQ(merchant->AddMailAction(L"邮件", 1, 1, 1, L"smtp", L"127.0.0.1", 25, L"u", L"p", L"店",
                                      L"a@b.c", L"主", L"o@b.c", L"标题", L"内容", mail, error),
              1);
    ASSERT_EQ(merchant->AddHttpAction(L"回调", 2, 1, 1, L"http", L"127.0.0.1", 80, L"", L"", L"/cb", 1, 2,
                                      L"ALL", 3, 5, http, error),
              1);
    EXPECT_EQ(sms->GetActionType(), 2);
    EXPECT_EQ(mail->GetActionType(), 1);
    EXPECT_EQ(http->GetActionType(), 3);
    EXPECT_EQ(cloud.RecordCount(L"SmsgAction"), 1);

    // Not in the list: nothing is sent.
    CMerchantInfoManage other;
    StartManager(other);
    ASSERT_EQ(other.LoadMerchantList(), 1);
    CMerchantInfo* copy = nullptr;
    ASSERT_EQ(other.FindMerchant(id, copy), 1);
    int count = 0;
    copy->LockActionList(count);
    CBaseAction* foreign = nullptr;
    copy->GetActionAt(0, foreign);
    copy->UnlockActionList();
    cloud.ClearReceived();
    EXPECT_EQ(merchant->DeleteHttpAction(foreign), 1);
    EXPECT_EQ(Requests(), 0);
    other.Uninit();

    // Refused by the server: the action stays, here and there.
    BreakSession(manage);
    EXPECT_EQ(merchant->DeleteSmsgAction(sms, &error), 0);
    EXPECT_EQ(error, L"账户会话标识不正确!");
    merchant->LockActionList(count);
    merchant->UnlockActionList();
    EXPECT_EQ(count, 3);
    EXPECT_EQ(cloud.RecordCount(L"SmsgAction"), 1);
    RestoreSession(manage);
    EXPECT_EQ(merchant->DeleteSmsgAction(sms), 1);
    // An action the server no longer has goes from the list too.
    int code = 0;
    ASSERT_EQ(seed.DeleteMailAction(kAccount, kSession, kType, mail->GetActionInfoID(), id, code), 1);
    EXPECT_EQ(merchant->DeleteMailAction(mail), 1);
    merchant->LockActionList(count);
    CBaseAction* left = nullptr;
    merchant->GetActionAt(0, left);
    merchant->UnlockActionList();
    EXPECT_EQ(count, 1);
    EXPECT_EQ(left, http);
    EXPECT_EQ(cloud.RecordCount(L"SmsgAction"), 0);
    EXPECT_EQ(cloud.RecordCount(L"MailAction"), 0);
}
