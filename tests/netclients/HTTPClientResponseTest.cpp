/*
 * Feeds hand-written HTTP replies to a client and checks how it parses the status line, headers,
 * cookies and body. Ask installs the raw reply, connects, sends a GET and reads the header;
 * ReadAll then collects the body piece by piece. A body ends by its length, by the last chunk or
 * by the peer closing, and the tests cover each way. Several replies are written in pieces to show
 * that parsing does not depend on how the bytes arrive. The last test uses ParseURL, which is
 * static and needs no connection.
 */
#include "netclients/HTTPClientCtrl.h"
#include "standin/StandinHttpServer.h"
#include "tests/netclients/NetTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A client against a stand-in that answers every request with given raw bytes.
class HttpResponseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, server.Start());
        ASSERT_EQ(1, client.Create(0));
        client.SetTimeout(1000);
    }
    void TearDown() override {
        client.Disconnect();
        client.Destroy();
        server.Stop();
    }
    // Sends a GET and reads the answer's header; the header's result.
    int Ask(const std::string& raw, std::vector<size_t> splitAt = {}) {
        // The reply has to be installed before the request goes out. splitAt holds offsets into
        // raw at which the write is cut.
        AnswerRaw(server, raw, std::move(splitAt));
        EXPECT_EQ(1, client.Connect(L"127.0.0.1", server.Port()));
        EXPECT_EQ(1, client.OpenRequest(L"/x", 0, L"1.1"));
        EXPECT_EQ(1, client.SendRequestHeader());
        return client.ReceiveResponseHeader();
    }
    // Reads the whole body with a given capacity per call; the last call's result.
    int ReadAll(std::string& body, unsigned capacity, int maxCalls = 100) {
        std::vector<char> buffer(capacity);
        int finished = 0;
        // The limit is needed because a call may succeed with nothing received and finished still
        // 0, as for a Content-Length of 0; without it this loop would not end.
        for (int i = 0; i < maxCalls && !finished; ++i) {
            unsigned received = 0;
            if (!client.ReceiveResponseBody(buffer.data(), capacity, received, finished)) {
                return 0;
            }
            body.append(buffer.data(), received);
        }
        return finished;
    }

    CStandinHttpServer server;
    CHTTPClientCtrl client;
};

} // namespace

TEST_F(HttpResponseTest, StatusLineGivesCodeReasonWithSpacesAndVersion) {
    ASSERT_EQ(1, Ask("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    int code = 0;
    client.GetStatusCode(code);
    EXPECT_EQ(404, code);
    EXPECT_EQ(L"Not Found", client.GetReasonPhrase());
    EXPECT_EQ(L"1.1", client.GetProtocolVersion());
}

TEST_F(HttpResponseTest, HeaderRulesFirstOfTwoEmptyValuesAndAnyCase) {
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\nContent-Length: 12\r\ncontent-length: 15\r\nX-Empty:\r\n"
                     "  X-Spaced  :   v  \r\n\r\n0123456789AB"));
    // The two length headers differ in case and the first one wins, so 12 is expected and not 15.
    int length = 0;
    EXPECT_EQ(1, client.GetResponseContentLength(length));
    EXPECT_EQ(12, length);
    std::wstring value;
    EXPECT_EQ(0, client.GetHeader(L"X-Empty", value));
    EXPECT_EQ(1, client.GetHeader(L"x-spaced", value));
    EXPECT_EQ(L"v", value);
}

TEST_F(HttpResponseTest, LowerCaseLengthHeaderStillReadsByLength) {
    // The connection stays open after the body: only the length can end the read in time.
    server.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) {
        r.body = "abcdef";
        r.lowerCaseHeaderNames = true;
    });
    // A long wait, so that reading until the peer closes (one expired wait) is far beyond the bound.
    client.SetTimeout(8000);
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port()));
    client.OpenRequest(L"/x", 0, L"1.1");
    ASSERT_EQ(1, client.SendRequestHeader());
    ASSERT_EQ(1, client.ReceiveResponseHeader());
    std::string body;
    auto start = Clock::now();
    EXPECT_EQ(1, ReadAll(body, 64));
    EXPECT_EQ("abcdef", body);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(4000));
}

