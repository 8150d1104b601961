#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "foundation/VarMemoryPoolCtrl.h"
#include "model/HttpAction.h"
#include "model/MailAction.h"
#include "model/MerchantInfo.h"
#include "model/MerchantInfoManage.h"
#include "model/NotifySettings.h"
#include "model/SmsgAction.h"
#include "netclients/TlsTrust.h"
#include "protocol/NetWorkEngine_TessmorServer.h"
#include "standin/StandinCallbackReceiver.h"
#include "standin/StandinCloudApiServer.h"
#include "standin/StandinSmtpServer.h"
#include "standin/StandinTessmorServer.h"
#include "standin/StandinTestCA.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// These values are given both to the cloud and to the manager's session. The two sides must hold
// the same ones, or the requests that create merchants and actions are refused.
const std::wstring kIdentity = L"0123456789ABCDEF0123456789ABCDEF";
const std::wstring kCryptKey = L"abcdefghijklmnopqrstuvwxyz012345";
constexpr int kCryptMode = 6;
constexpr int kAccount = 7001;
const std::wstring kSession = L"SESSION-7001";

struct MerchantKeys {
    std::wstring publicPem;
    std::wstring privatePem;
};

// The pair is generated at the first call and then shared by the tests of this process, because
// making a 2048-bit key is slow. The private half goes to the merchant for signing, the public
// half to the receiver for verifying.
const MerchantKeys& Keys() {
    static MerchantKeys keys = [] {
        MerchantKeys k;
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, k.publicPem, k.privatePem, maxPlain);
        return k;
    }();
    return keys;
}

// A paid trade of two products and its refund.
struct Notices {
    // The product list and both notices hold pointers to members of this same object. The products
    // are declared before the list that takes their addresses, and a copied Notices would still
    // point into the object it was copied from.
    TradeNotifyProduct p1{L"P1", L"Green tea", 2};
    TradeNotifyProduct p2{L"P2", L"Big cup", 1};
    std::vector<TradeNotifyProduct*> products{&p1, &p2};
    TradeResultInfo result;
    TradeNotifyInfo trade;
    RefundResultInfo refundResult;
    RefundNotifyInfo refund;
    Notices() {
        result.TradeNo = L"T202405200001";
        // Status 13 must come out as TRADE_SUCCESS in the callback, and refund status 23 below as
        // REFUND_SUCCESS.
        result.TradeStatus = 13;
        result.TradeBuyerID = L"2088102";
        result.TradeTotalAmount = 88.8;
        result.TradeToken = L"tok123";
        trade.TradeResult = &result;
        trade.MerchantID = L"M10001";
        trade.TradeNo = L"T202405200001";
        trade.TradeName = L"Green tea/Big cup";
        trade.TradePromotion = L"九折";
        trade.TradeAmount = 88.8;
        // The third number is the day of the week, not the day of the month: {2024, 5, 1, 20, 10,
        // 0, 0, 0} is Monday 20 May 2024, 10:00:00.
        trade.TradeBeginTime = {2024, 5, 1, 20, 10, 0, 0, 0};
        trade.TradeEndinTime = {2024, 5, 1, 20, 10, 0, 30, 0};
        trade.TradeGuestMobile = L"13900000009";
        trade.TradeProducts = &products;
        trade.TradeTimestamp = L"1716200000";
        refundResult.RefundNo = L"R1";
        refundResult.TradeNo = L"T202405200001";
        refundResult.RefundAmount = 88.8;
        refundResult.RefundCurrency = 0;
        refundResult.RefundReason = L"不想要了";
        refundResult.RefundStatus = 23;
        // The actual refund differs from the requested 88.8, so a callback that mixed up the two
        // amounts would fail the test.
        refundResult.RefundActual = 80;
        // No merchant id is set on the refund, unlike the trade above, so the action has to get it
        // elsewhere.
        refund.RefundResult = &refundResult;
        refund.RefundSubject = L"Green tea";
        refund.RefundGuestMobile = L"";
        refund.TradeProducts = &products;
        refund.RefundTimestamp = L"1716300000";
    }
};

