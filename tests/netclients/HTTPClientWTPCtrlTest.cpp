#include "foundation/TextHelpers.h"
#include "netclients/HTTPClientWTPCtrl.h"
#include "netclients/PFXCertificate.h"
#include "netclients/TlsTrust.h"
#include "standin/StandinFileServer.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinTestCA.h"
#include "tests/netclients/NetTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>

namespace {

using Clock = std::chrono::steady_clock;

// One exchange of the libcurl client against a stand-in: open, connect, prepare, fields, send.
class WtpTest : public ::testing::Test {
protected:
    // The handler is in place before the server starts, so no request can arrive without one. Open
    // must precede Connect, which returns 0 on a client that is not open.
    void SetUp() override {
        server.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = "ok"; });
        ASSERT_EQ(1, server.Start());
        ASSERT_EQ(1, client.Open());
        client.SetTimeouts(2000, 2000, 2000);
        ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port(), L"", L"", 0));
    }
    // Goes from the request outwards to the server. The stalling test has already made these same
    // calls when this runs, so each of them has to bear being repeated.
    void TearDown() override {
        client.CloseRequest();
        client.Disconnect();
        client.Close();
        server.Stop();
    }
    // Gives a copy of the newest request, or an empty one if nothing arrived, so a send that never
    // reached the server shows up as a failed comparison and not as back() on an empty list.
    StandinHttpRequest Last() {
        auto all = server.Requests();
        return all.empty() ? StandinHttpRequest{} : all.back();
    }

    CStandinHttpServer server;
    CHTTPClientWTPCtrl client;
};

} // namespace

TEST_F(WtpTest, GetQueryInNameOrderWithBareEmptyNames) {
    // The first argument selects the method: 0 for GET, 1 for POST.
    client.PrepareRequest(0, L"/q", L"HTTP/1.1", L"", 0);
    client.AddFormField(L"b", L"2");
    client.AddFormField(L"a", L"1");
    client.AddFormField(L"c", L"");
    ASSERT_EQ(1, client.SendRequest());
    // Added as b, a, c but sent in name order. An empty value drops the equals sign too, leaving a
    // bare "c".
    EXPECT_EQ("/q?a=1&b=2&c", Last().target);
    EXPECT_EQ("Microsoft Internet Explorer", Last().Header("User-Agent"));
    // libcurl adds an Accept header by default, so the client has to remove it.
    EXPECT_FALSE(Last().HasHeader("Accept"));

    // Preparing again starts without the earlier fields: the next target is "/q" with no query.
    client.PrepareRequest(0, L"/q", L"HTTP/1.1", L"http://ref.example/", 0);
    ASSERT_EQ(1, client.SendRequest());
    EXPECT_EQ("/q", Last().target);
    EXPECT_EQ("http://ref.example/", Last().Header("Referer"));
}

TEST_F(WtpTest, GetQueryValuesKeepTheirMeaning) {
    client.PrepareRequest(0, L"/q", L"HTTP/1.1", L"", 0);
    // The value holds the characters that would otherwise split a query or end it: space, &, =, +,
    // % and #. The test decodes the query before comparing, so any valid escaping passes. The text
    // travels as UTF-8 here, unlike the POST bodies below.
    client.AddFormField(L"p", L"a b&c=d+e%f#g 价");
    ASSERT_EQ(1, client.SendRequest());
    auto pairs = StandinParseQuery(Last().query, true);
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ(WideToUtf8(L"a b&c=d+e%f#g 价"), pairs[0].second);
}

TEST_F(WtpTest, PostWithoutFieldsIsAnEmptyUrlEncodedBody) {
    client.PrepareRequest(1, L"/p", L"HTTP/1.1", L"", 0);
    ASSERT_EQ(1, client.SendRequest());
    EXPECT_EQ("POST", Last().method);
    EXPECT_EQ("application/x-www-form-urlencoded", Last().Header("Content-Type"));
    // The zero length must be sent explicitly, so that the server knows no body follows.
    EXPECT_EQ("0", Last().Header("Content-Length"));
    EXPECT_EQ("", Last().body);
}

