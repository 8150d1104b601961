/*
 * Checks how trade and refund callbacks are turned into parameters, signed and posted, and how a
 * merchant's answer is judged. The CallbackParams and CallbackSignature tests call the helpers
 * directly. The HttpCallbackTest tests post to a local receiver that checks each signature and
 * keeps what arrived. Most of them go through one path: encode the fields, join them, sign the
 * joined text, add the sign mode and signature, sort again, post. The signature covers only the
 * text joined before those two parameters were added, so that order must stay. The key pair is
 * shared by the suite, while the receiver, target and sample trade are new for each test.
 */
#include "foundation/RsaHelpers.h"
#include "foundation/TextHelpers.h"
#include "model/HttpCallback.h"
#include "netclients/TlsTrust.h"
#include "standin/StandinCallbackReceiver.h"
#include "standin/StandinTestCA.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// A merchant key pair made once for the suite (PKCS#1 PEM, as merchants paste them).
struct MerchantKeys {
    // The receiver verifies with this key, and it is also the signing input of the MD5 mode.
    std::wstring publicPem;
    // Used only to sign in mode 2 (RSA_SHA256).
    std::wstring privatePem;
};

// The local static runs the generator on the first call only, so later tests reuse the same pair.
// The result of the generator is not looked at here; the fixture's SetUp asserts that the public
// key is not empty.
const MerchantKeys& Keys() {
    static MerchantKeys keys = [] {
        MerchantKeys k;
        int maxPlain = 0;
        GenerateRsaKeyPairPem(2048, k.publicPem, k.privatePem, maxPlain);
        return k;
    }();
    return keys;
}

// The trade of the examples: two products, a name with a space and a slash, a Chinese promotion.
struct SampleTrade {
    // The products, the result and the notice are tied together by pointers into this same object,
    // so a copied SampleTrade would still point into the one it was copied from.
    TradeNotifyProduct p1{L"P1", L"Green tea", 2};
    TradeNotifyProduct p2{L"P2", L"Big cup", 1};
    // The null entry in the middle must be skipped: the expected text has TradeProduct=P1,P2 and
    // TradeQuantity=2,1 with no gap.
    std::vector<TradeNotifyProduct*> products{&p1, nullptr, &p2};
    TradeResultInfo result;
    TradeNotifyInfo notice;
    SampleTrade() {
        result.TradeNo = L"T202405200001";
        result.TradeStatus = 13;
        result.TradeBuyerID = L"2088102";
        result.TradeTotalAmount = 88.8;
        result.TradeToken = L"tok123";
        notice.TradeResult = &result;
        notice.MerchantID = L"M10001";
        notice.TradeNo = L"T202405200001";
        notice.TradeName = L"Green tea/Big cup";
        notice.TradePromotion = L"九折";
        notice.TradeAmount = 88.8;
        notice.TradeCurrency = 0;
        // The third number does not show in the text: 2024, 5, 1, 20, 10, 0, 0 becomes "2024-05-20
        // 10:00:00". The end time below loses its last number, 500, and reads 10:00:30.
        notice.TradeBeginTime = {2024, 5, 1, 20, 10, 0, 0, 0};
        notice.TradeEndinTime = {2024, 5, 1, 20, 10, 0, 30, 500};
        notice.TradeGuestMobile = L"13900000009";
        notice.TradeProducts = &products;
        notice.TradeTimestamp = L"1716200000";
    }
};

const char* const kSignedText =
    "MerchantID=M10001&TradeAmount=88.80&TradeBeginTime=2024-05-20 10:00:00&"
    "TradeBuyerID=2088102&TradeCurrency=CNY&TradeCustomParam=&"
    "TradeEndinTime=2024-05-20 10:00:30&TradeGuestMobile=13900000009&"
    "TradeName=Green%20tea%2FBig%20cup&TradeNo=T202405200001&TradeProduct=P1,P2&"
    "TradePromotion=%E4%B9%9D%E6%8A%98&TradeQuantity=2,1&TradeStatus=TRADE_SUCCESS&"
    "TradeTimestamp=1716200000&TradeToken=tok123";

// Keeps the order in which the receiver lists the parameters, so a test can check the sorting as
// well as the set of names.
std::vector<std::string> Names(const StandinCallback& callback) {
    std::vector<std::string> names;
    for (const auto& param : callback.params) {
        names.push_back(param.first);
    }
    return names;
}

