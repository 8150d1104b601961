#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The remover's folder work: the checks an installation folder must pass before anything in it
// is touched, and removals that go through folder handles only. Every path is opened one
// component at a time from "/" without following a symbolic link, every entry is removed
// relative to the handle of the folder that holds it, and nothing on another file system (a
// mount point inside a folder) is entered or removed. Paths are UTF-8.

// The longest installation folder the uninstall entry may hold, in characters.
constexpr size_t kMaxInstallPathChars = 259;

// Which folder a check saw: its device and inode.
struct FolderIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

// A folder handle that closes itself.
class CFolderHandle {
public:
    CFolderHandle() = default;
    explicit CFolderHandle(int fd) : m_fd(fd) {}
    ~CFolderHandle() { Reset(); }
    CFolderHandle(const CFolderHandle&) = delete;
    CFolderHandle& operator=(const CFolderHandle&) = delete;
    CFolderHandle(CFolderHandle&& other) noexcept : m_fd(other.Release()) {}
    CFolderHandle& operator=(CFolderHandle&& other) noexcept;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release();
    void Reset(int fd = -1);

private:
    int m_fd = -1;
};

// How opening a path by handles ended.
enum PathOpenResult {
    kPathOpened = 0,
    // The path (or a folder along it) does not exist.
    kPathMissing = 1,
    // A component is a symbolic link, not a folder, or "..": nothing behind it is touched.
    kPathChanged = 2,
    // Not absolute, "/" itself, or a folder could not be opened.
    kPathFailed = 3,
};

// Opens the folder that holds the last component of an absolute path, each folder from "/" on
// with O_NOFOLLOW, and gives the last component's name. The last component itself is not looked
// at.
PathOpenResult OpenParentFolder(const std::string& path, CFolderHandle& parent, std::string& name);

// Opens the folder at an absolute path for reading its entries, no component (the last
// included) being a link; identity receives what was opened.
PathOpenResult OpenFolderNoFollow(const std::string& path, CFolderHandle& folder,
                                  FolderIdentity* identity = nullptr);

// Checks the installation folder of the uninstall entry. It must be an absolute path of at most
// 259 characters, free of control characters, quotes and the characters command lines give a
// meaning to; in canonical form (no ".", "..", "//" and no symbolic link anywhere along it);
// an existing folder at least two levels deep; neither the home folder, an XDG base folder, an
// XDG user folder (desktop, documents, downloads, music, pictures, videos, templates, public
// share), the data, menu, autostart or key-store folder, nor any folder above one of these; not
// inside the key store, nor inside the configuration or data home unless it is a folder of the
// product's own there (its name starts with "BrisqPay"; the data folder is not one); not a system
// folder; it must hold the console program "BrisqPayClient" as a regular file, and the running
// remover's own program file must lie directly in it. One trailing "/" is accepted. 1, the folder
// without its trailing "/" and, when asked, the identity of the folder that passed; or 0 and the
// reason.
int CheckInstallFolder(const std::wstring& location, std::string& folder, std::wstring& reason,
                       FolderIdentity* identity = nullptr);

// Removes the folder and everything below it through folder handles. A link is removed as a
// link, whatever it points at; a link or file in place of the folder itself goes the same way,
// unless expected is given: then the folder must be the one expected (same device and inode,
// reached without a link), else nothing is removed. Entries on another file system than the
// folder's (mount points, and files mounted over an entry) are found before anything is removed
// and are left with the folders that hold them. Entries for which keep(relative path) is true
// stay, and so do the folders holding them. 1 when the folder is gone (or all but what was kept);
// 0 when something stayed, and leftOver (when given) receives a line for each mount point left
// and for a changed path; a missing folder gives 1.
int DeleteFolderTree(const std::string& folder, const std::function<bool(const std::string&)>& keep = {},
                     const FolderIdentity* expected = nullptr, std::vector<std::wstring>* leftOver = nullptr);

// The console's trade databases ("BrisqPayDataBaseR*.db" and their journal files) below the data
// folder, as paths relative to it, found through handles without following links or entering
// another file system.
int FindTradeDatabases(const std::string& dataFolder, std::vector<std::string>& relativePaths);

// Removes one shortcut file (a regular file, or a link as a link), reached through handles; a
// missing file or folder is no error. 1 when it is gone; 0 when it stays (a link or a file that
// is not a folder along the path, or it could not be removed).
int DeleteShortcutFile(const std::string& path);

// Removes the shortcut in the product's menu folder and then the folder when it is empty. A link
// in place of the menu folder is removed as a link; its target is not looked at. 1 when neither
// the shortcut nor a link is left there (other files of the user's keep the folder, and that is
// no failure).
int DeleteMenuFolder(const std::string& menuFolder, const std::string& shortcutName);

// The applications menu folder and the autostart folder of the current user, with "/" appended.
// There are no folders of all users here: allUsers 1 gives 0.
int GetProgramsFolderPath(int allUsers, std::wstring& path);
int GetStartupFolderPath(int allUsers, std::wstring& path);
