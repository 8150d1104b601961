#pragma once

#include <string>

// Where the operator's three servers are reached. Each address is a setting: the environment
// variable (BRISQPAY_ACCOUNT_SERVER, BRISQPAY_CLOUD_SERVER, BRISQPAY_SUPPORT_SERVER) as "host" or
// "host:port", else the operator's default host; the port is 80 unless the setting names one.
enum ServerKind {
    Server_AccountAuth = 0,
    Server_Tessmor = 1,
    Server_Support = 2,
};

static constexpr int kDefaultServerPort = 80;

// 1 and the host and port of the server. A setting that is not a valid "host[:port]" (a port
// outside 1-65535, blanks, "/" or "@" in the host) is reported on standard error with the
// setting's name and gives 0 with an empty host: the default host is never taken in its place.
int GetServerAddress(ServerKind kind, std::wstring& host, int& port);
// The name of the setting of a server.
const char* GetServerSettingName(ServerKind kind);