TEST_F(WtpTest, PostFieldsAreUrlEncodedInCodePage936) {
    client.PrepareRequest(1, L"/notify", L"HTTP/1.1", L"", 0);
    client.AddFormField(L"trade_no", L"T1");
    client.AddFormField(L"amount", L"1.00");
    client.AddFormField(L"subject", L"商品 A&B");
    ASSERT_EQ(1, client.SendRequest());
    // The Chinese bytes and the space go out as they are in code page 936, but & has to become %26
    // or the rest of the subject would turn into a field named "B".
    EXPECT_EQ("amount=1.00&subject=" + WideToNarrow(L"商品 A") + "%26B&trade_no=T1", Last().body);
    ASSERT_EQ(1, client.ReceiveResponse());
    char buffer[300];
    int size = 0;
    ASSERT_EQ(1, client.ReadResponseData(buffer, sizeof(buffer), size));
    // The string is built from the returned size, so nothing depends on a terminator in the
    // buffer.
    EXPECT_EQ("ok", std::string(buffer, static_cast<size_t>(size)));
    int code = 0;
    client.GetStatusCode(code);
    EXPECT_EQ(200, code);
}

TEST_F(WtpTest, UrlEncodedFieldsKeepTheirEscapesButCannotSplitTheBody) {
    client.PrepareRequest(1, L"/notify", L"HTTP/1.1", L"", 0);
    // The third argument 1 marks a value as already escaped, so its %XX sequences are not escaped
    // a second time.
    client.AddFormField(L"name", L"%E4%B8%AD%20a%2Fb", 1);
    client.AddFormField(L"odd", L"50%&x=1+2", 1);
    client.AddFormField(L"plain", L"%E4", 0);
    ASSERT_EQ(1, client.SendRequest());
    // In the marked value "50%&x=1+2" the characters &, = and + are still escaped, because they
    // would change the structure of the body, while the percent sign stays: 50%%26x%3D1%2B2. In
    // the unmarked value the percent itself is escaped, so %E4 becomes %25E4.
    EXPECT_EQ("name=%E4%B8%AD%20a%2Fb&odd=50%%26x%3D1%2B2&plain=%25E4", Last().body);
    // Set again without the mark, the value is plain text once more.
    client.PrepareRequest(1, L"/notify", L"HTTP/1.1", L"", 0);
    client.AddFormField(L"name", L"%41", 1);
    client.AddFormField(L"name", L"%41");
    ASSERT_EQ(1, client.SendRequest());
    // One field is left, and its percent sign is escaped: setting a name again replaces both the
    // value and its mark.
    EXPECT_EQ("name=%2541", Last().body);
}

// A single file field switches the whole body from URL encoding to multipart, and the text field
// becomes a part as well.
TEST_F(WtpTest, PostWithTextAndFileFieldsIsMultipart) {
    client.PrepareRequest(1, L"/up", L"HTTP/1.1", L"", 0);
    client.AddFormField(L"a b/c", L"v");
    auto* file = new CDataParam();
    file->SetFile(L"f.txt", L"text/plain", "FILE", 4);
    client.FormFields()->Add(L"z", file);
    ASSERT_EQ(1, client.SendRequest());
    StandinHttpRequest got = Last();
    std::smatch m;
    // The match results point into this string, so it must be a named variable that lives as long
    // as they are used.
    std::string type = got.Header("Content-Type");
    ASSERT_TRUE(std::regex_match(type, m, std::regex("multipart/form-data; boundary=([0-9a-z]{32})")));
    // The boundary is taken from the header, and the expected body is built around it.
    std::string d = "--" + m[1].str();
    // The field name is percent-escaped inside the quotes, while the values stay raw. The last
    // delimiter carries two extra dashes to end the body.
    EXPECT_EQ(d + "\r\nContent-Disposition: form-data; name=\"a%20b%2Fc\"\r\n\r\nv\r\n" + d +
                  "\r\nContent-Disposition: form-data; name=\"z\"; filename=\"f.txt\"\r\nContent-Type: "
                  "text/plain\r\n\r\nFILE\r\n" +
                  d + "--\r\n",
              got.body);
}

