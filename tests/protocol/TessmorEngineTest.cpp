#include "foundation/VarMemoryPoolCtrl.h"
#include "protocol/NetWorkEngine_AccountAuthServer.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinAccountAuthServer.h"
#include "standin/StandinOperatorProcess.h"
#include "standin/StandinTessmorServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using P = CNetProtocol_TessmorServer;
// One identity serves the key exchange, the cloud session and the client binding, so all of them
// speak for the same client.
const std::wstring kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const std::wstring kType = L"TESSMORCLIENT";
const std::wstring kMobile = L"13800138000";

// Weekday and milliseconds stay 0 because the structure is zeroed first.
SYSTEMTIME At(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.wMonth = static_cast<uint16_t>(mo);
    t.wDay = static_cast<uint16_t>(d);
    t.wHour = static_cast<uint16_t>(h);
    t.wMinute = static_cast<uint16_t>(mi);
    t.wSecond = static_cast<uint16_t>(s);
    return t;
}

// The console's path to a cloud session: key exchange and login at the account stand-in, whose
// session the cloud stand-in accepts.
class TessmorEngineTest : public ::testing::Test {
protected:
    static constexpr int kMode = 6;

    // The order matters. The session mode and the account must exist before the auth engine
    // connects and logs in, and the key and mode can be fetched only after that. The cloud engine
    // gets them last.
    void SetUp() override {
        pool.Init(64, 16, 64, 0.5f);
        ASSERT_EQ(1, account.Start());
        ASSERT_EQ(1, cloud.Start());
        account.SetSessionMode(kMode);
        account.AddAccount(kMobile, L"secret-1", L"商户");
        auth.SetServer(kIdentity, kType, L"127.0.0.1", account.Port(), L"", L"");
        ASSERT_EQ(1, auth.Init(&pool));
        auth.SetTimeout(3000);
        int code = 0;
        SYSTEMTIME when{};
        std::wstring certificate;
        // Login fills ua and us, the account id and session id that nearly every cloud call passes
        // along.
        ASSERT_EQ(1, auth.Login(kMobile, L"secret-1", L"", L"", ua, us, when, certificate, code));
        ASSERT_EQ(1, auth.GetCryptSession(key, mode));
        ASSERT_EQ(kMode, mode);

        // From here the cloud server accepts sessions issued by the account server. The link stays
        // live: a later logout there also counts here.
        cloud.UseSessionsOf(account);

        ASSERT_EQ(1, engine.Init(&pool));
        engine.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        engine.SetTimeout(3000);
        // Without this step the engine would send its packages in mode 0 with no identity, and the
        // server would refuse the session.
        engine.SetSession(kIdentity, kType, key, mode);
    }
    // Both engines close before the servers, because closing the account session needs its server.
    // The pool goes last, as both engines were given its address.
    void TearDown() override {
        engine.Uninit();
        auth.Uninit(); // closes the key exchange's session
        cloud.Stop();
        account.Stop();
        pool.Uninit();
    }
    // Uses EXPECT because gtest's ASSERT macros need a function that returns void. On failure the
    // test therefore goes on with whatever id came back, possibly an empty one.
    std::wstring AddMerchant() {
        std::wstring id;
        int code = 0;
        EXPECT_EQ(1, engine.AddMerchant(ua, us, kType, L"茶叶店", L"desc", L"SHOP", L"021-1", L"a@b.c",
                                        L"上海", L"91310000", L"PRIVATE", L"PUBLIC", id, code));
        return id;
    }
    // Walks the record from the newest request back, so it finds the latest use of a command. It
    // returns -1 when the command was not received, since 0 is a real mode.
    int LastMode(int command) {
        auto received = cloud.Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->command == command)
                return it->mode;
        }
        return -1;
    }

    // Declared before the engines so that it is destroyed after them.
    CVarMemoryPoolCtrl pool;
    CStandinAccountAuthServer account;
    CStandinTessmorServer cloud;
    // Kept for the whole test: its end closes the session at the account server.
    CNetWorkEngine_AccountAuthServer auth;
    CNetWorkEngine_TessmorServer engine;
    int ua = 0;
    std::wstring us;
    std::wstring key;
    int mode = 0;
};

