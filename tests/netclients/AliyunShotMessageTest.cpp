/*
 * Checks the signing, the template text and the requests of CAliyunShotMessageCtrl. The signing
 * helpers are first called directly and compared with fixed strings. The fixture then starts two
 * local servers that know the same access key, points a client at their ports and lets them verify
 * what the client signed. The tests read the outcome from three places: the return value, the HTTP
 * status text in the result, and what the server recorded as accepted or refused.
 */
#include "foundation/TextHelpers.h"
#include "netclients/AliyunShotMessageCtrl.h"
#include "netclients/TlsTrust.h"
#include "standin/StandinCloudApiServer.h"
#include "standin/StandinTestCA.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>

// The provider's published example of its RPC signature (secret "testSecret"); the expected value
// was checked independently with Python's hmac and base64 modules.
TEST(CloudSignature, ReproducesThePublishedExample) {
    // The list is already in signing order, so this example does not exercise the sorting;
    // CanonicalOrderAndEncodingRules does that with a shuffled list.
    std::vector<std::pair<std::wstring, std::wstring>> params = {
        {L"AccessKeyId", L"testId"},
        {L"Action", L"SendSms"},
        {L"Format", L"XML"},
        {L"OutId", L"123"},
        {L"PhoneNumbers", L"15300000001"},
        {L"RegionId", L"cn-hangzhou"},
        {L"SignName", L"阿里云短信测试专用"},
        {L"SignatureMethod", L"HMAC-SHA1"},
        {L"SignatureNonce", L"45e25e9b-0a6f-4070-8c85-2956eda1b466"},
        {L"SignatureVersion", L"1.0"},
        {L"TemplateCode", L"SMS_71390007"},
        {L"TemplateParam", L"{\"customer\":\"test\"}"},
        {L"Timestamp", L"2017-07-12T02:42:19Z"},
        {L"Version", L"2017-05-25"},
    };
    std::string stringToSign;
    EXPECT_EQ(L"zJDF+Lrzhj/ThnlvIToysFRq6t4=",
              CAliyunShotMessageCtrl::ComputeSignature(params, L"testSecret", 0, &stringToSign));
    // The joined query is encoded as a whole, which turns its '=' into %3D and its '&' into %26,
    // while the three sections stay separated by plain '&'.
    EXPECT_EQ(0u, stringToSign.find("GET&%2F&AccessKeyId%3DtestId%26Action%3DSendSms%26Format%3DXML"));
}

TEST(CloudSignature, CanonicalOrderAndEncodingRules) {
    // Sorting goes by character code, so the capital in AccessKeyId comes before "a" and "b". The
    // parameter named Signature is left out, but the same word inside the value of v has to stay.
    std::vector<std::pair<std::wstring, std::wstring>> params = {{L"b", L"2"},
                                                                 {L"a", L"1"},
                                                                 {L"AccessKeyId", L"id"},
                                                                 {L"Signature", L"left out"},
                                                                 {L"v", L"x y~z*@/+Signature"}};
    std::string toSign;
    CAliyunShotMessageCtrl::ComputeSignature(params, L"s", 0, &toSign);
    // Values are encoded twice, first alone and then with the whole query: a space becomes %20 and
    // then %2520, '*' becomes %2A and then %252A. '~' is not encoded in either pass.
    EXPECT_EQ("GET&%2F&AccessKeyId%3Did%26a%3D1%26b%3D2%26v%3Dx%2520y~z%252A%2540%252F%252BSignature",
              toSign);
    // The third argument selects the method that opens the signed text, 0 for GET and 1 for POST.
    CAliyunShotMessageCtrl::ComputeSignature(params, L"s", 1, &toSign);
    EXPECT_EQ(0u, toSign.find("POST&%2F&"));
    EXPECT_EQ("x%20y~z%2A%40%2F%2B", CAliyunShotMessageCtrl::EncodeSignText(L"x y~z*@/+"));
}

