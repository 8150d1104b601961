/*
 * Starts the server program as a child, reads the port from its first output line and keeps it
 * until Stop. A second start is refused while the child runs.
 */
#include "standin/StandinHttpProcess.h"

#include <cstdlib>
#include <vector>

CStandinHttpProcess::~CStandinHttpProcess() {
    Stop();
}

int CStandinHttpProcess::StartFiles(const std::string& program, const std::string& root, int waitMillis,
                                    const std::string& certificate, const std::string& key) {
    std::vector<std::string> arguments = {"files", root, "0"};
    if (!certificate.empty() && !key.empty()) {
        arguments.push_back(certificate);
        arguments.push_back(key);
    }
    // The program prints its port on one line once it listens.
    std::string output;
    if (m_Child.Running() ||
        !m_Child.Start(
            program, arguments, waitMillis,
            [](const std::string& text) { return text.find('\n') != std::string::npos; }, output)) {
        return 0;
    }
    // strtol stops at the line break. Text without a number gives 0, which the range check
    // rejects, and the child is stopped rather than left running without a known port.
    const long port = std::strtol(output.c_str(), nullptr, 10);
    if (port <= 0 || port > 65535) {
        Stop();
        return 0;
    }
    m_Port = static_cast<unsigned short>(port);
    return 1;
}

int CStandinHttpProcess::Stop() {
    m_Port = 0;
    return m_Child.Stop();
}
