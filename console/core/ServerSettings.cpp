/*
 * Gives each of the operator's servers its host and port. GetServerAddress first fills in the
 * defaults, then lets a non-empty environment variable replace them through ParseAddress, which
 * writes its results only when the whole text is valid.
 */
#include "console/core/ServerSettings.h"

#include "foundation/TextHelpers.h"

#include <cstdio>
#include <cstdlib>

namespace {
struct ServerDefault {
    const char* setting;
    const wchar_t* host;
};

// Indexed directly by ServerKind: the order must match the enum's values, and a new kind needs its
// row here.
const ServerDefault kServers[] = {
    {"BRISQPAY_ACCOUNT_SERVER", L"account.brisqpay.cn"},
    {"BRISQPAY_CLOUD_SERVER", L"cloud.brisqpay.cn"},
    {"BRISQPAY_SUPPORT_SERVER", L"support.brisqpay.cn"},
};

int ParseAddress(const std::wstring& text, std::wstring& host, int& port) {
    std::wstring name = text;
    int number = kDefaultServerPort;
    const size_t colon = text.rfind(L':');
    if (colon != std::wstring::npos) {
        name = text.substr(0, colon);
        const std::wstring digits = text.substr(colon + 1);
        // Five digits at most keep the number small enough for int; 99999 still passes here and
        // fails the range check below.
        if (digits.empty() || digits.size() > 5 ||
            digits.find_first_not_of(L"0123456789") != std::wstring::npos) {
            return 0;
        }
        number = TextToInt(digits);
        if (number < 1 || number > 65535) {
            return 0;
        }
    }
    // The split is at the last colon, so "host:80:90" leaves "host:80" as the name and is refused
    // for its colon.
    if (name.empty() || name.find_first_of(L" \t\r\n/@:?#") != std::wstring::npos) {
        return 0;
    }
    host = name;
    port = number;
    return 1;
}
} // namespace

const char* GetServerSettingName(ServerKind kind) {
    return kServers[kind].setting;
}

int GetServerAddress(ServerKind kind, std::wstring& host, int& port) {
    host = kServers[kind].host;
    port = kDefaultServerPort;
    const char* value = std::getenv(kServers[kind].setting);
    if (value == nullptr || *value == '\0') {
        return 1;
    }
    if (!ParseAddress(Utf8ToWide(value), host, port)) {
        // A setting meant another server: the operator's own is never reached in its place.
        host.clear();
        port = kDefaultServerPort;
        std::fprintf(stderr, "BrisqPay: 服务器地址设置 %s=\"%s\" 格式错误, 应为 主机[:端口](端口 1-65535)\n",
                     kServers[kind].setting, value);
        return 0;
    }
    return 1;
}
