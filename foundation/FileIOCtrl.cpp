/*
 * Maps Windows-style open, read, seek and close calls onto a POSIX file descriptor. Open
 * translates access rights and disposition into open flags, Read and Seek then share the
 * descriptor's file position, and Close ends the session and drops the pool. A negative descriptor
 * marks the closed state, in which Read and Seek fail.
 */
#include "foundation/FileIOCtrl.h"

#include "foundation/FixMemoryPoolCtrl.h"
#include "foundation/TextHelpers.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

CFileIOCtrl::CFileIOCtrl() = default;

CFileIOCtrl::~CFileIOCtrl() {
    if (m_fd >= 0) {
        close(m_fd);
    }
}

int CFileIOCtrl::Open(std::wstring path, DWORD desiredAccess, DWORD creationDisposition, int synchronous) {
    Close();
    std::string narrow = WideToUtf8(path);
    if (narrow.empty()) {
        return 0;
    }
    bool read = (desiredAccess & GENERIC_READ) != 0;
    bool write = (desiredAccess & GENERIC_WRITE) != 0;
    // Without either right the file is opened for reading.
    int flags = O_CLOEXEC | ((read && write) ? O_RDWR : (write ? O_WRONLY : O_RDONLY));
    switch (creationDisposition) {
    case CREATE_NEW:
        // O_EXCL makes the open fail when the file already exists.
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        flags |= O_TRUNC;
        break;
    default:
        // Nothing has been opened yet, so the object simply stays closed.
        return 0;
    }
    m_fd = open(narrow.c_str(), flags, 0666);
    if (m_fd < 0) {
        return 0;
    }
    m_synchronous = synchronous == 1 ? 1 : 0;
    if (!m_synchronous) {
        m_pool = std::make_unique<CFixMemoryPoolCtrl>();
        m_pool->Init(32, 16, 30.0f);
    }
    return 1;
}

int CFileIOCtrl::Read(void* buffer, DWORD& bytesRead) {
    bytesRead = 0;
    if (m_fd < 0 || buffer == nullptr) {
        return 0;
    }
    auto* bytes = static_cast<char*>(buffer);
    // read may return fewer bytes than asked, so the loop goes on until the block is full or the
    // file ends. A 12 MiB file gives 5, 5 and 2 MiB, then 0. A signal that interrupts the call
    // only causes another try.
    while (bytesRead < kBlockSize) {
        ssize_t n = read(m_fd, bytes + bytesRead, kBlockSize - bytesRead);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        if (n == 0) {
            break;
        }
        bytesRead += static_cast<DWORD>(n);
    }
    return 1;
}

DWORD CFileIOCtrl::Seek(int offset) {
    if (m_fd < 0 || offset < 0) {
        return INVALID_SET_FILE_POINTER;
    }
    off_t position = lseek(m_fd, offset, SEEK_SET);
    // An int offset stays below 2 GiB, so a valid position cannot be mistaken for
    // INVALID_SET_FILE_POINTER.
    return position < 0 ? INVALID_SET_FILE_POINTER : static_cast<DWORD>(position);
}

int CFileIOCtrl::Close() {
    // May be called repeatedly: the descriptor is reset to -1 and the pool pointer to null, so a
    // second call finds nothing to do. fsync has to come before close, while the descriptor is
    // still valid.
    if (m_fd >= 0) {
        fsync(m_fd);
        close(m_fd);
        m_fd = -1;
    }
    if (m_pool) {
        m_pool->Release();
        m_pool.reset();
    }
    return 1;
}
