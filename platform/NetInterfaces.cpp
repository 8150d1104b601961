/*
 * Collects the machine's IPv4 addresses and adapter hardware addresses and resolves host names to
 * IPv4. The three public functions are independent and share no state. Each appends to the
 * caller's vector without clearing it, and returns 0 on failure with that vector unchanged.
 */
#include "platform/NetInterfaces.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <filesystem>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace fs = std::filesystem;

int GetLocalIPv4Addresses(std::vector<std::string>& addresses) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return 0;
    }
    // Loopback addresses are kept apart because they are used only when no other interface that is
    // up has an IPv4 address.
    std::vector<std::string> outside;
    std::vector<std::string> loopback;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so this test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_UP) == 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) == nullptr) {
            continue;
        }
        ((entry->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : outside).push_back(text);
    }
    freeifaddrs(list);
    const std::vector<std::string>& chosen = outside.empty() ? loopback : outside;
    addresses.insert(addresses.end(), chosen.begin(), chosen.end());
    return chosen.empty() ? 0 : 1;
}

namespace {

// A file that is missing or can't be read gives an empty line, which callers then reject or read
// as 0.
std::string ReadFirstLine(const fs::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

int ParseHardwareAddress(const std::string& text, std::array<uint8_t, 6>& bytes) {
    unsigned values[6] = {};
    char end = 0;
    // The trailing %c detects extra text: "00:1a:2b:3c:4d:5e" converts exactly six items, while a
    // longer address converts a seventh and is refused.
    if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &values[0], &values[1], &values[2], &values[3],
               &values[4], &values[5], &end) != 6) {
        return 0;
    }
    bool allZero = true;
    for (int i = 0; i < 6; ++i) {
        bytes[i] = static_cast<uint8_t>(values[i]);
        allZero = allZero && values[i] == 0;
    }
    // An all-zero address identifies no adapter, so it counts as a failure.
    return allZero ? 0 : 1;
}

} // namespace

// Returns 0 only when the folder can't be opened; a folder without a usable adapter still gives 1
// and adds nothing.
int GetHardwareAddresses(std::vector<std::array<uint8_t, 6>>& addresses, const std::string& sysNetFolder) {
    struct Found {
        bool physical;
        long index;
        std::array<uint8_t, 6> bytes;
    };
    std::vector<Found> found;
    std::error_code ec;
    fs::directory_iterator it(sysNetFolder, ec);
    if (ec) {
        return 0;
    }
    for (const fs::directory_entry& entry : it) {
        // Type 1 (ARPHRD_ETHER) covers wired and wireless adapters; loopback is 772.
        if (ReadFirstLine(entry.path() / "type") != "1") {
            continue;
        }
        Found item{};
        if (!ParseHardwareAddress(ReadFirstLine(entry.path() / "address"), item.bytes)) {
            continue;
        }
        // The "device" entry exists for adapters backed by a device, and is absent for purely
        // virtual ones such as bridges.
        item.physical = fs::exists(entry.path() / "device", ec);
        item.index = std::strtol(ReadFirstLine(entry.path() / "ifindex").c_str(), nullptr, 10);
        found.push_back(item);
    }
    // Device-backed adapters come first, then lower interface indexes, so the order doesn't depend
    // on how the folder is listed. Physical 5, virtual 2 and physical 3 become 3, 5, 2.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.physical != b.physical) {
            return a.physical;
        }
        return a.index < b.index;
    });
    for (const Found& item : found) {
        addresses.push_back(item.bytes);
    }
    return 1;
}

int ResolveIPv4Host(const std::string& host, std::string& canonicalName,
                    std::vector<std::string>& addresses) {
    if (host.empty()) {
        return 0;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from returning each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &result) != 0 || result == nullptr) {
        return 0;
    }
    // Only the first entry carries the canonical name; it is copied before the list is freed.
    canonicalName = result->ai_canonname != nullptr ? result->ai_canonname : host;
    std::vector<std::string> found;
    for (addrinfo* entry = result; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET) {
            continue;
        }
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        // Repeated addresses are dropped within this lookup only, not against what the caller's
        // vector already holds.
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr &&
            std::find(found.begin(), found.end(), text) == found.end()) {
            found.push_back(text);
        }
    }
    freeaddrinfo(result);
    addresses.insert(addresses.end(), found.begin(), found.end());
    return found.empty() ? 0 : 1;
}