// Gives the first value under the name. A missing parameter gives "<absent>", so that it cannot
// pass for one that was sent empty, such as the signature of an unsigned callback.
std::string Param(const StandinCallback& callback, const std::string& name) {
    for (const auto& param : callback.params) {
        if (param.first == name) {
            return param.second;
        }
    }
    return "<absent>";
}

class HttpCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(Keys().publicPem.empty());
        // The receiver holds the merchant's public key, the counterpart of the private key that
        // SendFields signs with in mode 2.
        ASSERT_EQ(1, receiver.SetMerchantPublicKey(WideToNarrow(Keys().publicPem)));
        ASSERT_EQ(1, receiver.Start());
        target.protocol = L"HTTP";
        target.host = L"127.0.0.1";
        // Read after Start, since the test picks no port itself.
        target.port = receiver.Port();
        target.path = L"/notify/trade";
    }

    // Encodes, signs and posts the fields; the result of the exchange.
    int SendFields(const std::vector<CallbackField>& fields, const std::string& prefix, int signMode,
                   int format, std::wstring& error) {
        // Failures before the post return -1 or -2, so a test that expects 0 from the exchange
        // cannot pass because encoding or signing failed.
        std::vector<std::string> params;
        if (!EncodeCallbackFields(fields, params, error)) {
            return -1;
        }
        std::string modeText;
        std::string signature;
        // Mode 2 signs with the private key. Mode 1 hashes the public key into the signature, and
        // mode 0 needs no key.
        std::wstring key = signMode == 2 ? Keys().privatePem : Keys().publicPem;
        if (!SignCallbackText(signMode, JoinCallbackParams(params), key, modeText, signature, error)) {
            return -2;
        }
        // The prefix gives the names their kind, for example TradeSignMode or RefundSignMode. Both
        // are added after signing, so they are not part of the signed text.
        params.push_back(prefix + "SignMode=" + modeText);
        params.push_back(prefix + "Signature=" + signature);
        // The two new parameters stand at the end until this sort; for a trade they move between
        // TradeQuantity and TradeStatus.
        std::sort(params.begin(), params.end(), LessCallbackParam);
        // The list names the values that are URL-encoded already, the signature among them, so
        // that posting does not encode their "%" a second time.
        return PostCallback(target, format, params, CallbackEncodedNames(fields, prefix + "Signature"),
                            error);
    }
    // The currency and status texts are handed in here, not derived from the codes in the notice.
    int Send(const TradeNotifyInfo& notice, int signMode, int format, std::wstring& error) {
        return SendFields(BuildTradeCallbackFields(notice, L"CNY", L"TRADE_SUCCESS"), "Trade", signMode,
                          format, error);
    }

    CStandinCallbackReceiver receiver;
    CallbackTarget target;
    // Tests change this before calling Send; the fields are built from it on each call.
    SampleTrade trade;
};

} // namespace

TEST(CallbackParams, ByteOrderWithPrefixFirst) {
    // The texts agree up to "TradeN"; then 'o' (0x6F) is compared with 'a' (0x61), so TradeName
    // comes first.
    EXPECT_TRUE(LessCallbackParam("TradeNo=1", "TradeName=x") == false);
    EXPECT_TRUE(LessCallbackParam("TradeName=x", "TradeNo=1"));
    EXPECT_TRUE(LessCallbackParam("a", "ab"));
    EXPECT_FALSE(LessCallbackParam("ab", "a"));
    // std::sort needs a strict order, in which no text is less than itself.
    EXPECT_FALSE(LessCallbackParam("a", "a"));
    // Holds only if bytes compare as unsigned: 0xB0 is 176, above 'z' (122), but would be negative
    // as a signed char.
    EXPECT_TRUE(LessCallbackParam("z", "\xB0"));
    EXPECT_EQ("a=1&b=2", JoinCallbackParams({"a=1", "b=2"}));
}