// A merchant of the cloud stand-in, reached through the merchant manager's own engine.
class NotificationActionTest : public ::testing::Test {
protected:
    // The order matters: the pool must exist before the manager is initialised with it, and the
    // cloud must be listening before its port is read. A failed ASSERT here skips the test body,
    // but TearDown still runs.
    void SetUp() override {
        pool.Init(64, 16, 64, 0.5f);
        ASSERT_EQ(1, cloud.Start());
        cloud.AcceptCryptSession(kIdentity, kCryptMode, kCryptKey);
        cloud.AcceptLogin(kAccount, kSession);
        ASSERT_EQ(1, manager.Init(&pool));
        manager.SetSession(kIdentity, kAccount, kSession, L"TESSMORCLIENT", kCryptMode, kCryptKey);
        int account = 0;
        int mode = 0;
        std::wstring session, type, key;
        CNetWorkEngine_TessmorServer* engine = nullptr;
        manager.GetSessionInfo(account, session, type, mode, key, engine);
        ASSERT_NE(nullptr, engine);
        engine->SetServer(L"127.0.0.1", cloud.Port(), L"", L"");
        engine->SetTimeout(3000);
        manager.SetSmsSignName(L"支付通知");
        std::wstring error;
        ASSERT_EQ(1, manager.AddMerchant(L"茶馆", L"desc", L"SHOP", L"021-1", L"a@b.c", L"上海", L"9131",
                                         Keys().privatePem, Keys().publicPem, merchant, error))
            << WideToNarrow(error);
        // The receiver checks RSA signatures with the public half of the key pair whose private
        // half the merchant was just given.
        ASSERT_EQ(1, receiver.SetMerchantPublicKey(WideToNarrow(Keys().publicPem)));
        ASSERT_EQ(1, receiver.Start());
    }
    // The manager is closed before the pool, since it was initialised on that pool.
    void TearDown() override {
        receiver.Stop();
        manager.Uninit();
        cloud.Stop();
        pool.Uninit();
    }

    // Sign mode 1 gives MD5 and 2 gives RSA_SHA256; format 2 gives a JSON body. The last text
    // selects the products to report. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value, so callers test the pointer for null themselves.
    CHttpAction* AddHttp(int signMode, int format, const std::wstring& bodyInfo) {
        CBaseAction* action = nullptr;
        std::wstring error;
        EXPECT_EQ(1, merchant->AddHttpAction(L"回调", 2, 1, 1, L"HTTP", L"127.0.0.1", receiver.Port(),
                                             L"user", L"pw", L"/notify", signMode, format, bodyInfo, 3, 60,
                                             action, error))
            << WideToNarrow(error);
        return dynamic_cast<CHttpAction*>(action);
    }

    // Members are destroyed in reverse order, so the pool declared first outlives the manager that
    // uses it.
    CVarMemoryPoolCtrl pool;
    CStandinTessmorServer cloud;
    CMerchantInfoManage manager;
    CMerchantInfo* merchant = nullptr;
    CStandinCallbackReceiver receiver;
    Notices notices;
};

} // namespace

