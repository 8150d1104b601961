/*
 * Builds a multipart mail as SMTP text and delivers it in steps, checking the server's replies on
 * the way. Constructing an SmtpSession connects and logs in; the caller then points cursor at a
 * MailCursor and calls SendEnvelope, SendParts, SendClosing and Close in that order. The cursor
 * turns the mail into header, part and closing text, which the session sends. The session frees
 * neither the cursor nor the mail.
 */
#include "netclients/SMailer.h"

#include "foundation/EncodingHelpers.h"
#include "foundation/NetworkEnvironment.h"
#include "foundation/TextHelpers.h"
#include "netclients/NetHelpers.h"
#include "netclients/TCPNetWorkCtrl.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <vector>

#include <openssl/crypto.h>
#include <unistd.h>

namespace SMailer {

const std::string kPriorityImportant = "1";
const std::string kPriorityNormal = "3";
const std::string kPriorityTrivial = "5";
const std::string kMailerName = "SMailer";
const std::string kBoundary = "#BOUNDARY#";

namespace {

// Keeps a server that does not end its reply from growing the text without bound.
constexpr size_t kMaxReplyBytes = 4096;
// A multiple of 3, so full words need no padding; with the 13 characters around it a word has 73,
// within RFC 2047's limit of 75.
constexpr size_t kEncodedWordBytes = 45; // 60 Base64 characters per encoded word

bool IsPlainAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// 1 when the reply text holds its last line: a line that begins with three digits and a space
// and ends with a line feed.
bool IsCompleteReply(const std::string& text) {
    // For example, "250-a\n" leads on to the next line because of the hyphen, and "250 b\n" then
    // completes the reply. A line without its line feed means that more must be read.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return false;
        }
        if (end - start >= 4 && text[start + 3] != '-') {
            return true;
        }
        if (end - start < 4) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

} // namespace

// The text is chosen by the code that was expected, not the one received: a 554 in place of 354
// gives "Server not ready for data".
const std::string& ReplyTexts::Message(const std::string& expectedCode) {
    // Built once, thread-safely, on first use.
    static const std::map<std::string, std::string> texts = {
        {"220", "Server connect error"},        {"250", "General server error"},
        {"334", "Server authentication error"}, {"235", "Password error"},
        {"354", "Server not ready for data"},   {"221", "Server didn't terminate session"},
    };
    static const std::string unknown = "General server error";
    auto it = texts.find(expectedCode);
    return it == texts.end() ? unknown : it->second;
}

std::string EncodeBase64(const std::string& bytes) {
    std::string out;
    Base64Encode(bytes.size(), bytes.data(), out);
    return out;
}

std::string MailCursor::StripLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

std::string MailCursor::EncodeHeaderWords(const std::string& text) {
    std::string clean = StripLineBreaks(text);
    if (IsPlainAscii(clean)) {
        return clean;
    }
    std::string out;
    size_t i = 0;
    while (i < clean.size()) {
        size_t start = i;
        // Never split a double-byte character between two words.
        while (i < clean.size() && i - start < kEncodedWordBytes) {
            // A byte from 0x81 up leads a two-byte character; a lone lead byte at the very end
            // counts as one. With 23 such characters (46 bytes) the first word stops at 44 bytes
            // and the second takes 2.
            size_t width = static_cast<unsigned char>(clean[i]) >= 0x81 && i + 1 < clean.size() ? 2 : 1;
            if (i - start + width > kEncodedWordBytes) {
                break;
            }
            i += width;
        }
        if (!out.empty()) {
            out += ' ';
        }
        out += "=?gb2312?B?" + EncodeBase64(clean.substr(start, i - start)) + "?=";
    }
    return out;
}

// The trailing space lets callers append "<" directly. An empty name adds nothing, so the address
// then stands alone in its brackets.
std::string MailCursor::QuoteName(const std::string& name) {
    std::string clean = StripLineBreaks(name);
    if (clean.empty()) {
        return std::string();
    }
    if (!IsPlainAscii(clean)) {
        return EncodeHeaderWords(clean) + " ";
    }
    std::string quoted = "\"";
    for (char c : clean) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\" ";
}

// CR LF, a lone CR and a lone LF each become one CR LF, so "a\n.b" gives "a\r\n..b". The doubled
// dot keeps the server from taking a body line of just "." as the end of the mail.
std::string MailCursor::ToDataText(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 4);
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
            lineStart = true;
            continue;
        }
        if (lineStart && c == '.') {
            out += '.';
        }
        out += c;
        lineStart = false;
    }
    return out;
}

