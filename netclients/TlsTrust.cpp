/*
 * Holds one process-wide PEM path behind a mutex; readers get a copy they can use without the
 * lock.
 */
#include "netclients/TlsTrust.h"

#include <mutex>

namespace {
std::mutex g_mutex;
std::string g_extraCAFile;
} // namespace

void SetExtraTrustedCAFile(const std::string& pemFile) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_extraCAFile = pemFile;
}

std::string GetExtraTrustedCAFile() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_extraCAFile;
}
