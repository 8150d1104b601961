/*
 * Reads and writes "[section]" and "key=value" text held as code page 936 bytes, going through the
 * whole file anew on each call. Lines are split, names are trimmed and folded for comparison, and
 * the first section of a name is the one used. A change is made under a file lock by building the
 * full new content and renaming a temporary file over the old one, so a reader sees either the old
 * or the new content. ReadString needs Init first, and both reading and writing need a file set by
 * Create or Open.
 */
#include "foundation/PrivateProfileCtrl.h"

#include "foundation/TextHelpers.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kValueChars = 4096;

std::string TrimBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::string();
    }
    size_t end = text.find_last_not_of(" \t");
    return text.substr(start, end - start + 1);
}

// A code page 936 lead byte: it and the byte after it are one character, whose second byte may
// look like an ASCII letter, "[" or "]".
bool IsLeadByte(char c) {
    unsigned char b = static_cast<unsigned char>(c);
    return b >= 0x81 && b <= 0xFE;
}

// ASCII letters folded to lower case; the second bytes of double-byte characters stay as they are.
std::string FoldAscii(std::string text) {
    for (size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        // In the pair 0x81 0x41 the second byte equals "A" but belongs to the character; folding
        // it would turn the pair into a different one.
        if (IsLeadByte(c)) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

// The offset of the first "]" that is a character of its own, npos when there is none.
size_t FindSectionEnd(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A pair such as 0x81 0x5D carries the byte of "]" as its second half; without the skip
        // the name would end in the middle of a character.
        if (IsLeadByte(text[i])) {
            ++i;
        } else if (text[i] == ']') {
            return i;
        }
    }
    return std::string::npos;
}

// The lines of the file without their line ends.
std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A line end at the end of the file adds no empty line: "a\r\nb\r\n" gives two lines.
    // WriteString ends each line again, so the file does not grow by a blank line per write.
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// The section name of a "[name]" line, folded; false for any other line.
bool SectionOf(const std::string& line, std::string& name) {
    std::string trimmed = TrimBlanks(line);
    if (trimmed.empty() || trimmed[0] != '[') {
        return false;
    }
    size_t close = FindSectionEnd(trimmed);
    // Text behind the "]" is ignored, and without a "]" the rest of the line is the name: "[ Main
    // ] x" gives main.
    name =
        FoldAscii(TrimBlanks(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
    return true;
}

// The key and value of a "key=value" line; false for a line without "=".
bool EntryOf(const std::string& line, std::string& key, std::string& value) {
    // The first "=" splits, so a=b=c has the value b=c. No check for double-byte characters is
    // needed, since 0x3D lies below the range of their second bytes. There is no comment syntax:
    // ;x=1 is an entry whose key is ;x.
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
        return false;
    }
    key = FoldAscii(TrimBlanks(line.substr(0, equals)));
    value = TrimBlanks(line.substr(equals + 1));
    return true;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char chunk[65536];
    while (true) {
        ssize_t n = read(fd, chunk, sizeof(chunk));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(chunk, static_cast<size_t>(n));
    }
    return bytes;
}

std::string ReadFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened reads as empty, so ReadString then finds no entry and returns
    // 0.
    if (fd < 0) {
        return std::string();
    }
    std::string bytes = ReadAll(fd);
    close(fd);
    return bytes;
}

// An exclusive flock on the file that is at the path now (a writer may have renamed a new one into
// place while this one waited).
class CFileLock {
public:
    explicit CFileLock(const std::string& path) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            // A file removed since it was opened is made anew, as the profile functions do.
            int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0) {
                return;
            }
            // Blocks until the present holder closes its descriptor; a signal only restarts the
            // wait.
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
            struct stat held {};
            struct stat current {};
            // ReplaceFile gives the path a new inode while the lock stays on the old one. A waiter
            // that wakes with the old file would lock something nobody uses any more, so it closes
            // it and tries again with the file now at the path.
            if (fstat(fd, &held) == 0 && stat(path.c_str(), &current) == 0 && held.st_ino == current.st_ino &&
                held.st_dev == current.st_dev) {
                m_fd = fd;
                // The permission bits are kept for ReplaceFile, which creates a new file and would
                // otherwise lose them.
                m_mode = held.st_mode & 07777;
                return;
            }
            close(fd);
        }
    }
    ~CFileLock() {
        if (m_fd >= 0) {
            // Closing the descriptor releases the flock.
            close(m_fd);
        }
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    bool Held() const { return m_fd >= 0; }
    mode_t Mode() const { return m_mode; }

private:
    int m_fd = -1;
    mode_t m_mode = 0600;
};

// Puts bytes in place of the file at path; on failure the old file stays and the result is 0. The
// callers hold the CFileLock of the path, so they do not write the same temporary file at once.
int ReplaceFile(const std::string& path, const std::string& bytes, mode_t mode) {
    std::string temp = path + ".tmp-" + std::to_string(getpid());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return 0;
    }
    // The mode given to open is reduced by the umask and is ignored for a leftover temporary file;
    // this sets it exactly.
    fchmod(fd, mode);
    size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from done.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        done += ok ? static_cast<size_t>(n) : 0;
    }
    // The data has to reach the disk before the rename, or a system crash could leave the path
    // naming an incomplete file.
    ok = ok && fsync(fd) == 0;
    // close stands first so that the descriptor is closed even when an earlier step failed.
    ok = (close(fd) == 0) && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return 0;
    }
    return 1;
}

