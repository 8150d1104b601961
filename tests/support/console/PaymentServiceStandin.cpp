#include "tests/support/console/PaymentServiceStandin.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "platform/ProcessTable.h"
#include "platform/ServiceTable.h"
#include "standin/StandinHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const fs::path kBuildProgramFolder = fs::path(BRISQ_BINARY_DIR) / "bin";

} // namespace

std::wstring PaymentServiceBuildFolder() {
    return Utf8ToWide(kBuildProgramFolder.string()) + L"/";
}

void PreparePaymentServiceDriverList() {
    static CTempFolder folder("brisq-payment-odbc");
    static std::once_flag once;
    std::call_once(once, [] {
        SetODBCDriverListFolder(Utf8ToWide(folder.Path().string()));
        PrepareODBCDriverList();
        RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName,
                           PaymentServiceBuildFolder() + L"sqlite3odbc.so");
    });
}

std::vector<RunningProgram> ProgramsIn(const fs::path& folder) {
    std::vector<RunningProgram> found;
    std::vector<ProcessTableEntry> entries;
    ReadProcessTable(entries);
    const std::string wanted = CanonicalProcessPath(folder.string());
    for (const ProcessTableEntry& entry : entries) {
        if (entry.uid != getuid() || fs::path(entry.exePath).parent_path().string() != wanted)
            continue;
        std::ifstream file("/proc/" + std::to_string(entry.pid) + "/cmdline", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        RunningProgram program{entry.pid, {}};
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\0', start);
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

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PlacePaymentServiceProgram(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(kBuildProgramFolder / "BrisqPayService", folder / "BrisqPayService",
                  fs::copy_options::overwrite_existing);
    fs::create_symlink(fs::read_symlink(kBuildProgramFolder / "sqlite3odbc.so"), folder / "sqlite3odbc.so");
}

void WritePaymentServiceControl(const fs::path& programFolder, const std::vector<std::string>& lines) {
    fs::path temporary = programFolder / "control.tmp";
    {
        std::ofstream file(temporary);
        for (const std::string& line : lines)
            file << line << "\n";
    }
    fs::rename(temporary, programFolder / "BrisqPayService.control");
}

void WaitForPaymentServiceStep(const fs::path& programFolder, unsigned short port, int ms) {
    auto begun = Clock::now();
    if (ms == 10000) { // the program starts listening (or nothing of ours runs)
        WaitUntil([&] {
            return PortAccepts(port) || (ProgramsIn(programFolder).empty() &&
                                         Clock::now() - begun > std::chrono::milliseconds(300));
        });
    } else if (ms == 1000) { // the install or uninstall run ends
        WaitUntil([&] {
            for (const RunningProgram& program : ProgramsIn(programFolder)) {
                // Just after the start the arguments may not be readable yet.
                if (program.arguments.size() < 2 || program.arguments[1] != "/execute")
                    return false;
            }
            return true;
        });
    } else if (ms == 3000) { // the program ends after the exit command
        WaitUntil([&] { return ProgramsIn(programFolder).empty(); }, 5000);
    }
}

CPaymentServiceWorld::CPaymentServiceWorld() = default;

CPaymentServiceWorld::~CPaymentServiceWorld() {
    Close();
}

bool CPaymentServiceWorld::Open() {
    m_programFolder = m_root.Path() / "prog";
    PlacePaymentServiceProgram(m_programFolder);
    m_registryEnv =
        std::make_unique<CScopedEnv>("BRISQPAY_REGISTRY_ROOT", (m_root.Path() / "registry").string());
    m_dataEnv = std::make_unique<CScopedEnv>("XDG_DATA_HOME", (m_root.Path() / "data").string());
    PreparePaymentServiceDriverList();
    m_databaseFile = m_root.Path() / "console.sqlite";
    std::wstring error;
    if (!engine.Init(PaymentServiceBuildFolder(), PaymentServiceBuildFolder() + L"Resource/") ||
        !engine.RegisterSQLiteDriver() ||
        !engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                     Utf8ToWide(m_databaseFile.string()), kAccountID, &error)) {
        ADD_FAILURE() << "the console database did not open: " << WideToUtf8(error);
        return false;
    }
    config.Init(&engine);
    if (!config.LoadSystemConfig()) {
        ADD_FAILURE() << "the settings did not load";
        return false;
    }
    m_port = StandinClosedPort();
    config.SetTessmorServiceIP(L"127.0.0.1");
    config.SetTessmorServicePort(m_port);
    config.SetTessmorServiceMode(L"Process");
    if (!service.Init(nullptr, Utf8ToWide(m_programFolder.string()))) {
        ADD_FAILURE() << "the controller did not start";
        return false;
    }
    service.SetSystemConfig(&config);
    const fs::path folder = m_programFolder;
    const unsigned short port = m_port;
    service.SetSleepFunction([folder, port](int ms) { WaitForPaymentServiceStep(folder, port, ms); });
    service.SetManualStartWriter([](int) { return 1; });
    service.SetAccountSource([](int& accountID, std::wstring& sessionID) {
        accountID = kAccountID;
        sessionID = L"S1";
        return 1;
    });
    m_open = true;
    return true;
}

bool CPaymentServiceWorld::Start(const std::wstring& merchantID,
                                 const std::vector<std::string>& controlLines) {
    std::vector<std::string> lines{"trade-db=" + m_databaseFile.string()};
    lines.insert(lines.end(), controlLines.begin(), controlLines.end());
    WritePaymentServiceControl(m_programFolder, lines);
    std::wstring certificate, error;
    if (!service.InitService(kAccountID, L"S1", L"13800000000", L"CERT", certificate, error)) {
        ADD_FAILURE() << "the service did not log in: " << WideToUtf8(error);
        return false;
    }
    if (!service.StartMerchantService(merchantID, error)) {
        ADD_FAILURE() << "the service did not start: " << WideToUtf8(error);
        return false;
    }
    return true;
}

void CPaymentServiceWorld::Close() {
    if (!m_open)
        return;
    m_open = false;
    service.StopStatusThread();
    if (service.IsServiceRunning())
        service.ExitService(0);
    service.Uninit();
    int killed = 0;
    KillProcessesInFolder(m_programFolder.string(), "BrisqPayService", 3000, killed);
    CServiceTable(m_root.Path() / "registry").Uninstall("BrisqPayService");
    config.Uninit();
    engine.Uninit();
    m_dataEnv.reset();
    m_registryEnv.reset();
}
