/*
 * Groundwork for the merchant window tests, in three parts that all put their files in one scratch
 * folder. CMerchantTestSettings registers the SQLite ODBC driver, opens a new database and loads
 * the configuration from it; StartLockedService builds on that, so Open must have succeeded first.
 * RunProgram starts external programs, and the openssl helpers go through it to make keys and
 * certificates. Most helpers report success as 1 and failure as 0.
 */
#include "tests/windows/MerchantWindowsSupport.h"

#include "database/DataBaseCtrl.h"
#include "database/ODBCDriverList.h"
#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Ends in a slash because callers append file names to it directly.
std::wstring ProgramPath() {
    return Utf8ToWide((std::filesystem::path(BRISQ_BINARY_DIR) / "bin").string()) + L"/";
}

CTempFolder& Scratch() {
    static CTempFolder folder("brisq-merchantwindows");
    return folder;
}

} // namespace

std::filesystem::path MerchantTestFolder() {
    return Scratch().Path();
}

// The counter is shared by all stems, so a first call may give "missing-1.txt" and the next
// "short-2.txt". Only the name is made; no file is created.
std::filesystem::path MerchantTestPath(const std::string& stem, const std::string& extension) {
    static int counter = 0;
    return Scratch().Path() / (stem + "-" + std::to_string(++counter) + extension);
}

// Taken down in reverse of the setup: the service was given the config, and the config was given
// the engine.
CMerchantTestSettings::~CMerchantTestSettings() {
    service.Uninit();
    config.Uninit();
    engine.Uninit();
}

int CMerchantTestSettings::Open() {
    // The driver is registered once per process and the result is kept, so a failed registration
    // makes each later Open return 0 as well.
    static const bool listed = [] {
        const std::filesystem::path folder = Scratch().Path() / "odbc";
        std::filesystem::create_directories(folder);
        // Another suite of this program may have chosen the list already: then that one is used.
        SetODBCDriverListFolder(Utf8ToWide(folder.string()));
        PrepareODBCDriverList();
        return RegisterODBCDriver(CDataBaseEngine::kSQLiteDriverName, ProgramPath() + L"sqlite3odbc.so") == 1;
    }();
    if (!listed || !engine.Init(ProgramPath(), ProgramPath() + L"Resource/"))
        return 0;
    const std::filesystem::path file = MerchantTestPath("settings", ".sqlite");
    std::wstring error;
    if (!engine.Open(DataBaseKind_SQLite, CDataBaseEngine::kSQLiteDriverName, L"", 0, L"", L"",
                     Utf8ToWide(file.string()), 4242, &error))
        return 0;
    config.Init(&engine);
    return config.LoadSystemConfig();
}

int CMerchantTestSettings::StartLockedService() {
    service.SetSystemConfig(&config);
    if (!config.SetTessmorServiceOpenClose(1))
        return 0;
    service.RestoreServiceState();
    return service.IsServiceRunning();
}

std::string RunProgram(const std::vector<std::string>& arguments, int& status) {
    status = -1;
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The copy made by dup2 lacks the close-on-exec flag, so standard output survives execvp
        // while both original pipe ends close.
        dup2(pipes[1], 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp failed. _exit skips static destructors, which in this forked
        // copy would include the one of the shared scratch folder.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop would never see end of file.
    close(pipes[1]);
    std::string output;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipes[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(pipes[0]);
    int wstatus = 0;
    // A failed fork or a child ended by a signal leaves status at -1.
    if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus))
        status = WEXITSTATUS(wstatus);
    return output;
}

int RunOpenssl(const std::vector<std::string>& arguments) {
    std::vector<std::string> all{"openssl"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    int status = -1;
    RunProgram(all, status);
    return status == 0;
}

int MakePkcs12File(const std::filesystem::path& path, const std::string& password, int legacy) {
    const std::string key = (path.string() + ".key");
    const std::string certificate = (path.string() + ".crt");
    // The key stays unencrypted (-nodes), so the export below can read it without a passphrase.
    if (!RunOpenssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", certificate,
                     "-days", "30", "-subj", "/CN=brisq-merchant-test"}))
        return 0;
    std::vector<std::string> arguments{"pkcs12",    "-export", "-inkey",      key,        "-in",
                                       certificate, "-out",    path.string(), "-passout", "pass:" + password};
    if (legacy)
        arguments.push_back("-legacy");
    return RunOpenssl(arguments);
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}
