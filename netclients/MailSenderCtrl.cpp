/*
 * Builds one mail at a time and sends it over SMTP. Init stores the server and account, NewMail
 * starts an empty record, the setters fill it with texts converted to code page 936, and Send
 * opens a session for that one delivery. The setters and Send return 0 while no mail exists, and a
 * text that cannot be converted leaves the record unchanged.
 */
#include "netclients/MailSenderCtrl.h"

#include "foundation/NetworkEnvironment.h"
#include "netclients/NetHelpers.h"
#include "netclients/SMailer.h"

CMailSenderCtrl::~CMailSenderCtrl() {
    ReleaseMail();
}

int CMailSenderCtrl::Init(std::wstring server, int port, std::wstring account, std::wstring password) {
    InitWinSock(2, 2);
    m_server = std::move(server);
    m_port = port;
    m_account = std::move(account);
    m_password = std::move(password);
    m_initialised = 1;
    return 1;
}

// The socket clean-up pairs with the one start-up in Init and is skipped when Init has not run.
// The password's characters are overwritten before clear, which by itself would leave them in the
// buffer.
int CMailSenderCtrl::Uninit() {
    if (m_initialised) {
        UninitWinSock();
    }
    m_initialised = 0;
    std::fill(m_password.begin(), m_password.end(), L'\0');
    m_password.clear();
    return 1;
}

int CMailSenderCtrl::NewMail() {
    ReleaseMail();
    m_mail = new SMailer::MailRecord();
    return 1;
}

int CMailSenderCtrl::ReleaseMail() {
    if (m_mail != nullptr) {
        // The parts were allocated in SetTextBody and are freed here, while the record that lists
        // them still exists.
        for (SMailer::MimeContent* part : m_mail->Parts()) {
            delete part;
        }
        delete m_mail;
        m_mail = nullptr;
    }
    return 1;
}

int CMailSenderCtrl::SetSenderName(std::wstring name) {
    std::string narrow;
    if (m_mail == nullptr || !ToCodePage936(name, narrow)) {
        return 0;
    }
    m_mail->SetSenderName(narrow);
    return 1;
}

int CMailSenderCtrl::SetSenderAddress(std::wstring address) {
    std::string narrow;
    if (m_mail == nullptr || !ToCodePage936(address, narrow)) {
        return 0;
    }
    m_mail->SetSenderAddress(narrow);
    return 1;
}

// An unknown word, including an empty one, counts as normal priority and not as an error.
int CMailSenderCtrl::SetPriority(std::wstring word) {
    if (m_mail == nullptr) {
        return 0;
    }
    if (word == L"trivial") {
        m_mail->SetPriority(SMailer::kPriorityTrivial);
    } else if (word == L"important") {
        m_mail->SetPriority(SMailer::kPriorityImportant);
    } else {
        m_mail->SetPriority(SMailer::kPriorityNormal);
    }
    return 1;
}

int CMailSenderCtrl::AddReceiver(std::wstring name, std::wstring address) {
    std::string narrowName;
    std::string narrowAddress;
    if (m_mail == nullptr || !ToCodePage936(name, narrowName) || !ToCodePage936(address, narrowAddress)) {
        return 0;
    }
    m_mail->AddReceiver(narrowName, narrowAddress);
    return 1;
}

int CMailSenderCtrl::SetSubject(std::wstring subject) {
    std::string narrow;
    if (m_mail == nullptr || !ToCodePage936(subject, narrow)) {
        return 0;
    }
    m_mail->SetSubject(narrow);
    return 1;
}

int CMailSenderCtrl::SetTextBody(std::wstring text) {
    std::string narrow;
    if (m_mail == nullptr || !ToCodePage936(text, narrow)) {
        return 0;
    }
    // Adds a part rather than replacing the text, so a second call gives the mail two text parts.
    m_mail->AddPart(new SMailer::TextPlainContent(narrow, "gb2312"));
    return 1;
}

// The mail stays in place after either result and can be sent again until NewMail or ReleaseMail
// removes it.
int CMailSenderCtrl::Send() {
    if (m_mail == nullptr) {
        return 0;
    }
    std::string server;
    std::string account;
    std::string password;
    if (!ToCodePage936(m_server, server) || !ToCodePage936(m_account, account) ||
        !ToCodePage936(m_password, password)) {
        return 0;
    }
    int result = 0;
    // The steps follow the SMTP dialogue, so their order is fixed. An exception from one of them
    // skips the rest and becomes 0, without telling the caller which step failed.
    try {
        SMailer::SmtpSession session(server, m_port, account, password, m_timeoutMillis);
        SMailer::MailCursor cursor(m_mail);
        session.cursor = &cursor;
        session.SendEnvelope();
        session.SendParts();
        session.SendClosing();
        session.Close();
        result = 1;
    } catch (...) {
        result = 0;
    }
    // Placed after the try block so that the converted password is overwritten on success and on
    // failure alike.
    std::fill(password.begin(), password.end(), '\0');
    return result;
}
