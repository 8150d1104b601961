#pragma once

#include "console/core/TessmorService.h"
#include "database/DataBaseEngine.h"
#include "model/SystemConfig.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The payment-service stand-in program (BrisqPayService) as the console starts it, for tests: a
// copy of the built program in a folder of its own, its control file, and the waits of the
// controller turned into waits for what they stand for.

// The build's program folder, ending with "/".
std::wstring PaymentServiceBuildFolder();
// The private ODBC driver list of the test program with the SQLite driver, made once before the
// program's first ODBC handle.
void PreparePaymentServiceDriverList();

// A process of this user whose executable lies in a folder, with its arguments.
struct RunningProgram {
    int pid;
    std::vector<std::string> arguments;
};
std::vector<RunningProgram> ProgramsIn(const std::filesystem::path& folder);
int PortAccepts(unsigned short port);
// Polls done every 10 ms; false when the time ran out first.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// A copy of the built service program in folder, with the SQLite driver beside it.
void PlacePaymentServiceProgram(const std::filesystem::path& folder);
// Writes the program's control file ("BrisqPayService.control") in one step.
void WritePaymentServiceControl(const std::filesystem::path& programFolder,
                                const std::vector<std::string>& lines);
// What the controller's waits stand for: 10000 the program listening (or none of ours running),
// 1000 an install or uninstall run ending, 3000 the program ending after the exit command.
void WaitForPaymentServiceStep(const std::filesystem::path& programFolder, unsigned short port, int ms);

// A console's payment side for a window test: the console's database (a SQLite file through the
// real driver) with its settings, and a payment-service controller whose program folder holds the
// stand-in program. Start launches the program for a merchant with the control lines given; the
// program writes its trades and refunds into the month tables of the same database.
class CPaymentServiceWorld {
public:
    static constexpr int kAccountID = 10001;

    CPaymentServiceWorld();
    ~CPaymentServiceWorld();
    CPaymentServiceWorld(const CPaymentServiceWorld&) = delete;
    CPaymentServiceWorld& operator=(const CPaymentServiceWorld&) = delete;

    // Opens the database and prepares the controller; false when that failed (reported).
    bool Open();
    // Launches the service and starts it for the merchant; the control file holds the trade
    // database and the lines given. False when it failed (reported).
    bool Start(const std::wstring& merchantID, const std::vector<std::string>& controlLines = {});
    // Ends the program (when running) and closes the database.
    void Close();

    CDataBaseCtrl* Connection() { return engine.GetDataBaseCtrl(); }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    const std::filesystem::path& Root() const { return m_root.Path(); }

    CDataBaseEngine engine;
    CSystemConfig config;
    CTessmorService service;

private:
    CTempFolder m_root{"brisq-payment-world"};
    std::filesystem::path m_programFolder;
    std::filesystem::path m_databaseFile;
    std::unique_ptr<CScopedEnv> m_registryEnv;
    std::unique_ptr<CScopedEnv> m_dataEnv;
    unsigned short m_port = 0;
    bool m_open = false;
};
