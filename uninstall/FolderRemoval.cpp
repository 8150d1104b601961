#include "uninstall/FolderRemoval.h"

#include "foundation/TextHelpers.h"
#include "platform/KeyStore.h"
#include "platform/SpecialFolders.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Deeper trees are left alone rather than risk running out of descriptors.
const int kMaxDepth = 128;

const char* const kConsolePrograms[] = {"BrisqPayClient", "BrisqPayClient.exe"};

// System folders that may never be removed, nor anything below them.
const char* const kSystemTrees[] = {
    "/proc",        "/sys",       "/dev",       "/run",        "/boot",        "/etc",       "/bin",
    "/sbin",        "/lib",       "/lib32",     "/lib64",      "/libx32",      "/usr/bin",   "/usr/sbin",
    "/usr/lib",     "/usr/lib32", "/usr/lib64", "/usr/libx32", "/usr/include", "/usr/share", "/usr/libexec",
    "/usr/src",     "/usr/games", "/var/lib",   "/var/log",    "/var/cache",   "/var/spool", "/var/mail",
    "/var/backups", "/var/run",   "/var/lock",  "/snap"};
// System folders that may not be removed themselves; a program folder below them is fine.
const char* const kSystemFolders[] = {"/",
                                      "/usr",
                                      "/usr/local",
                                      "/usr/local/bin",
                                      "/usr/local/sbin",
                                      "/usr/local/lib",
                                      "/usr/local/share",
                                      "/usr/local/include",
                                      "/usr/local/etc",
                                      "/usr/local/src",
                                      "/usr/local/games",
                                      "/opt",
                                      "/srv",
                                      "/var",
                                      "/var/tmp",
                                      "/var/opt",
                                      "/var/local",
                                      "/tmp",
                                      "/mnt",
                                      "/media",
                                      "/home",
                                      "/root"};

bool IsAtOrBelow(const std::string& path, const std::string& top) {
    if (top == "/") {
        return true;
    }
    return path == top ||
           (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The folders of the user that neither the installation folder nor anything above it may be.
std::vector<std::string> ProtectedUserFolders() {
    std::vector<std::string> folders;
    auto add = [&folders](const std::filesystem::path& path) {
        if (!path.empty()) {
            folders.push_back(WithoutTrailingSlash(path.lexically_normal().string()));
        }
    };
    add(GetHomeFolder());
    add(GetConfigFolder());
    add(GetDataHomeFolder());
    add(GetDataRootFolder());
    add(GetDesktopFolderPath());
    add(GetApplicationsFolder());
    add(GetAutostartFolder());
    add(CKeyStore().Root());
    const char* const variables[] = {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
    for (const char* name : variables) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] == '/') {
            add(value);
        }
    }
    add(GetHomeFolder() / ".cache");
    add(GetHomeFolder() / ".local" / "state");
    // The folder each protected folder really is, should it be reached through a link.
    const size_t count = folders.size();
    for (size_t i = 0; i < count; ++i) {
        char resolved[PATH_MAX];
        if (realpath(folders[i].c_str(), resolved) != nullptr && folders[i] != resolved) {
            folders.push_back(resolved);
        }
    }
    return folders;
}

bool HasForbiddenCharacter(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        if (std::wcschr(L"\"'`$&;|<>*?\\%^!", c) != nullptr) {
            return true;
        }
    }
    return false;
}

bool IsTradeDatabaseName(const std::string& name) {
    static const char prefix[] = "BrisqPayDataBaseR";
    return name.compare(0, sizeof(prefix) - 1, prefix) == 0 && name.find(".db") != std::string::npos;
}

// kept counts the entries left in place because keep asked for it.
int RemoveContents(int dirFd, const std::string& relative,
                   const std::function<bool(const std::string&)>& keep, int depth, int& kept) {
    if (depth > kMaxDepth) {
        return 0;
    }
    int listFd = dup(dirFd);
    if (listFd < 0) {
        return 0;
    }
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr) {
        close(listFd);
        return 0;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    int complete = 1;
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            complete = errno == ENOENT ? complete : 0;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int childFd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0) {
                complete = 0;
                continue;
            }
            int childKept = 0;
            int childComplete = RemoveContents(childFd, path, keep, depth + 1, childKept);
            close(childFd);
            kept += childKept;
            if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                // A folder that holds something kept stays; any other failure counts.
                const bool holdsKept = errno == ENOTEMPTY && childKept > 0 && childComplete;
                if (!holdsKept) {
                    complete = 0;
                }
            }
            if (!childComplete) {
                complete = 0;
            }
            continue;
        }
        if (keep && keep(path)) {
            ++kept;
            continue;
        }
        if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            complete = 0;
        }
    }
    return complete;
}

