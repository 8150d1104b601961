#pragma once

#include <ctime>
#include <exception>
#include <list>
#include <map>
#include <string>

class CTCPNetWorkCtrl;

// The SMTP mailer: one mail record with its MIME parts, and the session that delivers it over a
// plain TCP connection (greeting, HELO, AUTH LOGIN, envelope, data, QUIT). Every failed step throws
// SMailer::MailException. Commands and replies are traced to the standard output, never the login.
namespace SMailer {

extern const std::string kPriorityImportant; // "1"
extern const std::string kPriorityNormal;    // "3"
extern const std::string kPriorityTrivial;   // "5"
extern const std::string kMailerName;        // "SMailer"
extern const std::string kBoundary;          // "#BOUNDARY#"

class MailException : public std::exception {
public:
    explicit MailException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// One MIME part; created by its user and destroyed through this type.
class MimeContent {
public:
    explicit MimeContent(std::string content) : m_content(std::move(content)) {}
    virtual ~MimeContent() = default;
    virtual std::string type() const = 0;
    // Empty means no Content-Disposition line.
    virtual std::string disposition() const { return std::string(); }
    virtual std::string transferEncoding() const = 0;
    virtual std::string content() const = 0;

protected:
    std::string m_content;
};

class TextPlainContent : public MimeContent {
public:
    TextPlainContent(std::string content, std::string charset)
        : MimeContent(std::move(content)), m_charset(std::move(charset)) {}
    std::string type() const override { return "text/plain; charset=" + m_charset; }
    std::string transferEncoding() const override { return "8bit"; }
    std::string content() const override { return m_content; }

private:
    std::string m_charset;
};

// One mail; texts are the bytes that go into the mail (code page 936 from the mail sender). The
// parts belong to the record's owner.
class MailRecord {
public:
    void SetSenderName(std::string name) { m_senderName = std::move(name); }
    void SetSenderAddress(std::string address) { m_senderAddress = std::move(address); }
    void SetPriority(std::string priority) { m_priority = std::move(priority); }
    void SetSubject(std::string subject) { m_subject = std::move(subject); }
    // Receivers are kept in ascending byte order of their names; equal names keep their order.
    void AddReceiver(std::string name, std::string address) {
        m_receivers.emplace(std::move(name), std::move(address));
    }
    void AddPart(MimeContent* part) { m_parts.push_back(part); }

    const std::string& SenderName() const { return m_senderName; }
    const std::string& SenderAddress() const { return m_senderAddress; }
    const std::string& Priority() const { return m_priority; }
    const std::string& Subject() const { return m_subject; }
    const std::multimap<std::string, std::string>& Receivers() const { return m_receivers; }
    const std::list<MimeContent*>& Parts() const { return m_parts; }

private:
    std::string m_senderName;
    std::string m_senderAddress;
    std::multimap<std::string, std::string> m_receivers;
    std::string m_priority = "3";
    std::string m_subject;
    std::list<MimeContent*> m_parts;
};

// The state of one sending and the texts built from the mail.
class MailCursor {
public:
    explicit MailCursor(MailRecord* mail) : m_mail(mail) {}

    MailRecord* Mail() const { return m_mail; }
    // The quoted or encoded sender name, "<", the address and ">".
    std::string SenderText() const;
    std::string ReceiversText() const;
    std::string HeaderText() const;
    std::string PartText(const MimeContent& part) const;
    std::string ClosingText() const;
    // "Mon, 06 May 19 14:03:07 +0800": English names, the zone of the given local time.
    static std::string FormatDate(const std::tm& local);
    // The display form of a name: between quotes (quotes and backslashes escaped) when it is plain
    // ASCII, encoded words when it is not; empty for an empty name.
    static std::string QuoteName(const std::string& name);
    // The text unchanged when plain ASCII, else RFC 2047 encoded words of its gb2312 bytes.
    static std::string EncodeHeaderWords(const std::string& text);
    // Removes CR and LF, so that a value cannot start a header line or command of its own.
    static std::string StripLineBreaks(const std::string& text);
    // Ends every line with CR LF and doubles a leading "." of each line.
    static std::string ToDataText(const std::string& text);

    std::multimap<std::string, std::string>::const_iterator receiver;
    std::string partText;
    std::list<MimeContent*>::const_iterator part;

private:
    MailRecord* m_mail;
};

class SmtpSession {
public:
    // Connects, greets and logs in (when user is not empty); throws MailException. Every wait lasts
    // at most timeoutMillis.
    SmtpSession(std::string server, int port, std::string user, std::string password,
                int timeoutMillis = 3000);
    // Says goodbye quietly when Close was not called, then closes the connection.
    ~SmtpSession();
    SmtpSession(const SmtpSession&) = delete;
    SmtpSession& operator=(const SmtpSession&) = delete;

    void SendEnvelope();
    void SendParts();
    void SendClosing();
    // QUIT and the closing of the connection; throws when the server does not say goodbye.
    void Close();

    MailCursor* cursor = nullptr;

private:
    void SendText(const std::string& text, bool trace = true);
    void ExpectReply(const std::string& code);
    void CloseConnection();

    std::string m_server;
    int m_port;
    std::string m_user;
    std::string m_password;
    CTCPNetWorkCtrl* m_socket = nullptr;
    bool m_winSockStarted = false;
};

// RFC 4648 Base64, "=" padding, no line breaks.
std::string EncodeBase64(const std::string& bytes);

// The message thrown when a reply other than the expected code comes.
class ReplyTexts {
public:
    static const std::string& Message(const std::string& expectedCode);
};

} // namespace SMailer
