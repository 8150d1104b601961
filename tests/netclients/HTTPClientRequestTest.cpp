#include "netclients/HTTPClientCtrl.h"
#include "foundation/TextHelpers.h"
#include "standin/StandinHttpServer.h"
#include "tests/netclients/NetTestSupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

// A client connected to a stand-in that answers 200 "ok" and records what it received.
class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.SetHandler(
            [](const StandinHttpRequest&, StandinHttpResponse& response) { response.body = "ok"; });
        ASSERT_EQ(1, server.Start());
        ASSERT_EQ(1, client.Create(0));
        ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port()));
    }
    void TearDown() override {
        client.Disconnect();
        client.Destroy();
        server.Stop();
    }
    // Sends the prepared request, reads the answer and returns what the stand-in received.
    StandinHttpRequest Exchange() {
        // The four calls depend on this order: the body follows its header, and the answer's body
        // can be read only once its header has been parsed.
        EXPECT_EQ(1, client.SendRequestHeader());
        EXPECT_EQ(1, client.SendRequestBody());
        EXPECT_EQ(1, client.ReceiveResponseHeader());
        char body[16];
        unsigned received = 0;
        int finished = 0;
        EXPECT_EQ(1, client.ReceiveResponseBody(body, sizeof(body), received, finished));
        EXPECT_EQ(1, finished);
        auto requests = server.Requests();
        EXPECT_FALSE(requests.empty());
        // A failed EXPECT does not stop the function, so an empty record must not reach back().
        return requests.empty() ? StandinHttpRequest{} : requests.back();
    }
    // Returns the 32 characters after the four leading dashes of the boundary, or an empty string
    // if the header has another form. Callers have to put the dashes back.
    std::string Boundary(const StandinHttpRequest& request) {
        std::smatch m;
        std::string type = request.Header("Content-Type");
        EXPECT_TRUE(std::regex_match(type, m, std::regex("multipart/form-data; boundary=----([0-9a-z]{32})")))
            << type;
        return m.size() > 1 ? m[1].str() : "";
    }

    CStandinHttpServer server;
    CHTTPClientCtrl client;
};

} // namespace

TEST_F(HttpRequestTest, PostWithOneBinaryFieldIsTheExactMultipartBodyInHeaderOrder) {
    ASSERT_EQ(1, client.OpenRequest(L"/API", 1, L"1.1"));
    // Contains a zero byte, 0xff and a carriage return, so a body built with string functions or
    // text conversion would come out different.
    const char bytes[5] = {'\x01', '\0', '\xff', 'A', '\r'};
    ASSERT_EQ(1, client.AddFormData(L"P", bytes, 5));
    StandinHttpRequest got = Exchange();
    std::string boundary = Boundary(got);
    // A delimiter line is two dashes plus the boundary, which itself starts with four, hence six
    // dashes here.
    std::string line = "------" + boundary;
    std::string expectedBody = line + "\r\n" + "Content-Disposition: form-data; name=\"P\"\r\n" +
                               "Content-Type: application/octet-stream\r\n\r\n" + std::string(bytes, 5) +
                               "\r\n" + line + "--\r\n";
    EXPECT_EQ(173u, expectedBody.size());
    EXPECT_EQ(expectedBody, got.body);
    std::string host = "127.0.0.1:" + std::to_string(server.Port());
    std::string expectedHead =
        "POST /API HTTP/1.1\r\n"
        "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
        "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n"
        "Connection: Keep-Alive\r\n"
        "Content-Length: 173\r\n"
        "Content-Type: multipart/form-data; boundary=----" +
        boundary + "\r\nHost: " + host +
        "\r\n"
        "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1)\r\n\r\n";
    EXPECT_EQ(expectedHead, got.rawHead);
}

TEST_F(HttpRequestTest, EveryMultipartRequestGetsANewBoundary) {
    const char byte = 'x';
    client.OpenRequest(L"/API", 1, L"1.1");
    client.AddFormData(L"P", &byte, 1);
    std::string first = Boundary(Exchange());
    client.OpenRequest(L"/API", 1, L"1.1");
    client.AddFormData(L"P", &byte, 1);
    std::string second = Boundary(Exchange());
    EXPECT_NE(first, second);
}

TEST_F(HttpRequestTest, MultipartPartsForTextFileAndBinaryInNameOrder) {
    client.OpenRequest(L"/up", 1, L"1.1");
    const char file[] = "FILE";
    const char data[] = "DATA";
    // Fields are added as b, a, c but go out sorted by name. Names are percent-encoded, while the
    // text value and the file name stay as narrow bytes, so the & in the value is not escaped.
    client.AddFormText(L"b text", L"价格 1&2");
    client.AddFormFile(L"a/file", L"照片.png", L"png", file, 4);
    client.AddFormData(L"c", data, 4);
    StandinHttpRequest got = Exchange();
    std::string line = "------" + Boundary(got);
    std::string expected = line + "\r\nContent-Disposition: form-data; name=\"a%2Ffile\"; filename=\"" +
                           WideToNarrow(L"照片.png") + "\"\r\nContent-Type: png\r\n\r\nFILE\r\n" + line +
                           "\r\nContent-Disposition: form-data; name=\"b%20text\"\r\n\r\n" +
                           WideToNarrow(L"价格 1&2") + "\r\n" + line +
                           "\r\nContent-Disposition: form-data; name=\"c\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\nDATA\r\n" +
                           line + "--\r\n";
    EXPECT_EQ(expected, got.body);
    EXPECT_EQ(std::to_string(expected.size()), got.Header("Content-Length"));
}