TEST(CloudSignature, TemplateParamIsCompactJsonInNameOrder) {
    // Items are split at their first '=', so the value a"b=c keeps its own. The empty item is
    // skipped, and of the two US items the later one wins.
    std::vector<std::wstring> items = {L"US=Tom", L"MN=Shop A", L"", L"Q=a\"b=c", L"US=Jerry", L"名=商店"};
    EXPECT_EQ(L"{\"MN\":\"Shop A\",\"Q\":\"a\\\"b=c\",\"US\":\"Jerry\",\"名\":\"商店\"}",
              CAliyunShotMessageCtrl::BuildTemplateParam(&items));
    std::vector<std::wstring> none;
    // No items and no list both give the JSON word null, not an empty object.
    EXPECT_EQ(L"null", CAliyunShotMessageCtrl::BuildTemplateParam(&none));
    EXPECT_EQ(L"null", CAliyunShotMessageCtrl::BuildTemplateParam(nullptr));
}

namespace {

// The SMS API over HTTPS and the domain API over HTTP, both checking signatures.
class CloudApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, certs, "sms"));
        SetExtraTrustedCAFile(certs.caCert);
        // The secret contains '+', '/' and '=', characters that change under URL encoding. Both
        // sides must use it unencoded for the signatures to agree.
        sms.AddAccessKey("LTAI-test", "s3cret+/=");
        domains.AddAccessKey("LTAI-test", "s3cret+/=");
        ASSERT_EQ(1, sms.Start(0, certs.serverCert, certs.serverKey));
        ASSERT_EQ(1, domains.Start());
        // The ports are asked for after both servers have started, and the client learns them
        // before its Init.
        client.SetEndpoints(L"127.0.0.1", sms.Port(), L"127.0.0.1", domains.Port());
        client.Init(L"LTAI-test", L"s3cret+/=");
    }
    void TearDown() override {
        client.Uninit();
        sms.Stop();
        domains.Stop();
        // The setting is made through a free function, not on the client, so it has to be taken
        // back for the tests that follow.
        SetExtraTrustedCAFile("");
    }

    // Members are destroyed in reverse order, so declaring the folder first keeps the certificate
    // files in place until the servers and the client are gone.
    CTempFolder folder{"brisq-sms"};
    StandinCertFiles certs;
    CStandinCloudApiServer sms;
    CStandinCloudApiServer domains;
    CAliyunShotMessageCtrl client;
};

} // namespace

TEST_F(CloudApiTest, SmsIsAcceptedByTheSignatureCheckingServer) {
    // '&', '+', '%' and spaces inside the values make the signature fail if signing and sending
    // encode them differently.
    std::vector<std::wstring> items = {L"US=Tom", L"MN=Shop A & Co", L"amount=12.50+1%"};
    std::wstring result = L"untouched";
    ASSERT_EQ(1,
              client.SendShortMessage(L"13800000000,13900000000", L"支付通知", L"SMS_1", &items, L"", result))
        << sms.LastRefusal();
    EXPECT_EQ(L"HTTP:200 OK\n", result);
    auto got = sms.LastAccepted();
    EXPECT_EQ("SendSms", got["Action"]);
    EXPECT_EQ("2017-05-25", got["Version"]);
    EXPECT_EQ("13800000000,13900000000", got["PhoneNumbers"]);
    EXPECT_EQ(WideToUtf8(L"支付通知"), got["SignName"]);
    EXPECT_EQ("{\"MN\":\"Shop A & Co\",\"US\":\"Tom\",\"amount\":\"12.50+1%\"}", got["TemplateParam"]);
    // count() is used because operator[] would insert the name. An empty OutId argument must leave
    // the parameter out altogether.
    EXPECT_EQ(0u, got.count("OutId"));
    EXPECT_EQ("cn-hangzhou", got["RegionId"]);
    EXPECT_EQ(32u, got["SignatureNonce"].size());
    EXPECT_EQ(std::string::npos, got["SignatureNonce"].find_first_not_of("0123456789ABCDEF"));
    // UTC from the clock, without a zone suffix.
    time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char hour[8];
    strftime(hour, sizeof(hour), "T%H:", &utc);
    // 19 characters is the length of a form like 2017-07-12T02:42:19; a closing 'Z' would make it
    // 20.
    EXPECT_EQ(19u, got["Timestamp"].size());
    EXPECT_NE(std::string::npos, got["Timestamp"].find(hour)) << got["Timestamp"];

    ASSERT_EQ(1, client.SendShortMessage(L"138", L"S", L"T", nullptr, L"x", result)) << sms.LastRefusal();
    EXPECT_EQ("x", sms.LastAccepted()["OutId"]);
    EXPECT_EQ("null", sms.LastAccepted()["TemplateParam"]);
    // The secret never travels.
    for (const auto& request : sms.Server().Requests()) {
        // Searching for the plain letters is enough to find an encoded secret too, since URL
        // encoding would alter just the "+/=" at its end.
        EXPECT_EQ(std::string::npos, request.rawHead.find("s3cret"));
    }
}

