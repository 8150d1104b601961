/*
 * Works out the user's standard folders from the environment, with fixed defaults below the home
 * folder. The config and data folders build on GetHomeFolder, and the desktop lookup reads the
 * user-dirs file in the config folder. Paths are only composed here; no folder is created or
 * tested for existence.
 */
#include "platform/SpecialFolders.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteEnv(const char* name) {
    const char* value = getenv(name);
    // A relative or empty value counts as unset, so the callers use their fallback.
    if (value != nullptr && value[0] == '/') {
        return fs::path(value);
    }
    return fs::path();
}

// The value of one entry of the user-dirs file: NAME="$HOME/Folder" or NAME="/absolute".
fs::path ReadUserDir(const std::string& name) {
    std::ifstream in(GetConfigFolder() / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // The minimum length makes sure that the opening and the closing quote are two different
        // characters.
        if (line.rfind(name + "=\"", 0) != 0 || line.size() < name.size() + 3 || line.back() != '"') {
            continue;
        }
        // XDG_DESKTOP_DIR="$HOME/Desk" has 28 characters and a name of 15, so 10 are taken from
        // position 17: $HOME/Desk.
        std::string value = line.substr(name.size() + 2, line.size() - name.size() - 3);
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            unescaped += value[i];
        }
        if (unescaped.rfind("$HOME/", 0) == 0) {
            return GetHomeFolder() / unescaped.substr(6);
        }
        if (unescaped == "$HOME") {
            return GetHomeFolder();
        }
        // Another relative value is no usable entry; the search goes on with the next line.
        if (!unescaped.empty() && unescaped[0] == '/') {
            return fs::path(unescaped);
        }
    }
    return fs::path();
}

} // namespace

fs::path GetHomeFolder() {
    fs::path home = AbsoluteEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return fs::path(pw->pw_dir);
    }
    return fs::path("/");
}

fs::path GetConfigFolder() {
    fs::path folder = AbsoluteEnv("XDG_CONFIG_HOME");
    return folder.empty() ? GetHomeFolder() / ".config" : folder;
}

fs::path GetDataHomeFolder() {
    fs::path folder = AbsoluteEnv("XDG_DATA_HOME");
    return folder.empty() ? GetHomeFolder() / ".local" / "share" : folder;
}

fs::path GetDataRootFolder() {
    return GetDataHomeFolder() / "BrisqPayData";
}

fs::path GetDesktopFolderPath() {
    fs::path folder = ReadUserDir("XDG_DESKTOP_DIR");
    return folder.empty() ? GetHomeFolder() / "Desktop" : folder;
}

fs::path GetUserDirFolder(const std::string& name) {
    // No default here, unlike the desktop folder: an empty path tells the caller that there is no
    // usable entry.
    return ReadUserDir(name);
}

fs::path GetApplicationsFolder() {
    return GetDataHomeFolder() / "applications";
}

fs::path GetAutostartFolder() {
    return GetConfigFolder() / "autostart";
}

fs::path GetProgramFilePath() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}