TEST_F(HttpRequestTest, PostWithTextFieldsIsUrlEncodedInNameOrder) {
    client.OpenRequest(L"/form", 1, L"1.1");
    client.AddFormText(L"b", L"2");
    client.AddFormText(L"a", L"1");
    StandinHttpRequest got = Exchange();
    EXPECT_EQ("a=1&b=2", got.body);
    EXPECT_EQ("application/x-www-form-urlencoded", got.Header("Content-Type"));
    EXPECT_EQ("7", got.Header("Content-Length"));
}

TEST_F(HttpRequestTest, PostWithoutFieldsSendsAnEmptyUrlEncodedBody) {
    client.OpenRequest(L"/form", 1, L"1.1");
    StandinHttpRequest got = Exchange();
    EXPECT_EQ("", got.body);
    EXPECT_EQ("application/x-www-form-urlencoded", got.Header("Content-Type"));
    EXPECT_EQ("0", got.Header("Content-Length"));
}

TEST_F(HttpRequestTest, ValuesThatWouldSplitTheFormArePercentEncodedOthersStayAsTheyAre) {
    client.OpenRequest(L"/form", 1, L"1.1");
    client.AddFormText(L"a", L"x&y=z+1%\r\n");
    client.AddFormText(L"b", L"dir\\sub /中文");
    StandinHttpRequest got = Exchange();
    // The separators, the plus and percent signs and line breaks are escaped; backslash, space,
    // slash and Chinese text go out raw.
    EXPECT_EQ("a=x%26y%3Dz%2B1%25%0D%0A&b=dir\\sub /" + WideToNarrow(L"中文"), got.body);
    auto pairs = StandinParseQuery(got.body, false);
    ASSERT_EQ(2u, pairs.size());
    EXPECT_EQ("x&y=z+1%\r\n", pairs[0].second);
}

TEST_F(HttpRequestTest, GetQueryFromTextFieldsWithEmptyValuesAndBareNames) {
    client.OpenRequest(L"/p", 0, L"1.1");
    client.AddFormText(L"b", L"2");
    client.AddFormText(L"a", L"");
    std::wstring query;
    ASSERT_EQ(1, client.GetFormQuery(query));
    EXPECT_EQ(L"a=&b=2", query);
    EXPECT_EQ("/p?a=&b=2", Exchange().target);

    client.OpenRequest(L"/p", 0, L"1.1");
    client.AddFormText(L"b", L"2");
    client.AddFormText(L"a", L"");
    // With this flag an empty field is written as its bare name, a instead of a=.
    client.bareEmptyFieldNames = 1;
    EXPECT_EQ("/p?a&b=2", Exchange().target);
}

TEST_F(HttpRequestTest, GetWithOnlyABinaryFieldKeepsTheTarget) {
    client.OpenRequest(L"/p", 0, L"1.1");
    const char byte = 1;
    client.AddFormData(L"bin", &byte, 1);
    // A marker value: with no text field the call succeeds but leaves the output alone.
    std::wstring query = L"untouched";
    EXPECT_EQ(1, client.GetFormQuery(query));
    EXPECT_EQ(L"untouched", query);
    StandinHttpRequest got = Exchange();
    EXPECT_EQ("/p", got.target);
    EXPECT_EQ("", got.body);
}

TEST_F(HttpRequestTest, GetQueryEscapesWhatWouldBreakTheRequestLine) {
    client.OpenRequest(L"/p", 0, L"1.1");
    client.AddFormText(L"q", L"a b#c&d");
    StandinHttpRequest got = Exchange();
    // A raw space would end the target within the request line and # would begin a fragment, so a
    // query escapes both, although a form body keeps its spaces.
    EXPECT_EQ("/p?q=a%20b%23c%26d", got.target);
    EXPECT_EQ("a b#c&d", StandinParseQuery(got.query, false)[0].second);
}

TEST_F(HttpRequestTest, LargeBodyGoesOutWhole) {
    client.OpenRequest(L"/API", 1, L"1.1");
    std::string data(5000, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i);
    }
    client.AddFormData(L"ZYKPROTOCOL", data.data(), static_cast<int>(data.size()));
    StandinHttpRequest got = Exchange();
    EXPECT_NE(std::string::npos, got.body.find(data));
    EXPECT_EQ(std::to_string(got.body.size()), got.Header("Content-Length"));
}

TEST_F(HttpRequestTest, SameFieldTwiceKeepsTheLastValue) {
    client.OpenRequest(L"/form", 1, L"1.1");
    client.AddFormText(L"a", L"1");
    client.AddFormText(L"a", L"2");
    EXPECT_EQ("a=2", Exchange().body);
}

