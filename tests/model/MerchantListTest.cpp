#include "model/BaseAction.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/ProductInfo.h"
#include "model/PromotionInfo.h"
#include "model/TradeSettleInfo.h"
#include "tests/support/CloudFixture.h"

#include <gtest/gtest.h>

namespace {

class MerchantListTest : public CCloudFixture {};

std::vector<std::wstring> ActionNames(CMerchantInfo* merchant) {
    std::vector<std::wstring> names;
    int count = 0;
    EXPECT_EQ(merchant->LockActionList(count), 1);
    for (int i = 0; i < count; i++) {
        CBaseAction* action = nullptr;
        merchant->GetActionAt(i, action);
        names.push_back(action != nullptr ? action->GetActionName() : L"(null)");
    }
    merchant->UnlockActionList();
    return names;
}

} // namespace

TEST_F(MerchantListTest, AMerchantLoadsWithAllItsLists) {
    const std::wstring first = SeedMerchant(L"茶叶店");
    const std::wstring second = SeedMerchant(L"书店");
    const std::wstring p2 = SeedProduct(first, L"红茶", 12.5f);
    const std::wstring p1 = SeedProduct(first, L"绿茶", 9.9f);
    SeedPromotion(first, L"春季", 3);
    SeedTradeSettle(first, L"分给伙伴", 2, L"张三|wx001|5.00|%");
    SeedSmsgAction(first, L"sms-1");
    SeedMailAction(first, L"mail-1");
    SeedHttpAction(first, L"http-1");
    SeedHttpAction(first, L"http-2");
    SeedProduct(second, L"小说", 30);
    cloud.ClearReceived();

    ASSERT_EQ(manage.LoadMerchantList(), 1);
    // One list request, then products, promotions, HTTP, mail and SMS actions and rules per merchant.
    EXPECT_EQ(Requests(), 1 + 6 * 2);
    EXPECT_EQ(Requests(13), 1);
    EXPECT_EQ(manage.GetMerchantCount(), 2);

    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(first, merchant), 1);
    EXPECT_EQ(merchant->GetMerchantName(), L"茶叶店");
    EXPECT_EQ(merchant->GetMerchantAddress(), L"上海");
    EXPECT_EQ(merchant->IsMerchantLoaded(), 1);
    EXPECT_EQ(merchant->GetHeldPrivateKey(), L"");

    int count = 0;
    ASSERT_EQ(merchant->LockProductList(count), 1);
    ASSERT_EQ(count, 2);
    CProductInfo* product = nullptr;
    ASSERT_EQ(merchant->GetProductAt(0, product), 1);
    EXPECT_EQ(product->GetProductID(), std::min(p1, p2));
    EXPECT_EQ(merchant->GetProductAt(2, product), 0);
    merchant->UnlockProductList();
    ASSERT_EQ(merchant->FindProduct(p1, product), 1);
    EXPECT_EQ(product->GetProductName(), L"绿茶");
    EXPECT_FLOAT_EQ(product->GetProductPrice(), 9.9f);

    CPromotionInfo* promotion = nullptr;
    ASSERT_EQ(merchant->LockPromotionList(count, 0), 1);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(merchant->GetPromotionAt(0, promotion), 1);
    EXPECT_EQ(promotion->GetPromotionName(), L"春季");
    EXPECT_EQ(promotion->GetAmountMap().Size(), 1);
    merchant->UnlockPromotionList();

    CTradeSettleInfo* rule = nullptr;
    ASSERT_EQ(merchant->LockTradeSettleList(count), 1);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(merchant->GetTradeSettleAt(0, rule), 1);
    EXPECT_EQ(rule->GetTradeSettlePayMethod(), ZYKPay_PayMethod_WXP);
    EXPECT_EQ(rule->GetTradeSettleRecvConfig(), L"张三|wx001|5.00|%");
    EXPECT_EQ(merchant->GetTradeSettleAt(1, rule), 0);
    merchant->UnlockTradeSettleList();

    // HTTP, then mail, then SMS actions; nothing more is requested for loaded lists.
    cloud.ClearReceived();
    EXPECT_EQ(ActionNames(merchant), (std::vector<std::wstring>{L"http-1", L"http-2", L"mail-1", L"sms-1"}));
    CBaseAction* past = reinterpret_cast<CBaseAction*>(1);
    merchant->LockActionList(count);
    EXPECT_EQ(merchant->GetActionAt(count, past), 1);
    EXPECT_EQ(past, nullptr);
    merchant->UnlockActionList();
    EXPECT_EQ(Requests(), 0);

    // A second load sends nothing; after a clear it loads again.
    EXPECT_EQ(manage.LoadMerchantList(), 1);
    EXPECT_EQ(Requests(), 0);
    EXPECT_EQ(manage.ClearMerchantList(), 1);
    EXPECT_EQ(manage.GetMerchantCount(), 0);
    EXPECT_EQ(manage.LoadMerchantList(), 1);
    EXPECT_EQ(Requests(), 1 + 6 * 2);
}

