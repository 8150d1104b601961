#pragma once

#include <string>

namespace SMailer {
class MailRecord;
}

// Sends one plain-text mail at a time through the SMTP mailer and answers only 1 or 0. Texts are
// wide here and go into the mail as code page 936.
class CMailSenderCtrl {
public:
    CMailSenderCtrl() = default;
    virtual ~CMailSenderCtrl();
    CMailSenderCtrl(const CMailSenderCtrl&) = delete;
    CMailSenderCtrl& operator=(const CMailSenderCtrl&) = delete;

    int Init(std::wstring server, int port, std::wstring account, std::wstring password);
    int Uninit();
    int NewMail();
    int ReleaseMail();
    // Each setter answers 0 without a current mail, and for a text that code page 936 cannot carry.
    int SetSenderName(std::wstring name);
    int SetSenderAddress(std::wstring address);
    // "trivial", "normal" or "important"; any other word gives the normal priority.
    int SetPriority(std::wstring word);
    int AddReceiver(std::wstring name, std::wstring address);
    int SetSubject(std::wstring subject);
    int SetTextBody(std::wstring text);
    int Send();

    // The wait of every SMTP step.
    int m_timeoutMillis = 3000;

private:
    int m_initialised = 0;
    SMailer::MailRecord* m_mail = nullptr;
    std::wstring m_server;
    int m_port = 0;
    std::wstring m_account;
    std::wstring m_password;
};