TEST_F(WtpTest, RawPostSendsTheBytesWithoutAContentType) {
    client.PrepareRequest(1, L"/raw", L"HTTP/1.1", L"", 0);
    // The explicit length keeps the zero byte; without it the string would end after "a".
    std::string bytes("a\0b", 3);
    ASSERT_EQ(1, client.PostData(bytes.data(), 3));
    EXPECT_EQ(bytes, Last().body);
    // libcurl labels a POST as URL-encoded by default, so the client must suppress that header for
    // raw data.
    EXPECT_FALSE(Last().HasHeader("Content-Type"));
}

TEST_F(WtpTest, ResponseStatusHeadersAndCookies) {
    AnswerRaw(server, "HTTP/1.1 404 Not Found\r\nX-A: first\r\nX-A: second\r\n"
                      "Set-Cookie: sid=abc; path=/; HttpOnly\r\nContent-Length: 4\r\n\r\nnope");
    // Starting at -1 shows that the call writes 0 while there is no response, instead of leaving
    // the argument alone.
    int code = -1;
    client.GetStatusCode(code);
    EXPECT_EQ(0, code);
    client.PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
    ASSERT_EQ(1, client.SendRequest());
    ASSERT_EQ(1, client.ReceiveResponse());
    client.GetStatusCode(code);
    EXPECT_EQ(404, code);
    EXPECT_EQ(L"Not Found", client.GetReasonText());
    EXPECT_EQ(L"1.1", client.GetVersionText());
    std::wstring value;
    // When a header is repeated, the first occurrence is returned.
    ASSERT_EQ(1, client.GetHeader(L"X-A", value));
    EXPECT_EQ(L"first", value);
    CookieInfoWTP cookie{};
    ASSERT_EQ(1, client.GetCookie(L"sid", cookie));
    // The value ends at the first semicolon; the path is picked out of the attributes that follow.
    EXPECT_EQ(std::wstring(L"abc"), cookie.value);
    EXPECT_EQ(std::wstring(L"/"), cookie.path);
}

TEST_F(WtpTest, BodyLongerThanTheCapacityIsCutAndTheReadEnds) {
    server.SetHandler(
        [](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = std::string(5000, 'x'); });
    client.PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
    ASSERT_EQ(1, client.SendRequest());
    ASSERT_EQ(1, client.ReceiveResponse());
    char buffer[300];
    int size = 0;
    ASSERT_EQ(1, client.ReadResponseData(buffer, sizeof(buffer), size));
    // The cut is not reported as a failure: a result of 1 with the size equal to the capacity can
    // mean that more data existed.
    EXPECT_EQ(300, size);
}

TEST_F(WtpTest, StallingServerFailsWithinTheTimeouts) {
    server.Faults().delayMillis = 2500;
    client.SetTimeouts(500, 500, 500);
    client.PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
    auto start = Clock::now();
    // The result is left unchecked because the timeout may strike in this call or in the next;
    // only ReceiveResponse is required to give 0.
    client.SendRequest();
    EXPECT_EQ(0, client.ReceiveResponse());
    // Three phases of 500 ms add up to 1500, which leaves slack below the limit.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
    client.CloseRequest();
    client.Disconnect();
    client.Close();
    server.Stop();
}

