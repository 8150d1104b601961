#pragma once

#include "tests/support/console/PaymentServiceRunner.h"

#include <string>
#include <vector>

class CDataBaseCtrl;

// A console's payment side for a window test (CPaymentServiceRunner): the console's database with
// its settings and a payment-service controller over a copy of the stand-in program. Start
// launches the program for a merchant; the program writes its trades and refunds into the month
// tables of the same database. Failures are reported as test failures.
class CPaymentServiceWorld : public CPaymentServiceRunner {
public:
    static constexpr int kAccountID = 10001;

    // Opens the database and prepares the controller; false when that failed.
    bool Open();
    // Launches the service and starts it for the merchant; the control file holds the trade
    // database and the lines given. False when it failed.
    bool Start(const std::wstring& merchantID, const std::vector<std::string>& controlLines = {});
    // Ends the program (when running) and closes the database.
    void Close();
    CDataBaseCtrl* Connection() { return engine.GetDataBaseCtrl(); }
};
