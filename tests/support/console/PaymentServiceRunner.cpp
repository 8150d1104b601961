/*
 * Runs a payment-service program out of a temporary folder and drives it through a controller for
 * one test. Init must come first: it fills the folder, points the environment at it, opens the
 * database and hands the controller its callbacks. StartFor then launches the program, and the
 * controller's pauses come back through Wait, which polls the process table and the port instead
 * of sleeping. The recorded waits and manual starts are shared with the callbacks under one mutex.
 * Uninit undoes the set-up in dependency order.
 */
#include "tests/support/console/PaymentServiceRunner.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "platform/ServiceTable.h"
#include "standin/StandinHttpServer.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kBuildProgramFolder = fs::path(BRISQ_BINARY_DIR) / "bin";

} // namespace

std::wstring BuildProgramFolder() {
    return Utf8ToWide(kBuildProgramFolder.string()) + L"/";
}

// Can be called by every fixture: call_once registers the driver a single time per process. The
// folder is static so that it lasts until the process exits.
void PrepareConsoleDriverList() {
    static CTempFolder folder("brisq-console-odbc");
    static std::once_flag once;
    std::call_once(once, [] {
        SetODBCDriverListFolder(Utf8ToWide(folder.Path().string()));
        PrepareODBCDriverList();
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, BuildProgramFolder() + L"sqlite3odbc.so");
    });
}

std::vector<RunningProgram> ProgramsIn(const fs::path& folder) {
    std::vector<RunningProgram> found;
    std::vector<ProcessTableEntry> entries;
    ReadProcessTable(entries);
    // The match below compares text, so the folder is first put through CanonicalProcessPath. Only
    // the direct parent folder counts; an executable in a subfolder is not found.
    const std::string wanted = CanonicalProcessPath(folder.string());
    for (const ProcessTableEntry& entry : entries) {
        if (entry.uid != getuid() || fs::path(entry.exePath).parent_path().string() != wanted)
            continue;
        // The kernel separates the arguments with NUL bytes: "prog\0/execute\0" gives two entries,
        // "prog" and "/execute". An empty read leaves the list empty, yet the process is still
        // reported.
        std::ifstream file("/proc/" + std::to_string(entry.pid) + "/cmdline", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        RunningProgram program{entry.pid, {}};
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
            // Without a closing NUL, end is npos and the length is huge; substr cuts it at the end
            // of the text, so the last argument is still taken whole.
            program.arguments.push_back(bytes.substr(start, end - start));
            start = end == std::string::npos ? bytes.size() : end + 1;
        }
        found.push_back(program);
    }
    return found;
}

int PortAccepts(unsigned short port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    int ok = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return ok;
}

// The condition is tested before the deadline, so it is asked at least once even with a time-out
// of 0. The total can exceed the time-out by one sleep and the time done() takes.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PlaceProgram(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(kBuildProgramFolder / "BrisqPayService", folder / "BrisqPayService",
                  fs::copy_options::overwrite_existing);
    // create_symlink throws when the name already exists, so each folder can be filled once,
    // although the program copy above would be overwritten.
    fs::create_symlink(fs::read_symlink(kBuildProgramFolder / "sqlite3odbc.so"), folder / "sqlite3odbc.so");
}

CPaymentServiceRunner::CPaymentServiceRunner() = default;

// The body runs before the members are destroyed, so the temporary folder and the environment
// settings are still in place during the teardown.
CPaymentServiceRunner::~CPaymentServiceRunner() {
    Uninit();
}

int CPaymentServiceRunner::Init() {
    m_programFolder = m_root.Path() / "prog";
    PlaceProgram(m_programFolder);
    m_registryEnv =
        std::make_unique<CScopedEnv>("BRISQPAY_REGISTRY_ROOT", (m_root.Path() / "registry").string());
    m_dataEnv = std::make_unique<CScopedEnv>("XDG_DATA_HOME", (m_root.Path() / "data").string());
    PrepareConsoleDriverList();
    m_databaseFile = m_root.Path() / "console.sqlite";
    if (!OpenDataBase(engine))
        return 0;
    // Set as soon as the database is open, so that Uninit also cleans up when a later step of Init
    // fails.
    m_initialised = 1;
    config.Init(&engine);
    if (!config.LoadSystemConfig())
        return 0;
    m_port = StandinClosedPort();
    // These follow LoadSystemConfig so that loading cannot replace them with stored values.
    config.SetTessmorServiceIP(L"127.0.0.1");
    config.SetTessmorServicePort(m_port);
    config.SetTessmorServiceMode(L"Process");
    if (!service.Init(nullptr, Utf8ToWide(m_programFolder.string())))
        return 0;
    Prepare(service, config);
    return 1;
}

