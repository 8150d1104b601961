#pragma once

#include "foundation/WinTypes.h"

#include <memory>
#include <string>

// Access rights and creation dispositions of CFileIOCtrl::Open, as the original platform numbers them.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

class CFixMemoryPoolCtrl;

// A file handle read in blocks of 5 MiB; the multipart upload reads its parts with it. Belongs to
// one owner, who calls Close when done.
class CFileIOCtrl {
public:
    static constexpr DWORD kBlockSize = 5242880;

    CFileIOCtrl();
    // Releases the handle without flushing when the owner did not close it.
    virtual ~CFileIOCtrl();
    CFileIOCtrl(const CFileIOCtrl&) = delete;
    CFileIOCtrl& operator=(const CFileIOCtrl&) = delete;

    // synchronous 0 asks for an overlapped handle, which also gets a pool of 32-byte blocks (16 per
    // chunk, 30 % growth); reads stay blocking here. 1 when opened.
    int Open(std::wstring path, DWORD desiredAccess, DWORD creationDisposition, int synchronous);
    // Reads up to 5 MiB at the current position into buffer (which must hold that many bytes);
    // bytesRead says how many came, 0 at the end. 1 unless the read failed.
    int Read(void* buffer, DWORD& bytesRead);
    // Moves to offset bytes from the start; the new position, or INVALID_SET_FILE_POINTER.
    DWORD Seek(int offset);
    // Flushes and closes; 1.
    int Close();

private:
    int m_fd = -1;
    int m_synchronous = 1;
    std::unique_ptr<CFixMemoryPoolCtrl> m_pool;
};
