#pragma once

#include <string>

// The operator's settings of the SMS notification: the access key of the cloud SMS API (the secret
// held enciphered) and, when set, the API's host and port in place of the provider's own. One set for
// the process; any thread may read or change it.
class CNotifySettings {
public:
    static int SetSmsAccessKey(const std::wstring& accessKeyId, const std::wstring& accessKeySecret);
    // 1 and the pair in clear text; 0 and empty texts when none is set.
    static int GetSmsAccessKey(std::wstring& accessKeyId, std::wstring& accessKeySecret);
    // An empty host restores the provider's own endpoint.
    static int SetSmsEndpoint(const std::wstring& host, int port);
    // 1 and the host and port when an endpoint is set, else 0.
    static int GetSmsEndpoint(std::wstring& host, int& port);
};