TEST_F(WtpTest, RedirectsAreFollowedOnlyToHttpAndBounded) {
    CStandinHttpServer target;
    target.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = "moved here"; });
    ASSERT_EQ(1, target.Start());
    std::string location = "http://127.0.0.1:" + std::to_string(target.Port()) + "/new";
    // The location is captured by value because the fixture's server keeps this handler after the
    // test body, and its local variables, are gone.
    server.SetHandler([location](const StandinHttpRequest& q, StandinHttpResponse& r) {
        r.status = 302;
        r.reason = "Found";
        if (q.path == "/once") {
            r.headers.emplace_back("Location", location);
        } else if (q.path == "/file") {
            // Following this would make the client read a local file, so a redirect to a scheme
            // other than HTTP has to fail.
            r.headers.emplace_back("Location", "file:///etc/passwd");
        } else {
            // Each answer points back to /loop, so the chain ends only at the client's own
            // redirect limit.
            r.headers.emplace_back("Location", "/loop");
        }
    });
    char buffer[64];
    int size = 0;
    client.PrepareRequest(0, L"/once", L"HTTP/1.1", L"", 0);
    ASSERT_EQ(1, client.SendRequest());
    ASSERT_EQ(1, client.ReceiveResponse());
    ASSERT_EQ(1, client.ReadResponseData(buffer, sizeof(buffer), size));
    EXPECT_EQ("moved here", std::string(buffer, static_cast<size_t>(size)));

    client.PrepareRequest(0, L"/file", L"HTTP/1.1", L"", 0);
    client.SendRequest();
    EXPECT_EQ(0, client.ReceiveResponse());
    client.PrepareRequest(0, L"/loop", L"HTTP/1.1", L"", 0);
    client.SendRequest();
    EXPECT_EQ(0, client.ReceiveResponse());
    // /once and /file account for one request each at this server, so the loop may use at most
    // ten: the first and nine redirects.
    EXPECT_LE(server.Requests().size(), 12u);
}

TEST(Wtp, ClosedClientAndClosedPort) {
    CHTTPClientWTPCtrl client;
    EXPECT_EQ(0, client.AddFormField(L"a", L"b"));
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", 80, L"", L"", 0));
    ASSERT_EQ(1, client.Open());
    EXPECT_EQ(1, client.AddFormField(L"a", L"1"));
    EXPECT_EQ(1, client.AddFormField(L"a", L"2"));
    // The second "a" replaced the first, so the set holds one field.
    EXPECT_EQ(1, client.FormFields()->Size());
    // Connect rejects a malformed host at once, but accepts a port where nobody listens: the
    // connection is made only when the request is sent, and the failure appears there.
    EXPECT_EQ(0, client.Connect(L"bad/host", 80, L"", L"", 0));
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", StandinClosedPort(), L"", L"", 0));
    client.PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
    EXPECT_EQ(0, client.SendRequest());
    EXPECT_EQ(0, client.ReceiveResponse());
    client.CloseRequest();
    client.Disconnect();
    EXPECT_EQ(1, client.Close());
}

TEST(Wtp, HttpsVerifiesTheServer) {
    CTempFolder folder("brisq-wtp-tls");
    StandinCertFiles good;
    StandinCertFiles other;
    ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, good, "good"));
    ASSERT_EQ(1, StandinMakeTestCertificates(folder.Path(), {"localhost"}, {"127.0.0.1"}, other, "other"));
    SetExtraTrustedCAFile(good.caCert);
    // The loop variable serves as the choice of certificate and as the expected result. Both
    // certificates cover the same name and address, so only the CA differs between the rounds.
    for (int trusted = 1; trusted >= 0; --trusted) {
        CStandinHttpServer server;
        server.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = "secure"; });
        const StandinCertFiles& files = trusted ? good : other;
        ASSERT_EQ(1, server.Start(0, files.serverCert, files.serverKey));
        CHTTPClientWTPCtrl client;
        ASSERT_EQ(1, client.Open());
        client.SetTimeouts(2000, 2000, 2000);
        // The last argument 1 selects HTTPS. Connect succeeds in both rounds because the
        // certificate is checked on sending.
        ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port(), L"", L"", 1));
        client.PrepareRequest(0, L"/", L"HTTP/1.1", L"", 0);
        EXPECT_EQ(trusted, client.SendRequest());
        EXPECT_EQ(trusted, client.ReceiveResponse());
        client.CloseRequest();
        client.Disconnect();
        client.Close();
    }
    // The setting is shared by later tests in the process, so it is reset here.
    SetExtraTrustedCAFile("");
}

