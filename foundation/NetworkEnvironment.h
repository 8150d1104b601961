#pragma once

#include <string>
#include <vector>

// The machine's addresses and host-name resolution, and the socket start and stop of the original
// platform (which here only has to keep a broken pipe from ending the process).

// 1 when the version asked is one the original platform grants exactly (1.0 to 2.2); else 0.
// Sets SIGPIPE to be ignored, so that a peer closing a socket never ends the process.
int InitWinSock(int major, int minor);
int UninitWinSock();

// Appends the local IPv4 addresses; 0 when none can be read.
int GetLocalIPList(std::vector<std::wstring>& list);
// Appends the Ethernet and wireless adapter addresses as "%02X-%02X-%02X-%02X-%02X-%02X"; 0 when
// the adapter list cannot be read.
int GetMACAddressList(std::vector<std::wstring>& list);
// Resolves a host name to its full official name, its first alias (always empty: the resolver
// gives none), the address type (AF_INET, 2) and its dotted IPv4 addresses, appended. 0 when the
// name does not resolve.
int ResolveHostName(std::wstring host, std::wstring& officialName, std::wstring& firstAlias, int& addressType,
                    std::vector<std::wstring>& addresses);
// 1 for four dot-separated runs of decimal digits; the values are not range-checked.
int IsIPv4Text(std::wstring text);