void FindDatabasesIn(int dirFd, const std::string& relative, std::vector<std::string>& found, int depth) {
    if (depth > kMaxDepth) {
        return;
    }
    int listFd = dup(dirFd);
    if (listFd < 0) {
        return;
    }
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr) {
        close(listFd);
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            int childFd = openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd >= 0) {
                FindDatabasesIn(childFd, path, found, depth + 1);
                close(childFd);
            }
        } else if (S_ISREG(info.st_mode) && IsTradeDatabaseName(name)) {
            found.push_back(path);
        }
    }
}

} // namespace

int CheckInstallFolder(const std::wstring& location, std::string& folder, std::wstring& reason) {
    folder.clear();
    reason.clear();
    if (location.empty()) {
        reason = L"安装目录为空";
        return 0;
    }
    if (location.size() > kMaxInstallPathChars) {
        reason = L"安装目录太长";
        return 0;
    }
    if (HasForbiddenCharacter(location)) {
        reason = L"安装目录包含不允许的字符";
        return 0;
    }
    std::string path = WideToUtf8(location);
    if (path.empty() || path[0] != '/') {
        reason = L"安装目录不是绝对路径";
        return 0;
    }
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (path.find("//") != std::string::npos || path.find("/./") != std::string::npos ||
        path.find("/../") != std::string::npos || path.ends_with("/.") || path.ends_with("/..")) {
        reason = L"安装目录不是规范路径";
        return 0;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        reason = L"安装目录不存在";
        return 0;
    }
    if (path != resolved) {
        reason = L"安装目录经过符号链接";
        return 0;
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = L"安装目录不是文件夹";
        return 0;
    }
    size_t levels = 0;
    for (char c : path) {
        levels += c == '/' ? 1 : 0;
    }
    if (path == "/" || levels < 2) {
        reason = L"安装目录层级太浅";
        return 0;
    }
    for (const char* top : kSystemTrees) {
        if (IsAtOrBelow(path, top)) {
            reason = L"安装目录是系统目录";
            return 0;
        }
    }
    for (const char* system : kSystemFolders) {
        if (path == system) {
            reason = L"安装目录是系统目录";
            return 0;
        }
    }
    for (const std::string& user : ProtectedUserFolders()) {
        if (IsAtOrBelow(user, path)) {
            reason = L"安装目录是用户目录或包含用户目录";
            return 0;
        }
    }
    bool holdsProgram = false;
    for (const char* program : kConsolePrograms) {
        struct stat programInfo {};
        if (lstat((path + "/" + program).c_str(), &programInfo) == 0 && S_ISREG(programInfo.st_mode)) {
            holdsProgram = true;
        }
    }
    if (!holdsProgram) {
        reason = L"安装目录中没有本软件的程序";
        return 0;
    }
    folder = path;
    return 1;
}

int DeleteFolderTree(const std::string& folder, const std::function<bool(const std::string&)>& keep) {
    if (folder.empty() || folder[0] != '/') {
        return 0;
    }
    const std::string path = WithoutTrailingSlash(folder);
    if (path == "/") {
        return 0;
    }
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    if (!S_ISDIR(info.st_mode)) {
        // A link (or a file) where the folder should be: the link goes, its target stays.
        return unlink(path.c_str()) == 0 ? 1 : 0;
    }
    int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    int kept = 0;
    int complete = RemoveContents(dirFd, std::string(), keep, 0, kept);
    close(dirFd);
    if (rmdir(path.c_str()) != 0) {
        return complete && errno == ENOTEMPTY && kept > 0 ? 1 : 0;
    }
    return complete;
}

int FindTradeDatabases(const std::string& dataFolder, std::vector<std::string>& relativePaths) {
    relativePaths.clear();
    int dirFd =
        open(WithoutTrailingSlash(dataFolder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return errno == ENOENT ? 1 : 0;
    }
    FindDatabasesIn(dirFd, std::string(), relativePaths, 0);
    close(dirFd);
    return 1;
}

int DeleteShortcutFile(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return 0;
    }
    return unlink(path.c_str()) == 0 || errno == ENOENT ? 1 : 0;
}

int GetProgramsFolderPath(int allUsers, std::wstring& path) {
    if (allUsers != 0) {
        return 0;
    }
    path = Utf8ToWide(WithoutTrailingSlash(GetApplicationsFolder().string()) + "/");
    return path.size() > 1 ? 1 : 0;
}

int GetStartupFolderPath(int allUsers, std::wstring& path) {
    if (allUsers != 0) {
        return 0;
    }
    path = Utf8ToWide(WithoutTrailingSlash(GetAutostartFolder().string()) + "/");
    return path.size() > 1 ? 1 : 0;
}
