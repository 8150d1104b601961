#include "foundation/TextHelpers.h"
#include "netclients/MailSenderCtrl.h"
#include "netclients/SMailer.h"
#include "standin/StandinHttpServer.h"
#include "standin/StandinSmtpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string B64(const std::string& text) {
    // Base64 needs four characters per started group of three bytes, and EVP_EncodeBlock adds a
    // zero byte. For "secret" that is 4 * 2 + 1 = 9 bytes, cut to the returned 8 afterwards.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string HostName() {
    // The zeroed array and the length one below its size leave a terminator even if the name is
    // cut.
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // The start may equal the size, so text ending in CRLF yields a last empty entry: "a\r\n"
    // gives "a" and "". The line count of the message test includes that entry.
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class MailSenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, server.Start());
        // The time limits that the failure tests measure build on this 1000 ms setting.
        sender.m_timeoutMillis = 1000;
        sender.Init(L"127.0.0.1", server.Port(), L"merchant@shop.example", L"secret");
    }
    void TearDown() override {
        sender.ReleaseMail();
        sender.Uninit();
        server.Stop();
    }
    // Zhang is added before Li, yet the dialogue and the To line name Li first: the sender orders
    // its receivers and does not keep the order of the calls. A failed ASSERT in this helper
    // leaves only the helper, not the test that called it.
    void BuildNotice() {
        ASSERT_EQ(1, sender.NewMail());
        ASSERT_EQ(1, sender.SetSenderName(L"Shop"));
        ASSERT_EQ(1, sender.SetSenderAddress(L"merchant@shop.example"));
        ASSERT_EQ(1, sender.SetPriority(L"normal"));
        ASSERT_EQ(1, sender.AddReceiver(L"Zhang", L"zhang@example.com"));
        ASSERT_EQ(1, sender.AddReceiver(L"Li", L"li@example.com"));
        ASSERT_EQ(1, sender.SetSubject(L"Trade notice"));
        ASSERT_EQ(1, sender.SetTextBody(L"Trade 1001 paid."));
    }

    CStandinSmtpServer server;
    CMailSenderCtrl sender;
};