TEST_F(MerchantListTest, ActionListsFollowThePageCount) {
    const std::wstring id = SeedMerchant(L"大店");
    for (int i = 0; i < 23; i++) {
        SeedSmsgAction(id, L"sms-" + std::to_wstring(i));
    }
    SeedMailAction(id, L"mail");
    cloud.ClearReceived();
    ASSERT_EQ(manage.LoadMerchantList(), 1);
    EXPECT_EQ(Requests(63), 3);
    EXPECT_EQ(Requests(43), 1);
    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(id, merchant), 1);
    const auto names = ActionNames(merchant);
    ASSERT_EQ(names.size(), 24u);
    EXPECT_EQ(names[0], L"mail");
    EXPECT_EQ(names[23], L"sms-22");
}

TEST_F(MerchantListTest, AFailedActionPageLeavesTheKindUnloaded) {
    const std::wstring id = SeedMerchant(L"店");
    SeedSmsgAction(id, L"sms");
    FailCommand(63, 4);
    ASSERT_EQ(manage.LoadMerchantList(), 1);
    StopFailing();
    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(id, merchant), 1);
    EXPECT_EQ(merchant->IsActionListLoaded(), 0);
    cloud.ClearReceived();
    EXPECT_EQ(ActionNames(merchant), std::vector<std::wstring>{L"sms"});
    // Only the kind that failed is asked for again.
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(merchant->IsActionListLoaded(), 1);
}

