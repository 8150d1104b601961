/*
 * Passes each service name as UTF-8 to a CServiceTable created for that one call, so nothing is
 * kept here between calls.
 */
#include "foundation/ServiceHelpers.h"

#include "foundation/TextHelpers.h"
#include "platform/MessageBoxProvider.h"
#include "platform/ServiceTable.h"

#include <cerrno>

namespace {
const int kStopWaitMs = 5000;
}

int StartWinService(std::wstring serviceName) {
    const std::string name = WideToUtf8(serviceName);
    CServiceTable table;
    // Tested first so that an unknown name returns quietly instead of reaching the message below.
    if (!table.IsInstalled(name)) {
        return 0;
    }
    int error = 0;
    if (table.Start(name, error)) {
        return 1;
    }
    ShowPlatformMessage(FormatText(64, L"ERROR:%d", error), L"info");
    return 0;
}

int StopWinService(std::wstring serviceName) {
    CServiceTable table;
    return table.Stop(WideToUtf8(serviceName), kStopWaitMs);
}

int IsWinServiceInstalled(std::wstring serviceName) {
    CServiceTable table;
    return table.IsInstalled(WideToUtf8(serviceName));
}