std::string MailCursor::FormatDate(const std::tm& local) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Seconds east of UTC become minutes: 28800 gives 480, printed as +0800, and -12600 gives
    // -210, printed as -0330. The sign is split off first so that hours and minutes print as
    // positive numbers.
    long offset = local.tm_gmtoff / 60;
    char sign = offset < 0 ? '-' : '+';
    if (offset < 0) {
        offset = -offset;
    }
    char text[256];
    // The double remainder keeps the table indexes in range even for negative values, and a
    // tm_year of 119 prints as 19.
    std::snprintf(text, sizeof(text), "%s, %02d %s %02d %02d:%02d:%02d %c%02ld%02ld",
                  days[(local.tm_wday % 7 + 7) % 7], local.tm_mday, months[(local.tm_mon % 12 + 12) % 12],
                  (local.tm_year % 100 + 100) % 100, local.tm_hour, local.tm_min, local.tm_sec, sign,
                  offset / 60, offset % 60);
    return text;
}

std::string MailCursor::SenderText() const {
    return QuoteName(m_mail->SenderName()) + "<" + StripLineBreaks(m_mail->SenderAddress()) + ">";
}

std::string MailCursor::ReceiversText() const {
    std::string text;
    for (const auto& [name, address] : m_mail->Receivers()) {
        if (!text.empty()) {
            text += ", ";
        }
        text += QuoteName(name) + "<" + StripLineBreaks(address) + ">";
    }
    return text;
}

std::string MailCursor::HeaderText() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string text;
    text += "From: " + SenderText() + "\r\n";
    text += "To: " + ReceiversText() + "\r\n";
    text += "Date: " + FormatDate(local) + "\r\n";
    text += "Subject: " + EncodeHeaderWords(m_mail->Subject()) + "\r\n";
    text += "X-Mailer: " + kMailerName + "\r\n";
    text += "X-Priority: " + StripLineBreaks(m_mail->Priority()) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-type: multipart/mixed; boundary=\"" + kBoundary + "\"\r\n";
    // The empty line ends the header. Values were stripped one by one, so the only line breaks in
    // the text are the ones written here.
    text += "\r\n";
    return ToDataText(text);
}

std::string MailCursor::PartText(const MimeContent& part) const {
    std::string text = "--" + kBoundary + "\r\n";
    text += "Content-Type: " + StripLineBreaks(part.type()) + "\r\n";
    std::string disposition = StripLineBreaks(part.disposition());
    if (!disposition.empty()) {
        text += "Content-Disposition: " + disposition + "\r\n";
    }
    text += "Content-Transfer-Encoding: " + StripLineBreaks(part.transferEncoding()) + "\r\n\r\n";
    text += part.content() + "\r\n\r\n";
    return ToDataText(text);
}

// Not passed through ToDataText, which would double the lone "." that ends the data.
std::string MailCursor::ClosingText() const {
    return "\r\n--" + kBoundary + "--\r\n" + ".\r\n";
}

