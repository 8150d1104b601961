/*
 * Reads one setting of an INI file through a descriptor that is checked before use.
 * OpenUnInstallConfig has to come before GetAccessChannel, which gives empty text while no profile
 * is held. Close drops profile and descriptor and may be called repeatedly; opening again starts
 * with it.
 */
#include "uninstall/ApplicationConfigFile.h"

#include "foundation/TextHelpers.h"
#include "uninstall/FolderRemoval.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CApplicationConfigFile::~CApplicationConfigFile() {
    Close();
}

int CApplicationConfigFile::OpenUnInstallConfig(const std::wstring& folder) {
    Close();
    m_path = folder + L"Config.ini";
    CFolderHandle dir;
    if (OpenFolderNoFollow(WideToUtf8(folder), dir) != kPathOpened) {
        return 0;
    }
    // Never through a link, never blocking on something that is not a file.
    int fd = openat(dir.Get(), "Config.ini", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_EXCL makes the creation fail when something has taken the name since the first attempt, so
    // an entry put there meanwhile is not used.
    if (fd < 0 && errno == ENOENT) {
        fd = openat(dir.Get(), "Config.ini", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        return 0;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return 0;
    }
    m_fd = fd;
    m_file = std::make_unique<CPrivateProfileCtrl>();
    m_file->Init();
    // The handle's own name: whatever the path names meanwhile, this file is read.
    return m_file->Open(L"/proc/self/fd/" + std::to_wstring(fd));
}

int CApplicationConfigFile::GetAccessChannel(std::wstring& channel) {
    channel.clear();
    if (m_file) {
        m_file->ReadString(L"Config", L"AccessChannel", channel);
    }
    return 1;
}

int CApplicationConfigFile::Close() {
    if (m_file) {
        // The profile goes before the descriptor, because the name it was opened by exists only
        // while that descriptor is open.
        m_file->Close();
        m_file->Uninit();
        m_file.reset();
    }
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
    }
    return 1;
}
