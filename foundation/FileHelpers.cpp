/*
 * Offers stateless file helpers that open a stream, do one job and close it again, plus a
 * generator of random GUID texts. Paths go to UTF-8 first, and an empty result counts as a
 * failure. Output parameters are written only on success.
 */
#include "foundation/FileHelpers.h"

#include "foundation/TextHelpers.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <openssl/rand.h>
#include <unistd.h>

namespace {

// A stream closed when it goes.
struct FileCloser {
    void operator()(FILE* file) const {
        if (file != nullptr) {
            fclose(file);
        }
    }
};
using FileHandle = std::unique_ptr<FILE, FileCloser>;

FileHandle OpenFile(const std::wstring& path, const char* mode) {
    std::string narrow = WideToUtf8(path);
    return FileHandle(narrow.empty() ? nullptr : fopen(narrow.c_str(), mode));
}

// Finds the length by seeking to the end, then rewinds so that ReadWholeFile starts at the first
// byte. A negative result means failure.
long MeasureFile(FILE* file) {
    if (fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    long length = ftell(file);
    rewind(file);
    return length;
}

} // namespace

int IsPathExist(std::wstring path) {
    std::string narrow = WideToUtf8(path);
    return (!narrow.empty() && access(narrow.c_str(), F_OK) == 0) ? 1 : 0;
}

int GetFileLength(std::wstring path, int& length) {
    FileHandle file = OpenFile(path, "re");
    if (!file) {
        return 0;
    }
    long measured = MeasureFile(file.get());
    if (measured < 0 || measured > INT_MAX) {
        return 0;
    }
    length = static_cast<int>(measured);
    return 1;
}

int WriteWholeFile(std::wstring path, const void* bytes, int length) {
    if (length < 0 || (bytes == nullptr && length > 0)) {
        return 0;
    }
    FileHandle file = OpenFile(path, "wbe");
    if (!file) {
        return 0;
    }
    size_t count = static_cast<size_t>(length);
    bool ok = count == 0 || fwrite(bytes, 1, count, file.get()) == count;
    // Closed by hand because buffered bytes may reach the file only now, so a full disk can first
    // show up here. release() keeps the handle from closing the stream twice, and fclose stands
    // first so that it runs even after a short write.
    return (fclose(file.release()) == 0 && ok) ? 1 : 0;
}

int ReadWholeFile(std::wstring path, unsigned char*& buffer, int& size) {
    FileHandle file = OpenFile(path, "rbe");
    if (!file) {
        return 0;
    }
    long measured = MeasureFile(file.get());
    if (measured < 0 || measured > INT_MAX) {
        return 0;
    }
    size_t count = static_cast<size_t>(measured);
    // malloc(0) may return null, which would look like lack of memory, so an empty file gets one
    // byte.
    auto* bytes = static_cast<unsigned char*>(malloc(count == 0 ? 1 : count));
    if (bytes == nullptr) {
        return 0;
    }
    if (fread(bytes, 1, count, file.get()) != count) {
        free(bytes);
        return 0;
    }
    buffer = bytes;
    size = static_cast<int>(count);
    return 1;
}

int CreateGuidText(std::wstring& text, int keepDashes) {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof(bytes)) != 1) {
        return 0;
    }
    // Only the high bits are replaced: 0xA7 becomes 0x47 here, and 0xF3 becomes 0xB3 in byte 8.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    static const wchar_t hex[] = L"0123456789ABCDEF";
    std::wstring guid;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits.
        if (keepDashes != 0 && (i == 4 || i == 6 || i == 8 || i == 10)) {
            guid += L'-';
        }
        guid += hex[bytes[i] >> 4];
        guid += hex[bytes[i] & 15];
    }
    text = guid;
    return 1;
}