TEST_F(TessmorEngineTest, BindingAndMerchantsRoundTripInTheSessionCipher) {
    int code = 0;
    ASSERT_EQ(1, engine.BindClient(kIdentity, ua, us, kType, code));
    EXPECT_TRUE(cloud.IsBound(kIdentity));
    // Binding goes out in mode 0 although a session with mode 6 is already set.
    EXPECT_EQ(0, LastMode(4));

    std::wstring id = AddMerchant();
    // Adding a merchant, by contrast, uses the session's cipher mode.
    EXPECT_EQ(kMode, LastMode(10));
    ASSERT_FALSE(id.empty());
    ASSERT_EQ(1, engine.ModifyMerchant(ua, us, kType, id, L"茶叶总店", L"d2", L"SHOP", L"021-2", L"x@y.z",
                                       L"北京", L"91310001", L"PRIVATE2", L"PUBLIC2", code));
    std::vector<TessmorServer_MerchantInfo*> list;
    ASSERT_EQ(1, engine.GetMerchantList(ua, us, kType, list, code));
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(id, list[0]->MerchantID);
    EXPECT_STREQ(L"茶叶总店", list[0]->MerchantName);
    EXPECT_STREQ(L"北京", list[0]->MerchantAddress);
    // The list does not reveal the private key: the field is empty there, and only the
    // single-merchant request below returns it.
    EXPECT_EQ(0, list[0]->MerchantPrivateKey[0]);
    // The caller owns the records of a list and has to release them through the protocol class.
    P::FreeRecords(list);

    std::wstring name, desc, type, phone, mail, address, credit, priv, pub;
    ASSERT_EQ(1, engine.GetMerchant(ua, us, kType, id, name, desc, type, phone, mail, address, credit, priv,
                                    pub, code));
    EXPECT_EQ(L"PRIVATE2", priv);
    EXPECT_EQ(L"PUBLIC2", pub);

    // The sign key holds "#@!@#" separators of its own and must come back as one unbroken text.
    // The day limit of 50000.004 tests what happens to digits beyond the cents.
    ASSERT_EQ(1, engine.SetPayChannel(ua, us, kType, id, 2, L"wx-app", L"k1#@!@#k2#@!@#k3#@!@#k4", L"p1",
                                      L"p2", L"p3", L"", 1, 50000.004, 2000, 1, code));
    // config starts as "x" so that the check below can tell an empty value that was written from
    // one that was never touched.
    std::wstring app, sign, p1, p2, p3, config = L"x";
    int currency = 0, status = 0;
    double dayLimit = 0, tradeLimit = 0;
    // Only pay method 2 was set, so asking for method 1 fails with 13.
    EXPECT_EQ(0, engine.GetPayChannel(ua, us, kType, id, 1, app, sign, p1, p2, p3, config, currency, dayLimit,
                                      tradeLimit, status, code));
    EXPECT_EQ(13, code);
    ASSERT_EQ(1, engine.GetPayChannel(ua, us, kType, id, 2, app, sign, p1, p2, p3, config, currency, dayLimit,
                                      tradeLimit, status, code));
    EXPECT_EQ(L"wx-app", app);
    EXPECT_EQ(L"k1#@!@#k2#@!@#k3#@!@#k4", sign);
    EXPECT_EQ(L"", config);
    // The tolerance of this comparison is a few units in the last place, so 0.004 must really be
    // gone, not merely be close.
    EXPECT_DOUBLE_EQ(50000.0, dayLimit);
    EXPECT_EQ(1, status);

    ASSERT_EQ(1, engine.UnbindClient(kIdentity, ua, us, kType, code));
    EXPECT_FALSE(cloud.IsBound(kIdentity));
    // Unbinding is ciphered, unlike binding.
    EXPECT_EQ(kMode, LastMode(5));
    ASSERT_EQ(1, engine.DeleteMerchant(ua, us, kType, id, code));
    // Once deleted, the merchant id is unknown to the server, which answers 21 rather than the 13
    // given for a missing pay channel.
    EXPECT_EQ(0, engine.GetMerchant(ua, us, kType, id, name, desc, type, phone, mail, address, credit, priv,
                                    pub, code));
    EXPECT_EQ(21, code);
    EXPECT_EQ(L"商户标识不正确!", engine.GetResultText(code));
}