TEST_F(HttpResponseTest, BodyByLengthInSmallPiecesFinishesOnlyAtTheEnd) {
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789"));
    char buffer[4];
    std::vector<unsigned> sizes;
    std::vector<int> done;
    std::string body;
    for (int i = 0; i < 3; ++i) {
        unsigned received = 0;
        int finished = 0;
        ASSERT_EQ(1, client.ReceiveResponseBody(buffer, 4, received, finished));
        sizes.push_back(received);
        done.push_back(finished);
        body.append(buffer, received);
    }
    // Ten bytes through a buffer of four come as 4 + 4 + 2, and the call that delivers the last
    // byte is the one that reports the end.
    EXPECT_EQ((std::vector<unsigned>{4, 4, 2}), sizes);
    EXPECT_EQ((std::vector<int>{0, 0, 1}), done);
    EXPECT_EQ("0123456789", body);
}

TEST_F(HttpResponseTest, ZeroCapacityAndZeroLength) {
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"));
    char buffer[4];
    unsigned received = 9;
    int finished = 0;
    EXPECT_EQ(1, client.ReceiveResponseBody(buffer, 0, received, finished));
    EXPECT_EQ(0u, received);
    EXPECT_EQ(1, client.ReceiveResponseBody(buffer, 4, received, finished));
    EXPECT_EQ(0u, received);
    EXPECT_EQ(0, finished); // the engines count a reply without a positive length as failed
}

TEST_F(HttpResponseTest, ChunkedBodyDecodesEvenWhenTheSizeLineIsSplit) {
    std::string raw = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
    // Offset of the first byte after the blank line. Of the cuts below, head + 1 separates the
    // digit 5 from its line break, head + 2 and head + 9 fall between CR and LF, and head + 11
    // parts the final 0 from its line break.
    size_t head = raw.find("\r\n\r\n") + 4;
    for (std::vector<size_t> split :
         {std::vector<size_t>{},
          std::vector<size_t>{head, head + 1, head + 2, head + 8, head + 9, head + 11}}) {
        client.Disconnect();
        ASSERT_EQ(1, Ask(raw, split));
        std::string body;
        EXPECT_EQ(1, ReadAll(body, 64));
        EXPECT_EQ("hello", body);
    }
}

TEST_F(HttpResponseTest, ChunkedBodyAcrossSmallCapacitiesAndChunkExtensions) {
    // The text after the semicolon is an extension and is skipped; 00A is hexadecimal for 10. The
    // result has 3 + 10 = 13 bytes, so reads of four have to cross the chunk border.
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n"
                     "3;ext=1\r\nabc\r\n00A\r\n0123456789\r\n0\r\n\r\n"));
    std::string body;
    EXPECT_EQ(1, ReadAll(body, 4));
    EXPECT_EQ("abc0123456789", body);
}

TEST_F(HttpResponseTest, ChunkedFaultsGiveZero) {
    const char* faults[] = {
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", // not hex
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n",    // no CRLF
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n7fffffff\r\nhello",        // too large
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n\r\nhello\r\n0\r\n\r\n",   // empty size
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhel",                 // cut
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\nTrailer: x\r\n\r\n",  // trailer
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n-5\r\nhello\r\n0\r\n\r\n", // sign
    };
    for (const char* raw : faults) {
        client.Disconnect();
        // The header itself is in order, so each fault may only show while the body is read.
        ASSERT_EQ(1, Ask(raw)) << raw;
        std::string body;
        auto start = Clock::now();
        EXPECT_EQ(0, ReadAll(body, 64)) << raw;
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500)) << raw;
    }
}

