/*
 * Decides whether a folder may be removed, and removes trees, shortcuts and menu folders through
 * directory handles rather than whole paths. CheckInstallFolder vets a location and can hand out
 * the folder's device and inode; DeleteFolderTree accepts such an identity and refuses a folder
 * that no longer matches it. These and the smaller removers start from OpenParentFolder, which
 * walks a path without following links and leaves a parent handle and a last name for the calls
 * that follow. For the removers a missing target counts as done.
 */
#include "uninstall/FolderRemoval.h"

#include "foundation/TextHelpers.h"
#include "platform/KeyStore.h"
#include "platform/SpecialFolders.h"
#include "uninstall/UnInstallHooks.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Deeper trees are left alone rather than risk running out of descriptors.
const int kMaxDepth = 128;

// A folder along a path: enough to open the next component, even without read permission.
const int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// A folder whose entries are listed and removed.
const int kListFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// What statx is asked for an entry: never through a link, never triggering an automount.
const int kStatFlags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT;
// The type tells folders from files and the inode feeds IdentityOf. A kernel may leave the mount
// id unfilled, which is why IsOtherFileSystem looks at the returned mask before comparing it.
const unsigned kStatMask = STATX_TYPE | STATX_INO | STATX_MNT_ID;

// CheckInstallFolder wants a regular file by one of these names directly in the folder; a link by
// that name does not count.
const char* const kConsolePrograms[] = {"BrisqPayClient", "BrisqPayClient.exe"};

// The XDG user folders: their user-dirs entry and their usual name in the home folder.
const char* const kUserDirs[][2] = {{"XDG_DESKTOP_DIR", "Desktop"},     {"XDG_DOCUMENTS_DIR", "Documents"},
                                    {"XDG_DOWNLOAD_DIR", "Downloads"},  {"XDG_MUSIC_DIR", "Music"},
                                    {"XDG_PICTURES_DIR", "Pictures"},   {"XDG_VIDEOS_DIR", "Videos"},
                                    {"XDG_TEMPLATES_DIR", "Templates"}, {"XDG_PUBLICSHARE_DIR", "Public"}};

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