// An empty filter, "NULL" and "ALL" let every trade pass. Otherwise each id in the list must be
// among the trade's products, whatever the order: "P2,P1" passes, "P1,P3" fails for P3. Case
// counts, and an empty id, as after the comma in "P1,", matches nothing.
TEST(CallbackParams, ProductFilter) {
    SampleTrade trade;
    struct Case {
        const wchar_t* filter;
        int pass;
    } cases[] = {{L"", 1},      {L"NULL", 1}, {L"ALL", 1}, {L"P1", 1},  {L"P2,P1", 1},
                 {L"P1,P3", 0}, {L"P1,", 0},  {L"p1", 0},  {L"all", 0}, {L",", 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.pass, MatchCallbackProductFilter(c.filter, trade.notice.TradeProducts)) << c.filter;
    }
}

TEST(CallbackParams, TradeTextOfTheExampleIsSortedAndEncoded) {
    SampleTrade trade;
    std::vector<std::string> params;
    std::wstring error;
    ASSERT_EQ(1, EncodeCallbackFields(BuildTradeCallbackFields(trade.notice, L"CNY", L"TRADE_SUCCESS"),
                                      params, error));
    // Sixteen before signing; the sign mode and signature make it the eighteen that the form test
    // expects.
    EXPECT_EQ(16u, params.size());
    EXPECT_EQ(kSignedText, JoinCallbackParams(params));
}

// The merchant id, currency and status in the text come from the arguments of the builder. The
// product list is taken from the notice, the amounts and times from the refund result.
TEST(CallbackParams, RefundFieldsTakeTheMerchantIdGiven) {
    TradeNotifyProduct p{L"P9", L"Tea", 3};
    std::vector<TradeNotifyProduct*> products{&p};
    RefundResultInfo refund;
    refund.RefundNo = L"R1";
    refund.TradeNo = L"T1";
    refund.RefundAmount = 10;
    refund.RefundActual = 9.5;
    // The space and the slash must come out as %20 and %2F, next to the UTF-8 bytes of the Chinese
    // characters.
    refund.RefundReason = L"不想要了 /";
    refund.RefundBeginTime = {2024, 1, 0, 2, 3, 4, 5, 0};
    refund.RefundEndinTime = {2024, 1, 0, 2, 3, 4, 6, 0};
    RefundNotifyInfo notice;
    notice.RefundResult = &refund;
    notice.RefundCustomParam = L"x";
    notice.TradeProducts = &products;
    notice.RefundTimestamp = L"99";
    std::vector<std::string> params;
    std::wstring error;
    ASSERT_EQ(1, EncodeCallbackFields(BuildRefundCallbackFields(notice, L"M7", L"USD", L"REFUND_SUCCESS"),
                                      params, error));
    EXPECT_EQ("MerchantID=M7&RefundActual=9.50&RefundAmount=10.00&RefundBeginTime=2024-01-02 03:04:05&"
              "RefundCurrency=USD&RefundCustomParam=x&RefundEndinTime=2024-01-02 03:04:06&RefundNo=R1&"
              "RefundReason=%E4%B8%8D%E6%83%B3%E8%A6%81%E4%BA%86%20%2F&RefundStatus=REFUND_SUCCESS&"
              "RefundTimestamp=99&TradeNo=T1&TradeProduct=P9&TradeQuantity=3",
              JoinCallbackParams(params));
}

TEST(CallbackParams, TextsThatCodePage936CannotCarryAreRefused) {
    SampleTrade trade;
    // An emoji has no place in code page 936. The whole encoding fails, the error names the field,
    // and no partly filled list is left, although the other fields could be encoded.
    trade.notice.TradeCustomParam = L"\U0001F600";
    std::vector<std::string> params;
    std::wstring error;
    EXPECT_EQ(0, EncodeCallbackFields(BuildTradeCallbackFields(trade.notice, L"CNY", L"TRADE_SUCCESS"),
                                      params, error));
    EXPECT_NE(std::wstring::npos, error.find(L"TradeCustomParam"));
    EXPECT_TRUE(params.empty());
}