TEST_F(TessmorEngineTest, ProductsPromotionsAndRules) {
    std::wstring merchant = AddMerchant();
    int code = 0;
    std::wstring product;
    ASSERT_EQ(1, engine.AddProduct(ua, us, kType, merchant, L"Tea", L"Green tea", 12.5f, L"NULL", 1, product,
                                   code));
    // Changes the description, the price and the status together, so that the list below can show
    // that each of them was replaced.
    ASSERT_EQ(1, engine.ModifyProduct(ua, us, kType, merchant, product, L"Tea", L"Black tea", 15.25f, L"NULL",
                                      0, code));
    std::vector<TessmorServer_ProductInfo*> products;
    ASSERT_EQ(1, engine.GetProductList(ua, us, kType, merchant, products, code));
    ASSERT_EQ(1u, products.size());
    EXPECT_EQ(product, products[0]->ProductID);
    EXPECT_STREQ(L"Black tea", products[0]->ProductDesc);
    EXPECT_FLOAT_EQ(15.25f, products[0]->ProductPrice);
    EXPECT_EQ(0, products[0]->ProductStatus);
    P::FreeRecords(products);

    std::wstring promotion;
    ASSERT_EQ(1, engine.AddPromotion(ua, us, kType, merchant, L"满100减10", 2, At(2024, 1, 1, 0, 0, 0),
                                     At(2024, 12, 31, 23, 59, 59), L"1#@!@#100", 0.9f, 1, promotion, code));
    ASSERT_EQ(1, engine.ModifyPromotion(ua, us, kType, merchant, promotion, L"满100减20", 3,
                                        At(2024, 2, 1, 8, 0, 0), At(2024, 12, 31, 23, 59, 59), L"1#@!@#100",
                                        0.8f, 1, code));
    // The price and the discount as the cloud received them.
    const auto lastSent = [&](const wchar_t* field) {
        const auto received = cloud.Received();
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (it->fields.count(field) != 0)
                return it->fields.at(field);
        }
        return std::wstring(L"<not sent>");
    };
    EXPECT_EQ(L"15.25", lastSent(L"ProductPrice"));
    // 0.8 has no exact binary form; as a float it is about 0.800000012. The text sent has to be
    // the short "0.8" and not those extra digits.
    EXPECT_EQ(L"0.8", lastSent(L"PromotionDiscount"));
    std::vector<TessmorServer_PromotionInfo*> promotions;
    ASSERT_EQ(1, engine.GetPromotionList(ua, us, kType, merchant, promotions, code));
    ASSERT_EQ(1u, promotions.size());
    EXPECT_STREQ(L"满100减20", promotions[0]->PromotionName);
    // The priority went from 2 to 3 and the start hour from 0 to 8, so both values prove that the
    // list shows the modified promotion.
    EXPECT_EQ(3u, promotions[0]->PromotionPriority);
    EXPECT_EQ(8, promotions[0]->PromotionBeginTime.wHour);
    EXPECT_FLOAT_EQ(0.8f, promotions[0]->PromotionDiscount);
    P::FreeRecords(promotions);
    ASSERT_EQ(1, engine.DeletePromotion(ua, us, kType, merchant, promotion, code));

    std::wstring rule;
    ASSERT_EQ(1, engine.AddTradeSettle(ua, us, kType, merchant, L"分账", L"desc", L"cond", 2, L"recv", 1,
                                       rule, code));
    ASSERT_EQ(1, engine.ModifyTradeSettle(ua, us, kType, merchant, rule, L"分账2", L"desc", L"cond", 1,
                                          L"recv", 1, code));
    std::vector<TessmorServer_TradeSettleInfo*> rules;
    ASSERT_EQ(1, engine.GetTradeSettleList(ua, us, kType, merchant, rules, code));
    ASSERT_EQ(1u, rules.size());
    // Added with 2 and modified to 1, so 1 can only come from the modify.
    EXPECT_EQ(1, rules[0]->TradeSettlePayMethod);
    P::FreeRecords(rules);
    ASSERT_EQ(1, engine.DeleteTradeSettle(ua, us, kType, merchant, rule, code));
    ASSERT_EQ(1, engine.DeleteProduct(ua, us, kType, merchant, product, code));
    EXPECT_EQ(0, cloud.RecordCount(L"Product"));
    // Deleting the same product again is an error with code 13, not a silent success.
    EXPECT_EQ(0, engine.DeleteProduct(ua, us, kType, merchant, product, code));
    EXPECT_EQ(13, code);
}

