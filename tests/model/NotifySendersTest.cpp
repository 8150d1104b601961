/*
 * Checks the layer below the actions: secrets kept enciphered in memory, the process-wide SMS
 * settings, and the two functions that send one SMS or one mail. The SMS tests set a key and an
 * endpoint through the static settings, which the send function then reads by itself. The mail
 * test passes its server data with each call instead. Settings changed by a test are cleared
 * again, since they would otherwise reach the next one.
 */
#include "foundation/TextHelpers.h"
#include "model/NotifySenders.h"
#include "model/NotifySettings.h"
#include "model/SecretText.h"
#include "netclients/TlsTrust.h"
#include "standin/StandinCloudApiServer.h"
#include "standin/StandinSmtpServer.h"
#include "standin/StandinTestCA.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

TEST(SecretText, HeldEncipheredAndGivenBackUnchanged) {
    CSecretText secret(L"p@ss 密码");
    // The readable part must not appear in the stored text. The non-ASCII characters in the sample
    // show that wide text survives the round trip.
    EXPECT_EQ(std::wstring::npos, secret.CipherText().find(L"p@ss"));
    EXPECT_FALSE(secret.CipherText().empty());
    EXPECT_EQ(L"p@ss 密码", secret.Get());
    CSecretText empty(L"");
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(L"", empty.Get());
}

TEST(NotifySettings, SmsAccessKeyHeldEnciphered) {
    std::wstring id;
    std::wstring secret;
    // The key is cleared first because the settings are static and may hold a value from an
    // earlier test.
    CNotifySettings::SetSmsAccessKey(L"", L"");
    EXPECT_EQ(0, CNotifySettings::GetSmsAccessKey(id, secret));
    std::wstring error;
    // Without a key the send gives up with its own message, which differs from the general one for
    // a failed delivery.
    EXPECT_EQ(0, SendNotifySms(L"13800000000", L"Sign", L"SMS_165115763", {}, error));
    EXPECT_EQ(L"短信服务的访问密钥未设置!", error);
    ASSERT_EQ(1, CNotifySettings::SetSmsAccessKey(L"LTAI0123456789AB", L"abcdefghijklmnopqrstuvwxyz0123"));
    EXPECT_EQ(1, CNotifySettings::GetSmsAccessKey(id, secret));
    EXPECT_EQ(L"LTAI0123456789AB", id);
    EXPECT_EQ(L"abcdefghijklmnopqrstuvwxyz0123", secret);
    CNotifySettings::SetSmsAccessKey(L"", L"");
}

namespace {

class SmsSendTest : public ::testing::Test {
protected:
    // The CA is trusted before any connection is made, and the API is started before its port is
    // passed on as the endpoint.
    void SetUp() override {
        ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, certs, "sms"));
        SetExtraTrustedCAFile(certs.caCert);
        api.AddAccessKey("LTAI0123456789AB", "abcdefghijklmnopqrstuvwxyz0123");
        ASSERT_EQ(1, api.Start(0, certs.serverCert, certs.serverKey));
        CNotifySettings::SetSmsAccessKey(L"LTAI0123456789AB", L"abcdefghijklmnopqrstuvwxyz0123");
        CNotifySettings::SetSmsEndpoint(L"127.0.0.1", api.Port());
    }
    void TearDown() override {
        // The endpoint is reset before the server stops, so no later send is directed at a closed
        // port.
        CNotifySettings::SetSmsEndpoint(L"", 0);
        CNotifySettings::SetSmsAccessKey(L"", L"");
        api.Stop();
        SetExtraTrustedCAFile("");
    }
    CTempFolder folder{"brisq-notify-sms"};
    StandinCertFiles certs;
    CStandinCloudApiServer api;
};

} // namespace

TEST_F(SmsSendTest, ReachesTheApiSignedAndReportsItsAnswer) {
    std::vector<std::wstring> items = {L"US= ",         L"MN=<茶馆>",  L"QY=<?\?>",
                                       L"PN=<Tea(x2)>", L"TM=<12.50>", L"TN=<T1>"};
    std::wstring error;
    ASSERT_EQ(1, SendNotifySms(L"13800000001,13800000002", L"支付通知", L"SMS_165115763", items, error))
        << api.LastRefusal();
    auto got = api.LastAccepted();
    EXPECT_EQ("13800000001,13800000002", got["PhoneNumbers"]);
    EXPECT_EQ("SMS_165115763", got["TemplateCode"]);
    EXPECT_EQ(WideToUtf8(L"支付通知"), got["SignName"]);
    // Each item is split into name and value and put into a JSON object ordered by name: US comes
    // first in the list but last here, with its single space kept.
    EXPECT_EQ(WideToUtf8(L"{\"MN\":\"<茶馆>\",\"PN\":\"<Tea(x2)>\",\"QY\":\"<?\?>\",\"TM\":\"<12.50>\","
                         L"\"TN\":\"<T1>\",\"US\":\" \"}"),
              got["TemplateParam"]);
    // The optional OutId parameter is left out altogether, not sent empty.
    EXPECT_EQ(0u, got.count("OutId"));

    api.SetSmsReplyCode("isv.BUSINESS_LIMIT_CONTROL");
    // The text is cleared so that the message checked below must come from this call.
    error.clear();
    EXPECT_EQ(0, SendNotifySms(L"13800000001", L"支付通知", L"SMS_165115763", items, error));
    EXPECT_EQ(L"发送短信通知失败!", error);
}

TEST_F(SmsSendTest, AWrongSecretIsARealFailure) {
    // The key id is known to the API but the secret is not the registered one, so the signature
    // fails and no request is counted as accepted.
    CNotifySettings::SetSmsAccessKey(L"LTAI0123456789AB", L"wrongwrongwrongwrongwrongwrong");
    std::wstring error;
    EXPECT_EQ(0, SendNotifySms(L"13800000001", L"S", L"SMS_165115763", {L"TN=<1>"}, error));
    EXPECT_EQ(0, api.AcceptedCount());
}

TEST(MailSend, ReachesTheSmtpServerAndReportsTheResult) {
    CStandinSmtpServer smtp;
    ASSERT_EQ(1, smtp.Start());
    NotifyMailServer server;
    server.host = L"127.0.0.1";
    server.port = smtp.Port();
    server.userName = L"merchant@shop.example";
    server.userPass.Set(L"secret");
    server.senderName = L"茶馆";
    server.senderAddress = L"merchant@shop.example";
    std::wstring error;
    // The two receivers go out in one message, and both addresses appear in its receiver list in
    // the given order.
    ASSERT_EQ(1, SendNotifyMail(server, {{L"Zhang", L"zhang@example.com"}, {L"unknown2", L"li@example.com"}},
                                L"<茶馆>的<T1>售出通知", L"您好!交易编号为<T1>.", error, 1000))
        << WideToNarrow(error);
    auto mails = smtp.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ((std::vector<std::string>{"zhang@example.com", "li@example.com"}), mails[0].receivers);
    EXPECT_NE(std::string::npos, mails[0].message.find("X-Priority: 3"));

    // Only the password changes, so the failure comes from the login, and the server still holds
    // just the first mail.
    server.userPass.Set(L"wrong");
    EXPECT_EQ(0, SendNotifyMail(server, {{L"Zhang", L"zhang@example.com"}}, L"s", L"b", error, 1000));
    EXPECT_EQ(L"发送邮件通知失败!", error);
    EXPECT_EQ(1u, smtp.Mails().size());
    smtp.Stop();
}