TEST_F(MailSenderTest, TwoReceiverMailFollowsTheDialogue) {
    BuildNotice();
    // The sender prints its trace to standard output, so the capture encloses just the Send call.
    testing::internal::CaptureStdout();
    ASSERT_EQ(1, sender.Send());
    std::string trace = testing::internal::GetCapturedStdout();

    // The greeting uses this machine's own host name, and the account and password follow as
    // separate Base64 lines. The lines of the message are absent from the transcript, so the reply
    // to the data comes right after the 354.
    std::vector<std::string> expected = {
        "S: 220 smtp.standin.example ESMTP ready",
        "C: HELO " + HostName(),
        "S: 250 smtp.standin.example",
        "C: AUTH LOGIN",
        "S: 334 VXNlcm5hbWU6",
        "C: " + B64("merchant@shop.example"),
        "S: 334 UGFzc3dvcmQ6",
        "C: " + B64("secret"),
        "S: 235 2.7.0 Authentication successful",
        "C: MAIL FROM: <merchant@shop.example>",
        "S: 250 2.1.0 Ok",
        "C: RCPT TO: <li@example.com>",
        "S: 250 2.1.5 Ok",
        "C: RCPT TO: <zhang@example.com>",
        "S: 250 2.1.5 Ok",
        "C: DATA",
        "S: 354 End data with <CR><LF>.<CR><LF>",
        "S: 250 2.0.0 Ok: queued",
        "C: QUIT",
        "S: 221 2.0.0 Bye",
    };
    EXPECT_EQ(expected, server.Transcript());

    auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_EQ((std::vector<std::string>{"li@example.com", "zhang@example.com"}), mails[0].receivers);
    auto lines = Lines(mails[0].message);
    // Eight headers and a blank line come first, then one text part between boundary lines, then
    // the empty entry after the last CRLF.
    ASSERT_EQ(18u, lines.size()) << mails[0].message;
    EXPECT_EQ("From: \"Shop\" <merchant@shop.example>", lines[0]);
    EXPECT_EQ("To: \"Li\" <li@example.com>, \"Zhang\" <zhang@example.com>", lines[1]);
    // The time of sending is not known in advance, so only the form is checked, with a two-digit
    // year and a numeric zone.
    EXPECT_TRUE(std::regex_match(
        lines[2], std::regex(R"(Date: [A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d [+-]\d{4})")))
        << lines[2];
    EXPECT_EQ("Subject: Trade notice", lines[3]);
    EXPECT_EQ("X-Mailer: SMailer", lines[4]);
    EXPECT_EQ("X-Priority: 3", lines[5]);
    EXPECT_EQ("MIME-Version: 1.0", lines[6]);
    EXPECT_EQ("Content-type: multipart/mixed; boundary=\"#BOUNDARY#\"", lines[7]);
    EXPECT_EQ("", lines[8]);
    EXPECT_EQ("--#BOUNDARY#", lines[9]);
    EXPECT_EQ("Content-Type: text/plain; charset=gb2312", lines[10]);
    EXPECT_EQ("Content-Transfer-Encoding: 8bit", lines[11]);
    EXPECT_EQ("", lines[12]);
    EXPECT_EQ("Trade 1001 paid.", lines[13]);
    EXPECT_EQ("", lines[14]);
    EXPECT_EQ("", lines[15]);
    EXPECT_EQ("--#BOUNDARY#--", lines[16]);
    EXPECT_EQ("", lines[17]);

    // The trace shows the dialogue but never the login lines.
    EXPECT_NE(std::string::npos, trace.find("[INFO]SEND:AUTH LOGIN"));
    EXPECT_NE(std::string::npos, trace.find("[INFO]RECV(235):235"));
    EXPECT_NE(std::string::npos, trace.find("[INFO]SEND:RCPT TO: <li@example.com>"));
    // Base64 is an encoding, not encryption: a login line in the trace would give the password
    // away.
    EXPECT_EQ(std::string::npos, trace.find(B64("merchant@shop.example")));
    EXPECT_EQ(std::string::npos, trace.find(B64("secret")));
}

TEST_F(MailSenderTest, EmptyAccountSendsNoLogin) {
    sender.Init(L"127.0.0.1", server.Port(), L"", L"");
    BuildNotice();
    ASSERT_EQ(1, sender.Send());
    auto transcript = server.Transcript();
    ASSERT_GE(transcript.size(), 4u);
    // Greeting, HELO and its reply fill entries 0 to 2, so the sender address at index 3 leaves no
    // place for a login.
    EXPECT_EQ("C: MAIL FROM: <merchant@shop.example>", transcript[3]);
}

TEST_F(MailSenderTest, WrongPasswordClosedPortAndStalledServerGiveZeroWithinTheTimeOut) {
    BuildNotice();
    auto start = Clock::now();
    sender.Init(L"127.0.0.1", server.Port(), L"merchant@shop.example", L"wrong");
    EXPECT_EQ(0, sender.Send());
    // The refusal is the last entry, so the sender gives up without a QUIT.
    EXPECT_EQ("S: 535 5.7.8 Authentication credentials invalid", server.Transcript().back());
    EXPECT_TRUE(server.Mails().empty());

    // Init changes only the target and the account here; the mail built above is used for all
    // three attempts.
    sender.Init(L"127.0.0.1", StandinClosedPort(), L"merchant@shop.example", L"secret");
    EXPECT_EQ(0, sender.Send());
    EXPECT_LT(MillisSince(start), 2000);

    // The server takes the message but does not confirm it, so the sender must give up through its
    // own timeout. The clock restarts because this attempt has a limit of its own.
    server.stallAfterData = true;
    sender.Init(L"127.0.0.1", server.Port(), L"merchant@shop.example", L"secret");
    start = Clock::now();
    EXPECT_EQ(0, sender.Send());
    EXPECT_LT(MillisSince(start), 3500);
    EXPECT_TRUE(server.Mails().empty());
}

