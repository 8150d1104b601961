#include "tests/support/console/PaymentServiceStandin.h"

#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

bool CPaymentServiceWorld::Open() {
    if (!Init()) {
        ADD_FAILURE() << "the console database, its settings or the controller did not open";
        return false;
    }
    return true;
}

bool CPaymentServiceWorld::Start(const std::wstring& merchantID,
                                 const std::vector<std::string>& controlLines) {
    // The service gets this database's path first, then the caller's lines in their given order.
    std::vector<std::string> lines{"trade-db=" + DataBaseFile().string()};
    lines.insert(lines.end(), controlLines.begin(), controlLines.end());
    WriteControl(lines);
    std::wstring error;
    if (!StartFor(merchantID, error)) {
        ADD_FAILURE() << "the service did not start: " << WideToUtf8(error);
        return false;
    }
    return true;
}

void CPaymentServiceWorld::Close() {
    // The program writes to this database, so it is ended before Uninit closes it.
    if (service.IsServiceRunning())
        service.ExitService(0);
    Uninit();
}
