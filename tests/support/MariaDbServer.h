#pragma once

#include <filesystem>
#include <string>

// A MariaDB server of Debian's, started for the test program that asks for it: its own data
// folder (copied from an initialised template that the build folder keeps), a free loopback port,
// its socket in the data folder. Started once per test program on first use and stopped at exit;
// the server also ends when the test program dies.
class CMariaDbServer {
public:
    static CMariaDbServer& Shared();
    ~CMariaDbServer();
    CMariaDbServer(const CMariaDbServer&) = delete;
    CMariaDbServer& operator=(const CMariaDbServer&) = delete;

    bool IsRunning() const { return m_pid > 0; }
    int Port() const { return m_port; }
    // An account with every right, reachable over TCP from 127.0.0.1. The password holds ";" and
    // "}" on purpose: connection strings must quote it.
    std::string User() const { return "brisq_test"; }
    std::string Password() const { return "pw;}x{1"; }
    // Why the server could not be started (empty when it runs).
    const std::string& Failure() const { return m_failure; }
    void Stop();

private:
    CMariaDbServer();
    bool Start();

    std::filesystem::path m_folder;
    int m_pid = -1;
    int m_port = 0;
    std::string m_failure;
};
