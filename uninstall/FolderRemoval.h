#pragma once

#include <functional>
#include <string>
#include <vector>

// The remover's folder work: the checks an installation folder must pass before anything in it
// is touched, and a tree removal that never follows a symbolic link. Paths are UTF-8.

// The longest installation folder the uninstall entry may hold, in characters.
constexpr size_t kMaxInstallPathChars = 259;

// Checks the installation folder of the uninstall entry. It must be an absolute path of at most
// 259 characters, free of control characters, quotes and the characters command lines give a
// meaning to; in canonical form (no ".", "..", "//" and no symbolic link anywhere along it);
// an existing folder at least two levels deep; neither the home folder, an XDG base folder, the
// data, menu, autostart, desktop or key-store folder, nor any folder above one of these; not a
// system folder; and it must hold the console program "BrisqPayClient" as a regular file. One
// trailing "/" is accepted. 1 and the folder without its trailing "/", or 0 and the reason.
int CheckInstallFolder(const std::wstring& location, std::string& folder, std::wstring& reason);

// Removes the folder and everything below it without following symbolic links: a link is
// removed as a link, whatever it points at. Entries for which keep(relative path) is true stay,
// and so do the folders holding them. 1 when the folder is gone (or all but what was kept), 0
// when something could not be removed; a missing folder gives 1.
int DeleteFolderTree(const std::string& folder, const std::function<bool(const std::string&)>& keep = {});

// The console's trade databases ("BrisqPayDataBaseR*.db" and their journal files) below the data
// folder, as paths relative to it, found without following links.
int FindTradeDatabases(const std::string& dataFolder, std::vector<std::string>& relativePaths);

// Removes one shortcut file (a regular file, or a link as a link); a missing file is no error.
// 1 when it is gone.
int DeleteShortcutFile(const std::string& path);

// The applications menu folder and the autostart folder of the current user, with "/" appended.
// There are no folders of all users here: allUsers 1 gives 0.
int GetProgramsFolderPath(int allUsers, std::wstring& path);
int GetStartupFolderPath(int allUsers, std::wstring& path);
