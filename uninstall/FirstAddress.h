#pragma once

#include <string>

// The first local IPv4 address, dotted; the text stays as it was when there is none. 0 when the
// address list cannot be made.
int GetFirstLocalIPAddress(std::wstring& address);
// The first network adapter's MAC address as six upper-case hexadecimal pairs joined by "-"; the
// text stays as it was when there is none. 0 when the adapter list cannot be read.
int GetFirstMACAddress(std::wstring& address);
