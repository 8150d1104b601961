/*
 * Path splitting works on the wide text alone and never looks at the disk, while the folder and
 * file operations convert the path to UTF-8 and act through POSIX calls and std::filesystem.
 */
#include "foundation/PathHelpers.h"

#include "foundation/TextHelpers.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

int CreateDirectoryTree(std::wstring path) {
    std::string narrow = WideToUtf8(path);
    // Every prefix from the first two components on, as the folders of the path go.
    size_t start = (!narrow.empty() && narrow[0] == '/') ? 1 : 0;
    size_t position = narrow.find('/', start);
    while (true) {
        // For /a/b/c this yields /a, /a/b and then, with position at npos, the whole path. Parents
        // have to come first because mkdir makes one level only.
        std::string prefix = narrow.substr(0, position);
        if (!prefix.empty() && prefix != "/") {
            mkdir(prefix.c_str(), 0777);
        }
        if (position == std::string::npos) {
            break;
        }
        position = narrow.find('/', position + 1);
    }
    return 1;
}

int IsFileExist(std::wstring path) {
    std::string narrow = WideToUtf8(path);
    return (!narrow.empty() && access(narrow.c_str(), F_OK) == 0) ? 1 : 0;
}

int CopyFileTo(std::wstring source, std::wstring target, int failIfExists) {
    std::string from = WideToUtf8(source);
    std::string to = WideToUtf8(target);
    if (from.empty() || to.empty()) {
        return 0;
    }
    std::error_code ec;
    if (!fs::is_regular_file(from, ec) || fs::is_directory(to, ec)) {
        return 0;
    }
    // symlink_status does not follow links, so a link that points nowhere still counts as an
    // existing target.
    if (failIfExists != 0 && fs::exists(fs::symlink_status(to, ec))) {
        return 0;
    }
    // The temporary file lies in the target's folder because link and rename work only within one
    // file system. The process id keeps the names of two processes apart.
    std::string temp = to + ".copy-" + std::to_string(getpid());
    if (!fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec)) {
        fs::remove(temp, ec);
        return 0;
    }
    if (failIfExists != 0) {
        // link() refuses an existing target, so a file made meanwhile is not replaced.
        int ok = link(temp.c_str(), to.c_str()) == 0 ? 1 : 0;
        // After a successful link the file has two names, so the temporary one is removed in both
        // cases.
        unlink(temp.c_str());
        return ok;
    }
    if (rename(temp.c_str(), to.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

std::wstring GetFileNameFromPath(std::wstring path, wchar_t separator) {
    size_t last = path.rfind(separator);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring GetFolderFromPath(std::wstring path, wchar_t separator) {
    size_t last = path.rfind(separator);
    return last == std::wstring::npos ? std::wstring() : path.substr(0, last + 1);
}

// The dot is searched in the file name only, so a folder such as conf.d adds no extension. For
// a.tar.gz the result is gz.
std::wstring GetFileExtension(std::wstring path, wchar_t separator) {
    std::wstring name = GetFileNameFromPath(path, separator);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

// Cuts at the same dot as GetFileExtension: a.tar.gz gives a.tar, and .profile gives an empty
// title.
std::wstring GetFileTitleFromPath(std::wstring path, wchar_t separator) {
    std::wstring name = GetFileNameFromPath(path, separator);
    size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}