TEST_F(MailSenderTest, MissingGoodbyeAfterTheMailGivesZero) {
    server.noGoodbye = true;
    BuildNotice();
    EXPECT_EQ(0, sender.Send());
    // The server has the mail although Send returned 0. A zero therefore does not prove that
    // nothing was delivered, and a repeat can produce a second copy.
    EXPECT_EQ(1u, server.Mails().size());
}

// The sender does not count receivers itself: it goes on to DATA, and the server's 503 makes Send
// fail.
TEST_F(MailSenderTest, MailWithoutReceiversIsRefusedAtData) {
    ASSERT_EQ(1, sender.NewMail());
    sender.SetSenderAddress(L"merchant@shop.example");
    sender.SetTextBody(L"nobody");
    EXPECT_EQ(0, sender.Send());
    auto transcript = server.Transcript();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(transcript.end(), std::find_if(transcript.begin(), transcript.end(),
                                             [](auto& l) { return l.rfind("C: RCPT", 0) == 0; }));
    EXPECT_NE(transcript.end(),
              std::find(transcript.begin(), transcript.end(), "S: 503 5.5.1 Need RCPT command"));
}

TEST_F(MailSenderTest, BodyLinesAreDotStuffedAndBareLineFeedsBecomeCrLf) {
    BuildNotice();
    // Releasing the mail drops its receivers and texts, so the new one starts blank and its To
    // line names just one address.
    sender.ReleaseMail();
    sender.NewMail();
    sender.SetSenderAddress(L"merchant@shop.example");
    sender.AddReceiver(L"", L"li@example.com");
    // A line that starts with a dot gets a second one on the wire, since a lone dot would end the
    // mail early. A bare line feed and a bare carriage return both count as line breaks.
    sender.SetTextBody(L"first\n.hidden\n.\nlast\rend");
    // A second text body is added after the first and does not replace it.
    sender.SetTextBody(L"second part");
    ASSERT_EQ(1, sender.Send());
    auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    // The raw data still has the doubled dots; in the message the server has removed them again.
    EXPECT_NE(std::string::npos, mails[0].rawData.find("\r\nfirst\r\n..hidden\r\n..\r\nlast\r\nend\r\n"));
    EXPECT_NE(std::string::npos, mails[0].message.find("\r\nfirst\r\n.hidden\r\n.\r\nlast\r\nend\r\n"));
    EXPECT_NE(std::string::npos, mails[0].message.find("To: <li@example.com>\r\n"));
    size_t first = mails[0].message.find("first");
    size_t second = mails[0].message.find("second part");
    ASSERT_NE(std::string::npos, second);
    EXPECT_LT(first, second);
}

TEST_F(MailSenderTest, MerchantTextsCannotAddHeaderLinesAndNonAsciiWordsAreEncoded) {
    ASSERT_EQ(1, sender.NewMail());
    sender.SetSenderName(L"收款\"店\"");
    // Left as it is, the line break would end the MAIL command and smuggle in a receiver as a
    // command of its own.
    sender.SetSenderAddress(L"merchant@shop.example\r\nRCPT TO: <evil@example.com>");
    sender.AddReceiver(L"Li \"boss\"", L"li@example.com");
    sender.SetSubject(L"退款通知\r\nBcc: evil@example.com");
    sender.SetTextBody(L"body");
    ASSERT_EQ(1, sender.Send());
    for (const auto& line : server.Transcript()) {
        EXPECT_NE(0u, line.rfind("C: RCPT TO: <evil", 0)) << line;
    }
    auto mails = server.Mails();
    ASSERT_EQ(1u, mails.size());
    const std::string& message = mails[0].message;
    EXPECT_EQ(std::string::npos, message.find("\r\nBcc:"));
    // The line break is taken out and both pieces are joined, so "Bcc:" becomes harmless text
    // inside the encoded subject.
    EXPECT_NE(std::string::npos, message.find("Subject: =?gb2312?B?" +
                                              B64(WideToNarrow(L"退款通知Bcc: evil@example.com")) + "?=\r\n"))
        << message;
    // Inside an encoded word the quotes need no escaping; the plain ASCII name below is put in
    // quotes instead, with its inner quotes escaped by backslashes.
    EXPECT_NE(std::string::npos,
              message.find("From: =?gb2312?B?" + B64(WideToNarrow(L"收款\"店\"")) + "?= <"))
        << message;
    EXPECT_NE(std::string::npos, message.find("To: \"Li \\\"boss\\\"\" <li@example.com>")) << message;
}

