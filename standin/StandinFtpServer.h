#pragma once

#include "standin/StandinLineServer.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// An FTP server on 127.0.0.1 for the FTP back end: USER/PASS, TYPE, active-mode PORT, REST, STOR,
// MKD and QUIT, with multi-line replies and fault switches. Stored files and folders stay in memory.
class CStandinFtpServer {
public:
    CStandinFtpServer() = default;
    virtual ~CStandinFtpServer();

    int Start(unsigned short port = 0);
    void Stop();
    unsigned short Port() const { return m_server.Port(); }

    // Every command line as received, in order, over all connections.
    std::vector<std::string> Commands();
    // The bytes stored under a remote path; false when nothing was stored there.
    bool File(const std::string& path, std::string& bytes);
    std::vector<std::string> Folders();

    std::string user = "merchant";
    std::string password = "secret";
    // Switches, set before the client connects.
    std::atomic<int> greetingCode{220}; // 421 makes the greeting a refusal
    std::atomic<bool> multiLineGreeting{false};
    std::atomic<bool> loginWithoutPassword{false}; // USER answers 230
    std::atomic<bool> stallGreeting{false};        // accepts and never answers
    std::atomic<bool> stallAfterStore{false};      // takes the data, never sends the final reply
    std::atomic<bool> dataFromOtherAddress{false}; // opens the data connection from 127.0.0.2
    std::atomic<bool> refuseDataConnection{false}; // answers STOR with 425 instead of connecting

private:
    void Session(CStandinLineConnection& connection);
    int OpenData(const std::string& host, unsigned short port);

    CStandinLineServer m_server;
    std::mutex m_mutex;
    std::vector<std::string> m_commands;
    std::map<std::string, std::string> m_files;
    std::vector<std::string> m_folders;
};