TEST_F(HttpRequestTest, EmptyHeadersAreNotSentAndLineBreaksInHeadersAreRefused) {
    client.OpenRequest(L"/p", 0, L"1.1");
    // An empty value drops the header, which would otherwise go out with its default text.
    client.SetUserAgent(L"");
    client.SetHeader(L"X-Extra", L"1");
    StandinHttpRequest got = Exchange();
    EXPECT_FALSE(got.HasHeader("User-Agent"));
    EXPECT_EQ("1", got.Header("X-Extra"));

    client.OpenRequest(L"/p", 0, L"1.1");
    client.SetHeader(L"X-Evil", L"1\r\nInjected: yes");
    // SetHeader's result is not checked; the refusal that counts is this one, when the header
    // would go out.
    EXPECT_EQ(0, client.SendRequestHeader());
}

TEST_F(HttpRequestTest, LineBreaksInTheRequestLineAreRefused) {
    // A path or version from outside text must not add header lines of its own.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"/p\r\nX-Injected: yes\r\nX-Rest:", L"1.1"},
        {L"/p\nX-Injected: yes", L"1.1"},
        {L"/p", L"1.1\r\nX-Injected: yes"},
    };
    for (const auto& [path, version] : cases) {
        client.OpenRequest(path, 0, version);
        EXPECT_EQ(0, client.SendRequestHeader()) << WideToNarrow(path);
    }
    client.Disconnect();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpRequestTest, TextsWithoutACodePage936FormAreRefusedNotSentEmpty) {
    client.OpenRequest(L"/form", 1, L"1.1");
    // This character has no form in code page 936. Sending a= in its place would silently change
    // the value, so the whole request is refused.
    client.AddFormText(L"a", L"\U0001F600");
    EXPECT_EQ(0, client.SendRequestHeader());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpRequestTest, HeaderSettersDateAndMethod) {
    client.OpenRequest(L"/obj", 0, L"1.1");
    client.SetMethod(L"PUT");
    // SYSTEMTIME holds the weekday before the day: 2 is Tuesday and 5 the day of the month. Hour,
    // minute, second and milliseconds follow.
    SYSTEMTIME t{2024, 3, 2, 5, 8, 9, 10, 0};
    ASSERT_EQ(1, client.SetDate(t));
    client.SetAuthorization(L"Token abc");
    client.SetContentType(L"text/plain");
    client.SetContentLength(0);
    StandinHttpRequest got = Exchange();
    EXPECT_EQ("PUT", got.method);
    EXPECT_EQ("Tue, 05 Mar 2024 08:09:10 GMT", got.Header("Date"));
    EXPECT_EQ("Token abc", got.Header("Authorization"));
    EXPECT_EQ("text/plain", got.Header("Content-Type"));
}

TEST_F(HttpRequestTest, HostIsTheBareNameAfterConnectingToAName) {
    client.Disconnect();
    ASSERT_EQ(1, client.Connect(L"localhost", server.Port()));
    client.OpenRequest(L"/p", 0, L"1.1");
    // A connection made by name sends the name without the port, whereas the address in the
    // multipart test carries it.
    EXPECT_EQ("localhost", Exchange().Header("Host"));
}

TEST(HttpClient, OperationsOfAnObjectNotCreatedFail) {
    CHTTPClientCtrl client;
    EXPECT_EQ(0, client.OpenRequest(L"/", 0, L"1.1"));
    EXPECT_EQ(0, client.AddFormText(L"a", L"b"));
    EXPECT_EQ(0, client.SetTimeout(100));
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", 1));
    EXPECT_EQ(0, client.SendRequestHeader());
    EXPECT_EQ(0, client.ReceiveResponseHeader());
    EXPECT_EQ(1, client.Disconnect());
    EXPECT_EQ(1, client.SetMethod(L"PUT"));
    // The 5 here and the 9 below are preset so that the checks for 0 prove the getters overwrite
    // their output even without a created session.
    int code = 5;
    client.GetStatusCode(code);
    EXPECT_EQ(0, code);
    int length = 9;
    EXPECT_EQ(0, client.GetResponseContentLength(length));
    EXPECT_EQ(0, length);
}

TEST(HttpClient, ConnectToAClosedPortFailsAndLeavesNoSocketOpen) {
    CHTTPClientCtrl client;
    ASSERT_EQ(1, client.Create(0));
    // Counted after Create, so descriptors opened by Create itself are not taken for a leak.
    int before = CountOpenFds();
    EXPECT_EQ(0, client.Connect(L"127.0.0.1", StandinClosedPort()));
    // Names under .invalid never resolve, so this attempt fails at the lookup, before there is a
    // peer to connect to.
    EXPECT_EQ(0, client.Connect(L"no-such-host.invalid", 80));
    EXPECT_EQ(before, CountOpenFds());
    EXPECT_EQ(0, client.SendRequestHeader());
    client.Destroy();
}
