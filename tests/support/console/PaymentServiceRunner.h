#pragma once

#include "console/core/TessmorService.h"
#include "database/DataBaseEngine.h"
#include "model/SystemConfig.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The build's program folder, with "/" at the end.
std::wstring BuildProgramFolder();
// The private ODBC driver list of the test program with the SQLite driver, chosen once before the
// program's first ODBC handle.
void PrepareConsoleDriverList();

// This user's processes whose executable lies in the folder, with their arguments.
struct RunningProgram {
    int pid;
    std::vector<std::string> arguments;
};
std::vector<RunningProgram> ProgramsIn(const std::filesystem::path& folder);
// 1 when a connection to the loopback port is accepted.
int PortAccepts(unsigned short port);
// Polls every 10 ms until done() holds; false after the time-out.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// A copy of the built payment-service program in a folder of its own, with the SQLite driver
// beside it.
void PlaceProgram(const std::filesystem::path& folder);

// A console's payment service for one test: the stand-in program copied into a folder of the
// test, the console's SQLite database with its settings (Process mode on a free loopback port),
// and the controller over both, whose waits turn into waits for what they stand for (the program
// listening, a helper run ending, the program ending). The account is 10001 with session S1.
class CPaymentServiceRunner {
public:
    CPaymentServiceRunner();
    ~CPaymentServiceRunner();
    CPaymentServiceRunner(const CPaymentServiceRunner&) = delete;
    CPaymentServiceRunner& operator=(const CPaymentServiceRunner&) = delete;

    // Places the program, opens the database, loads the settings and prepares the controller;
    // 1 when all went well.
    int Init();
    // Ends the status thread, the controller and every copy of the program the test started.
    void Uninit();

    // Opens another engine on the same database file (as a later run of the console would).
    int OpenDataBase(CDataBaseEngine& engine);
    // Gives the controller the test's waits, account and recorders.
    void Prepare(CTessmorService& controller, CSystemConfig& settings);
    // Replaces the control file the program reads (one "key=value" a line).
    void WriteControl(const std::vector<std::string>& lines);
    // Launches the program, logs the account in and starts it for the merchant; 1 when started.
    int StartFor(const std::wstring& merchant, std::wstring& error);

    std::vector<int> Waits();
    std::vector<int> ManualStarts();
    void ClearWaits();

    const std::filesystem::path& Root() const { return m_root.Path(); }
    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    const std::filesystem::path& DataBaseFile() const { return m_databaseFile; }
    unsigned short Port() const { return m_port; }

    CDataBaseEngine engine;
    CSystemConfig config;
    CTessmorService service;

private:
    void Wait(int ms);

    CTempFolder m_root{"brisq-tessmor"};
    std::filesystem::path m_programFolder;
    std::filesystem::path m_databaseFile;
    std::unique_ptr<CScopedEnv> m_registryEnv;
    std::unique_ptr<CScopedEnv> m_dataEnv;
    unsigned short m_port = 0;
    int m_initialised = 0;
    std::mutex m_lock;
    std::vector<int> m_waits;
    std::vector<int> m_manualStarts;
};