TEST(CallbackSignature, FailedSigningIsReportedNotSentEmpty) {
    std::string mode;
    std::string signature;
    std::wstring error;
    // Signing modes 1 and 2 fail without a usable key instead of returning an empty signature that
    // could be posted.
    EXPECT_EQ(0, SignCallbackText(2, "a=1", L"not a key", mode, signature, error));
    EXPECT_EQ(L"回调数据签名失败!", error);
    EXPECT_TRUE(signature.empty());
    EXPECT_EQ(0, SignCallbackText(2, "a=1", L"", mode, signature, error));
    EXPECT_EQ(0, SignCallbackText(1, "a=1", L"", mode, signature, error));
    EXPECT_EQ(1, SignCallbackText(0, "a=1", L"", mode, signature, error));
    EXPECT_EQ("NULL", mode);
    EXPECT_EQ("", signature);
    // An unknown mode still succeeds, with an empty mode name. As the variable held "NULL" from
    // the call before, this also shows that the mode is overwritten.
    EXPECT_EQ(1, SignCallbackText(9, "a=1", L"", mode, signature, error));
    EXPECT_EQ("", mode);
}

TEST(CallbackSignature, Md5OverThePublicKeyInX509Form) {
    std::string mode;
    std::string signature;
    std::wstring error;
    ASSERT_EQ(1, SignCallbackText(1, kSignedText, Keys().publicPem, mode, signature, error));
    EXPECT_EQ("MD5", mode);
    std::wstring x509;
    // The generated key is PKCS#1, while the signature is computed over the X.509 text, so the
    // test converts it first.
    ASSERT_EQ(1, ConvertRsaKeyPem(Keys().publicPem, x509, 1));
    ASSERT_EQ(0u, x509.find(L"-----BEGIN PUBLIC KEY-----"));
    auto md5 = &CStandinCallbackReceiver::Md5Upper;
    // The formula is MD5(MD5(text) + "#" + MD5(X.509 PEM)). It takes no private key, so the
    // receiver can work it out again from the public key alone.
    EXPECT_EQ(md5(md5(kSignedText) + "#" + md5(WideToNarrow(x509))), signature);
    // A key already in X.509 form is used as it stands.
    std::string again;
    ASSERT_EQ(1, SignCallbackText(1, kSignedText, x509, mode, again, error));
    EXPECT_EQ(signature, again);
}

TEST_F(HttpCallbackTest, FormBodyOfTheExampleInFieldOrderSignedWithMd5) {
    std::wstring error;
    ASSERT_EQ(1, Send(trade.notice, 1, 1, error)) << error;
    auto callbacks = receiver.Callbacks();
    ASSERT_EQ(1u, callbacks.size());
    const StandinCallback& cb = callbacks[0];
    EXPECT_TRUE(cb.verified) << cb.why;
    EXPECT_EQ("MD5", cb.signMode);
    EXPECT_EQ(kSignedText, cb.signedText);
    EXPECT_EQ("application/x-www-form-urlencoded", cb.contentType);
    EXPECT_EQ("DUPPFEQMLDAE", cb.referer);
    std::vector<std::string> order = {
        "MerchantID",       "TradeAmount",    "TradeBeginTime",   "TradeBuyerID",  "TradeCurrency",
        "TradeCustomParam", "TradeEndinTime", "TradeGuestMobile", "TradeName",     "TradeNo",
        "TradeProduct",     "TradePromotion", "TradeQuantity",    "TradeSignMode", "TradeSignature",
        "TradeStatus",      "TradeTimestamp", "TradeToken"};
    // TradeSignMode and TradeSignature stand in their sorted places, not at the end.
    EXPECT_EQ(order, Names(cb));
    // Plain ids travel byte for byte.
    EXPECT_NE(std::string::npos, cb.rawBody.find("&TradeNo=T202405200001&TradeProduct=P1,P2&"));
    // The URL-encoded texts travel as they were signed, and decode to the merchant's texts.
    EXPECT_NE(std::string::npos, cb.rawBody.find("&TradeName=Green%20tea%2FBig%20cup&"));
    EXPECT_NE(std::string::npos, cb.rawBody.find("&TradePromotion=%E4%B9%9D%E6%8A%98&"));
    // Param sees the decoded value, while the checks on rawBody above see the encoded one.
    EXPECT_EQ("Green tea/Big cup", Param(cb, "TradeName"));
    EXPECT_EQ(WideToUtf8(L"九折"), Param(cb, "TradePromotion"));
}

