/*
 * Runs the operator program as a child and learns its three ports from the text it prints, holding
 * them until Stop sets them back to zero.
 */
#include "standin/StandinOperatorProcess.h"

#include <cstdio>

CStandinOperatorProcess::CStandinOperatorProcess() = default;

CStandinOperatorProcess::~CStandinOperatorProcess() {
    Stop();
}

int CStandinOperatorProcess::Start(const std::string& program, int sessionMode, int waitMillis) {
    return Start(program, {"0", "0", "0", std::to_string(sessionMode)}, waitMillis);
}

int CStandinOperatorProcess::Start(const std::string& program, const std::vector<std::string>& arguments,
                                   int waitMillis) {
    unsigned account = 0;
    unsigned support = 0;
    unsigned cloud = 0;
    // The program prints its three ports, one line each, once they listen.
    auto ready = [&](const std::string& text) {
        // A newline in a sscanf format also matches nothing, so "cloud 80" would already parse
        // while "cloud 8080" is still arriving. The search for a newline after "cloud" waits for
        // the whole number.
        return sscanf(text.c_str(), "account %u\nsupport %u\ncloud %u\n", &account, &support, &cloud) == 3 &&
               text.find('\n', text.find("cloud")) != std::string::npos;
    };
    std::string output;
    // A second start while the child runs fails here, before the running child's ports are
    // overwritten.
    if (m_Child.Running() || !m_Child.Start(program, arguments, waitMillis, ready, output)) {
        return 0;
    }
    m_AccountPort = static_cast<unsigned short>(account);
    m_SupportPort = static_cast<unsigned short>(support);
    m_CloudPort = static_cast<unsigned short>(cloud);
    return 1;
}

int CStandinOperatorProcess::Stop() {
    m_AccountPort = 0;
    m_SupportPort = 0;
    m_CloudPort = 0;
    return m_Child.Stop();
}