TEST_F(NotificationActionTest, TradeCallbackOfTheExampleSignedWithTheMerchantsKeys) {
    CHttpAction* action = AddHttp(2, 1, L"ALL");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(3, action->GetActionType());
    std::wstring error;
    ASSERT_EQ(1, action->NotifyTrade(notices.trade, error)) << WideToNarrow(error);
    // Reading with at() makes a callback that never arrived fail the test with an exception
    // instead of reading past the end.
    auto cb = receiver.Callbacks().at(0);
    EXPECT_TRUE(cb.verified) << cb.why;
    EXPECT_EQ("RSA_SHA256", cb.signMode);
    // The signed text lists its fields by name in alphabetical order and keeps empty ones such as
    // TradeCustomParam. Name and promotion are percent-encoded as UTF-8, while the times keep
    // their plain space. Amounts have two decimals, so 88.8 becomes 88.80, and the two products
    // give parallel lists: P1,P2 with quantities 2,1.
    EXPECT_EQ(
        "MerchantID=M10001&TradeAmount=88.80&TradeBeginTime=2024-05-20 10:00:00&TradeBuyerID=2088102&"
        "TradeCurrency=CNY&TradeCustomParam=&TradeEndinTime=2024-05-20 10:00:30&"
        "TradeGuestMobile=13900000009&TradeName=Green%20tea%2FBig%20cup&TradeNo=T202405200001&"
        "TradeProduct=P1,P2&TradePromotion=%E4%B9%9D%E6%8A%98&TradeQuantity=2,1&TradeStatus=TRADE_SUCCESS&"
        "TradeTimestamp=1716200000&TradeToken=tok123",
        cb.signedText);
    // The signed text holds 16 fields, so two of the 18 parameters travel outside it.
    EXPECT_EQ(18u, cb.params.size());

    // Saved as MD5 over JSON, the next callback follows the new settings.
    ASSERT_EQ(1, action->ModifyHttpAction(L"回调2", 2, 1, 1, L"HTTP", L"127.0.0.1", receiver.Port(), L"user",
                                          L"pw", L"/notify", 1, 2, L"P1", 3, 60, &error))
        << WideToNarrow(error);
    // The same action pointer stays valid after the change, and the product filter P1 lets this
    // trade of P1 and P2 through.
    ASSERT_EQ(1, action->NotifyTrade(notices.trade, error));
    cb = receiver.Callbacks().at(1);
    EXPECT_TRUE(cb.verified) << cb.why;
    EXPECT_EQ("MD5", cb.signMode);
    // Position 0 means that the body begins with the brace, as a JSON object does.
    EXPECT_EQ(0u, cb.rawBody.find('{'));
}

TEST_F(NotificationActionTest, RefundCallbackCarriesTheOwningMerchantsId) {
    // An empty product filter does not hold the callback back.
    CHttpAction* action = AddHttp(1, 1, L"");
    ASSERT_NE(nullptr, action);
    std::wstring error;
    ASSERT_EQ(1, action->NotifyRefund(notices.refund, error)) << WideToNarrow(error);
    auto cb = receiver.Callbacks().at(0);
    EXPECT_TRUE(cb.verified) << cb.why;
    // The notice carries no merchant id, so the first parameter can only match if the action asks
    // the merchant it belongs to.
    EXPECT_EQ(WideToNarrow(merchant->GetMerchantID()), cb.params.at(0).second);
    // The ampersands on both sides pin the whole values: 80 is sent as 80.00 and 88.8 as 88.80.
    EXPECT_NE(std::string::npos, cb.signedText.find("&RefundActual=80.00&RefundAmount=88.80&"));
    EXPECT_NE(std::string::npos, cb.signedText.find("&RefundStatus=REFUND_SUCCESS&"));
    EXPECT_NE(std::string::npos, cb.rawBody.find("RefundSignMode=MD5"));
}

TEST_F(NotificationActionTest, FilteredCallbackIsSkippedWithoutTraffic) {
    // The trade holds P1 and P2 but not P3. One matching product is not enough here, although P1
    // alone as the filter passes the same trade in the first test.
    CHttpAction* action = AddHttp(1, 1, L"P1,P3");
    ASSERT_NE(nullptr, action);
    std::wstring error;
    // A filtered notice counts as success: the result is 1, no error text is set and nothing is
    // sent.
    EXPECT_EQ(1, action->NotifyTrade(notices.trade, error));
    EXPECT_TRUE(receiver.Callbacks().empty());
    EXPECT_TRUE(error.empty());
}

// The bad private key is accepted when the merchant is saved and is noticed only at signing. The
// callback then returns 0 and is not sent unsigned, unlike a filtered one, which returns 1.
TEST_F(NotificationActionTest, AnUnusableKeyAbortsTheCallback) {
    std::wstring error;
    ASSERT_EQ(1, merchant->ModifyMerchant(L"茶馆", L"desc", L"SHOP", L"021-1", L"a@b.c", L"上海", L"9131",
                                          L"not a key", L"(已设置)", error))
        << WideToNarrow(error);
    CHttpAction* action = AddHttp(2, 1, L"ALL");
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(0, action->NotifyTrade(notices.trade, error));
    EXPECT_EQ(L"回调数据签名失败!", error);
    EXPECT_TRUE(receiver.Callbacks().empty());
}