TEST_F(HttpCallbackTest, JsonBodyOfTheExampleSignedWithRsaSha256) {
    std::wstring error;
    ASSERT_EQ(1, Send(trade.notice, 2, 2, error)) << error;
    auto callbacks = receiver.Callbacks();
    ASSERT_EQ(1u, callbacks.size());
    const StandinCallback& cb = callbacks[0];
    EXPECT_TRUE(cb.verified) << cb.why;
    EXPECT_EQ("RSA_SHA256", cb.signMode);
    EXPECT_EQ(kSignedText, cb.signedText);
    // The JSON body is posted without a content type, unlike the form.
    EXPECT_EQ("", cb.contentType);
    EXPECT_EQ(0u, cb.rawBody.find("{\"MerchantID\":\"M10001\",\"TradeAmount\":\"88.80\","));
    EXPECT_NE(std::string::npos, cb.rawBody.find("\"TradeName\":\"Green%20tea%2FBig%20cup\""));
    EXPECT_EQ('}', cb.rawBody.back());
    EXPECT_EQ(std::string::npos, cb.rawBody.find('\n'));
    // The signature is URL-encoded Base64 of a 256-byte RSA signature.
    EXPECT_EQ(std::string::npos, cb.signature.find_first_of("+/="));
}

TEST_F(HttpCallbackTest, UnsignedCallbackSendsNullAndAnEmptySignature) {
    // Without this the receiver refuses an unsigned callback and Send gives 0, as a later test
    // shows.
    receiver.AcceptUnsigned(true);
    std::wstring error;
    ASSERT_EQ(1, Send(trade.notice, 0, 1, error)) << error;
    auto cb = receiver.Callbacks().at(0);
    EXPECT_EQ("NULL", Param(cb, "TradeSignMode"));
    EXPECT_EQ("", Param(cb, "TradeSignature"));
    // Eighteen parameters are joined by seventeen "&"; the empty signature still takes its place.
    EXPECT_EQ(17, std::count(cb.rawBody.begin(), cb.rawBody.end(), '&'));
}

TEST_F(HttpCallbackTest, ValuesThatWouldSplitTheFormArriveWholeAndVerify) {
    // Sent unescaped in a form, the two "&" would cut this value into three parameters, and the
    // "+" and "%" could be decoded into something else.
    trade.notice.TradeCustomParam = L"order=5&coupon=A+B 100%&备注";
    for (int signMode : {1, 2}) {
        for (int format : {1, 2}) {
            // Empties the receiver so that the callback at index 0 belongs to this combination.
            receiver.Clear();
            std::wstring error;
            ASSERT_EQ(1, Send(trade.notice, signMode, format, error)) << signMode << format;
            auto cb = receiver.Callbacks().at(0);
            EXPECT_TRUE(cb.verified) << cb.why;
            // The custom parameter is compared in the narrow encoding, whereas the URL-encoded
            // free texts are compared as UTF-8.
            EXPECT_EQ(WideToNarrow(L"order=5&coupon=A+B 100%&备注"), Param(cb, "TradeCustomParam"));
            // A value split at its two "&" would give 20 parameters here.
            EXPECT_EQ(18u, cb.params.size());
        }
    }
}

// Only status 200 with a whole body of "OK" or "Succeed" counts. A trailing line break, extra
// words, an empty body or status 201 give 0.
TEST_F(HttpCallbackTest, OnlyAConfirmationCounts) {
    struct Case {
        int status;
        std::string body;
        int result;
    } cases[] = {{200, "OK", 1},          {200, "Succeed", 1}, {200, "succeed\n", 0},          {201, "ok", 0},
                 {200, "ok, thanks!", 0}, {200, "", 0},        {200, std::string(400, 'o'), 0}};
    for (const Case& c : cases) {
        receiver.SetReply(c.status, c.body);
        std::wstring error;
        EXPECT_EQ(c.result, Send(trade.notice, 1, 1, error)) << c.status << " " << c.body;
        // An answer that does not confirm is not an exchange error: the result is 0 but no error
        // text is set, unlike the failures in the next test.
        EXPECT_TRUE(error.empty());
    }
}

