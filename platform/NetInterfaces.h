#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The machine's network interfaces and name resolution: the local IPv4 addresses (getifaddrs), the
// hardware addresses of the Ethernet and wireless interfaces (/sys/class/net) and host lookup
// (getaddrinfo).

// Dotted IPv4 addresses of the interfaces that are up, in interface order; loopback addresses only
// when no other interface has one. 0 when the interface list cannot be read or holds no address.
int GetLocalIPv4Addresses(std::vector<std::string>& addresses);

// Hardware addresses of the Ethernet-type interfaces (wired and wireless; loopback and all-zero
// addresses left out): interfaces backed by a device first, then virtual ones, each group by
// interface index. 0 when the interface folder cannot be read.
int GetHardwareAddresses(std::vector<std::array<uint8_t, 6>>& addresses,
                         const std::string& sysNetFolder = "/sys/class/net");

// Resolves a host name to its IPv4 addresses (dotted texts, each once, in the resolver's order)
// and its canonical name (the full name, never cut). 0 when the name does not resolve.
int ResolveIPv4Host(const std::string& host, std::string& canonicalName, std::vector<std::string>& addresses);
