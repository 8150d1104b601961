/*
 * Finds paths, user folders and the machine's word size. The folder functions pick a path and
 * share FolderText, which creates and checks it; GetSystemVersionInfo gets its bits from
 * GetOSBits.
 */
#include "foundation/SystemEnvironment.h"

#include "foundation/PathHelpers.h"
#include "foundation/TextHelpers.h"
#include "platform/SpecialFolders.h"

#include <filesystem>
#include <system_error>

#include <dlfcn.h>
#include <sys/utsname.h>

namespace fs = std::filesystem;

namespace {

int FolderText(const fs::path& path, std::wstring& folder) {
    std::error_code ec;
    if (path.empty()) {
        return 0;
    }
    fs::create_directories(path, ec);
    // This test decides, not the error of create_directories: a folder that already exists passes
    // and a plain file fails. folder is written only on success.
    if (!fs::is_directory(path, ec)) {
        return 0;
    }
    std::wstring text = Utf8ToWide(path.string());
    if (text.empty()) {
        return 0;
    }
    if (text.back() != L'/') {
        text += L'/';
    }
    folder = text;
    return 1;
}

} // namespace

int GetModulePath(HMODULE module, std::wstring& folder, std::wstring& fileName) {
    std::string path;
    Dl_info info{};
    // An address that dladdr cannot place, or a module name that is not an absolute path, falls
    // back to the program's own path.
    if (module != nullptr && dladdr(module, &info) != 0 && info.dli_fname != nullptr &&
        info.dli_fname[0] == '/') {
        path = info.dli_fname;
    } else {
        path = GetProgramFilePath().string();
    }
    std::wstring wide = Utf8ToWide(path);
    folder = GetFolderFromPath(wide, L'/');
    fileName = GetFileNameFromPath(wide, L'/');
    return 1;
}

int AllowDragDropMessages() {
    return 1;
}

int GetOSBits(int& bits) {
    utsname name{};
    if (uname(&name) == 0) {
        std::string machine = name.machine;
        // uname describes the system, not this process: "x86_64" and "aarch64" give 64, "i686"
        // gives 32.
        bits = machine.find("64") != std::string::npos ? 64 : 32;
    } else {
        bits = static_cast<int>(sizeof(void*) * 8);
    }
    return 1;
}

void GetSystemVersionInfo(SystemVersionInfo& info) {
    info.osKind = 12;
    info.productKind = 2;
    GetOSBits(info.bits);
}

int GetDesktopFolder(int allUsers, std::wstring& folder) {
    if (allUsers != 0) {
        return 0;
    }
    return FolderText(GetDesktopFolderPath(), folder);
}

int GetAppDataFolder(std::wstring& folder, int roaming) {
    return FolderText(roaming == 1 ? GetConfigFolder() : GetDataHomeFolder(), folder);
}