TEST_F(HttpResponseTest, BodyShorterThanItsLengthFails) {
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n01234"));
    char buffer[10];
    unsigned received = 0;
    int finished = 0;
    EXPECT_EQ(0, client.ReceiveResponseBody(buffer, 10, received, finished));
    EXPECT_EQ(0, finished);
}

TEST_F(HttpResponseTest, LengthBeyondTheCapOrNotANumberIsRefused) {
    // The first value does not fit into 32 bits, and the last shows that digits followed by
    // letters are not read as 12. The refusal comes with the header, before any body read.
    for (const char* raw : {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n",
                            "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n"}) {
        client.Disconnect();
        EXPECT_EQ(0, Ask(raw)) << raw;
    }
}

TEST_F(HttpResponseTest, BodyUntilThePeerCloses) {
    // With neither a length nor chunked encoding, the close of the connection marks the end.
    ASSERT_EQ(1, Ask("HTTP/1.0 200 OK\r\nServer: x\r\n\r\neverything until close"));
    std::string body;
    EXPECT_EQ(1, ReadAll(body, 5));
    EXPECT_EQ("everything until close", body);
}

TEST_F(HttpResponseTest, NoStatusLineGivesCodeZero) {
    // The blank line alone completes a header, so the read succeeds and the missing status shows
    // as code 0. Without a blank line, as in the second reply, the read fails.
    ASSERT_EQ(1, Ask("garbage\r\n\r\n"));
    int code = -1;
    client.GetStatusCode(code);
    EXPECT_EQ(0, code);
    client.Disconnect();
    EXPECT_EQ(0, Ask("no header end at all"));
}

TEST_F(HttpResponseTest, HeaderOfExactly4096BytesWithoutItsBlankLineFails) {
    std::string raw = "HTTP/1.1 200 OK\r\nX-Fill: ";
    // The text so far has 25 bytes, so 4096 - 25 - 2 = 4069 fill bytes and the line break end
    // exactly at 4096. The blank line that completes the header lies just past that.
    raw += std::string(4096 - raw.size() - 2, 'a') + "\r\n";
    ASSERT_EQ(4096u, raw.size());
    raw += "\r\n";
    EXPECT_EQ(0, Ask(raw));
}

TEST_F(HttpResponseTest, HeaderReadAcrossSplitWrites) {
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc";
    // The cuts fall inside the status line, after it, inside the length header's name, before the
    // blank line and before the body.
    ASSERT_EQ(1, Ask(raw, {5, 17, 30, 36, 38}));
    std::string body;
    EXPECT_EQ(1, ReadAll(body, 16));
    EXPECT_EQ("abc", body);
}

TEST_F(HttpResponseTest, StallingServerEndsWithinTheTimeout) {
    server.Faults().delayMillis = 1200;
    server.SetHandler([](const StandinHttpRequest&, StandinHttpResponse& r) { r.body = "late"; });
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port()));
    client.SetTimeout(300);
    client.OpenRequest(L"/x", 0, L"1.1");
    ASSERT_EQ(1, client.SendRequestHeader());
    auto start = Clock::now();
    EXPECT_EQ(0, client.ReceiveResponseHeader());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500));
    client.Disconnect();
    server.Stop();
}

TEST_F(HttpResponseTest, BodyThatStallsMidwayFailsWithinTheTimeout) {
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\nabcd";
    // Cuts the reply after abcd and holds the other four bytes back for longer than the client
    // waits.
    AnswerRaw(server, raw + "efgh", {raw.size()}, 1200);
    ASSERT_EQ(1, client.Connect(L"127.0.0.1", server.Port()));
    client.SetTimeout(300);
    client.OpenRequest(L"/x", 0, L"1.1");
    ASSERT_EQ(1, client.SendRequestHeader());
    ASSERT_EQ(1, client.ReceiveResponseHeader());
    char buffer[8];
    unsigned received = 0;
    int finished = 0;
    EXPECT_EQ(0, client.ReceiveResponseBody(buffer, 8, received, finished));
    client.Disconnect();
    server.Stop();
}

