/*
 * Formats text, time and digests, finds mapped modules and writes files using only stack or caller
 * memory, so a damaged heap is not touched. CSafeBuffer builds text in the caller's storage, and
 * the functions that take a descriptor send their bytes through SafeWriteAll. SafeLocalUtcOffset
 * has to run ahead of a crash, and its result is passed to GetSafeLocalTime inside the handler.
 * SafeEndWithSignal comes last, since nothing after it runs.
 */
#include "platform/CrashSafe.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

// The caller owns the storage and must keep it alive as long as this object. With a capacity of 0
// the storage is not touched.
CSafeBuffer::CSafeBuffer(char* storage, size_t capacity) : m_storage(storage), m_capacity(capacity) {
    if (m_capacity > 0) {
        m_storage[0] = '\0';
    }
}

void CSafeBuffer::Clear() {
    m_length = 0;
    if (m_capacity > 0) {
        m_storage[0] = '\0';
    }
}

void CSafeBuffer::Append(const char* text) {
    Append(text, strlen(text));
}

void CSafeBuffer::Append(const char* text, size_t length) {
    if (m_capacity == 0) {
        return;
    }
    // One byte stays reserved for the terminator, so m_length is at most m_capacity - 1 and the
    // subtraction cannot wrap. With capacity 8 and length 5 the room is 2: appending "abcd" adds
    // "ab".
    const size_t room = m_capacity - 1 - m_length;
    const size_t count = length < room ? length : room;
    memcpy(m_storage + m_length, text, count);
    m_length += count;
    m_storage[m_length] = '\0';
}

void CSafeBuffer::AppendChar(char c) {
    Append(&c, 1);
}

// Digits fill the array from its end backwards, so no reversal is needed. 0x1F with minDigits 4
// puts F in text[16] and 1 in text[15], then two zeros, giving 001F. A minDigits above 16 acts as
// 16.
void CSafeBuffer::AppendHex(uint64_t value, int upperCase, int minDigits) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[17];
    int count = 0;
    // The body runs before the test so that the value 0 still yields one digit.
    do {
        text[16 - count] = digits[value & 0xF];
        value >>= 4;
        ++count;
    } while (value != 0 && count < 16);
    while (count < minDigits && count < 16) {
        text[16 - count] = '0';
        ++count;
    }
    Append(text + 17 - count, static_cast<size_t>(count));
}

void CSafeBuffer::AppendDecimal(int64_t value, int minDigits) {
    char text[21];
    int count = 0;
    const bool negative = value < 0;
    // Negating as unsigned is defined for the smallest int64_t too, whose magnitude
    // 9223372036854775808 does not fit the signed type.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        text[20 - count] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    } while (magnitude != 0);
    // The padding counts digits without the sign: -5 with minDigits 2 becomes -05.
    while (count < minDigits && count < 20) {
        text[20 - count] = '0';
        ++count;
    }
    if (negative) {
        AppendChar('-');
    }
    Append(text + 21 - count, static_cast<size_t>(count));
}

// localtime_r may load time zone data and take locks, hence the call ahead of time. The result is
// in seconds east of UTC: 3600 for UTC+1.
long SafeLocalUtcOffset() {
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

void GetSafeLocalTime(long utcOffsetSeconds, SafeLocalTime& out) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t seconds = static_cast<int64_t>(now.tv_sec) + utcOffsetSeconds;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // Division truncates toward zero, but days must round down: -1 second gives day 0 and rest -1,
    // corrected to day -1 and rest 86399.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const int64_t z = days + 719468;
    // Adding 719468 moves day 0 to 1 March of year 0, so a leap day falls at the end of a counted
    // year. An era is 400 years, or 146097 days; subtracting 146096 makes the division round down
    // for a negative z.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The year within the era, with the leap days taken out. For 1970-01-01, z is 719468, era 4,
    // doe 135080, yoe 369, doy 306 and mp 10, which give day 1, month 1 and year 369 + 1600 + 1 =
    // 1970.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Counts months from March as 0 to February as 11; five months from March span 153 days.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the counted year that began the March before, so they need
    // one more.
    out.year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    out.month = static_cast<int>(month);
    out.day = static_cast<int>(day);
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    out.millisecond = static_cast<int>(now.tv_nsec / 1000000);
}

