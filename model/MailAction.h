/*
 * Declares an action that holds the SMTP account, sender, receivers and texts of one notification
 * and sends mails with them. Values enter through SetMailAction or ModifyMailAction, and both end
 * in StoreFields. NotifyTrade and NotifyRefund reduce their different notices to the same few
 * values and meet in Notify, which sends the mail.
 */
#pragma once

#include "model/BaseAction.h"
#include "model/SecretText.h"

#include <string>

// A notification action that mails the merchant's people over SMTP when a trade is paid or refunded.
// The SMTP password is held enciphered in memory.
class CMailAction : public CBaseAction {
public:
    CMailAction();
    ~CMailAction() override;

    // userPass comes by value so that the method can overwrite its own copy; the caller's text is
    // left as it was.
    int SetMailAction(CMerchantInfo* merchant, int actionInfoID, std::wstring name, int step, int priority,
                      int status, std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                      std::wstring userName, std::wstring userPass, std::wstring senderName,
                      std::wstring senderAddress, std::wstring recverName, std::wstring recverAddress,
                      std::wstring title, std::wstring content);
    // Saves the edit on the cloud server (command 41) and takes it over only when the server agreed.
    int ModifyMailAction(std::wstring name, int step, int priority, int status, std::wstring serverProtocol,
                         std::wstring serverIP, int serverPort, std::wstring userName, std::wstring userPass,
                         std::wstring senderName, std::wstring senderAddress, std::wstring recverName,
                         std::wstring recverAddress, std::wstring title, std::wstring content,
                         std::wstring* errorText);

    int Reset() override;
    // 1 when the SMTP server took the mail.
    int NotifyTrade(const TradeNotifyInfo& notice, std::wstring& errorText) override;
    // Gives 0 with a text in errorText when the notice has no RefundResult; nothing is sent then.
    int NotifyRefund(const RefundNotifyInfo& notice, std::wstring& errorText) override;

    // The getters return copies and take no lock, so the caller must keep them apart from a
    // StoreFields on another thread.
    std::wstring GetMailServerProtocol() const { return m_strMailServerProtocol; }
    std::wstring GetMailServerIP() const { return m_strMailServerIP; }
    int GetMailServerPort() const { return m_nMailServerPort; }
    std::wstring GetMailServerUserName() const { return m_strMailServerUserName; }
    // Hands the password out as an ordinary string, which the caller then has to look after.
    std::wstring GetMailServerUserPass() const { return m_MailServerUserPass.Get(); }
    std::wstring GetMailSenderName() const { return m_strMailSenderName; }
    std::wstring GetMailSenderAddress() const { return m_strMailSenderAddress; }
    std::wstring GetMailRecverName() const { return m_strMailRecverName; }
    std::wstring GetMailRecverAddress() const { return m_strMailRecverAddress; }

    // The wait of every SMTP step of a notification.
    int m_nSmtpTimeoutMillis = 3000;

private:
    void StoreFields(std::wstring serverProtocol, std::wstring serverIP, int serverPort,
                     std::wstring userName, const std::wstring& userPass, std::wstring senderName,
                     std::wstring senderAddress, std::wstring recverName, std::wstring recverAddress,
                     std::wstring title, std::wstring content);
    // refund is 0 for a payment and 1 for a refund, and must agree with the subject and
    // templateKey chosen by the caller. The result is that of SendNotifyMail.
    int Notify(const std::wstring& subject, const wchar_t* templateKey, const std::wstring& customerMobile,
               const std::vector<TradeNotifyProduct*>* products, double amount, const std::wstring& tradeNo,
               int refund, std::wstring& errorText);

    std::wstring m_strMailServerProtocol;
    std::wstring m_strMailServerIP;
    int m_nMailServerPort = 0;
    std::wstring m_strMailServerUserName;
    // Set by StoreFields and handed to the mail server settings as this object, so Notify itself
    // has no need of Get.
    CSecretText m_MailServerUserPass;
    std::wstring m_strMailSenderName;
    std::wstring m_strMailSenderAddress;
    std::wstring m_strMailRecverName;
    std::wstring m_strMailRecverAddress;
    std::wstring m_strMailTitle;
    std::wstring m_strMailContent;
};
