#pragma once

#include <cstddef>
#include <cstdint>

// Helpers that are safe inside a signal handler: no allocation, no locks, no stdio, only
// async-signal-safe system calls. The crash handler formats and writes its files with them.

// A text in a fixed buffer; what does not fit is cut off.
class CSafeBuffer {
public:
    CSafeBuffer(char* storage, size_t capacity);

    void Clear();
    void Append(const char* text);
    void Append(const char* text, size_t length);
    void AppendChar(char c);
    // Hexadecimal with at least minDigits digits.
    void AppendHex(uint64_t value, int upperCase, int minDigits);
    void AppendDecimal(int64_t value, int minDigits);

    const char* Text() const { return m_storage; }
    size_t Length() const { return m_length; }

private:
    char* m_storage;
    size_t m_capacity;
    size_t m_length = 0;
};

// The local calendar time of now, from the clock and the offset from UTC taken beforehand.
struct SafeLocalTime {
    int year, month, day, hour, minute, second, millisecond;
};
void GetSafeLocalTime(long utcOffsetSeconds, SafeLocalTime& out);
// The offset from UTC of the local time now (not signal-safe: call it beforehand).
long SafeLocalUtcOffset();

// One MD5 (RFC 1321) step: folds a 64-byte block into the state A..D. The foundation's MD5 is built
// on it too; it clears its copy of the block's words before it returns.
void SafeMd5Block(uint32_t state[4], const unsigned char block[64]);
// The 32 upper-case hexadecimal characters of the MD5 of the bytes, and a terminating zero.
void SafeMd5Hex(const void* data, size_t length, char out[33]);

// The mapped file that holds the address (/proc/self/maps): its path and the start of its first
// mapping. 0 with an empty path when the address lies in no mapped file.
int SafeFindModule(uintptr_t address, char* path, size_t pathSize, uintptr_t& base);

// Writes all bytes, resuming after interruptions; 0 on an error.
int SafeWriteAll(int fd, const void* data, size_t length);
// Writes UTF-8 text as UTF-16LE (characters beyond the first plane as surrogate pairs).
int SafeWriteUtf16LE(int fd, const char* utf8, size_t length);
// Copies a whole file (such as /proc/self/maps) to the descriptor.
int SafeCopyFile(const char* path, int fd);
// Ends the process with the signal's default action (so the parent sees the signal), or with
// exit code 128 + signal when that action does not end it.
[[noreturn]] void SafeEndWithSignal(int signalNumber);