namespace {

// n must be 1 to 31, because a shift by 32 is undefined; the shifts used here run from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

void SafeMd5Block(uint32_t state[4], const unsigned char block[64]) {
    static const uint32_t k[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    // The shifts of the four steps of each round.
    static const int r[16] = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) {
        // Assembled low byte first by shifts, so the machine's byte order does not matter: 61 62
        // 63 80 becomes 0x80636261.
        w[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) |
               (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // f arrives by value, computed from the registers before they change roles. The shift index
    // combines round and step: i = 17 gives 4 + 1 = 5, a shift of 9.
    auto step = [&](uint32_t f, int i, int g) {
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + RotateLeft(a + f + k[i] + w[g], r[(i / 16) * 4 + (i & 3)]);
        a = next;
    };
    // One loop a round, so that the compiler can unroll each without a branch per step.
    for (int i = 0; i < 16; ++i) {
        step((b & c) | (~b & d), i, i);
    }
    for (int i = 16; i < 32; ++i) {
        // Each round reads the words in another order, and & 15 is the remainder by 16: step 16
        // takes word 1, step 17 word 6.
        step((d & b) | (~d & c), i, (5 * i + 1) & 15);
    }
    for (int i = 32; i < 48; ++i) {
        step(b ^ c ^ d, i, (3 * i + 5) & 15);
    }
    for (int i = 48; i < 64; ++i) {
        step(c ^ (b | ~d), i, (7 * i) & 15);
    }
    // Adding to the old state chains this block to the ones before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    // The message words may be a secret's.
    volatile uint32_t* words = w;
    // The volatile pointer keeps the compiler from dropping these stores to words that are not
    // read again.
    for (int i = 0; i < 16; ++i) {
        words[i] = 0;
    }
}

// Hashes the full blocks in place, then the remaining bytes with their padding in tail. An empty
// input hashes the padding alone.
void SafeMd5Hex(const void* data, size_t length, char out[33]) {
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t offset = 0;
    while (length - offset >= 64) {
        SafeMd5Block(state, bytes + offset);
        offset += 64;
    }
    unsigned char tail[128] = {};
    const size_t rest = length - offset;
    memcpy(tail, bytes + offset, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the eight length bytes must fit behind the rest: 55 bytes still fill one
    // block (55 + 1 + 8 = 64), while 56 need a second.
    const size_t tailLength = rest < 56 ? 64 : 128;
    const uint64_t bits = static_cast<uint64_t>(length) * 8;
    for (int i = 0; i < 8; ++i) {
        // The length goes in as bits, low byte first: 3 bytes make 24, stored as 0x18 in tail[56].
        tail[tailLength - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    SafeMd5Block(state, tail);
    if (tailLength == 128) {
        SafeMd5Block(state, tail + 64);
    }
    const char* digits = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        // Takes each word's low byte first, so a word 0x67452301 prints as 01234567.
        const unsigned byte = (state[i / 4] >> (8 * (i % 4))) & 0xFF;
        out[i * 2] = digits[byte >> 4];
        out[i * 2 + 1] = digits[byte & 0xF];
    }
    out[32] = '\0';
}

namespace {

// Leaves p on the first character that is not a digit; the result is 0 when no digit was read.
int ParseHex(const char*& p, const char* end, uintptr_t& value) {
    value = 0;
    const char* start = p;
    while (p < end) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            break;
        }
        value = (value << 4) | static_cast<uintptr_t>(digit);
        ++p;
    }
    return p != start;
}

// At the end of the line p stays there, so repeated calls need no test for missing fields.
const char* SkipField(const char* p, const char* end) {
    while (p < end && *p != ' ') {
        ++p;
    }
    while (p < end && *p == ' ') {
        ++p;
    }
    return p;
}

// One line of /proc/self/maps: "start-end perms offset dev inode   path".
int ParseMapsLine(const char* line, const char* end, uintptr_t& start, uintptr_t& stop, const char*& path,
                  size_t& pathLength) {
    const char* p = line;
    if (!ParseHex(p, end, start) || p >= end || *p != '-') {
        return 0;
    }
    ++p;
    if (!ParseHex(p, end, stop)) {
        return 0;
    }
    p = SkipField(p, end); // to perms
    p = SkipField(p, end); // to offset
    p = SkipField(p, end); // to dev
    p = SkipField(p, end); // to inode
    p = SkipField(p, end); // to path
    path = p;
    // An anonymous mapping has no path, which leaves p at end and the length 0. The path points
    // into the caller's buffer and holds only until that buffer is shifted.
    pathLength = static_cast<size_t>(end - p);
    return 1;
}

} // namespace

int SafeFindModule(uintptr_t address, char* path, size_t pathSize, uintptr_t& base) {
    base = 0;
    if (pathSize > 0) {
        path[0] = '\0';
    }
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    char buffer[8192];
    char runPath[4096];
    size_t runPathLength = 0;
    uintptr_t runStart = 0;
    size_t filled = 0;
    int found = 0;
    bool eof = false;
    // Each pass adds a chunk to the buffer, handles its complete lines and moves an unfinished
    // line to the front for the next read.
    while (!found && !eof) {
        const ssize_t got = read(fd, buffer + filled, sizeof(buffer) - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            eof = true;
        } else {
            filled += static_cast<size_t>(got);
        }
        size_t used = 0;
        while (!found) {
            const char* lineStart = buffer + used;
            const char* newline = static_cast<const char*>(memchr(lineStart, '\n', filled - used));
            if (newline == nullptr) {
                if (eof && used < filled) {
                    newline = buffer + filled; // last line without its newline
                } else {
                    break;
                }
            }
            uintptr_t start = 0, stop = 0;
            const char* mapPath = nullptr;
            size_t mapPathLength = 0;
            if (ParseMapsLine(lineStart, newline, start, stop, mapPath, mapPathLength)) {
                // Successive lines with the same path form a run, and runStart keeps the start of
                // its first mapping. An anonymous mapping or a name such as [heap] ends the run.
                const bool isFile = mapPathLength > 0 && mapPath[0] == '/' && mapPathLength < sizeof(runPath);
                if (!isFile) {
                    runPathLength = 0;
                } else if (mapPathLength != runPathLength || memcmp(mapPath, runPath, mapPathLength) != 0) {
                    memcpy(runPath, mapPath, mapPathLength);
                    runPathLength = mapPathLength;
                    runStart = start;
                }
                // The stop address is exclusive. With one library mapped at 0x1000-0x2000 and
                // 0x2000-0x5000, address 0x3000 matches the second line and gets base 0x1000.
                if (address >= start && address < stop) {
                    if (isFile) {
                        base = runStart;
                        const size_t count = runPathLength < pathSize - 1 ? runPathLength : pathSize - 1;
                        memcpy(path, runPath, count);
                        path[count] = '\0';
                        found = 1;
                    } else {
                        // Mappings do not overlap, so no later line can match; this ends the
                        // search with found still 0.
                        eof = true;
                    }
                    break;
                }
            }
            used = static_cast<size_t>(newline - buffer) + (newline < buffer + filled ? 1 : 0);
            if (used >= filled) {
                break;
            }
        }
        if (used > 0) {
            // The source and target may overlap, which memcpy does not allow.
            memmove(buffer, buffer + used, filled - used);
            filled -= used;
        } else if (filled == sizeof(buffer)) {
            filled = 0; // a line longer than the buffer: drop it
        }
    }
    close(fd);
    return found;
}

int SafeWriteAll(int fd, const void* data, size_t length) {
    const auto* p = static_cast<const char*>(data);
    while (length > 0) {
        // write may take fewer bytes than asked, so the loop goes on behind the part that went
        // out.
        const ssize_t written = write(fd, p, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 0;
        }
        p += written;
        length -= static_cast<size_t>(written);
    }
    return 1;
}

// Decodes into a small buffer that is written out when the next character might not fit. Malformed
// input becomes U+FFFD instead of failing the call, so 0 means a write error.
int SafeWriteUtf16LE(int fd, const char* utf8, size_t length) {
    unsigned char out[512];
    size_t count = 0;
    size_t i = 0;
    while (i < length) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        uint32_t code = 0xFFFD;
        size_t extra = 0;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            code = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            code = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            code = c & 0x07;
            extra = 3;
        }
        ++i;
        for (size_t k = 0; k < extra; ++k) {
            // i stays on the byte that broke the sequence, so that byte is decoded afresh: C3 41
            // yields U+FFFD and then A.
            if (i >= length || (static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
            ++i;
        }
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            code = 0xFFFD;
        }
        // One character needs at most four bytes, a surrogate pair.
        if (count + 4 > sizeof(out)) {
            if (!SafeWriteAll(fd, out, count)) {
                return 0;
            }
            count = 0;
        }
        if (code >= 0x10000) {
            // U+1F600 gives v = 0xF600, high 0xD83D and low 0xDE00, written as 3D D8 00 DE.
            const uint32_t v = code - 0x10000;
            const uint32_t high = 0xD800 | (v >> 10);
            const uint32_t low = 0xDC00 | (v & 0x3FF);
            out[count++] = static_cast<unsigned char>(high & 0xFF);
            out[count++] = static_cast<unsigned char>(high >> 8);
            out[count++] = static_cast<unsigned char>(low & 0xFF);
            out[count++] = static_cast<unsigned char>(low >> 8);
        } else {
            out[count++] = static_cast<unsigned char>(code & 0xFF);
            out[count++] = static_cast<unsigned char>(code >> 8);
        }
    }
    return count == 0 ? 1 : SafeWriteAll(fd, out, count);
}

int SafeCopyFile(const char* path, int fd) {
    const int in = open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return 0;
    }
    char buffer[1024];
    int ok = 1;
    for (;;) {
        // Reads until the end instead of asking for a size, because files under /proc report 0. On
        // failure the bytes already copied stay written.
        const ssize_t got = read(in, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!SafeWriteAll(fd, buffer, static_cast<size_t>(got))) {
            ok = 0;
            break;
        }
    }
    close(in);
    return ok;
}

void SafeEndWithSignal(int signalNumber) {
    // The default action must be back before raise, or the old handler would run again. The signal
    // must also be unblocked, since it is normally blocked while its own handler runs and would
    // stay pending.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
    // _exit skips exit handlers and stdio flushing, which must not run inside a signal handler.
    _exit(128 + signalNumber);
}