TEST_F(MailSenderTest, SettersNeedAMailAndPriorityWordsAreExact) {
    EXPECT_EQ(0, sender.SetSubject(L"x"));
    EXPECT_EQ(0, sender.Send());
    EXPECT_EQ(1, sender.ReleaseMail());
    EXPECT_EQ(1, sender.ReleaseMail());
    BuildNotice();
    sender.SetPriority(L"Important");
    ASSERT_EQ(1, sender.Send());
    sender.SetPriority(L"important");
    ASSERT_EQ(1, sender.Send());
    auto mails = server.Mails();
    ASSERT_EQ(2u, mails.size());
    EXPECT_NE(std::string::npos, mails[0].message.find("X-Priority: 3\r\n"));
    EXPECT_NE(std::string::npos, mails[1].message.find("X-Priority: 1\r\n"));
    // A text that code page 936 cannot carry is refused rather than sent empty.
    EXPECT_EQ(0, sender.SetSubject(L"\U0001F600"));
}

TEST(SMailerTest, DateCarriesTheZoneOfTheLocalTime) {
    // tm_year counts from 1900 and tm_mon from 0, so 119 and 4 mean May 2019, and weekday 1 is
    // Monday.
    std::tm local{};
    local.tm_year = 119;
    local.tm_mon = 4;
    local.tm_mday = 6;
    local.tm_wday = 1;
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 7;
    local.tm_gmtoff = 8 * 3600;
    EXPECT_EQ("Mon, 06 May 19 14:03:07 +0800", SMailer::MailCursor::FormatDate(local));
    // Minus 19800 seconds must print as -0530: one sign in front, then hours and minutes of the
    // absolute value.
    local.tm_gmtoff = -(5 * 3600 + 30 * 60);
    EXPECT_EQ("Mon, 06 May 19 14:03:07 -0530", SMailer::MailCursor::FormatDate(local));
}

TEST(SMailerTest, Base64FollowsRfc4648) {
    const char* inputs[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar", "\xff\xfe\x00"};
    const char* outputs[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy", "//4A"};
    for (size_t i = 0; i < std::size(inputs); ++i) {
        // The last input contains a zero byte, where strlen would stop at 2, so its length of 3 is
        // given by hand.
        std::string input(inputs[i], i == 7 ? 3 : std::strlen(inputs[i]));
        EXPECT_EQ(outputs[i], SMailer::EncodeBase64(input)) << i;
    }
}

TEST(SMailerTest, LongNonAsciiSubjectIsSplitIntoWholeCharacterWords) {
    // Forty characters make 80 bytes, or 108 Base64 characters, which is more than one encoded
    // word of at most 75 characters can carry.
    std::string gbk = WideToNarrow(std::wstring(40, L'款'));
    std::string encoded = SMailer::MailCursor::EncodeHeaderWords(gbk);
    std::regex word(R"(=\?gb2312\?B\?([A-Za-z0-9+/=]+)\?=)");
    std::string joined;
    for (auto it = std::sregex_iterator(encoded.begin(), encoded.end(), word); it != std::sregex_iterator();
         ++it) {
        std::string b64 = (*it)[1];
        EXPECT_LE(it->length(), 75);
        std::string bytes(b64.size(), '\0');
        int n =
            EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                            reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
        // EVP_DecodeBlock counts padding as decoded zero bytes, so the number of equals signs is
        // subtracted: "Zg==" returns 3, and 3 - 2 leaves 1 byte.
        bytes.resize(static_cast<size_t>(n) - (b64.size() - b64.find_last_not_of('=') - 1));
        // Mail readers decode each word on its own, so a word must not end in the middle of a
        // two-byte character; an odd length would show such a cut.
        EXPECT_EQ(0u, bytes.size() % 2);
        joined += bytes;
    }
    EXPECT_EQ(gbk, joined);
}

} // namespace
