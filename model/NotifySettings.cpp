/*
 * Holds the process's one set of SMS settings and copies values in and out under its mutex, so a
 * caller gets a key pair or a host and port that belong together.
 */
#include "model/NotifySettings.h"

#include "model/SecretText.h"

#include <mutex>

namespace {

struct SmsSettings {
    std::mutex mutex;
    std::wstring accessKeyId;
    CSecretText accessKeySecret;
    std::wstring host;
    int port = 0;
};

SmsSettings& Settings() {
    // Made at the first call; the language lets only one thread construct it.
    static SmsSettings settings;
    return settings;
}

} // namespace

int CNotifySettings::SetSmsAccessKey(const std::wstring& accessKeyId, const std::wstring& accessKeySecret) {
    SmsSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The secret goes first: if it cannot be stored, the ID is emptied too, and GetSmsAccessKey
    // reports no key instead of a mismatched pair.
    if (!s.accessKeySecret.Set(accessKeySecret)) {
        s.accessKeyId.clear();
        return 0;
    }
    s.accessKeyId = accessKeyId;
    return 1;
}

int CNotifySettings::GetSmsAccessKey(std::wstring& accessKeyId, std::wstring& accessKeySecret) {
    SmsSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    accessKeyId.clear();
    accessKeySecret.clear();
    if (s.accessKeyId.empty() || s.accessKeySecret.IsEmpty()) {
        return 0;
    }
    if (!s.accessKeySecret.Get(accessKeySecret)) {
        return 0;
    }
    accessKeyId = s.accessKeyId;
    return 1;
}

int CNotifySettings::SetSmsEndpoint(const std::wstring& host, int port) {
    SmsSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.host = host;
    // A port without a host is dropped: an empty host with 8080 stores 0.
    s.port = host.empty() ? 0 : port;
    return 1;
}

int CNotifySettings::GetSmsEndpoint(std::wstring& host, int& port) {
    SmsSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.host.empty()) {
        return 0;
    }
    host = s.host;
    port = s.port;
    return 1;
}