TEST_F(CloudApiTest, RefusalsAndMissingFragmentGiveZero) {
    std::wstring result = L"untouched";
    // The refusal travels in the body of a reply with HTTP status 200, so the return value has to
    // come from the code in the body and not from the status.
    sms.SetSmsReplyCode("isv.BUSINESS_LIMIT_CONTROL");
    EXPECT_EQ(0, client.SendShortMessage(L"138", L"S", L"T", nullptr, L"", result));
    EXPECT_EQ(L"HTTP:200 OK\n", result);

    CAliyunShotMessageCtrl wrong;
    wrong.SetEndpoints(L"127.0.0.1", sms.Port(), L"127.0.0.1", domains.Port());
    wrong.Init(L"LTAI-test", L"not the secret");
    EXPECT_EQ(0, wrong.SendShortMessage(L"138", L"S", L"T", nullptr, L"", result));
    // Here the server did answer, so the result holds its status line, unlike the case where no
    // connection comes about.
    EXPECT_EQ(L"HTTP:400 Bad Request\n", result);
    EXPECT_EQ("signature does not match", sms.LastRefusal());

    // 7 is neither of the two answers, 0 and 1, so it shows that a refused query does not write
    // the out parameter.
    int available = 7;
    EXPECT_EQ(0, wrong.CheckDomain(L"shop.example", available, result));
    EXPECT_EQ(7, available);
}

TEST_F(CloudApiTest, CheckDomainTellsFreeAndTakenNames) {
    domains.SetTakenDomain("taken.example");
    int available = -1;
    std::wstring result;
    ASSERT_EQ(1, client.CheckDomain(L"free.example", available, result)) << domains.LastRefusal();
    EXPECT_EQ(1, available);
    EXPECT_EQ("CheckDomain", domains.LastAccepted()["Action"]);
    EXPECT_EQ("2018-01-29", domains.LastAccepted()["Version"]);
    EXPECT_EQ("create", domains.LastAccepted()["FeeCommand"]);
    ASSERT_EQ(1, client.CheckDomain(L"taken.example", available, result));
    EXPECT_EQ(0, available);
    EXPECT_EQ(L"HTTP:200 OK\n", result);
}

TEST_F(CloudApiTest, UnreachableOrUntrustedEndpointsLeaveTheResultUntouched) {
    // Without the test CA the TLS connection is refused before any HTTP status exists, which is
    // why the result stays as it was.
    SetExtraTrustedCAFile("");
    std::wstring result = L"untouched";
    EXPECT_EQ(0, client.SendShortMessage(L"138", L"S", L"T", nullptr, L"", result));
    EXPECT_EQ(L"untouched", result);
    EXPECT_EQ(0, sms.AcceptedCount());
    // The domain API runs over plain HTTP, so the missing CA does not affect it; a stopped server
    // provides the failure instead. TearDown calls Stop on it once more.
    domains.Stop();
    int available = 3;
    EXPECT_EQ(0, client.CheckDomain(L"x.example", available, result));
    EXPECT_EQ(3, available);
    EXPECT_EQ(L"untouched", result);
}