TEST_F(NotificationActionTest, ModifyRefusedOrWithSeparatorsKeepsTheAction) {
    CHttpAction* action = AddHttp(1, 1, L"ALL");
    ASSERT_NE(nullptr, action);
    std::wstring error;
    // Comparing this count before and after shows that a name holding the separator #@1# is
    // refused locally, without a request to the cloud.
    int before = cloud.ReceivedCount(51);
    EXPECT_EQ(0, action->ModifyHttpAction(L"a#@1#b", 2, 1, 1, L"HTTP", L"h", 80, L"", L"", L"/", 1, 1, L"", 0,
                                          0, &error));
    EXPECT_NE(std::wstring::npos, error.find(L"#@1#"));
    EXPECT_EQ(before, cloud.ReceivedCount(51));

    // The cloud now refuses the change. The new values differ from the stored ones, so a field
    // updated before the answer arrived would show in the checks below.
    cloud.Faults().forceStatus = 4;
    error.clear();
    EXPECT_EQ(0, action->ModifyHttpAction(L"新", 1, 9, 0, L"HTTPS", L"example.com", 443, L"", L"", L"/x", 2,
                                          2, L"P9", 0, 0, &error));
    // The fault is lifted at once so that later requests of this test get normal answers.
    cloud.Faults().forceStatus = 0;
    EXPECT_EQ(L"操作失败!", error);
    EXPECT_EQ(L"回调", action->GetActionName());
    EXPECT_EQ(2, action->GetActionStep());
    EXPECT_EQ(L"HTTP", action->GetHttpServerProtocol());
    EXPECT_EQ(1, action->GetHttpSignMode());
    EXPECT_EQ(L"ALL", action->GetHttpBodyInfo());
}

TEST_F(NotificationActionTest, DeleteRefusedByTheServerKeepsTheAction) {
    CHttpAction* action = AddHttp(1, 1, L"ALL");
    ASSERT_NE(nullptr, action);
    // A session the server does not know: refused before anything is deleted.
    manager.SetSession(kIdentity, kAccount, L"EXPIRED", L"TESSMORCLIENT", kCryptMode, kCryptKey);
    std::wstring error;
    EXPECT_EQ(0, merchant->DeleteHttpAction(action, &error));
    EXPECT_FALSE(error.empty());
    // The valid session is put back so that the second delete can reach the cloud and succeed.
    manager.SetSession(kIdentity, kAccount, kSession, L"TESSMORCLIENT", kCryptMode, kCryptKey);
    int count = 0;
    // Locking also reports the number of actions, and entries are read only between the lock and
    // the unlock.
    ASSERT_EQ(1, merchant->LockActionList(count));
    CBaseAction* first = nullptr;
    merchant->GetActionAt(0, first);
    merchant->UnlockActionList();
    EXPECT_EQ(1, count);
    // Pointer equality shows that the refused delete left the very same object in the list, not a
    // rebuilt one.
    EXPECT_EQ(action, first);
    EXPECT_EQ(1, merchant->DeleteHttpAction(action, &error));
    ASSERT_EQ(1, merchant->LockActionList(count));
    merchant->UnlockActionList();
    EXPECT_EQ(0, count);
}