TEST_F(HttpCallbackTest, FailuresOfTheExchange) {
    std::wstring error;
    // Format 3 is neither form (1) nor JSON (2). It fails with the error below, and nothing
    // reaches the receiver.
    EXPECT_EQ(0, Send(trade.notice, 1, 3, error));
    EXPECT_EQ(L"接收应答头部失败!", error);
    EXPECT_TRUE(receiver.Callbacks().empty());

    target.port = StandinClosedPort();
    error.clear();
    EXPECT_EQ(0, Send(trade.notice, 1, 1, error));
    EXPECT_EQ(L"发送请求失败!", error);

    // The low 16 bits of the port are used.
    target.port = receiver.Port() + 65536;
    error.clear();
    // Adding 65536 leaves the low 16 bits alone, for example 40000 and 105536 both give 40000, so
    // the post reaches the same receiver.
    EXPECT_EQ(1, Send(trade.notice, 1, 1, error)) << error;
}

TEST_F(HttpCallbackTest, OnlyUpperCaseHttpsSelectsTls) {
    CTempFolder folder{"brisq-callback"};
    StandinCertFiles certs;
    ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, certs, "cb"));
    // This setting reaches beyond the fixture, so it is emptied again at the end of the test.
    SetExtraTrustedCAFile(certs.caCert);
    CStandinCallbackReceiver secure;
    secure.SetMerchantPublicKey(WideToNarrow(Keys().publicPem));
    ASSERT_EQ(1, secure.Start(0, certs.serverCert, certs.serverKey));

    target.protocol = L"https"; // plain HTTP to the plain receiver
    std::wstring error;
    // Succeeds only because lower-case "https" is sent as plain HTTP; the port still belongs to
    // the plain receiver.
    EXPECT_EQ(1, Send(trade.notice, 1, 1, error)) << error;
    target.protocol = L"HTTPS";
    target.port = secure.Port();
    EXPECT_EQ(1, Send(trade.notice, 2, 2, error)) << error;
    // Exactly one: the lower-case post went to the other receiver.
    EXPECT_EQ(1u, secure.Callbacks().size());
    secure.Stop();
    SetExtraTrustedCAFile("");
}

TEST_F(HttpCallbackTest, TheReceiverRefusesAForeignOrAlteredSignature) {
    std::wstring otherPublic;
    std::wstring otherPrivate;
    int maxPlain = 0;
    ASSERT_EQ(1, GenerateRsaKeyPairPem(1024, otherPublic, otherPrivate, maxPlain));
    // The receiver now checks against a key that has nothing to do with the signing pair. Mode 1
    // fails too, since the public key is hashed into its signature.
    ASSERT_EQ(1, receiver.SetMerchantPublicKey(WideToNarrow(otherPublic)));
    for (int signMode : {1, 2}) {
        std::wstring error;
        EXPECT_EQ(0, Send(trade.notice, signMode, 1, error));
        // Refused callbacks are kept as well, so the last one can be examined.
        EXPECT_FALSE(receiver.Callbacks().back().verified);
    }
    // The error parameter is a non-const reference, which a plain temporary cannot bind to; the
    // dereferenced pointer can, and lives until the statement ends.
    EXPECT_EQ(0, Send(trade.notice, 0, 1, *std::make_unique<std::wstring>()));
    EXPECT_EQ("unsigned callback", receiver.Callbacks().back().why);

    // The right key, but a parameter changed after signing.
    ASSERT_EQ(1, receiver.SetMerchantPublicKey(WideToNarrow(Keys().publicPem)));
    // The steps of SendFields are repeated by hand, because a value has to change between signing
    // and posting.
    std::vector<std::string> params;
    std::wstring error;
    ASSERT_EQ(1, EncodeCallbackFields(BuildTradeCallbackFields(trade.notice, L"CNY", L"TRADE_SUCCESS"),
                                      params, error));
    std::string mode;
    std::string signature;
    ASSERT_EQ(1, SignCallbackText(1, JoinCallbackParams(params), Keys().publicPem, mode, signature, error));
    params.push_back("TradeSignMode=" + mode);
    params.push_back("TradeSignature=" + signature);
    for (std::string& param : params) {
        // The "=" in the prefix keeps the match to this exact name. The signature above was made
        // over 88.80, so 0.01 must fail the check.
        if (param.rfind("TradeAmount=", 0) == 0) {
            param = "TradeAmount=0.01";
        }
    }
    std::sort(params.begin(), params.end(), LessCallbackParam);
    EXPECT_EQ(0, PostCallback(target, 1, params, {"TradeName", "TradePromotion", "TradeSignature"}, error));
    EXPECT_EQ("MD5 signature mismatch", receiver.Callbacks().back().why);
}

