/*
 * Keeps two records of a program to start at login: a value in the key store and a desktop entry
 * file. SetAutoRun checks its input, writes the value first and the entry only if that worked;
 * when switching off it removes the file first, then the value. Both ways take the file name from
 * EntryPath, so the entry written for a name is the one found again for removal.
 */
#include "foundation/AutoRun.h"

#include "foundation/RegisteryCtrl.h"
#include "foundation/TextHelpers.h"
#include "platform/SpecialFolders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const wchar_t* const kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A line break in either text would start a new line, and so a new key, in the entry file.
bool HasControlCharacters(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

// The entry's file: the value name with "/" and a leading "." made harmless, in the autostart folder.
fs::path EntryPath(const std::string& name) {
    std::string file = name;
    for (char& c : file) {
        if (c == '/') {
            c = '_';
        }
    }
    if (!file.empty() && file[0] == '.') {
        file[0] = '_';
    }
    return GetAutostartFolder() / (file + ".desktop");
}

// One Exec argument: quoted, with the characters the desktop entry format reserves escaped.
std::string QuoteExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // The value is unescaped twice when read, as a string and then as a quoted argument: a$b
        // becomes "a\\$b" and one backslash becomes four. A % is doubled because a single one
        // starts a field code.
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += "\\\\"; // the quoting backslash, itself escaped for the string value
            if (c == '\\') {
                quoted += "\\\\";
                continue;
            }
        } else if (c == '%') {
            quoted += '%';
        }
        quoted += c;
    }
    return quoted + "\"";
}

int WriteEntry(const fs::path& path, const std::string& name, const std::string& command) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::string text = "[Desktop Entry]\nType=Application\nName=" + name +
                       "\nExec=" + QuoteExecArgument(command) +
                       "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    // Written beside the target so that rename replaces it in one step; a reader finds the old
    // entry or the whole new one.
    fs::path temp = path.string() + ".tmp-" + std::to_string(getpid());
    FILE* file = fopen(temp.c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    ok = (fflush(file) == 0) && (fsync(fileno(file)) == 0) && ok;
    // fclose stands before ok so that the file is closed even after a failed write.
    ok = (fclose(file) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

} // namespace

int SetAutoRun(std::wstring name, std::wstring commandLine, int enable) {
    std::string narrowName = WideToUtf8(name);
    if (narrowName.empty() || HasControlCharacters(name) || HasControlCharacters(commandLine)) {
        return 0;
    }
    CRegisteryCtrl registry;
    fs::path entry = EntryPath(narrowName);
    if (enable == 1) {
        std::string command = WideToUtf8(commandLine);
        if (command.empty()) {
            return 0;
        }
        // The "Run" key always exists on the original platform; here it is made on first use.
        HKEY key = registry.CreateKey(HKEY_LOCAL_MACHINE, kRunKey);
        if (key == nullptr) {
            return 0;
        }
        int ok = registry.SetStringValue(key, name, commandLine);
        registry.CloseKey(key);
        return ok && WriteEntry(entry, narrowName, command);
    }
    std::error_code ec;
    fs::remove(entry, ec);
    // A file that was not there sets no error, so it counts as removed.
    int removed = !ec;
    HKEY key = registry.OpenKey(HKEY_LOCAL_MACHINE, kRunKey);
    if (key == nullptr) {
        return 0;
    }
    int ok = registry.DeleteValue(key, name);
    registry.CloseKey(key);
    return ok && removed;
}
