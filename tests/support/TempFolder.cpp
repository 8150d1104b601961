/*
 * Helpers that tie a temporary folder and an environment variable to the life of an object, and
 * that read whole files and locate source files.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

CTempFolder::CTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp replaces the X characters in place, so the pattern holds the real path afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

CTempFolder::~CTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

CScopedEnv::CScopedEnv(const std::string& name, const std::string& value) : m_name(name) {
    if (const char* old = getenv(name.c_str())) {
        // The old value is copied, because setenv may invalidate the pointer from getenv. m_hadOld
        // tells an empty value from an unset variable.
        m_old = old;
        m_hadOld = true;
    }
    setenv(name.c_str(), value.c_str(), 1);
}

CScopedEnv::~CScopedEnv() {
    if (m_hadOld) {
        setenv(m_name.c_str(), m_old.c_str(), 1);
    } else {
        unsetenv(m_name.c_str());
    }
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path SourcePath(const std::string& relative) {
    return std::filesystem::path(BRISQ_SOURCE_DIR) / relative;
}