TEST_F(HttpResponseTest, CookiesAreStoredByNameWithTheirAttributes) {
    ASSERT_EQ(1, Ask("HTTP/1.1 200 OK\r\nSet-Cookie: id=abc; path=/; HttpOnly\r\n"
                     "set-cookie: lang=zh;path=/a;domain=example.test;max-age=60;expires=Wed, 09 Jun 2021 "
                     "10:18:14 GMT\r\nSet-Cookie: id=second\r\nSet-Cookie: long=" +
                     std::string(400, 'v') + "\r\nContent-Length: 0\r\n\r\n"));
    CookieInfoSKT cookie{};
    ASSERT_EQ(1, client.GetCookie(L"id", cookie));
    EXPECT_EQ(std::wstring(L"abc"), cookie.value);
    EXPECT_EQ(std::wstring(L"/"), cookie.path);
    ASSERT_EQ(1, client.GetCookie(L"lang", cookie));
    EXPECT_EQ(std::wstring(L"/a"), cookie.path);
    EXPECT_EQ(std::wstring(L"example.test"), cookie.domain);
    EXPECT_EQ(std::wstring(L"60"), cookie.maxAge);
    EXPECT_EQ(std::wstring(L"Wed, 09 Jun 2021 10:18:14 GMT"), cookie.expires);
    ASSERT_EQ(1, client.GetCookie(L"long", cookie));
    // The value of 400 characters is cut to 299 and the cookie is still stored.
    EXPECT_EQ(299u, std::wstring(cookie.value).size());
    // Four Set-Cookie lines give three cookies, because the second id neither replaces the first
    // nor adds an entry.
    EXPECT_EQ(3, client.GetCookieCount());
    std::wstring value;
    EXPECT_EQ(0, client.GetHeader(L"Set-Cookie", value));
    client.ResetRequest();
    EXPECT_EQ(0, client.GetCookieCount());
}

TEST(HttpClientParseURL, SplitsHostPortQueryFolderAndFile) {
    std::wstring host, query, folder, file;
    int port = 0;
    int secure = 0;
    // The folder has no leading slash but keeps its trailing one, so folder plus file gives the
    // path a/b/c.bin.
    CHTTPClientCtrl::ParseURL(L"http://H:8080/a/b/c.bin?x=1", host, port, query, folder, file, secure);
    EXPECT_EQ(L"H", host);
    EXPECT_EQ(8080, port);
    EXPECT_EQ(L"x=1", query);
    EXPECT_EQ(L"a/b/", folder);
    EXPECT_EQ(L"c.bin", file);
    EXPECT_EQ(0, secure);

    // Marks the outputs, so that a later check tells a part written as empty from one left alone:
    // here folder becomes empty and query keeps its mark.
    host = query = folder = file = L"?";
    CHTTPClientCtrl::ParseURL(L"HTTPS://H/f", host, port, query, folder, file, secure);
    EXPECT_EQ(L"H", host);
    EXPECT_EQ(443, port);
    EXPECT_EQ(1, secure);
    EXPECT_EQ(L"", folder);
    EXPECT_EQ(L"f", file);
    EXPECT_EQ(L"?", query);

    host = query = folder = file = L"?";
    port = -1;
    // Without a scheme the host is still set, while port and folder keep their marks.
    CHTTPClientCtrl::ParseURL(L"H", host, port, query, folder, file);
    EXPECT_EQ(L"H", host);
    EXPECT_EQ(-1, port);
    EXPECT_EQ(L"?", folder);

    // Backslashes are read as slashes, and the folder comes back with a forward one.
    CHTTPClientCtrl::ParseURL(L"http:\\\\H\\d\\e.txt", host, port, query, folder, file);
    EXPECT_EQ(L"H", host);
    EXPECT_EQ(80, port);
    EXPECT_EQ(L"d/", folder);
    EXPECT_EQ(L"e.txt", file);
}
