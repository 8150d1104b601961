/*
 * Thin wrappers that turn the UTF-8 results of the platform's network lookups into wide strings,
 * plus a version check that also sets how the whole process handles SIGPIPE. The list functions
 * append to the caller's vector and keep what it already held. A failed lookup returns 0 before
 * any output argument is touched.
 */
#include "foundation/NetworkEnvironment.h"

#include "foundation/InputValidators.h"
#include "foundation/TextHelpers.h"
#include "platform/NetInterfaces.h"

#include <csignal>

#include <sys/socket.h>

int InitWinSock(int major, int minor) {
    signal(SIGPIPE, SIG_IGN);
    // The minor limit depends on the major number: 1.1 passes and 1.2 fails, 2.2 passes and 2.3
    // fails. SIGPIPE is ignored by then, even when the result is 0.
    if (major < 1 || minor < 0 || major > 2 || (major == 2 && minor > 2) || (major == 1 && minor > 1)) {
        return 0;
    }
    return 1;
}

int UninitWinSock() {
    return 1;
}

int GetLocalIPList(std::vector<std::wstring>& list) {
    std::vector<std::string> addresses;
    if (!GetLocalIPv4Addresses(addresses)) {
        return 0;
    }
    for (const std::string& address : addresses) {
        list.push_back(Utf8ToWide(address));
    }
    return 1;
}

int GetMACAddressList(std::vector<std::wstring>& list) {
    std::vector<std::array<uint8_t, 6>> addresses;
    if (!GetHardwareAddresses(addresses)) {
        return 0;
    }
    for (const std::array<uint8_t, 6>& bytes : addresses) {
        list.push_back(FormatText(18, L"%02X-%02X-%02X-%02X-%02X-%02X", bytes[0], bytes[1], bytes[2],
                                  bytes[3], bytes[4], bytes[5]));
    }
    return 1;
}

int ResolveHostName(std::wstring host, std::wstring& officialName, std::wstring& firstAlias, int& addressType,
                    std::vector<std::wstring>& addresses) {
    std::string narrow = WideToUtf8(host);
    std::string canonical;
    std::vector<std::string> found;
    // An empty name fails here, before the resolver is asked.
    if (narrow.empty() || !ResolveIPv4Host(narrow, canonical, found)) {
        return 0;
    }
    officialName = Utf8ToWide(canonical);
    firstAlias.clear();
    addressType = AF_INET;
    for (const std::string& address : found) {
        addresses.push_back(Utf8ToWide(address));
    }
    return 1;
}

int IsIPv4Text(std::wstring text) {
    std::vector<std::wstring> pieces;
    SplitText(text, L".", pieces);
    // 1.2.3 gives three pieces and fails before any digit is checked.
    if (pieces.size() != 4) {
        return 0;
    }
    for (const std::wstring& piece : pieces) {
        if (!IsNumberText(piece, 0)) {
            return 0;
        }
    }
    return 1;
}