TEST_F(TessmorEngineTest, NotificationActionsWithPaging) {
    std::wstring merchant = AddMerchant();
    int code = 0;
    std::vector<int> mailIds;
    // Twelve records are two more than one page of ten, so the second page is partly filled.
    for (int i = 0; i < 12; ++i) {
        int id = 0;
        ASSERT_EQ(1, engine.AddMailAction(ua, us, kType, L"mail" + std::to_wstring(i), 1, i, 1, L"SMTP",
                                          L"smtp.example.com", 25, L"user", L"pass", L"Shop",
                                          L"shop@example.com", L"Owner", L"owner@example.com", L"Title",
                                          L"Content", merchant, id, code));
        mailIds.push_back(id);
    }
    ASSERT_EQ(1, engine.ModifyMailAction(ua, us, kType, mailIds[0], merchant, L"mail-x", 2, 0, 0, L"SMTP",
                                         L"smtp.example.com", 465, L"user", L"pass", L"Shop",
                                         L"shop@example.com", L"Owner", L"owner@example.com", L"Title",
                                         L"Content", code));
    // -1 is not a possible page count, so the value below must have been written by the call.
    int pageCount = -1;
    std::vector<TessmorServer_MailActionInfo*> mails;
    ASSERT_EQ(1, engine.GetMailActionList(ua, us, kType, 0, 10, merchant, pageCount, mails, code));
    // 12 records at 10 per page give 2 pages. Page numbers start at 0: page 0 holds ten records
    // and page 1 the other two.
    EXPECT_EQ(2, pageCount);
    ASSERT_EQ(10u, mails.size());
    // The modified action keeps its id and its place at the head of the first page.
    EXPECT_EQ(mailIds[0], mails[0]->MailActionInfoID);
    EXPECT_STREQ(L"mail-x", mails[0]->MailActionName);
    EXPECT_EQ(465, mails[0]->MailServerPort);
    EXPECT_EQ(0, mails[0]->MailActionStatus);
    P::FreeRecords(mails);
    ASSERT_EQ(1, engine.GetMailActionList(ua, us, kType, 1, 10, merchant, pageCount, mails, code));
    EXPECT_EQ(2u, mails.size());
    P::FreeRecords(mails);
    // Deleted only after the paging checks, since those count on all twelve records.
    ASSERT_EQ(1, engine.DeleteMailAction(ua, us, kType, mailIds[1], merchant, code));

    int httpId = 0;
    ASSERT_EQ(1, engine.AddHttpAction(ua, us, kType, L"callback", 1, 1, 1, L"HTTPS", L"notify.example.com",
                                      443, L"", L"", L"/notify", 1, 2, L"{}", 3, 60, merchant, httpId, code));
    // Port and retry limit change from 443 to 8443 and from 3 to 5; the list has to show the new
    // values.
    ASSERT_EQ(1, engine.ModifyHttpAction(ua, us, kType, httpId, merchant, L"callback", 1, 1, 1, L"HTTPS",
                                         L"notify.example.com", 8443, L"", L"", L"/notify", 1, 2, L"{}", 5,
                                         60, code));
    std::vector<TessmorServer_HttpActionInfo*> https;
    ASSERT_EQ(1, engine.GetHttpActionList(ua, us, kType, 0, 10, merchant, pageCount, https, code));
    ASSERT_EQ(1u, https.size());
    EXPECT_EQ(8443, https[0]->HttpServerPort);
    EXPECT_EQ(5, https[0]->HttpTryMaxCount);
    P::FreeRecords(https);
    ASSERT_EQ(1, engine.DeleteHttpAction(ua, us, kType, httpId, merchant, code));

    int smsId = 0;
    ASSERT_EQ(1, engine.AddSmsgAction(ua, us, kType, L"sms", 1, 1, 1, L"13800000000", L"SMS_1", L"您有新订单",
                                      L"签名", L"", L"", merchant, smsId, code));
    ASSERT_EQ(1, engine.ModifySmsgAction(ua, us, kType, smsId, merchant, L"sms2", 1, 1, 0, L"13800000000",
                                         L"SMS_1", L"您有新订单", L"签名", L"", L"", code));
    std::vector<TessmorServer_SmsgActionInfo*> smss;
    ASSERT_EQ(1, engine.GetSmsgActionList(ua, us, kType, 0, 10, merchant, pageCount, smss, code));
    ASSERT_EQ(1u, smss.size());
    EXPECT_STREQ(L"您有新订单", smss[0]->SmsgPreviewText);
    P::FreeRecords(smss);
    ASSERT_EQ(1, engine.DeleteSmsgAction(ua, us, kType, smsId, merchant, code));
}