// Certificates, trusted CA, access key and endpoint must be in place before the first send,
// because the SMS goes over TLS to a server whose certificate only the test CA vouches for.
TEST_F(NotificationActionTest, SmsReachesTheCloudApiWithTheManagersSignName) {
    CTempFolder folder{"brisq-action-sms"};
    StandinCertFiles certs;
    ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, certs, "sms"));
    SetExtraTrustedCAFile(certs.caCert);
    CStandinCloudApiServer api;
    api.AddAccessKey("LTAI0123456789AB", "abcdefghijklmnopqrstuvwxyz0123");
    ASSERT_EQ(1, api.Start(0, certs.serverCert, certs.serverKey));
    // The key id and secret must equal the pair registered with the API above, or the request
    // signature does not match.
    CNotifySettings::SetSmsAccessKey(L"LTAI0123456789AB", L"abcdefghijklmnopqrstuvwxyz0123");
    CNotifySettings::SetSmsEndpoint(L"127.0.0.1", api.Port());

    CBaseAction* added = nullptr;
    std::wstring error;
    ASSERT_EQ(1, merchant->AddSmsgAction(L"短信", 2, 1, 1, L"13800000001;13800000002", L"SMS_165115763",
                                         L"preview", L"ignored", L"", L"", added, error));
    auto* action = dynamic_cast<CSmsgAction*>(added);
    ASSERT_NE(nullptr, action);
    EXPECT_EQ(1, action->NotifyTrade(notices.trade, error)) << api.LastRefusal();
    auto got = api.LastAccepted();
    // The receivers were stored with a semicolon between them and reach the API with a comma.
    EXPECT_EQ("13800000001,13800000002", got["PhoneNumbers"]);
    // The sign name sent is the one set on the manager in SetUp, not a text passed when the action
    // was added.
    EXPECT_EQ(WideToUtf8(L"支付通知"), got["SignName"]);
    EXPECT_NE(std::string::npos, got["TemplateParam"].find(WideToUtf8(L"\"MN\":\"<茶馆>\"")));
    // Each product is written as its name with the quantity in brackets, joined by commas, and the
    // whole value stands in angle brackets.
    EXPECT_NE(std::string::npos, got["TemplateParam"].find("\"PN\":\"<Green tea(x2),Big cup(x1)>\""));
    EXPECT_NE(std::string::npos, got["TemplateParam"].find("\"TM\":\"<88.80>\""));

    // From here on the API answers with an error code, so a request that reaches it still has to
    // end as a failed notification.
    api.SetSmsReplyCode("isv.MOBILE_NUMBER_ILLEGAL");
    EXPECT_EQ(0, action->NotifyTrade(notices.trade, error));
    EXPECT_EQ(L"发送短信通知失败!", error);

    // These settings are shared by the whole process, so they are cleared for the tests that
    // follow.
    CNotifySettings::SetSmsEndpoint(L"", 0);
    CNotifySettings::SetSmsAccessKey(L"", L"");
    api.Stop();
    SetExtraTrustedCAFile("");
}

TEST_F(NotificationActionTest, MailReachesTheSmtpServerWithTheSaleSubject) {
    CStandinSmtpServer smtp;
    ASSERT_EQ(1, smtp.Start());
    CBaseAction* added = nullptr;
    std::wstring error;
    ASSERT_EQ(1,
              merchant->AddMailAction(L"邮件", 2, 1, 1, L"SMTP", L"127.0.0.1", smtp.Port(),
                                      L"merchant@shop.example", L"secret", L"茶馆", L"merchant@shop.example",
                                      L"Zhang", L"a@x.cn;b@x.cn", L"title", L"content", added, error));
    auto* action = dynamic_cast<CMailAction*>(added);
    ASSERT_NE(nullptr, action);
    // A timeout of one second keeps a send that gets no answer from holding up the test run.
    action->m_nSmtpTimeoutMillis = 1000;
    EXPECT_EQ(L"secret", action->GetMailServerUserPass());
    ASSERT_EQ(1, action->NotifyTrade(notices.trade, error)) << WideToNarrow(error);
    auto mails = smtp.Mails();
    ASSERT_EQ(1u, mails.size());
    // Both addresses are receivers of one mail; the list is not split into two mails.
    EXPECT_EQ((std::vector<std::string>{"a@x.cn", "b@x.cn"}), mails[0].receivers);
    EXPECT_EQ(1, action->NotifyRefund(notices.refund, error));
    EXPECT_EQ(2u, smtp.Mails().size());

    ASSERT_EQ(1, action->ModifyMailAction(L"邮件", 2, 1, 1, L"SMTP", L"127.0.0.1", smtp.Port(),
                                          L"merchant@shop.example", L"wrong", L"茶馆",
                                          L"merchant@shop.example", L"Zhang", L"a@x.cn", L"t", L"c", &error));
    // With the wrong password the send fails, and the count stays at the two mails delivered
    // before.
    EXPECT_EQ(0, action->NotifyTrade(notices.trade, error));
    EXPECT_EQ(L"发送邮件通知失败!", error);
    EXPECT_EQ(2u, smtp.Mails().size());
    smtp.Stop();
}