SmtpSession::SmtpSession(std::string server, int port, std::string user, std::string password,
                         int timeoutMillis)
    : m_server(std::move(server)), m_port(port), m_user(std::move(user)), m_password(std::move(password)) {
    m_socket = new CTCPNetWorkCtrl();
    m_socket->SetConnectTimeout(timeoutMillis);
    InitWinSock(2, 2);
    m_winSockStarted = true;
    if (m_socket->CreateSocket()) {
        m_socket->SetRecvTimeout(timeoutMillis);
        m_socket->SetSendTimeout(timeoutMillis);
    }
    try {
        std::wstring server = NarrowToWide(m_server);
        std::wstring ip;
        if (IsIPv4Text(server)) {
            ip = server;
        } else {
            std::wstring officialName;
            std::wstring alias;
            int addressType = 0;
            std::vector<std::wstring> addresses;
            if (!ResolveHostName(server, officialName, alias, addressType, addresses) || addresses.empty()) {
                throw MailException("server host ip error");
            }
            ip = addresses.front();
        }
        // The range test comes before the cast, which would turn 65561 into port 25.
        if (m_socket->m_open != 1 || m_port <= 0 || m_port > 65535 ||
            !m_socket->Connect(ip, static_cast<unsigned short>(m_port))) {
            throw MailException("Connect server error");
        }
        ExpectReply("220");
        char host[256] = {};
        // The last byte stays zero, so the name is terminated even when it is cut short.
        if (gethostname(host, sizeof(host) - 1) != 0) {
            throw MailException("Get local host name error");
        }
        SendText("HELO " + MailCursor::StripLineBreaks(host) + "\r\n");
        ExpectReply("250");
        if (!m_user.empty()) {
            // User name and password travel as separate Base64 lines, each after a 334, with
            // tracing off so that neither reaches the output.
            SendText("AUTH LOGIN\r\n");
            ExpectReply("334");
            SendText(EncodeBase64(m_user) + "\r\n", false);
            ExpectReply("334");
            std::string secret = EncodeBase64(m_password) + "\r\n";
            SendText(secret, false);
            OPENSSL_cleanse(secret.data(), secret.size());
            ExpectReply("235");
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so the connection is released here.
        CloseConnection();
        throw;
    }
}

SmtpSession::~SmtpSession() {
    // Skipped after Close, which leaves m_socket null. The catch-all is needed because an
    // exception must not leave a destructor.
    if (m_socket != nullptr && m_socket->m_open == 1 && m_socket->m_socket >= 0) {
        try {
            SendText("QUIT\r\n");
            ExpectReply("221");
        } catch (...) {
            // An earlier failure is the one that counts.
        }
    }
    CloseConnection();
}

// The throw waits until the connection is closed. A second call throws as well, since no socket is
// left to answer.
void SmtpSession::Close() {
    bool said = true;
    try {
        SendText("QUIT\r\n");
        ExpectReply("221");
    } catch (const MailException&) {
        said = false;
    }
    CloseConnection();
    if (!said) {
        throw MailException(ReplyTexts::Message("221"));
    }
}

// Can run twice, from Close and then from the destructor: the null pointer and the flag make each
// release happen once, so UninitWinSock stays paired with InitWinSock.
void SmtpSession::CloseConnection() {
    if (m_socket != nullptr) {
        m_socket->CloseSocket();
        delete m_socket;
        m_socket = nullptr;
    }
    if (m_winSockStarted) {
        UninitWinSock();
        m_winSockStarted = false;
    }
    std::fill(m_password.begin(), m_password.end(), '\0');
}

// Without a socket nothing is sent, and the next ExpectReply throws.
void SmtpSession::SendText(const std::string& text, bool trace) {
    if (trace) {
        std::cout << "[INFO]SEND:" << text << std::endl;
    }
    if (m_socket == nullptr) {
        return;
    }
    unsigned sent = 0;
    m_socket->Send(text.data(), static_cast<int>(text.size()), &sent);
}

// Reads until the reply is complete, the cap is reached or a read brings nothing; text that came
// before a time-out is still judged. The first three characters decide: "250-a\r\n250 b\r\n"
// satisfies 250.
void SmtpSession::ExpectReply(const std::string& code) {
    if (m_socket == nullptr) {
        throw MailException(ReplyTexts::Message(code));
    }
    std::string reply;
    while (reply.size() < kMaxReplyBytes && !IsCompleteReply(reply)) {
        char buffer[256];
        unsigned received = 0;
        if (!m_socket->Receive(buffer, 255, &received) || received == 0) {
            break;
        }
        reply.append(buffer, received);
    }
    if (reply.empty()) {
        throw MailException(ReplyTexts::Message(code));
    }
    std::cout << "[INFO]RECV(" << code << "):" << reply << std::endl;
    if (reply.compare(0, 3, code) != 0) {
        throw MailException(ReplyTexts::Message(code));
    }
}

// Names the sender and each receiver, then sends the header once the server has answered DATA with
// 354. The first refused receiver ends the sending with an exception.
void SmtpSession::SendEnvelope() {
    if (cursor == nullptr || cursor->Mail() == nullptr) {
        throw MailException(ReplyTexts::Message("250"));
    }
    MailRecord* mail = cursor->Mail();
    SendText("MAIL FROM: <" + MailCursor::StripLineBreaks(mail->SenderAddress()) + ">\r\n");
    ExpectReply("250");
    for (cursor->receiver = mail->Receivers().begin(); cursor->receiver != mail->Receivers().end();
         ++cursor->receiver) {
        SendText("RCPT TO: <" + MailCursor::StripLineBreaks(cursor->receiver->second) + ">\r\n");
        ExpectReply("250");
    }
    SendText("DATA\r\n");
    ExpectReply("354");
    SendText(cursor->HeaderText());
}

// No reply is awaited between parts, because the server answers only after the final ".". The
// record holds plain pointers, so every part must be non-null and stay alive until this returns.
void SmtpSession::SendParts() {
    if (cursor == nullptr || cursor->Mail() == nullptr) {
        throw MailException(ReplyTexts::Message("250"));
    }
    const auto& parts = cursor->Mail()->Parts();
    for (cursor->part = parts.begin(); cursor->part != parts.end(); ++cursor->part) {
        cursor->partText = cursor->PartText(**cursor->part);
        SendText(cursor->partText);
    }
}

// Ends the data. The 250 awaited here is the server's acceptance of the whole mail, so Close
// belongs after it.
void SmtpSession::SendClosing() {
    if (cursor == nullptr) {
        throw MailException(ReplyTexts::Message("250"));
    }
    SendText(cursor->ClosingText());
    ExpectReply("250");
}

} // namespace SMailer