bool HasLineBreak(const std::wstring& text) {
    // The explicit length 3 keeps the zero character in the set; without it the literal would end
    // before it.
    return text.find_first_of(std::wstring(L"\r\n\0", 3)) != std::wstring::npos;
}

// Code page 936 form of a text; false when a non-empty text has none.
bool ToNarrow(const std::wstring& text, std::string& narrow) {
    narrow = WideToNarrow(text);
    return text.empty() || !narrow.empty();
}

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}

} // namespace

int CPrivateProfileCtrl::Init() {
    // ReadString returns 0 while there is no buffer. Calling Init again replaces the buffer.
    m_buffer = std::make_unique<wchar_t[]>(kValueChars);
    m_bufferSize = kValueChars;
    return 1;
}

int CPrivateProfileCtrl::Uninit() {
    // The path and the open flag stay, so WriteString, which does not use the buffer, still works
    // afterwards.
    m_buffer.reset();
    m_bufferSize = 0;
    return 1;
}

int CPrivateProfileCtrl::Create(std::wstring path) {
    if (path.empty()) {
        return 0;
    }
    std::string narrow = WideToUtf8(path);
    if (!narrow.empty() && access(narrow.c_str(), F_OK) != 0) {
        // With O_EXCL, a file that someone else makes after the access check shows as EEXIST and
        // is used as it is, not emptied.
        int fd = open(narrow.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            return 1;
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    if (narrow.empty()) {
        return 1;
    }
    m_path = path;
    m_opened = 1;
    return 1;
}

int CPrivateProfileCtrl::Open(std::wstring path) {
    std::string narrow = WideToUtf8(path);
    struct stat info {};
    // Folders and devices are refused. A failed Open also drops the file set before, so later
    // calls return 0 instead of working on the earlier file.
    if (narrow.empty() || stat(narrow.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        m_path.clear();
        m_opened = 0;
        return 0;
    }
    m_path = path;
    m_opened = 1;
    return 1;
}

int CPrivateProfileCtrl::Close() {
    m_path.clear();
    m_opened = 0;
    return 1;
}

// Rewrites a file that begins with a Unicode mark as code page 936, the form ReadString and
// WriteString take its bytes to be in. Returns 1 when it was converted or left alone (no open
// file, no lock, no mark), and 0 when it cannot be converted or replaced, in which case the file
// keeps its content.
int CPrivateProfileCtrl::ConvertUnicodeFile() {
    if (!m_opened) {
        return 1;
    }
    std::string path = WideToUtf8(m_path);
    CFileLock lock(path);
    if (!lock.Held()) {
        return 1;
    }
    // Read only after the lock is held, so that no other writer's change falls between this read
    // and the rename.
    std::string bytes = ReadFile(path);
    // The UTF-8 mark as many editors write it: the rest is read as UTF-8.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        const std::string content = bytes.substr(3);
        const std::wstring text = Utf8ToWide(content);
        // An empty result from non-empty content means the conversion failed. A file with nothing
        // but the mark passes and becomes an empty file.
        if (content.find('\0') != std::string::npos || text.empty() != content.empty()) {
            return 0;
        }
        const std::string narrow = WideToNarrow(text);
        if (narrow.empty() != text.empty()) {
            return 0;
        }
        return ReplaceFile(path, narrow, lock.Mode());
    }
    // Neither mark can begin a code page 936 text: 0xFF is no character there, nor a second byte.
    const bool littleEndian = bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE';
    const bool bigEndian = bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF';
    if (!littleEndian && !bigEndian) {
        return 1;
    }
    std::string units = bytes.substr(2);
    // UTF-16 comes in two-byte units, so an odd count means the last one is incomplete.
    if (units.size() % 2 != 0) {
        return 0;
    }
    if (bigEndian) {
        for (size_t i = 0; i < units.size(); i += 2) {
            // The pair 0x00 0x41 becomes 0x41 0x00, the order Utf16LEToWide reads.
            std::swap(units[i], units[i + 1]);
        }
    }
    const std::wstring text = Utf16LEToWide(units);
    if (text.empty() != units.empty() || text.find(L'\0') != std::wstring::npos) {
        return 0;
    }
    const std::string narrow = WideToNarrow(text);
    if (narrow.empty() != text.empty()) {
        return 0;
    }
    return ReplaceFile(path, narrow, lock.Mode());
}

int CPrivateProfileCtrl::WriteString(std::wstring section, std::wstring key, std::wstring value) {
    if (!m_opened || section.empty() || key.empty()) {
        return 0;
    }
    // Refuses names that would not be found again: a line break splits the entry, "]" ends the
    // section name early, "=" ends the key early, blanks around a key are trimmed on reading, and
    // a leading "[" turns the entry into a section line.
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
        section.find(L']') != std::wstring::npos || key.find(L'=') != std::wstring::npos ||
        IsBlank(key.front()) || IsBlank(key.back()) || key.front() == L'[') {
        return 0;
    }
    std::string narrowSection, narrowKey, narrowValue;
    if (!ToNarrow(section, narrowSection) || !ToNarrow(key, narrowKey) || !ToNarrow(value, narrowValue)) {
        return 0;
    }
    std::string path = WideToUtf8(m_path);
    CFileLock lock(path);
    if (!lock.Held()) {
        return 0;
    }
    std::vector<std::string> lines = SplitLines(ReadFile(path));
    const std::string wantedSection = FoldAscii(TrimBlanks(narrowSection));
    const std::string wantedKey = FoldAscii(narrowKey);
    // The entry keeps the caller's letter case; folding serves the comparison only.
    const std::string entry = narrowKey + "=" + narrowValue;

    bool inSection = false;
    size_t sectionLine = std::string::npos;
    size_t lastEntry = std::string::npos;
    bool done = false;
    for (size_t i = 0; i < lines.size() && !done; ++i) {
        std::string name, lineKey, lineValue;
        if (SectionOf(lines[i], name)) {
            if (inSection) {
                break; // the first matching section ends here
            }
            inSection = name == wantedSection;
            if (inSection) {
                sectionLine = i;
                // Starting at the header line lets an entry for an empty section go directly below
                // its header.
                lastEntry = i;
            }
        } else if (inSection && !TrimBlanks(lines[i]).empty()) {
            // Blank lines do not move this mark, so a new entry joins the others ahead of the
            // blank lines that close the section.
            lastEntry = i;
            if (EntryOf(lines[i], lineKey, lineValue) && lineKey == wantedKey) {
                // The whole line is replaced, with the key's spelling. Later lines with the same
                // key stay, but ReadString also stops at the first.
                lines[i] = entry;
                done = true;
            }
        }
    }
    if (!done && sectionLine != std::string::npos) {
        // With the lines [a], x=1, an empty one and [b], a new y in section a has lastEntry 1 and
        // goes in at index 2, before the empty line.
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry) + 1, entry);
    } else if (!done) {
        lines.push_back("[" + narrowSection + "]");
        lines.push_back(entry);
    }
    std::string bytes;
    for (const std::string& line : lines) {
        // Each line gets "\r\n", including a last line that had no line end and lines that ended
        // in "\n" alone.
        bytes += line + "\r\n";
    }
    return ReplaceFile(path, bytes, lock.Mode());
}