namespace {

// A PFX file of a fresh self-signed certificate; legacy uses the old RC2/3DES protection.
std::string MakePfx(const char* password, bool legacy) {
    // The key and the certificate stay owned by this function, since PKCS12_create does not take
    // them over, and both are freed at the end. An empty result tells the caller that the file
    // could not be built.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 7);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("merchant"), -1, -1, 0);
    // Issuer equal to subject makes the certificate self-signed. It must be set before signing,
    // because the signature covers it.
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    X509_sign(cert, key, EVP_sha256());
    // Zero lets OpenSSL choose its current default algorithms.
    int nidKey = legacy ? NID_pbe_WithSHA1And3_Key_TripleDES_CBC : 0;
    int nidCert = legacy ? NID_pbe_WithSHA1And40BitRC2_CBC : 0;
    PKCS12* p12 = PKCS12_create(password, "merchant", key, cert, nullptr, nidKey, nidCert, 0, 0, 0);
    std::string out;
    if (p12 != nullptr) {
        // With a null pointer i2d_PKCS12 allocates the output itself, which is why OPENSSL_free is
        // needed below.
        unsigned char* der = nullptr;
        int length = i2d_PKCS12(p12, &der);
        if (length > 0) {
            out.assign(reinterpret_cast<char*>(der), static_cast<size_t>(length));
        }
        OPENSSL_free(der);
        PKCS12_free(p12);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
}

} // namespace

TEST(PFXCertificate, LoadsModernAndLegacyFilesAndRefusesWrongPasswords) {
    // Only to write the legacy test file.
    OSSL_PROVIDER* legacyProvider = OSSL_PROVIDER_load(nullptr, "legacy");
    // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself, so
    // it has to be named too.
    OSSL_PROVIDER* defaultProvider = OSSL_PROVIDER_load(nullptr, "default");
    for (bool legacy : {false, true}) {
        // The password goes in here as a narrow string and to the loader as a wide one; the
        // non-ASCII characters show that the loader converts it to matching bytes.
        std::string pfx = MakePfx("密码pw", legacy);
        ASSERT_FALSE(pfx.empty()) << legacy;
        PFXCertStore* store = nullptr;
        X509* cert = nullptr;
        EXPECT_EQ(1, LoadPFXCertificate(reinterpret_cast<const uint8_t*>(pfx.data()),
                                        static_cast<int>(pfx.size()), L"密码pw", store, cert))
            << legacy;
        EXPECT_NE(nullptr, store);
        EXPECT_NE(nullptr, cert);
        EXPECT_EQ(1, FreePFXCertificate(cert, store));

        // Both variables still hold the pointers just freed, so the null checks below prove that a
        // failed load clears its outputs. Otherwise the next free would release them twice.
        EXPECT_EQ(0, LoadPFXCertificate(reinterpret_cast<const uint8_t*>(pfx.data()),
                                        static_cast<int>(pfx.size()), L"wrong", store, cert));
        EXPECT_EQ(nullptr, store);
        EXPECT_EQ(nullptr, cert);
        FreePFXCertificate(cert, store);
    }
    PFXCertStore* store = nullptr;
    X509* cert = nullptr;
    const uint8_t junk[] = {0x30, 0x03, 0x02, 0x01, 0x05};
    EXPECT_EQ(0, LoadPFXCertificate(junk, sizeof(junk), L"", store, cert));
    // Freeing nulls succeeds, so a caller can clean up after a failed load without checking first.
    EXPECT_EQ(1, FreePFXCertificate(nullptr, nullptr));
    OSSL_PROVIDER_unload(legacyProvider);
    OSSL_PROVIDER_unload(defaultProvider);
}
