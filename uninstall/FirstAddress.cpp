/*
 * Takes the front entry of an address list. A list reported as failed but still holding entries
 * counts as success, so 0 means both failed and empty.
 */
#include "uninstall/FirstAddress.h"

#include "foundation/NetworkEnvironment.h"

#include <vector>

int GetFirstLocalIPAddress(std::wstring& address) {
    std::vector<std::wstring> list;
    const int ok = GetLocalIPList(list);
    if (!list.empty()) {
        address = list.front();
    }
    return ok || !list.empty() ? 1 : 0;
}

int GetFirstMACAddress(std::wstring& address) {
    std::vector<std::wstring> list;
    const int ok = GetMACAddressList(list);
    if (!list.empty()) {
        address = list.front();
    }
    return ok || !list.empty() ? 1 : 0;
}
