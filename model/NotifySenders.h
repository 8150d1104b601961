#pragma once

#include "model/SecretText.h"

#include <string>
#include <utility>
#include <vector>

// The sending step of the SMS and mail notifications: one cloud SMS client or one mail sender per
// message, made, used and deleted here.

// Sends one templated SMS with the access key of the notification settings. 1 when the provider
// accepted it; 0 with the message when no access key is set or the provider refused.
int SendNotifySms(const std::wstring& receivers, const std::wstring& signName,
                  const std::wstring& templateCode, const std::vector<std::wstring>& items,
                  std::wstring& errorText);

// The mail server and sender of a mail action.
struct NotifyMailServer {
    std::wstring host;
    int port = 0;
    std::wstring userName;
    CSecretText userPass;
    std::wstring senderName;
    std::wstring senderAddress;
};

// Sends one plain-text mail ("normal" priority). 1 when the SMTP server took it; 0 with the message
// when no mail could be made or the exchange failed.
int SendNotifyMail(const NotifyMailServer& server,
                   const std::vector<std::pair<std::wstring, std::wstring>>& receivers,
                   const std::wstring& subject, const std::wstring& body, std::wstring& errorText,
                   int timeoutMillis = 3000);