int CPrivateProfileCtrl::ReadString(std::wstring section, std::wstring key, std::wstring& value) {
    if (!m_opened || section.empty() || key.empty() || !m_buffer) {
        return 0;
    }
    // The return above leaves value as it was; from here on a result of 0 leaves it empty.
    value.clear();
    // These zeros later end the text: at most m_bufferSize - 1 characters are copied in, so at
    // least one zero remains for value.assign to stop at.
    memset(m_buffer.get(), 0, sizeof(wchar_t) * static_cast<size_t>(m_bufferSize));
    std::string narrowSection, narrowKey;
    if (!ToNarrow(section, narrowSection) || !ToNarrow(key, narrowKey)) {
        return 0;
    }
    const std::string wantedSection = FoldAscii(TrimBlanks(narrowSection));
    const std::string wantedKey = FoldAscii(TrimBlanks(narrowKey));
    bool inSection = false;
    bool seenSection = false;
    std::string found;
    bool haveFound = false;
    for (const std::string& line : SplitLines(ReadFile(WideToUtf8(m_path)))) {
        std::string name, lineKey, lineValue;
        if (SectionOf(line, name)) {
            if (inSection) {
                // The next header ends the search, so a later section of the same name is not
                // looked at.
                break;
            }
            inSection = !seenSection && name == wantedSection;
            seenSection = seenSection || inSection;
        } else if (inSection && EntryOf(line, lineKey, lineValue) && lineKey == wantedKey) {
            found = lineValue;
            haveFound = true;
            break;
        }
    }
    if (!haveFound) {
        return 0;
    }
    // One matching pair of quotes is taken off, which is how a value keeps outer blanks that
    // EntryOf would trim. WriteString adds no quotes itself. A lone quote character stays, since
    // two are needed.
    if (found.size() >= 2 && (found.front() == '"' || found.front() == '\'') &&
        found.back() == found.front()) {
        found = found.substr(1, found.size() - 2);
    }
    std::wstring wide = NarrowToWide(found);
    // With the buffer from Init, a value of 5000 characters is cut to 4095 and still gives 1.
    if (wide.size() > static_cast<size_t>(m_bufferSize - 1)) {
        wide.resize(static_cast<size_t>(m_bufferSize - 1));
    }
    std::copy(wide.begin(), wide.end(), m_buffer.get());
    value.assign(m_buffer.get());
    // A key with an empty value gives 0, the same as a missing key.
    return value.empty() ? 0 : 1;
}