TEST_F(TessmorEngineTest, ServiceConfigurationPackagesAndTaskOrders) {
    int code = 0;
    CNetWorkEngine_TessmorServer fresh; // no session at all: command 3 still works
    ASSERT_EQ(1, fresh.Init(&pool));
    fresh.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
    std::vector<TessmorServer_ServiceConfigInfo*> config;
    ASSERT_EQ(1, fresh.GetServiceConfigList(config, code));
    ASSERT_EQ(1u, config.size());
    EXPECT_STREQ(L"TessmorWebset", config[0]->ServiceConfigName);
    P::FreeRecords(config);
    fresh.Uninit();

    std::vector<TessmorServer_ServicePackageInfo*> packages;
    ASSERT_EQ(1, engine.GetServicePackageList(ua, us, kType, packages, code));
    ASSERT_EQ(2u, packages.size());
    // The test relies on the order of the packages: the deployment package is the second entry.
    EXPECT_STREQ(L"DEPLOY_12M_01L", packages[1]->ServicePackageKey);
    EXPECT_DOUBLE_EQ(1999.0, packages[1]->ServicePackagePrice);
    EXPECT_STREQ(L"OPP0002", packages[1]->ServicePackagePayProductID);
    P::FreeRecords(packages);

    std::wstring name, ip, user, pass, protocol, action;
    int port = 0;
    ASSERT_EQ(1, engine.GetUpdateServerInfo(ua, us, kType, L"公司资料", L"QualyTaskImage", name, ip, port,
                                            user, pass, protocol, action, code));
    EXPECT_EQ(L"HTTP", protocol);

    std::wstring qualyNo, deployNo;
    ASSERT_EQ(1, engine.SubmitQualyOrder(ua, us, kType, L"公司", L"法人", L"地址", L"执照", L"9131", L"银行",
                                         L"6222", L"/q/CompanyLicenseImage.png", L"/q/o1.png", L"/q/o2.png",
                                         L"联系人", L"c@example.com", L"138", L"联系地址", L"PAYQUALY",
                                         qualyNo, code));
    ASSERT_EQ(1, engine.SubmitDeployOrder(ua, us, kType, L"pay.example.com", 2, 1, 0, L"DEPLOY_12M_01L",
                                          deployNo, code));
    // The empty order number in the middle has to be skipped when the list is joined: the server
    // must see the two numbers with a single "#" between them, not "##".
    ASSERT_EQ(1, engine.UpdateTaskStatus(ua, us, kType, {qualyNo, L"", deployNo}, 2, code));
    // Read at once, because back() means the latest request and the next call would add another.
    auto received = cloud.Received();
    EXPECT_EQ(qualyNo + L"#" + deployNo, received.back().fields[L"TaskOrderNoList"]);

    std::vector<TessmorServer_TaskOrderInfo*> orders;
    ASSERT_EQ(1, engine.GetTaskOrderList(ua, us, kType, orders, code));
    ASSERT_EQ(2u, orders.size());
    // Picks the orders by type, 0 for qualification and 1 for deployment, so the test does not
    // depend on the order in which the server lists them.
    TessmorServer_TaskOrderInfo* qualy = orders[0]->TaskOrderType == 0 ? orders[0] : orders[1];
    TessmorServer_TaskOrderInfo* deploy = orders[0]->TaskOrderType == 1 ? orders[0] : orders[1];
    EXPECT_EQ(qualyNo, qualy->TaskOrderNo);
    EXPECT_EQ(2u, qualy->TaskOrderStatus);
    EXPECT_STREQ(L"PAYQUALY", qualy->TaskOrderPackageKey);
    // Preset to a text that no status has, so the check proves that the lookup wrote its result.
    // Status 2 reads as waiting for payment.
    std::wstring statusText = L"?";
    P::GetTaskStatusText(static_cast<int>(qualy->TaskOrderStatus), statusText);
    EXPECT_EQ(L"等待支付", statusText);

    std::wstring texts[15];
    // Slot 11 receives the contact mail address; the preset text shows that the call really
    // replaces what was there.
    texts[11] = L"kept";
    ASSERT_EQ(1,
              engine.GetQualyTaskInfo(ua, us, kType, static_cast<int>(qualy->TaskInfoID), texts[0], texts[1],
                                      texts[2], texts[3], texts[4], texts[5], texts[6], texts[7], texts[8],
                                      texts[9], texts[10], texts[11], texts[12], texts[13], texts[14], code));
    EXPECT_EQ(L"公司", texts[0]);
    EXPECT_EQ(L"c@example.com", texts[11]);
    std::wstring domain, machine, packageKey;
    // security starts at 1 and the others at 0, each different from the value expected, so none of
    // the checks can pass on an untouched variable.
    int database = 0, optimise = 0, security = 1;
    ASSERT_EQ(1, engine.GetDeployTaskInfo(ua, us, kType, static_cast<int>(deploy->TaskInfoID), domain,
                                          machine, database, optimise, security, packageKey, code));
    EXPECT_EQ(L"pay.example.com", domain);
    EXPECT_EQ(2, database);
    EXPECT_EQ(1, optimise);
    EXPECT_EQ(0, security);
    // qualy and deploy point into these records, so the records can be released only after their
    // last use.
    P::FreeRecords(orders);

    // Removes the list field from the reply. The engine must report 12 and leave the list empty
    // rather than treat it as having no orders.
    cloud.Edits().Drop(L"TaskOrderInfoList");
    EXPECT_EQ(0, engine.GetTaskOrderList(ua, us, kType, orders, code));
    EXPECT_EQ(12, code);
    EXPECT_TRUE(orders.empty());
}

