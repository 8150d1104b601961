#pragma once

#include <string>

// Starting, stopping and testing the services of this user's service table (programs installed
// under a service name, see platform/ServiceTable.h).

// 1 when the service started or already ran. An unknown service gives 0 without a message; any
// other failure shows "ERROR:<errno>" with the caption "info" and gives 0.
int StartWinService(std::wstring serviceName);
// Asks a running service to end (SIGTERM), and ends it (SIGKILL) when it has not ended after a
// few seconds. 1 when a running service was stopped, 0 otherwise.
int StopWinService(std::wstring serviceName);
// 1 when a service of that name is installed.
int IsWinServiceInstalled(std::wstring serviceName);