TEST_F(HttpCallbackTest, ChineseFreeTextsTravelAsSignedAndVerifyInEveryMode) {
    trade.notice.TradeName = L"绿茶/大杯 礼盒";
    trade.notice.TradePromotion = L"满100减20%";
    TradeNotifyProduct p{L"P9", L"Tea", 3};
    std::vector<TradeNotifyProduct*> products{&p};
    RefundResultInfo refund;
    refund.RefundNo = L"R1";
    refund.TradeNo = L"T1";
    refund.RefundAmount = 10;
    refund.RefundActual = 10;
    refund.RefundReason = L"不想要了 /退货";
    RefundNotifyInfo notice;
    notice.RefundResult = &refund;
    notice.TradeProducts = &products;
    notice.RefundTimestamp = L"99";
    const std::vector<CallbackField> refundFields =
        BuildRefundCallbackFields(notice, L"M7", L"CNY", L"REFUND_SUCCESS");
    // What the free texts are signed as, and so what the form body must carry byte for byte.
    const std::string name = "%E7%BB%BF%E8%8C%B6%2F%E5%A4%A7%E6%9D%AF%20%E7%A4%BC%E7%9B%92";
    // Digits stay as they are and the "%" of the text becomes %25, so "20%" ends up as 20%25.
    const std::string promotion = "%E6%BB%A1100%E5%87%8F20%25";
    const std::string reason = "%E4%B8%8D%E6%83%B3%E8%A6%81%E4%BA%86%20%2F%E9%80%80%E8%B4%A7";
    for (int signMode : {1, 2}) {
        for (int format : {1, 2}) {
            SCOPED_TRACE("sign mode " + std::to_string(signMode) + ", format " + std::to_string(format));
            // What stands between a name and its value in each format, so the same checks serve
            // the form and the JSON body.
            const char* open = format == 1 ? "=" : "\":\"";
            receiver.Clear();
            std::wstring error;
            ASSERT_EQ(1, Send(trade.notice, signMode, format, error)) << WideToNarrow(error);
            ASSERT_EQ(1, SendFields(refundFields, "Refund", signMode, format, error)) << WideToNarrow(error);
            auto callbacks = receiver.Callbacks();
            // The trade was sent first, so index 0 is the trade and index 1 the refund.
            ASSERT_EQ(2u, callbacks.size());
            for (const StandinCallback& cb : callbacks) {
                EXPECT_TRUE(cb.verified) << cb.why;
                // Encoding "%E7" again would give "%25E7". The promotion's own %25 does not match,
                // as it ends the value and no E follows it.
                EXPECT_EQ(std::string::npos, cb.rawBody.find("%25E")) << "encoded twice";
            }
            EXPECT_NE(std::string::npos, callbacks[0].rawBody.find(std::string("TradeName") + open + name));
            EXPECT_NE(std::string::npos,
                      callbacks[0].rawBody.find(std::string("TradePromotion") + open + promotion));
            EXPECT_NE(std::string::npos,
                      callbacks[1].rawBody.find(std::string("RefundReason") + open + reason));
            EXPECT_NE(std::string::npos, callbacks[0].signedText.find("&TradeName=" + name + "&"));
            EXPECT_NE(std::string::npos, callbacks[1].signedText.find("&RefundReason=" + reason + "&"));
            // Decoded values are compared for the form only; for JSON, the checks above look for
            // the encoded text in the body.
            if (format == 1) {
                EXPECT_EQ(WideToUtf8(L"绿茶/大杯 礼盒"), Param(callbacks[0], "TradeName"));
                EXPECT_EQ(WideToUtf8(L"不想要了 /退货"), Param(callbacks[1], "RefundReason"));
            }
            if (signMode == 2) {
                // The signature too goes as signed: URL-encoded Base64, its "%" not encoded again.
                for (const StandinCallback& cb : callbacks) {
                    // Comparing addresses tells the trade from the refund, which works because the
                    // loop takes its elements by reference.
                    std::string prefix = &cb == &callbacks[0] ? "TradeSignature" : "RefundSignature";
                    EXPECT_NE(std::string::npos, cb.rawBody.find(prefix + open + cb.signature)) << cb.rawBody;
                }
            }
        }
    }
}