void CPaymentServiceRunner::Uninit() {
    // Makes a second call harmless, such as the destructor's after an explicit Uninit.
    if (!m_initialised)
        return;
    m_initialised = 0;
    // The status thread uses the controller and its callbacks, so it ends first. The engine goes
    // last because config holds a pointer to it.
    service.StopStatusThread();
    service.Uninit();
    int killed = 0;
    KillProcessesInFolder(m_programFolder.string(), "BrisqPayService", 3000, killed);
    CServiceTable(m_root.Path() / "registry").Uninstall("BrisqPayService");
    config.Uninit();
    engine.Uninit();
}

int CPaymentServiceRunner::OpenDataBase(CDataBaseEngine& target) {
    std::wstring error;
    return target.Init(BuildProgramFolder(), BuildProgramFolder() + L"Resource/") &&
           target.RegisterSQLiteDriver() &&
           target.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                       Utf8ToWide(m_databaseFile.string()), 10001, &error);
}

// The callbacks capture this runner, so it must outlive any controller prepared here, including a
// second one made by a test.
void CPaymentServiceRunner::Prepare(CTessmorService& controller, CSystemConfig& settings) {
    controller.SetSystemConfig(&settings);
    controller.SetSleepFunction([this](int ms) { Wait(ms); });
    controller.SetStatusSleepFunction([](int) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
    controller.SetManualStartWriter([this](int flag) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_manualStarts.push_back(flag);
        return 1;
    });
    controller.SetAccountSource([](int& accountID, std::wstring& sessionID) {
        accountID = 10001;
        sessionID = L"S1";
        return 1;
    });
}

// Recognises each pause by its length and returns as soon as the matching event is seen; other
// lengths are only recorded. A time-out is not reported. The lock is released before polling, so
// Waits() is not blocked meanwhile.
void CPaymentServiceRunner::Wait(int ms) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_waits.push_back(ms);
    }
    auto begun = Clock::now();
    if (ms == 10000) { // the program starts listening (or nothing of ours runs)
        WaitUntil([&] {
            // The 300 ms give a program just launched time to appear in the process table; after
            // that, an empty folder ends the wait early.
            return PortAccepts(m_port) || (ProgramsIn(m_programFolder).empty() &&
                                           Clock::now() - begun > std::chrono::milliseconds(300));
        });
    } else if (ms == 1000) { // the install or uninstall run ends
        // A process started with "/execute" is the lasting service and may stay; one with another
        // first argument holds the wait. With no process at all the wait ends at once.
        WaitUntil([&] {
            for (const RunningProgram& program : ProgramsIn(m_programFolder)) {
                // Just after the start the arguments may not be readable yet.
                if (program.arguments.size() < 2 || program.arguments[1] != "/execute")
                    return false;
            }
            return true;
        });
    } else if (ms == 3000) { // the program ends after the exit command
        WaitUntil([&] { return ProgramsIn(m_programFolder).empty(); }, 5000);
    }
}

void CPaymentServiceRunner::WriteControl(const std::vector<std::string>& lines) {
    // Written under another name and then renamed, so a reader sees either the old file or the
    // complete new one. The inner block closes the stream first, which flushes the lines.
    fs::path temporary = m_programFolder / "control.tmp";
    {
        std::ofstream file(temporary);
        for (const std::string& line : lines)
            file << line << "\n";
    }
    fs::rename(temporary, m_programFolder / "BrisqPayService.control");
}

int CPaymentServiceRunner::StartFor(const std::wstring& merchant, std::wstring& error) {
    std::wstring certificate;
    // The merchant is started only when InitService succeeds. The account and session match those
    // the account source in Prepare gives.
    return service.InitService(10001, L"S1", L"13800000000", L"CERT", certificate, error) &&
           service.StartMerchantService(merchant, error);
}

std::vector<int> CPaymentServiceRunner::Waits() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waits;
}

std::vector<int> CPaymentServiceRunner::ManualStarts() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_manualStarts;
}

void CPaymentServiceRunner::ClearWaits() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_waits.clear();
}
