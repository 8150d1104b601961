/*
 * Keeps the ODBC driver list in a folder of its own: settles which folder that is, points
 * ODBCSYSINI at it, and adds, drops and looks up drivers in its odbcinst.ini. Each of these three
 * operations builds a DriverListFile, which takes an exclusive file lock, parses the list into
 * sections and holds the lock until it goes out of scope. Changes are made to the parsed sections
 * and reach the disk only through Save. The chosen folder is shared state under g_folderLock, and
 * SetODBCDriverListFolder refuses to change it once PrepareODBCDriverList has run.
 */
#include "database/ODBCDriverList.h"

#include "database/OdbcHelpers.h"
#include "foundation/TextHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards g_folder and g_prepared. It is not recursive, so code that holds it must not call
// GetODBCDriverListFolder, which takes it too.
std::mutex g_folderLock;
std::wstring g_folder;
bool g_prepared = false;

const char* const kDriversSection = "ODBC Drivers";

struct IniSection {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};

std::wstring DefaultFolder() {
    std::string base;
    // Only an absolute XDG_DATA_HOME counts. A relative one would make the folder depend on the
    // working directory, so it falls through to HOME.
    if (const char* xdg = getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = getenv("HOME"); home != nullptr && home[0] != '\0') {
        base = std::string(home) + "/.local/share";
    } else {
        base = "/tmp";
    }
    return Utf8ToWide(base + "/BrisqPayData/ODBC");
}

bool SameName(const std::string& a, const std::string& b) {
    return ToLowerTextA(a) == ToLowerTextA(b);
}

std::string Trim(const std::string& text) {
    return TrimTextA(TrimTextA(text, " ", -1, 1), "\t", -1, 1);
}

// Keeps the order of sections and entries, and duplicates too. Comment lines, lines without "="
// and entries ahead of the first section are dropped, so they are gone from the file after the
// next Save.
std::vector<IniSection> ParseIni(const std::string& text) {
    std::vector<IniSection> sections;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') {
            continue;
        }
        if (t.front() == '[' && t.back() == ']') {
            sections.push_back({Trim(t.substr(1, t.size() - 2)), {}});
            continue;
        }
        // The split is at the first "=", so "Driver = /opt/a=b.so" gives the key "Driver" and the
        // value "/opt/a=b.so".
        size_t eq = t.find('=');
        if (eq == std::string::npos || sections.empty()) {
            continue;
        }
        sections.back().entries.emplace_back(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
    }
    return sections;
}

std::string WriteIni(const std::vector<IniSection>& sections) {
    std::string out;
    for (const auto& s : sections) {
        out += "[" + s.name + "]\n";
        for (const auto& e : s.entries) {
            out += e.first + "=" + e.second + "\n";
        }
        out += "\n";
    }
    return out;
}