// Both paths are compared as text and must have no trailing slash. The character after the common
// part decides: "/usr/libfoo" against "/usr/lib" has 'f' at index 8, not '/', so it is not below.
// "/" needs its own case because "/opt" has 'o' at index 1 and would fail that test.
bool IsAtOrBelow(const std::string& path, const std::string& top) {
    if (top == "/") {
        return true;
    }
    return path == top ||
           (path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/');
}

// The size test keeps "/" itself from becoming empty; "/opt/app//" becomes "/opt/app".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// The folder as given and, should it be reached through a link, the folder it really is.
void AddWithResolved(std::vector<std::string>& folders, const std::filesystem::path& path) {
    if (path.empty()) {
        return;
    }
    // Brought to one spelling because the lists are compared as text: "/home/u/../v/" becomes
    // "/home/v".
    const std::string given = WithoutTrailingSlash(path.lexically_normal().string());
    folders.push_back(given);
    char resolved[PATH_MAX];
    // realpath fails for a folder that does not exist; then just the given spelling is listed.
    if (realpath(given.c_str(), resolved) != nullptr && given != resolved) {
        folders.push_back(resolved);
    }
}

// The folders of the user that neither the installation folder nor anything above it may be.
std::vector<std::string> ProtectedUserFolders() {
    std::vector<std::string> folders;
    const std::filesystem::path home = GetHomeFolder();
    AddWithResolved(folders, home);
    AddWithResolved(folders, GetConfigFolder());
    AddWithResolved(folders, GetDataHomeFolder());
    AddWithResolved(folders, GetDataRootFolder());
    AddWithResolved(folders, GetDesktopFolderPath());
    AddWithResolved(folders, GetApplicationsFolder());
    AddWithResolved(folders, GetAutostartFolder());
    AddWithResolved(folders, CKeyStore().Root());
    // Both places are listed, since a user may have moved a folder in the user-dirs entry and
    // still have one by the usual name in the home folder.
    for (const auto& [entry, usual] : kUserDirs) {
        AddWithResolved(folders, GetUserDirFolder(entry));
        AddWithResolved(folders, home / usual);
    }
    const char* const variables[] = {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
    for (const char* name : variables) {
        const char* value = getenv(name);
        // The XDG base directory rules have relative values ignored. The usual cache and state
        // folders are added below whether or not a variable names another place.
        if (value != nullptr && value[0] == '/') {
            AddWithResolved(folders, value);
        }
    }
    AddWithResolved(folders, home / ".cache");
    AddWithResolved(folders, home / ".local" / "state");
    return folders;
}

// Inside the key store, or inside the configuration or data home anywhere but in a folder of the
// product's own (the data folder is not one: it is removed by its own step, which keeps what the
// user chose to keep).
bool IsInsideForeignHome(const std::string& path) {
    std::vector<std::string> stores;
    AddWithResolved(stores, CKeyStore().Root());
    for (const std::string& store : stores) {
        if (IsAtOrBelow(path, store)) {
            return true;
        }
    }
    std::vector<std::string> homes;
    AddWithResolved(homes, GetConfigFolder());
    AddWithResolved(homes, GetDataHomeFolder());
    // Just the last component is needed, because it is compared with the first folder below a
    // home.
    const std::string dataFolderName = GetDataRootFolder().filename().string();
    for (const std::string& home : homes) {
        if (!IsAtOrBelow(path, home)) {
            continue;
        }
        // The home itself is refused. A home of "/" is refused outright too, as the offset below
        // counts one slash after the home's own text.
        if (path == home || home == "/") {
            return true;
        }
        // Cuts out the first folder below the home. With home "/home/u/.config" (15 characters)
        // and path "/home/u/.config/BrisqPayX/bin", start is 16, the next slash is at 25 and the 9
        // characters between give "BrisqPayX". Without a further slash the length becomes huge and
        // substr stops at the end of the path.
        const size_t start = home.size() + 1;
        const std::string first = path.substr(start, path.find('/', start) - start);
        // rfind at position 0 is a prefix test. A path that passes for one home is still tested
        // against the others, including the resolved spellings.
        if (first.rfind("BrisqPay", 0) != 0 || first == dataFolderName) {
            return true;
        }
    }
    return false;
}

// Control characters, quotes, shell marks, wildcards and the backslash are refused wherever they
// stand; spaces and letters beyond ASCII pass.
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

// The name must begin with the prefix, but ".db" may stand anywhere in it, so companions such as
// "BrisqPayDataBaseR1.db-wal" are matched as well. The 1 taken from sizeof is the prefix's
// terminating null.
bool IsTradeDatabaseName(const std::string& name) {
    static const char prefix[] = "BrisqPayDataBaseR";
    return name.compare(0, sizeof(prefix) - 1, prefix) == 0 && name.find(".db") != std::string::npos;
}

FolderIdentity IdentityOf(const struct stat& info) {
    return FolderIdentity{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// makedev packs the two halves into the form st_dev has, so this identity can be compared with one
// taken by fstat. DeleteFolderTree relies on that when it checks a statx result against the
// identity CheckInstallFolder gave.
FolderIdentity IdentityOf(const struct statx& info) {
    return FolderIdentity{static_cast<uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                          static_cast<uint64_t>(info.stx_ino)};
}

bool StatEntry(int dirFd, const char* name, struct statx& info) {
    return statx(dirFd, name, kStatFlags, kStatMask, &info) == 0;
}

// With AT_EMPTY_PATH the empty name stands for the descriptor itself, so the answer is about the
// opened folder even if its name has since been given to something else.
bool StatHandle(int fd, struct statx& info) {
    return statx(fd, "", AT_EMPTY_PATH | kStatFlags, kStatMask, &info) == 0;
}

// An entry on another file system than the top folder's: another device, another mount (a bind
// mount of the same device), or the root of a mount.
bool IsOtherFileSystem(const struct statx& entry, const struct statx& top) {
    if (IdentityOf(entry).device != IdentityOf(top).device) {
        return true;
    }
    // Mount ids are compared only when both sides were filled in; otherwise the device test and
    // the mount root mark have to decide.
    if ((entry.stx_mask & STATX_MNT_ID) != 0 && (top.stx_mask & STATX_MNT_ID) != 0 &&
        entry.stx_mnt_id != top.stx_mnt_id) {
        return true;
    }
    // The attributes mask says whether the mark is supported at all. Without that support a clear
    // bit would say nothing, so the test is left out.
    return (entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// The names in a folder ("." and ".." left out).
bool ListNames(int dirFd, std::vector<std::string>& names) {
    names.clear();
    // closedir also closes the descriptor given to fdopendir, so a duplicate is handed over and
    // the caller's handle stays usable for the calls on the entries.
    int listFd = dup(dirFd);
    if (listFd < 0) {
        return false;
    }
    DIR* dir = fdopendir(listFd);
    if (dir == nullptr) {
        close(listFd);
        return false;
    }
    // A duplicate shares its read position with the original. The top folder is listed twice,
    // first by FindOtherFileSystems and then by RemoveContents, and without the rewind the second
    // listing would start at the end.
    rewinddir(dir);
    while (dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            // The names are gathered before the caller touches an entry, so removing entries
            // cannot disturb the reading of the folder.
            names.emplace_back(entry->d_name);
        }
    }
    closedir(dir);
    return true;
}

// Entries directly in the top folder get no leading slash: "a", then "a/b" below it. The keep
// function and the set of other file systems see paths in this form.
std::string Join(const std::string& relative, const std::string& name) {
    return relative.empty() ? name : relative + "/" + name;
}

// One removal of a tree: the top folder as opened, what it keeps, and the entries of other file
// systems found (relative paths, in the order found).
struct TreeWalk {
    struct statx top {};
    const std::function<bool(const std::string&)>* keep = nullptr;
    std::vector<std::string> otherFileSystems;
    std::set<std::string> otherSet;

    // Both passes can meet the same entry; the set lets it be recorded once, while the vector
    // keeps the order and can be read on from an index.
    void AddOther(const std::string& path) {
        if (otherSet.insert(path).second) {
            otherFileSystems.push_back(path);
        }
    }
};

// Opens a sub-folder found as entry, and makes sure it is still that entry and on the top
// folder's file system; an entry of another file system is recorded.
CFolderHandle OpenSubFolder(int dirFd, const std::string& name, const std::string& path,
                            const struct statx& entry, TreeWalk& walk) {
    CFolderHandle child(openat(dirFd, name.c_str(), kListFlags));
    if (!child.IsOpen()) {
        return child;
    }
    struct statx opened {};
    if (!StatHandle(child.Get(), opened)) {
        child.Reset();
        return child;
    }
    // The entry was examined by name and opened in a second step, and in between it may have been
    // swapped or mounted over. The tests are therefore repeated on the handle. Each refusal comes
    // back as a closed handle, so callers need to test only IsOpen.
    if (IsOtherFileSystem(opened, walk.top)) {
        walk.AddOther(path);
        child.Reset();
    } else if (!(IdentityOf(opened) == IdentityOf(entry))) {
        child.Reset();
    }
    return child;
}

// Finds every entry of another file system below the folder, entering none of them.
void FindOtherFileSystems(int dirFd, const std::string& relative, TreeWalk& walk, int depth) {
    std::vector<std::string> names;
    // Each level keeps its handle open while the levels below it are walked. The top counts as
    // depth 0, so a folder at depth 128 is still listed and one at 129 is not.
    if (depth > kMaxDepth || !ListNames(dirFd, names)) {
        return;
    }
    for (const std::string& name : names) {
        const std::string path = Join(relative, name);
        struct statx entry {};
        if (!StatEntry(dirFd, name.c_str(), entry)) {
            continue;
        }
        if (IsOtherFileSystem(entry, walk.top)) {
            walk.AddOther(path);
            continue;
        }
        if (S_ISDIR(entry.stx_mode)) {
            CFolderHandle child = OpenSubFolder(dirFd, name, path, entry, walk);
            if (child.IsOpen()) {
                FindOtherFileSystems(child.Get(), path, walk, depth + 1);
            }
        }
    }
}

// Removes what the folder holds, each entry relative to its folder's handle. kept counts the
// entries left in place because keep asked for it. 1 when nothing else stayed.
int RemoveContents(int dirFd, const std::string& relative, TreeWalk& walk, int depth, int& kept) {
    std::vector<std::string> names;
    if (depth > kMaxDepth || !ListNames(dirFd, names)) {
        return 0;
    }
    int complete = 1;
    for (const std::string& name : names) {
        const std::string path = Join(relative, name);
        // Entries found by the first pass are left untouched. They make the result 0, since their
        // parent folders cannot go either.
        if (walk.otherSet.count(path) != 0) {
            complete = 0;
            continue;
        }
        struct statx entry {};
        if (!StatEntry(dirFd, name.c_str(), entry)) {
            // An entry that vanished in the meantime is as good as removed; another error means it
            // may still be there.
            complete = errno == ENOENT ? complete : 0;
            continue;
        }
        // Reached when something was mounted after the first pass. DeleteFolderTree reports these
        // additions once the removal is over.
        if (IsOtherFileSystem(entry, walk.top)) {
            walk.AddOther(path);
            complete = 0;
            continue;
        }
        if (S_ISDIR(entry.stx_mode)) {
            CFolderHandle child = OpenSubFolder(dirFd, name, path, entry, walk);
            if (!child.IsOpen()) {
                complete = 0;
                continue;
            }
            // Counted apart from kept, so that this level can tell whether this very sub-folder
            // stays because of something kept.
            int childKept = 0;
            const int childComplete = RemoveContents(child.Get(), path, walk, depth + 1, childKept);
            child.Reset();
            kept += childKept;
            if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
                // A folder that holds something kept stays; any other failure counts.
                const bool notEmpty = errno == ENOTEMPTY || errno == EEXIST;
                // Example: "logs" holds just a kept "logs/a.db". The removal fails as not empty,
                // childKept is 1 and childComplete is 1, so complete stays as it was. With
                // childKept 0, something else must have been left or added, and the result becomes
                // 0.
                if (!(notEmpty && childKept > 0 && childComplete)) {
                    complete = 0;
                }
            }
            if (!childComplete) {
                complete = 0;
            }
            continue;
        }
        // Asked about entries that are not folders, by their path relative to the top folder. An
        // empty function keeps nothing.
        if (*walk.keep && (*walk.keep)(path)) {
            ++kept;
            continue;
        }
        // Links arrive here even when they point at a folder, as entries are examined without
        // following them: the link goes and its target stays.
        if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            complete = 0;
        }
    }
    return complete;
}

void FindDatabasesIn(int dirFd, const std::string& relative, const struct statx& top,
                     std::vector<std::string>& found, int depth) {
    std::vector<std::string> names;
    if (depth > kMaxDepth || !ListNames(dirFd, names)) {
        return;
    }
    for (const std::string& name : names) {
        const std::string path = Join(relative, name);
        struct statx entry {};
        // Passes over other file systems just as the removal does, so what is found there is not
        // offered as something about to be deleted.
        if (!StatEntry(dirFd, name.c_str(), entry) || IsOtherFileSystem(entry, top)) {
            continue;
        }
        if (S_ISDIR(entry.stx_mode)) {
            CFolderHandle child(openat(dirFd, name.c_str(), kListFlags));
            struct statx opened {};
            // Nothing is removed here, so the opened folder has to be on the right file system but
            // is not compared with the entry seen before.
            if (child.IsOpen() && StatHandle(child.Get(), opened) && !IsOtherFileSystem(opened, top)) {
                FindDatabasesIn(child.Get(), path, top, found, depth + 1);
            }
        } else if (S_ISREG(entry.stx_mode) && IsTradeDatabaseName(name)) {
            // The path has the same form as the one RemoveContents gives to keep, so the two can
            // be compared directly.
            found.push_back(path);
        }
    }
}

// Takes errno as an argument, so callers must pass it before another call can overwrite it. With
// O_NOFOLLOW and O_DIRECTORY a link can fail as ELOOP or ENOTDIR; a plain file in a folder's place
// gives ENOTDIR and so counts as changed too.
PathOpenResult ResultOfOpenError(int error) {
    if (error == ENOENT) {
        return kPathMissing;
    }
    if (error == ELOOP || error == ENOTDIR) {
        return kPathChanged;
    }
    return kPathFailed;
}

// The running remover's program file lies directly in the folder: the same file as the one
// running, not a copy and not a link to it.
bool HoldsRunningRemover(int folderFd, const std::string& folder) {
    UnInstallHooks& hooks = GetUnInstallHooks();
    std::string program;
    struct stat running {};
    // The hook can name another file as the running program; that file's identity then takes the
    // place of "/proc/self/exe".
    if (hooks.programFile) {
        program = hooks.programFile();
        if (program.empty() || stat(program.c_str(), &running) != 0) {
            return false;
        }
    } else {
        program = GetProgramFilePath().string();
        // This name leads to the running program itself, so a different file put at the program's
        // path later has another inode and fails the comparison at the end.
        if (program.empty() || stat("/proc/self/exe", &running) != 0) {
            return false;
        }
    }
    const std::filesystem::path file(program);
    // Compared as text, so folder must come in the spelling without a trailing slash that
    // CheckInstallFolder uses.
    if (WithoutTrailingSlash(file.parent_path().string()) != folder) {
        return false;
    }
    struct stat entry {};
    return fstatat(folderFd, file.filename().c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(entry.st_mode) && entry.st_dev == running.st_dev && entry.st_ino == running.st_ino;
}

} // namespace

// The other handle gives up its descriptor before this one closes its own, so each descriptor has
// one owner and is closed once.
CFolderHandle& CFolderHandle::operator=(CFolderHandle&& other) noexcept {
    if (this != &other) {
        Reset(other.Release());
    }
    return *this;
}

// The caller takes over the descriptor and has to close it; the destructor no longer will.
int CFolderHandle::Release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Takes ownership of fd. It must not be the descriptor already held, which would be closed and
// then kept.
void CFolderHandle::Reset(int fd) {
    if (m_fd >= 0) {
        close(m_fd);
    }
    m_fd = fd;
}

// Walks the components except the last, which is neither opened nor examined; that is left to the
// caller. For "/opt/app/bin" parent stands for "/opt/app" and name is "bin". On failure parent is
// closed and name is empty.
PathOpenResult OpenParentFolder(const std::string& path, CFolderHandle& parent, std::string& name) {
    parent.Reset();
    name.clear();
    if (path.empty() || path[0] != '/') {
        return kPathFailed;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        // Refused instead of resolved, because a step back up would make the walked folders differ
        // from those the text seems to name.
        if (part == "..") {
            return kPathChanged;
        }
        if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    // A path such as "/" or "/./" has no last name to hand out.
    if (parts.empty()) {
        return kPathFailed;
    }
    CFolderHandle current(open("/", kWalkFlags));
    if (!current.IsOpen()) {
        return kPathFailed;
    }
    // Stops before the last component. For "/opt" the loop does not run and the parent is "/".
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int fd = openat(current.Get(), parts[i].c_str(), kWalkFlags);
        if (fd < 0) {
            return ResultOfOpenError(errno);
        }
        // The next folder is opened relative to the current one first; only then may the current
        // one be closed.
        current.Reset(fd);
        // O_PATH with O_NOFOLLOW can open a link itself, so the type is confirmed on the handle as
        // well.
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
            return kPathChanged;
        }
    }
    parent = std::move(current);
    name = parts.back();
    return kPathOpened;
}

PathOpenResult OpenFolderNoFollow(const std::string& path, CFolderHandle& folder, FolderIdentity* identity) {
    folder.Reset();
    CFolderHandle parent;
    std::string name;
    const PathOpenResult result = OpenParentFolder(path, parent, name);
    if (result != kPathOpened) {
        return result;
    }
    // Unlike the folders on the way, this one is opened for listing and therefore needs read
    // permission.
    const int fd = openat(parent.Get(), name.c_str(), kListFlags);
    if (fd < 0) {
        return ResultOfOpenError(errno);
    }
    folder.Reset(fd);
    // Taken from the open handle, so the identity belongs to the folder the caller receives and
    // not to whatever has the name now.
    if (identity != nullptr) {
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            folder.Reset();
            return kPathFailed;
        }
        *identity = IdentityOf(info);
    }
    return kPathOpened;
}

// The tests go from the text of the path to the folder on disk, then to the protected places and
// last to the contents. The first that fails sets its reason and gives 0, with folder empty and
// identity untouched. On success folder holds the path as UTF-8 without a trailing slash.
int CheckInstallFolder(const std::wstring& location, std::string& folder, std::wstring& reason,
                       FolderIdentity* identity) {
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
    // Refused rather than tidied up, because the lists below are compared as text: "/opt/../etc/x"
    // would not be recognised as lying below "/etc".
    if (path.find("//") != std::string::npos || path.find("/./") != std::string::npos ||
        path.find("/../") != std::string::npos || path.ends_with("/.") || path.ends_with("/..")) {
        reason = L"安装目录不是规范路径";
        return 0;
    }
    // Counts slashes as levels: "/opt" has 1 and is refused, "/opt/app" has 2 and passes.
    size_t levels = 0;
    for (char c : path) {
        levels += c == '/' ? 1 : 0;
    }
    if (path == "/" || levels < 2) {
        reason = L"安装目录层级太浅";
        return 0;
    }
    // Opened one component at a time, so that no link anywhere along it is followed.
    CFolderHandle parent;
    std::string name;
    PathOpenResult opened = OpenParentFolder(path, parent, name);
    struct stat info {};
    if (opened == kPathOpened && fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        opened = ResultOfOpenError(errno);
    }
    // The walk covers just the parents, so a link as the last component has to be recognised here
    // to get the same reason as one along the way.
    if (opened == kPathOpened && S_ISLNK(info.st_mode)) {
        opened = kPathChanged;
    }
    if (opened == kPathMissing) {
        reason = L"安装目录不存在";
        return 0;
    }
    if (opened == kPathChanged) {
        reason = L"安装目录经过符号链接";
        return 0;
    }
    if (opened != kPathOpened || !S_ISDIR(info.st_mode)) {
        reason = L"安装目录不是文件夹";
        return 0;
    }
    // Identity and contents are both read through this one handle, so they describe the same
    // folder even if the name changes hands in between.
    CFolderHandle handle(openat(parent.Get(), name.c_str(), kListFlags));
    struct stat seen {};
    if (!handle.IsOpen() || fstat(handle.Get(), &seen) != 0) {
        reason = L"安装目录无法打开";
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
    // The arguments are turned round on purpose: the question is whether a protected folder lies
    // in the installation folder. "/home/u" is refused because "/home/u/Documents" is below it,
    // while "/home/u/apps/x" passes this test.
    for (const std::string& user : ProtectedUserFolders()) {
        if (IsAtOrBelow(user, path)) {
            reason = L"安装目录是用户目录或包含用户目录";
            return 0;
        }
    }
    if (IsInsideForeignHome(path)) {
        reason = L"安装目录位于用户的配置、数据或注册表目录中";
        return 0;
    }
    bool holdsProgram = false;
    for (const char* program : kConsolePrograms) {
        struct stat programInfo {};
        if (fstatat(handle.Get(), program, &programInfo, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(programInfo.st_mode)) {
            holdsProgram = true;
        }
    }
    if (!holdsProgram) {
        reason = L"安装目录中没有本软件的程序";
        return 0;
    }
    if (!HoldsRunningRemover(handle.Get(), path)) {
        reason = L"安装目录不是本卸载程序所在的目录";
        return 0;
    }
    folder = path;
    if (identity != nullptr) {
        *identity = IdentityOf(seen);
    }
    return 1;
}

// Gives 1 when the folder is gone, was not there, or stays just for what keep asked to keep.
// leftOver receives lines for two cases, a changed path and entries on another file system; other
// failures show only in the result.
int DeleteFolderTree(const std::string& folder, const std::function<bool(const std::string&)>& keep,
                     const FolderIdentity* expected, std::vector<std::wstring>* leftOver) {
    if (folder.empty() || folder[0] != '/') {
        return 0;
    }
    const std::string path = WithoutTrailingSlash(folder);
    if (path == "/") {
        return 0;
    }
    auto note = [leftOver](const std::wstring& line) {
        if (leftOver != nullptr) {
            leftOver->push_back(line);
        }
    };
    const std::wstring changed = Utf8ToWide(path) + L"(路径中有符号链接或目录已被更换,未删除)";
    CFolderHandle parent;
    std::string name;
    switch (OpenParentFolder(path, parent, name)) {
    case kPathOpened:
        break;
    case kPathMissing:
        return 1;
    case kPathChanged:
        note(changed);
        return 0;
    case kPathFailed:
        return 0;
    }
    struct stat info {};
    if (fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    if (!S_ISDIR(info.st_mode)) {
        // With an identity given, something that is not a folder cannot be the expected one, so
        // even a link is left in place.
        if (expected != nullptr) {
            note(changed);
            return 0;
        }
        // A link (or a file) where the folder should be: the link goes, its target stays.
        return unlinkat(parent.Get(), name.c_str(), 0) == 0 || errno == ENOENT ? 1 : 0;
    }
    CFolderHandle top(openat(parent.Get(), name.c_str(), kListFlags));
    if (!top.IsOpen()) {
        const PathOpenResult result = ResultOfOpenError(errno);
        if (result == kPathChanged) {
            note(changed);
        }
        return result == kPathMissing ? 1 : 0;
    }
    TreeWalk walk;
    walk.keep = &keep;
    if (!StatHandle(top.Get(), walk.top)) {
        return 0;
    }
    // Checked on the open handle. From here the contents are reached through it, so a later change
    // of the name cannot lead the removal to another folder.
    if (expected != nullptr && !(IdentityOf(walk.top) == *expected)) {
        note(changed);
        return 0;
    }
    // What lies on another file system is known, and reported, before anything goes.
    FindOtherFileSystems(top.Get(), std::string(), walk, 0);
    const std::wstring otherText = L"(位于另一个文件系统,未删除)";
    for (const std::string& other : walk.otherFileSystems) {
        note(Utf8ToWide(path + "/" + other) + otherText);
    }
    // Marks where the additions of the second pass begin. With 2 entries reported already and 1
    // found during the removal, the loop below starts at index 2 and notes just the new one.
    const size_t reported = walk.otherFileSystems.size();
    int kept = 0;
    int complete = RemoveContents(top.Get(), std::string(), walk, 0, kept);
    for (size_t i = reported; i < walk.otherFileSystems.size(); ++i) {
        note(Utf8ToWide(path + "/" + walk.otherFileSystems[i]) + otherText);
    }
    top.Reset();
    // The folder goes only while its name still stands for the folder that was emptied.
    struct stat now {};
    if (fstatat(parent.Get(), name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
        // The name is gone, so nothing is left to remove here and the result of emptying the
        // folder stands.
        return errno == ENOENT ? complete : 0;
    }
    if (!(IdentityOf(now) == IdentityOf(walk.top))) {
        note(changed);
        return 0;
    }
    if (unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR) != 0) {
        const bool notEmpty = errno == ENOTEMPTY || errno == EEXIST;
        // A folder that is not empty is a success only when something was kept and nothing failed.
        // With kept at 0, an entry must have appeared meanwhile, and that gives 0.
        return complete && notEmpty && kept > 0 ? 1 : 0;
    }
    return complete;
}

// 0 stands for a data folder that could not be opened or examined, so an empty list together with
// 0 does not mean that there are no databases.
int FindTradeDatabases(const std::string& dataFolder, std::vector<std::string>& relativePaths) {
    relativePaths.clear();
    CFolderHandle folder;
    switch (OpenFolderNoFollow(WithoutTrailingSlash(dataFolder), folder)) {
    case kPathOpened:
        break;
    case kPathMissing:
    case kPathChanged:
        // No data folder, or a link in its place: nothing of the user's to ask about.
        return 1;
    case kPathFailed:
        return 0;
    }
    struct statx top {};
    if (!StatHandle(folder.Get(), top)) {
        return 0;
    }
    FindDatabasesIn(folder.Get(), std::string(), top, relativePaths, 0);
    return 1;
}

int DeleteShortcutFile(const std::string& path) {
    CFolderHandle parent;
    std::string name;
    switch (OpenParentFolder(WithoutTrailingSlash(path), parent, name)) {
    case kPathOpened:
        break;
    case kPathMissing:
        return 1;
    // A missing parent means the shortcut cannot be there, but behind a link it may still exist,
    // so this is no success.
    case kPathChanged:
    case kPathFailed:
        return 0;
    }
    struct stat info {};
    if (fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    // A link is removed as an entry of its own, without touching its target; a folder or a device
    // by this name is left alone.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        return 0;
    }
    return unlinkat(parent.Get(), name.c_str(), 0) == 0 || errno == ENOENT ? 1 : 0;
}

int DeleteMenuFolder(const std::string& menuFolder, const std::string& shortcutName) {
    CFolderHandle parent;
    std::string name;
    switch (OpenParentFolder(WithoutTrailingSlash(menuFolder), parent, name)) {
    case kPathOpened:
        break;
    case kPathMissing:
        return 1;
    case kPathChanged:
    case kPathFailed:
        return 0;
    }
    struct stat info {};
    if (fstatat(parent.Get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? 1 : 0;
    }
    if (S_ISLNK(info.st_mode)) {
        // The link goes; what it points at is not the product's menu folder.
        return unlinkat(parent.Get(), name.c_str(), 0) == 0 || errno == ENOENT ? 1 : 0;
    }
    if (!S_ISDIR(info.st_mode)) {
        return 0;
    }
    CFolderHandle menu(openat(parent.Get(), name.c_str(), kListFlags));
    if (!menu.IsOpen()) {
        return 0;
    }
    // Stays 1 when no shortcut is found. The value speaks for the shortcut alone: a menu folder
    // that remains because of other files does not turn it into 0.
    int removed = 1;
    struct stat shortcut {};
    if (fstatat(menu.Get(), shortcutName.c_str(), &shortcut, AT_SYMLINK_NOFOLLOW) == 0) {
        removed = (S_ISREG(shortcut.st_mode) || S_ISLNK(shortcut.st_mode)) &&
                          (unlinkat(menu.Get(), shortcutName.c_str(), 0) == 0 || errno == ENOENT)
                      ? 1
                      : 0;
    }
    menu.Reset();
    // Removed only when empty: files of the user's keep it.
    unlinkat(parent.Get(), name.c_str(), AT_REMOVEDIR);
    return removed;
}

// Supports the current user's folder; for all users it gives 0 and leaves path as it was.
int GetProgramsFolderPath(int allUsers, std::wstring& path) {
    if (allUsers != 0) {
        return 0;
    }
    path = Utf8ToWide(WithoutTrailingSlash(GetApplicationsFolder().string()) + "/");
    // An unknown folder is empty text, which the added slash turns into "/" with size 1, so it is
    // reported as 0.
    return path.size() > 1 ? 1 : 0;
}

// Follows the same rules as GetProgramsFolderPath, including the slash at the end and the size
// test.
int GetStartupFolderPath(int allUsers, std::wstring& path) {
    if (allUsers != 0) {
        return 0;
    }
    path = Utf8ToWide(WithoutTrailingSlash(GetAutostartFolder().string()) + "/");
    return path.size() > 1 ? 1 : 0;
}
