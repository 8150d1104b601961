/*
 * Sends one SMS or one mail per call and turns a failure into a message for the user. Both
 * functions follow the same path on the calling thread: make a client, initialise it, send, shut
 * it down. The SMS key and endpoint come from CNotifySettings, the mail server from the caller,
 * and nothing is kept between calls.
 */
#include "model/NotifySenders.h"

#include "model/NotifySettings.h"
#include "netclients/AliyunShotMessageCtrl.h"
#include "netclients/MailSenderCtrl.h"

#include <memory>

int SendNotifySms(const std::wstring& receivers, const std::wstring& signName,
                  const std::wstring& templateCode, const std::vector<std::wstring>& items,
                  std::wstring& errorText) {
    std::wstring accessKeyId;
    std::wstring accessKeySecret;
    if (!CNotifySettings::GetSmsAccessKey(accessKeyId, accessKeySecret)) {
        errorText = L"短信服务的访问密钥未设置!";
        return 0;
    }
    auto client = std::make_unique<CAliyunShotMessageCtrl>();
    std::wstring host;
    int port = 0;
    // When no endpoint is set this is skipped and the client stays with its own.
    if (CNotifySettings::GetSmsEndpoint(host, port)) {
        // Only the SMS endpoint is replaced; the domain endpoint is not used here.
        client->SetEndpoints(host, port, L"", 0);
    }
    client->Init(accessKeyId, accessKeySecret);
    // The client has had the secret by now. Writing zeros over the same length reuses the buffer,
    // whereas clear() would leave the characters in memory.
    accessKeySecret.assign(accessKeySecret.size(), L'\0');
    std::wstring replyText;
    int sent = client->SendShortMessage(receivers, signName, templateCode, &items, L"", replyText);
    client->Uninit();
    if (!sent) {
        errorText = L"发送短信通知失败!";
    }
    return sent;
}

int SendNotifyMail(const NotifyMailServer& server,
                   const std::vector<std::pair<std::wstring, std::wstring>>& receivers,
                   const std::wstring& subject, const std::wstring& body, std::wstring& errorText,
                   int timeoutMillis) {
    auto sender = std::make_unique<CMailSenderCtrl>();
    sender->m_timeoutMillis = timeoutMillis;
    std::wstring password;
    server.userPass.Get(password);
    sender->Init(server.host, server.port, server.userName, password);
    password.assign(password.size(), L'\0');
    int sent = 0;
    if (sender->NewMail()) {
        sender->SetSenderName(server.senderName);
        sender->SetSenderAddress(server.senderAddress);
        sender->SetPriority(L"normal");
        // All receivers go on one mail, so Send gives a single result for the whole group.
        for (const auto& [name, address] : receivers) {
            sender->AddReceiver(name, address);
        }
        sender->SetSubject(subject);
        sender->SetTextBody(body);
        sent = sender->Send();
        sender->ReleaseMail();
        if (!sent) {
            errorText = L"发送邮件通知失败!";
        }
    } else {
        errorText = L"创建邮件失败!";
    }
    // Reached whether or not a mail could be made; ReleaseMail belongs only to the branch where
    // NewMail succeeded.
    sender->Uninit();
    return sent;
}