TEST_F(MerchantListTest, ListFailuresAndDuplicates) {
    const std::wstring id = SeedMerchant(L"店");
    FailCommand(13, 4);
    EXPECT_EQ(manage.LoadMerchantList(), 0);
    EXPECT_EQ(manage.GetMerchantCount(), 0);
    StopFailing();
    cloud.ClearReceived();
    cloud.Edits().OverrideText(L"MerchantInfoList", id + L"#@1#甲#@1#d#@1#t#@1#p#@1#e#@1#a#@1#c#@1#0#@2#" +
                                                        id + L"#@1#乙#@1#d#@1#t#@1#p#@1#e#@1#a#@1#c#@1#0");
    EXPECT_EQ(manage.LoadMerchantList(), 1);
    cloud.Edits().Clear();
    EXPECT_EQ(Requests(13), 1);
    ASSERT_EQ(manage.GetMerchantCount(), 1);
    CMerchantInfo* merchant = nullptr;
    ASSERT_EQ(manage.FindMerchant(id, merchant), 1);
    EXPECT_EQ(merchant->GetMerchantName(), L"甲");
    int count = 0;
    ASSERT_EQ(manage.LockMerchantList(count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(manage.GetMerchantAt(1, merchant), 0);
    manage.UnlockMerchantList();
}

TEST_F(MerchantListTest, AddFindAndDeleteMerchants) {
    CMerchantInfo* added = nullptr;
    CMerchantInfo* twin = nullptr;
    std::wstring error;
    ASSERT_EQ(manage.LoadMerchantList(), 1);
    ASSERT_EQ(manage.AddMerchant(L"同名", L"d", L"t", L"p", L"e", L"a", L"c", L"PRIV", L"PUB", added, error),
              1);
    ASSERT_EQ(manage.AddMerchant(L"同名", L"d", L"t", L"p", L"e", L"a", L"c", L"PRIV", L"PUB", twin, error),
              1);
    EXPECT_LT(added->GetMerchantID(), twin->GetMerchantID());
    EXPECT_EQ(added->GetHeldPrivateKey(), L"");
    std::map<std::wstring, std::wstring> stored;
    ASSERT_EQ(cloud.GetRecord(L"Merchant", added->GetMerchantID(), stored), 1);
    EXPECT_EQ(stored[L"MerchantName"], L"同名");

    CMerchantInfo* found = nullptr;
    ASSERT_EQ(manage.FindMerchantByName(L"同名", found), 1);
    EXPECT_EQ(found, added);
    EXPECT_EQ(manage.FindMerchantByName(L"无此商户", found), 0);

    // A record that is not the manager's, though its id is, is refused without a request.
    CMerchantInfo stranger;
    stranger.Init(&manage);
    stranger.SetMerchantInfo(added->GetMerchantID(), L"x", L"", L"", L"", L"", L"", L"", L"", L"");
    cloud.ClearReceived();
    EXPECT_EQ(manage.DeleteMerchant(&stranger, error), 0);
    EXPECT_EQ(Requests(12), 0);
    stranger.Uninit();

    BreakSession(manage);
    error.clear();
    EXPECT_EQ(manage.DeleteMerchant(added, error), 0);
    EXPECT_EQ(error, L"账户会话标识不正确!");
    EXPECT_EQ(manage.GetMerchantCount(), 2);
    RestoreSession(manage);
    const std::wstring id = added->GetMerchantID();
    EXPECT_EQ(manage.DeleteMerchant(added, error), 1);
    EXPECT_EQ(manage.FindMerchant(id, found), 0);
    EXPECT_EQ(cloud.RecordCount(L"Merchant"), 1);

    FailCommand(10, 20);
    EXPECT_EQ(manage.AddMerchant(L"n", L"d", L"t", L"p", L"e", L"a", L"c", L"", L"", added, error), 0);
    EXPECT_EQ(error, L"账户会话标识不正确!");
    EXPECT_EQ(manage.GetMerchantCount(), 1);
}

TEST_F(MerchantListTest, TextsSessionAndDataKey) {
    std::wstring text = L"untouched";
    EXPECT_EQ(manage.GetText(L"SMS_161890600", text), 0);
    EXPECT_EQ(text, L"untouched");
    for (const wchar_t* key :
         {L"SMS_SIGNNAME", L"SMS_165115763", L"SMS_165115765", L"SMS_165105877", L"SMS_165105879"}) {
        EXPECT_EQ(manage.GetText(key, text), 1) << key;
    }
    manage.GetText(L"SMS_165105877", text);
    EXPECT_EQ(text, L"您好,用户${US}购买${MN}的${PN}产品已经退款成功,退款金额为${RM}.谢谢您的支持!");
    manage.SetSmsSignName(L"砖石支付");
    manage.SetDefaultTexts();
    manage.GetText(L"SMS_SIGNNAME", text);
    EXPECT_EQ(text, L"砖石支付");

    std::wstring key, iv;
    manage.GetDataKey(key, iv);
    ASSERT_EQ(key.size(), 32u);
    ASSERT_EQ(iv.size(), 16u);
    for (wchar_t c : key) {
        EXPECT_TRUE(iswalnum(c) && c < 128) << static_cast<int>(c);
    }
    for (wchar_t c : iv) {
        EXPECT_TRUE(c >= L'0' && c <= L'9');
    }
    CMerchantInfoManage other;
    int account = -1, mode = -1;
    std::wstring session = L"x", type = L"x", cryptKey = L"x";
    CNetWorkEngine_TessmorServer* engine = nullptr;
    other.GetSessionInfo(account, session, type, mode, cryptKey, engine);
    EXPECT_EQ(account, 0);
    EXPECT_EQ(session, L"");
    ASSERT_EQ(other.Init(&pool), 1);
    std::wstring otherKey, otherIV;
    other.GetDataKey(otherKey, otherIV);
    EXPECT_NE(otherKey, key);
    other.Uninit();
}