// The result points into the vector: adding or erasing a section makes it invalid.
IniSection* FindSection(std::vector<IniSection>& sections, const std::string& name) {
    for (auto& s : sections) {
        if (SameName(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

const std::string* FindValue(const IniSection& section, const std::string& key) {
    for (const auto& e : section.entries) {
        if (SameName(e.first, key)) {
            return &e.second;
        }
    }
    return nullptr;
}

void SetValue(IniSection& section, const std::string& key, const std::string& value) {
    for (auto& e : section.entries) {
        if (SameName(e.first, key)) {
            e.second = value;
            return;
        }
    }
    section.entries.emplace_back(key, value);
}

// The driver list file, locked against other processes while it is read and rewritten.
class DriverListFile {
public:
    DriverListFile() {
        std::string folder = WideToUtf8(GetODBCDriverListFolder());
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (!std::filesystem::is_directory(folder, ec)) {
            return;
        }
        m_path = folder + "/odbcinst.ini";
        // The lock sits on a file of its own because Save replaces odbcinst.ini by rename: a lock
        // on the list itself would stay with the old file while another process locks the new one.
        // flock waits for the holder, and each object opens the file anew, so a thread that builds
        // a second DriverListFile while its first is alive waits for ever.
        m_lockFd = open((folder + "/odbcinst.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lockFd < 0 || flock(m_lockFd, LOCK_EX) != 0) {
            // An empty path is what marks the object unusable. A descriptor that was opened is
            // still closed by the destructor.
            m_path.clear();
            return;
        }
        std::ifstream in(m_path, std::ios::binary);
        m_exists = in.good();
        if (m_exists) {
            std::stringstream buffer;
            buffer << in.rdbuf();
            m_sections = ParseIni(buffer.str());
        }
    }
    ~DriverListFile() {
        if (m_lockFd >= 0) {
            flock(m_lockFd, LOCK_UN);
            close(m_lockFd);
        }
    }
    bool Usable() const { return !m_path.empty(); }
    bool Exists() const { return m_exists; }
    std::vector<IniSection>& Sections() { return m_sections; }

    // Temp file and rename, so unixODBC never reads half a file.
    bool Save() {
        std::string temp = m_path + ".tmp";
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        std::string text = WriteIni(m_sections);
        // A short write counts as a failure. The data is synced before the rename, so that the
        // list's name does not come to stand for contents that never reached the disk. fsync and
        // close stand left of "&&" so that they run even after an earlier step has failed.
        bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
        if (!ok || rename(temp.c_str(), m_path.c_str()) != 0) {
            unlink(temp.c_str());
            return false;
        }
        m_exists = true;
        return true;
    }

private:
    std::string m_path;
    int m_lockFd = -1;
    bool m_exists = false;
    std::vector<IniSection> m_sections;
};

bool IsUsableDriverName(const std::wstring& name) {
    // Spaces at the ends are refused because ParseIni trims names: " Foo" would be written as
    // given but read back as "Foo".
    return !name.empty() && name.find_first_of(L"[]=;{}\r\n") == std::wstring::npos &&
           name.find(L'\0') == std::wstring::npos && TrimText(name, L" ", -1, 1) == name;
}

bool IsUsablePath(const std::wstring& path) {
    return !path.empty() && path.find_first_of(L"\r\n") == std::wstring::npos &&
           path.find(L'\0') == std::wstring::npos;
}

} // namespace

int SetODBCDriverListFolder(const std::wstring& folder) {
    std::lock_guard<std::mutex> guard(g_folderLock);
    // After ODBCSYSINI has been set, only the folder already in use is accepted, and that still
    // gives 1.
    if (g_prepared && folder != g_folder) {
        return 0;
    }
    g_folder = folder;
    return 1;
}

std::wstring GetODBCDriverListFolder() {
    std::lock_guard<std::mutex> guard(g_folderLock);
    if (g_folder.empty()) {
        // The default is worked out once and stored, so later changes to XDG_DATA_HOME or HOME do
        // not move the list.
        g_folder = DefaultFolder();
    }
    return g_folder;
}

void PrepareODBCDriverList() {
    std::wstring folder = GetODBCDriverListFolder();
    std::string narrow = WideToUtf8(folder);
    std::error_code ec;
    std::filesystem::create_directories(narrow, ec);
    chmod(narrow.c_str(), 0700);
    // The last argument makes this replace an ODBCSYSINI inherited from the environment.
    setenv("ODBCSYSINI", narrow.c_str(), 1);
    std::lock_guard<std::mutex> guard(g_folderLock);
    g_prepared = true;
}

int RegisterODBCDriver(std::wstring driverName, std::wstring driverPath) {
    if (!IsUsableDriverName(driverName) || !IsUsablePath(driverPath)) {
        return 0;
    }
    DriverListFile file;
    if (!file.Usable()) {
        return 0;
    }
    const std::string name = WideToUtf8(driverName);
    const std::string path = WideToUtf8(driverPath);
    auto& sections = file.Sections();
    // A missing or empty list is a fresh one (unixODBC leaves an empty file behind when it looks for
    // drivers before any are registered): it gets its "ODBC Drivers" section. A list that holds other
    // sections but not that one is damaged and answers 0, as the driver list has always done.
    const bool fresh = !file.Exists() || sections.empty();
    bool hadList = fresh || FindSection(sections, kDriversSection) != nullptr;
    if (fresh && FindSection(sections, kDriversSection) == nullptr) {
        sections.push_back({kDriversSection, {}});
    }
    // This pointer is taken after the list section has been added, because push_back may move all
    // sections. From here on sections must not grow beyond the driver's own push_back, whose
    // result is fetched anew.
    IniSection* driver = FindSection(sections, name);
    if (driver == nullptr) {
        sections.push_back({name, {}});
        driver = &sections.back();
    }
    SetValue(*driver, "UsageCount", "1");
    SetValue(*driver, "Driver", path);
    SetValue(*driver, "Setup", path);
    // With a damaged list the driver's own section is still written and saved, but the answer is 0
    // and IsODBCDriverRegistered does not count the driver.
    if (hadList) {
        SetValue(*FindSection(sections, kDriversSection), name, "Installed");
    }
    if (!file.Save()) {
        return 0;
    }
    return hadList ? 1 : 0;
}

void RemoveODBCDriver(std::wstring driverName) {
    if (!IsUsableDriverName(driverName)) {
        return;
    }
    DriverListFile file;
    if (!file.Usable() || !file.Exists()) {
        return;
    }
    const std::string name = WideToUtf8(driverName);
    auto& sections = file.Sections();
    std::erase_if(sections, [&](const IniSection& s) { return SameName(s.name, name); });
    // The list section stays even when its last entry goes. Without it, a file that still holds
    // other sections would count as damaged at the next registration.
    if (IniSection* list = FindSection(sections, kDriversSection)) {
        std::erase_if(list->entries, [&](const auto& e) { return SameName(e.first, name); });
    }
    file.Save();
}

int IsODBCDriverRegistered(std::wstring driverName, std::wstring driverPath, int& registered) {
    if (!IsUsableDriverName(driverName)) {
        return 1;
    }
    DriverListFile file;
    if (!file.Usable() || !file.Exists()) {
        return 1;
    }
    const std::string name = WideToUtf8(driverName);
    auto& sections = file.Sections();
    IniSection* driver = FindSection(sections, name);
    if (driver == nullptr) {
        return 1;
    }
    const std::string* path = FindValue(*driver, "Driver");
    // Linux file names are case-sensitive: only the same path counts.
    if (path == nullptr || *path != WideToUtf8(driverPath)) {
        return 1;
    }
    // The driver's own section is not enough: the list must name it too. Names match in any case,
    // but the state must read exactly "Installed".
    IniSection* list = FindSection(sections, kDriversSection);
    const std::string* state = list != nullptr ? FindValue(*list, name) : nullptr;
    if (state != nullptr && *state == "Installed") {
        registered = 1;
    }
    return 1;
}
