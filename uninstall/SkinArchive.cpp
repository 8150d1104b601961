/*
 * Serves a ZIP archive to minizip from a string in memory, through a set of file callbacks in
 * place of real files. Open keeps a copy of the bytes and proves that minizip can read them;
 * ReadEntry then opens a fresh handle on that copy for its one lookup and closes it again. No read
 * position is therefore carried from one call to the next.
 */
#include "uninstall/SkinArchive.h"

#include <cstring>

#include <minizip/unzip.h>

namespace {

// One open handle's read position over bytes it does not own; created in OpenMemory and deleted in
// CloseMemory.
struct MemoryStream {
    const std::string* bytes = nullptr;
    uint64_t position = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void* /*name*/, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    auto* stream = new MemoryStream;
    stream->bytes = static_cast<const std::string*>(opaque);
    return stream;
}

// Returns fewer bytes than asked near the end: with 10 bytes in all, position 8 and size 4 it
// copies 2, and the next call returns 0.
uLong ZCALLBACK ReadMemory(voidpf /*opaque*/, voidpf handle, void* buffer, uLong size) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const uint64_t total = stream->bytes->size();
    if (stream->position >= total) {
        return 0;
    }
    uint64_t count = total - stream->position;
    if (count > size) {
        count = size;
    }
    std::memcpy(buffer, stream->bytes->data() + stream->position, count);
    stream->position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf /*opaque*/, voidpf handle) {
    return static_cast<MemoryStream*>(handle)->position;
}

long ZCALLBACK SeekMemory(voidpf /*opaque*/, voidpf handle, ZPOS64_T offset, int origin) {
    auto* stream = static_cast<MemoryStream*>(handle);
    const uint64_t total = stream->bytes->size();
    uint64_t base = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        base = 0;
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        base = stream->position;
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        base = total;
        break;
    default:
        return -1;
    }
    // Testing the offset first keeps total - offset from wrapping. With total 100, base 60 and
    // offset 50, 60 > 50 refuses the move; landing exactly on the end is allowed.
    if (offset > total || base > total - offset) {
        return -1;
    }
    stream->position = base + offset;
    return 0;
}

int ZCALLBACK CloseMemory(voidpf /*opaque*/, voidpf handle) {
    delete static_cast<MemoryStream*>(handle);
    return 0;
}

int ZCALLBACK ErrorMemory(voidpf, voidpf) {
    return 0;
}

unzFile OpenArchive(const std::string& bytes) {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = OpenMemory;
    functions.zread_file = ReadMemory;
    functions.zwrite_file = WriteMemory;
    functions.ztell64_file = TellMemory;
    functions.zseek64_file = SeekMemory;
    functions.zclose_file = CloseMemory;
    functions.zerror_file = ErrorMemory;
    // The cast only fits the untyped field; OpenMemory turns it back into a const string. The
    // string must outlive the returned handle.
    functions.opaque = const_cast<std::string*>(&bytes);
    return unzOpen2_64("memory", &functions);
}

} // namespace

// An earlier archive is given up even when the new bytes are refused.
int CSkinArchive::Open(const std::string& bytes) {
    m_open = 0;
    m_bytes = bytes;
    unzFile archive = OpenArchive(m_bytes);
    if (archive == nullptr) {
        m_bytes.clear();
        return 0;
    }
    unzClose(archive);
    m_open = 1;
    return 1;
}

int CSkinArchive::ReadEntry(const std::string& name, std::string& bytes) const {
    bytes.clear();
    if (!m_open || name.empty()) {
        return 0;
    }
    unzFile archive = OpenArchive(m_bytes);
    if (archive == nullptr) {
        return 0;
    }
    int ok = 0;
    // 1: names compare with letter case, as the layout writes them.
    if (unzLocateFile(archive, name.c_str(), 1) == UNZ_OK) {
        unz_file_info64 info{};
        // The declared size is held to the cap before it is used to reserve memory; an entry of
        // exactly 16 MiB still passes.
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size <= kMaxEntrySize && unzOpenCurrentFile(archive) == UNZ_OK) {
            std::string data;
            data.reserve(static_cast<size_t>(info.uncompressed_size));
            char buffer[16384];
            int got = 0;
            bool tooLarge = false;
            while ((got = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
                // Counts what was really inflated, so the cap holds even if the declared size is
                // too small.
                if (data.size() + static_cast<size_t>(got) > kMaxEntrySize) {
                    tooLarge = true;
                    break;
                }
                data.append(buffer, static_cast<size_t>(got));
            }
            // unzCloseCurrentFile checks the CRC once the whole entry was read.
            const int closed = unzCloseCurrentFile(archive);
            // got is 0 at the end of the entry and negative on an error. The caller's string stays
            // empty unless every check passes.
            if (!tooLarge && got == 0 && closed == UNZ_OK && data.size() == info.uncompressed_size) {
                bytes.swap(data);
                ok = 1;
            }
        }
    }
    unzClose(archive);
    return ok;
}
