#pragma once

#include <filesystem>
#include <string>

// The user's folders of the XDG base-directory and user-dirs conventions, and the program's own
// file, standing in for the shell's special folders and the module path. Nothing here creates a
// folder; callers create what they need.

// $HOME, else the password database's home folder.
std::filesystem::path GetHomeFolder();
// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path GetConfigFolder();
// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path GetDataHomeFolder();
// The console's data root: GetDataHomeFolder() + "/BrisqPayData".
std::filesystem::path GetDataRootFolder();
// XDG_DESKTOP_DIR of the user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs), else ~/Desktop.
std::filesystem::path GetDesktopFolderPath();
// One entry of the user-dirs file (e.g. "XDG_DOWNLOAD_DIR"); empty when the file does not name it.
std::filesystem::path GetUserDirFolder(const std::string& name);
// The applications menu folder: GetDataHomeFolder() + "/applications".
std::filesystem::path GetApplicationsFolder();
// The autostart folder: GetConfigFolder() + "/autostart".
std::filesystem::path GetAutostartFolder();

// The running program's file (/proc/self/exe); empty when it cannot be read.
std::filesystem::path GetProgramFilePath();
