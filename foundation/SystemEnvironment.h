#pragma once

#include <string>

// What the program learns about the machine and itself: the system version and word size, the
// user's folders and the program's own path. Folders end with "/".

// A module of the process: null for the program itself, otherwise any address inside the module.
using HMODULE = void*;

struct SystemVersionInfo {
    int osKind;      // 0 unknown .. 12 (the newest kind; what this platform reports)
    int productKind; // 2 workstation, 3 server
    int bits;        // 32 or 64
};

// The program's (or module's) full path split after its last "/": folder with the "/", file name.
int GetModulePath(HMODULE module, std::wstring& folder, std::wstring& fileName);
// Nothing to allow on this platform. 1.
int AllowDragDropMessages();
// The word size of the system. 1.
int GetOSBits(int& bits);
// This platform is reported as the newest kind (12), a workstation, with the system's word size.
void GetSystemVersionInfo(SystemVersionInfo& info);
// The user's desktop folder, created when missing, with "/" appended; 1 on success. There is no
// desktop shared by all users here, so allUsers 1 gives 0.
int GetDesktopFolder(int allUsers, std::wstring& folder);
// roaming 1: the configuration folder ($XDG_CONFIG_HOME); else the local data folder
// ($XDG_DATA_HOME). Created when missing, with "/" appended; 1 on success.
int GetAppDataFolder(std::wstring& folder, int roaming);
