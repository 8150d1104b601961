#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The services of this user: programs installed under a service name, started detached and
// stopped by signal. The records live in the key store under
// "HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Services\<name>"; a started service's process id
// lies in "<key store root>/service-pids/<name>.pid". A service runs only while the process of its
// pid file still runs the recorded executable.
class CServiceTable {
public:
    enum State { kNotInstalled = 0, kStopped = 1, kRunning = 2 };

    // The key store at BRISQPAY_REGISTRY_ROOT, else its default root.
    CServiceTable();
    explicit CServiceTable(std::filesystem::path keyStoreRoot);

    // 1 for 1 to 64 characters of letters, digits, "_", "-" and "." that do not begin with ".".
    static int IsValidServiceName(const std::string& name);

    // Records the program (made absolute; a path ending in ".exe" may name the file without it)
    // and its arguments (argv[1] on, none empty). 0 for an invalid name, a missing program, an empty
    // argument or a service of that
    // name that exists already.
    int Install(const std::string& name, const std::string& program,
                const std::vector<std::string>& arguments);
    // Stops the service when it runs and removes its record. 0 when it was not installed.
    int Uninstall(const std::string& name);
    int IsInstalled(const std::string& name);
    int ReadRecord(const std::string& name, std::string& program, std::vector<std::string>& arguments);

    // Starts the recorded program detached, in its own folder, and writes the pid file. 1 when it
    // was started or already ran; 0 with an errno value in error (ENOENT: not installed).
    int Start(const std::string& name, int& error);
    // SIGTERM, up to waitMs for the end, then SIGKILL. 1 when a running service was stopped; 0
    // when it was not installed or not running.
    int Stop(const std::string& name, int waitMs);
    // state is one of State; pid the running process or 0. 0 only for an invalid name.
    int Query(const std::string& name, int& state, int& pid);

private:
    std::string KeyPath(const std::string& name) const;
    std::filesystem::path PidFolder() const;
    std::filesystem::path PidFile(const std::string& name) const;
    int ReadPid(const std::string& name) const;
    int QueryState(const std::string& name, int& state, int& pid);

    std::filesystem::path m_root;
};