TEST_F(TessmorEngineTest, EchoAndMissingFieldChecks) {
    std::wstring merchant = AddMerchant();
    int code = 0;
    // The session echoed in other letter case.
    cloud.Faults().wrongEcho = 1;
    std::vector<TessmorServer_MerchantInfo*> list;
    EXPECT_EQ(0, engine.GetMerchantList(ua, us, kType, list, code));
    EXPECT_EQ(12, code);
    EXPECT_TRUE(list.empty());
    cloud.Faults().wrongEcho = 0;

    // An add whose reply lacks the new id fails instead of giving id 0.
    cloud.Edits().Drop(L"MailActionInfoID");
    // A preset that the failed add must leave alone; product below is checked the same way.
    int id = 77;
    EXPECT_EQ(0, engine.AddMailAction(ua, us, kType, L"m", 1, 1, 1, L"SMTP", L"h", 25, L"u", L"p", L"s",
                                      L"s@x", L"r", L"r@x", L"t", L"c", merchant, id, code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(77, id);
    // An edit applies to every later reply until it is cleared, so each block ends by removing its
    // own.
    cloud.Edits().Clear();
    cloud.Edits().Drop(L"ProductID");
    std::wstring product = L"kept";
    EXPECT_EQ(0, engine.AddProduct(ua, us, kType, merchant, L"n", L"d", 1, L"p", 1, product, code));
    EXPECT_EQ(12, code);
    EXPECT_EQ(L"kept", product);
    cloud.Edits().Clear();

    // Command 14: another merchant id or a missing key is the request's error.
    std::wstring name, desc, type, phone, mail, address, credit, priv, pub = L"old";
    cloud.Edits().Drop(L"MerchantPublicKey");
    EXPECT_EQ(0, engine.GetMerchant(ua, us, kType, merchant, name, desc, type, phone, mail, address, credit,
                                    priv, pub, code));
    EXPECT_EQ(11, code);
    // A failed request can still have filled some outputs: the private key was read before the
    // missing public key stopped the call. Unlike with the adds above, callers must not take the
    // outputs as unchanged after a 0.
    EXPECT_EQ(L"PRIVATE", priv);
    EXPECT_EQ(L"old", pub);
    cloud.Edits().Clear();
    cloud.Edits().OverrideText(L"MerchantID", L"M-other");
    EXPECT_EQ(0, engine.GetMerchant(ua, us, kType, merchant, name, desc, type, phone, mail, address, credit,
                                    priv, pub, code));
    EXPECT_EQ(11, code);
    // The same echo is a mismatch (12) for a modify.
    EXPECT_EQ(0, engine.ModifyMerchant(ua, us, kType, merchant, L"n", L"d", L"t", L"p", L"e", L"a", L"c",
                                       L"k", L"k", code));
    EXPECT_EQ(12, code);
    cloud.Edits().Clear();

    // Command 21: an empty second parameter, another pay method.
    ASSERT_EQ(1, engine.SetPayChannel(ua, us, kType, merchant, 1, L"app", L"k", L"p1", L"p2", L"p3", L"cfg",
                                      0, 1, 1, 1, code));
    std::wstring app, sign, p1, p2, p3, config;
    int currency = 0, status = 0;
    double dayLimit = 0, tradeLimit = 0;
    // Only the reply is altered; the second parameter was set as "p2". For a pay channel an empty
    // parameter counts as a malformed reply.
    cloud.Edits().OverrideText(L"PayChannelParam2", L"");
    EXPECT_EQ(0, engine.GetPayChannel(ua, us, kType, merchant, 1, app, sign, p1, p2, p3, config, currency,
                                      dayLimit, tradeLimit, status, code));
    EXPECT_EQ(12, code);
    cloud.Edits().Clear();
    // The reply names method 2 although method 1 was asked for, so it belongs to another request
    // and is refused.
    cloud.Edits().OverrideInt(L"PayChannelMethod", 2);
    EXPECT_EQ(0, engine.GetPayChannel(ua, us, kType, merchant, 1, app, sign, p1, p2, p3, config, currency,
                                      dayLimit, tradeLimit, status, code));
    EXPECT_EQ(12, code);
    cloud.Edits().Clear();

    // A modify that echoes another action id.
    int httpId = 0;
    ASSERT_EQ(1, engine.AddHttpAction(ua, us, kType, L"cb", 1, 1, 1, L"HTTP", L"h", 80, L"", L"", L"/", 0, 0,
                                      L"", 1, 1, merchant, httpId, code));
    // One more than the real id is enough to make the echo differ from the request.
    cloud.Edits().OverrideInt(L"HttpActionInfoID", httpId + 1);
    EXPECT_EQ(0, engine.ModifyHttpAction(ua, us, kType, httpId, merchant, L"cb", 1, 1, 1, L"HTTP", L"h", 80,
                                         L"", L"", L"/", 0, 0, L"", 1, 1, code));
    EXPECT_EQ(12, code);
    cloud.Edits().Clear();
}

TEST_F(TessmorEngineTest, SessionsAndCiphers) {
    int code = 0;
    // Another session id than the account server issued.
    std::vector<TessmorServer_MerchantInfo*> list;
    // One extra character makes the session id unknown while the cipher key still fits, so the
    // server can read the request and refuse it by its code.
    EXPECT_EQ(0, engine.GetMerchantList(ua, us + L"0", kType, list, code));
    EXPECT_EQ(20, code);
    EXPECT_EQ(L"账户会话标识不正确!", engine.GetResultText(code));
    // The issued session under another account id.
    EXPECT_EQ(0, engine.GetMerchantList(ua + 1, us, kType, list, code));
    EXPECT_EQ(20, code);

    // Before the session is set: mode 0 and no identity, which the server answers with 20.
    CNetWorkEngine_TessmorServer unset;
    ASSERT_EQ(1, unset.Init(&pool));
    unset.SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
    EXPECT_EQ(0, unset.GetMerchantList(ua, us, kType, list, code));
    EXPECT_EQ(20, code);
    // Binding succeeds on this engine because it needs no cipher, while the merchant list before
    // it was refused.
    EXPECT_EQ(1, unset.BindClient(kIdentity, ua, us, kType, code)); // unciphered
    // A second session replaces the first: with a wrong key the reply cannot be read.
    unset.SetSession(kIdentity, kType, key, mode);
    // The new session takes effect at once, without another Init.
    EXPECT_EQ(1, unset.GetMerchantList(ua, us, kType, list, code));
    unset.SetSession(kIdentity, kType, std::wstring(32, L'Z'), mode);
    EXPECT_EQ(0, unset.GetMerchantList(ua, us, kType, list, code));
    // Code 8 tells an unreadable reply apart from a refused session, which gives 20.
    EXPECT_EQ(8, code);
    unset.Uninit();

    // 14 has no text although numbers on both sides of it are used, so the table has gaps.
    EXPECT_EQ(L"未定义!", engine.GetResultText(14));
    EXPECT_EQ(L"Brisq支付服务器握手失败!", engine.GetResultText(19));

    cloud.Faults().wrongCommand = 1;
    EXPECT_EQ(0, engine.GetMerchantList(ua, us, kType, list, code));
    EXPECT_EQ(12, code);
    cloud.Faults().wrongCommand = 0;
    // A status from the server is passed through as the code, here 27, just as 20 and 21 are.
    cloud.Faults().forceStatus = 27;
    EXPECT_EQ(0, engine.GetMerchantList(ua, us, kType, list, code));
    EXPECT_EQ(27, code);
    cloud.Faults().forceStatus = 0;

    // A logout at the account server ends the session at the cloud server too.
    SYSTEMTIME logoutTime{};
    // Has to come last, as no merchant request with this session can succeed after it.
    ASSERT_EQ(1, auth.Logout(ua, us, logoutTime, code));
    EXPECT_EQ(0, engine.GetMerchantList(ua, us, kType, list, code));
    EXPECT_EQ(20, code);
}

// The operator program serves the cloud beside the account server: a login there opens the cloud,
// a made-up session does not.
TEST(OperatorProgramTest, CloudAcceptsTheSessionsOfItsAccountServer) {
    const std::string program = std::string(BRISQ_BINARY_DIR) + "/standin/brisq-standin-operator";
    CStandinOperatorProcess child;
    // Has to be set before the start so that the child can take it over. The text is the account
    // and its password, joined by a colon, and matches the login below.
    setenv("BRISQ_STANDIN_ACCOUNT", "13900139000:secret-9", 1);
    // The result is kept and checked only after unsetenv, because a failed assertion leaves the
    // test at once and the variable would remain for later tests. The 5 is the cipher mode that
    // the key exchange must report.
    int started = child.Start(program, 5);
    unsetenv("BRISQ_STANDIN_ACCOUNT");
    ASSERT_EQ(1, started);
    ASSERT_NE(0, child.CloudPort());

    CNetWorkEngine_AccountAuthServer auth;
    auth.SetServer(kIdentity, kType, L"127.0.0.1", child.AccountPort(), L"", L"");
    ASSERT_EQ(1, auth.Init(nullptr));
    auth.SetTimeout(3000);
    int ua = 0, code = 0;
    std::wstring us, certificate, key;
    SYSTEMTIME when{};
    // The streamed code appears in the failure message, which is the only hint why a login at the
    // other process failed.
    ASSERT_EQ(1, auth.Login(L"13900139000", L"secret-9", L"", L"", ua, us, when, certificate, code)) << code;
    int mode = -1;
    ASSERT_EQ(1, auth.GetCryptSession(key, mode));
    EXPECT_EQ(5, mode);

    CNetWorkEngine_TessmorServer cloud;
    ASSERT_EQ(1, cloud.Init(nullptr));
    cloud.SetServer(L"127.0.0.1", child.CloudPort(), L"", L"");
    cloud.SetTimeout(3000);
    cloud.SetSession(kIdentity, kType, key, mode);
    EXPECT_EQ(1, cloud.BindClient(kIdentity, ua, us, kType, code)) << code;
    std::wstring merchant;
    EXPECT_EQ(1, cloud.AddMerchant(ua, us, kType, L"茶叶店", L"desc", L"SHOP", L"021-1", L"a@b.c", L"上海",
                                   L"91310000", L"PRIVATE", L"PUBLIC", merchant, code))
        << code;
    EXPECT_FALSE(merchant.empty());
    std::vector<TessmorServer_MerchantInfo*> list;
    // The made-up session has 32 characters and comes through the correct cipher, so only the
    // check of the session itself can refuse it.
    EXPECT_EQ(0, cloud.GetMerchantList(ua, L"0123456789abcdef0123456789abcdef", kType, list, code));
    EXPECT_EQ(20, code);
    EXPECT_TRUE(list.empty());

    // The engines close while the child is still running, as the auth engine ends its session at
    // the account server.
    cloud.Uninit();
    auth.Uninit();
    EXPECT_EQ(1, child.Stop());
}

// The earlier argument forms still start all three servers; a mode out of range is refused.
TEST(OperatorProgramTest, ArgumentForms) {
    const std::string program = std::string(BRISQ_BINARY_DIR) + "/standin/brisq-standin-operator";
    // The ports are given as 0, and the child then has to report real ones. With three arguments
    // the last is the mode.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"0", "0"}, std::vector<std::string>{"0", "0", "3"}}) {
        CStandinOperatorProcess child;
        ASSERT_EQ(1, child.Start(program, arguments));
        EXPECT_NE(0, child.AccountPort());
        EXPECT_NE(0, child.SupportPort());
        EXPECT_NE(0, child.CloudPort());
        CNetWorkEngine_AccountAuthServer auth;
        auth.SetServer(kIdentity, kType, L"127.0.0.1", child.AccountPort(), L"", L"");
        ASSERT_EQ(1, auth.Init(nullptr));
        std::wstring key;
        int mode = -1;
        // The key and mode are there without any login: the key exchange alone provides them.
        ASSERT_EQ(1, auth.GetCryptSession(key, mode));
        // Without a mode argument the program uses 6; with "3" as the third argument it must use
        // 3.
        EXPECT_EQ(arguments.size() == 3 ? 3 : 6, mode);
        auth.Uninit();
        EXPECT_EQ(1, child.Stop());
    }
    // Here 9 is out of range as the fourth argument, and "x" is not a number at all. Both must
    // make the start fail instead of falling back to the default mode.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"0", "0", "0", "9"}, std::vector<std::string>{"0", "0", "x"}}) {
        CStandinOperatorProcess child;
        EXPECT_EQ(0, child.Start(program, arguments, 3000));
    }
}

} // namespace
