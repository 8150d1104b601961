/*
 * Splits, searches, trims, parses, formats and converts text. Templates in the unnamed namespace
 * hold the algorithms needed in both widths, and the exported functions instantiate them.
 * Conversions between wide text and bytes go through ConvertBytes, which keeps iconv descriptors
 * per thread; the BSTR functions build on the code page 936 pair. A failed conversion returns an
 * empty string, so callers cannot tell it from empty input.
 */
#include "foundation/TextHelpers.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>

#include <iconv.h>
#include <locale.h>

namespace {

// Appends to list without clearing it and keeps empty items: "a,,b" split at "," adds "a", "" and
// "b". Empty text adds one empty item.
template <typename S> int SplitImpl(const S& text, const S& delimiter, std::vector<S>& list) {
    // An empty delimiter matches at every position, so the loop below would never advance.
    if (delimiter.empty()) {
        list.push_back(text);
        return 1;
    }
    size_t start = 0;
    size_t pos = text.find(delimiter, start);
    while (pos != S::npos) {
        list.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
        pos = text.find(delimiter, start);
    }
    list.push_back(text.substr(start));
    return 1;
}

template <typename S> S ReplaceImpl(S text, const S& oldText, const S& newText) {
    if (text.empty() || oldText.empty()) {
        return text;
    }
    size_t pos = text.find(oldText, 0);
    while (pos != S::npos) {
        text.replace(pos, oldText.size(), newText);
        // Resuming behind the inserted text keeps it from being searched again: "a" to "aa" turns
        // "aba" into "aabaa" and ends.
        pos = text.find(oldText, pos + newText.size());
    }
    return text;
}

template <typename S> bool StartsWith(const S& text, const S& pattern) {
    return text.size() >= pattern.size() && text.compare(0, pattern.size(), pattern) == 0;
}

template <typename S> bool EndsWith(const S& text, const S& pattern) {
    return text.size() >= pattern.size() &&
           text.compare(text.size() - pattern.size(), pattern.size(), pattern) == 0;
}

// Removes pattern as a whole, not as a set of characters: "ab" taken off the start of "ababc"
// leaves "c", or "abc" when repeat is 0. An empty pattern, or one longer than text, changes
// nothing.
template <typename S> S TrimImpl(S text, const S& pattern, int mode, int repeat) {
    if (pattern.empty() || pattern.size() > text.size()) {
        return text;
    }
    if (text == pattern) {
        return S();
    }
    if (mode == -1) {
        // The end trim works on what the start trim left, so even with repeat 0 "xx" loses both
        // "x" and becomes empty.
        return TrimImpl(TrimImpl(text, pattern, 0, repeat), pattern, 1, repeat);
    }
    if (mode == 0) {
        while (StartsWith(text, pattern)) {
            text.erase(0, pattern.size());
            if (repeat == 0) {
                break;
            }
        }
    } else if (mode == 1) {
        while (EndsWith(text, pattern)) {
            text.erase(text.size() - pattern.size());
            if (repeat == 0) {
                break;
            }
        }
    }
    return text;
}

// Cuts at the first marker: "a=b=c" with "=" gives "b=c". Without the marker the result is empty,
// whereas BeforeImpl then returns the whole text.
template <typename S> S AfterImpl(const S& text, const S& marker) {
    if (text.empty()) {
        return S();
    }
    size_t pos = text.find(marker);
    if (pos == S::npos) {
        return S();
    }
    return text.substr(pos + marker.size());
}

template <typename S> S BeforeImpl(const S& text, const S& marker) {
    if (text.empty()) {
        return S();
    }
    size_t pos = text.find(marker);
    if (pos == S::npos) {
        return text;
    }
    return text.substr(0, pos);
}

template <typename S> S CaseImpl(S text, bool upper) {
    for (auto& ch : text) {
        if (upper && ch >= 'a' && ch <= 'z') {
            ch = static_cast<typename S::value_type>(ch - 'a' + 'A');
        } else if (!upper && ch >= 'A' && ch <= 'Z') {
            ch = static_cast<typename S::value_type>(ch - 'A' + 'a');
        }
    }
    return text;
}

// position is an offset from the start of the text in both directions. A failed search sets it to
// 0, but an empty text or subText leaves it unchanged, so the return value must be tested first.
template <typename S> int FindImpl(const S& text, const S& subText, int direction, int& position, int start) {
    if (text.empty() || subText.empty()) {
        return 0;
    }
    position = 0;
    size_t found = S::npos;
    if (direction == 1) {
        if (start < 0) {
            start = 0;
        }
        found = text.find(subText, static_cast<size_t>(start));
    } else {
        // last is the highest offset at which a match may begin. Searching "abcabc" for "abc",
        // start 0 gives last 5 and position 3; start 3 gives last 2 and position 0.
        long long last = static_cast<long long>(text.size()) - start - 1;
        if (last < 0) {
            return 0;
        }
        found = text.rfind(subText, static_cast<size_t>(last));
    }
    if (found == S::npos) {
        return 0;
    }
    position = static_cast<int>(found);
    return 1;
}

// The "C" numeric rules, whatever locale the process runs in.
locale_t CLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// One iconv descriptor per direction and thread; iconv_open is not cheap.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_cd);
        }
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;

    // Converts all of in; false on any failure.
    bool Convert(const char* in, size_t inBytes, std::string& out) {
        out.clear();
        if (m_cd == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        // Returns the descriptor to its initial state, since an earlier call may have failed in
        // the middle of its input.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        out.resize(inBytes * 2 + 16);
        char* src = const_cast<char*>(in);
        size_t srcLeft = inBytes;
        size_t done = 0;
        for (;;) {
            // Recomputed in each round because resize may move the buffer. src and srcLeft keep
            // their place, so a round continues where the last one ran out of room.
            char* dst = out.data() + done;
            size_t dstLeft = out.size() - done;
            size_t rc = iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
            done = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1)) {
                // Flush any shift state.
                dst = out.data() + done;
                dstLeft = out.size() - done;
                if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) {
                    return false;
                }
                done = out.size() - dstLeft;
                out.resize(done);
                return true;
            }
            if (errno != E2BIG) {
                out.clear();
                return false;
            }
            // The output is merely full. Ten ASCII bytes to four-byte wide characters need 40
            // bytes but start with 10 x 2 + 16 = 36: nine characters fit, the buffer grows to 72
            // and the tenth follows.
            out.resize(out.size() * 2);
        }
    }

private:
    iconv_t m_cd;
};

bool ConvertBytes(const char* to, const char* from, const char* in, size_t inBytes, std::string& out) {
    // Keyed by the pair of names; the set of pairs is small and fixed.
    struct Entry {
        const char* to;
        const char* from;
        std::unique_ptr<CIconv> conv;
    };
    // Per thread, because a descriptor carries conversion state and must not serve two threads at
    // once. A pair whose iconv_open failed stays cached and keeps failing on that thread.
    thread_local std::vector<Entry> cache;
    for (auto& e : cache) {
        // Compares pointers, not characters, so callers pass the constants below; an equal name at
        // another address would add a second entry.
        if (e.to == to && e.from == from) {
            return e.conv->Convert(in, inBytes, out);
        }
    }
    cache.push_back({to, from, std::make_unique<CIconv>(to, from)});
    return cache.back().conv->Convert(in, inBytes, out);
}

const char* const kWide = "WCHAR_T";
const char* const kCp936 = "CP936";
const char* const kUtf8 = "UTF-8";
const char* const kUtf16LE = "UTF-16LE";

std::wstring BytesToWide(const std::string& bytes) {
    std::wstring out(bytes.size() / sizeof(wchar_t), L'\0');
    if (!out.empty()) {
        memcpy(out.data(), bytes.data(), out.size() * sizeof(wchar_t));
    }
    return out;
}

std::wstring CutAtZero(std::wstring text) {
    size_t zero = text.find(L'\0');
    if (zero != std::wstring::npos) {
        text.resize(zero);
    }
    return text;
}

} // namespace

int SplitText(std::wstring text, std::wstring delimiter, std::vector<std::wstring>& list) {
    return SplitImpl(text, delimiter, list);
}
int SplitTextA(std::string text, std::string delimiter, std::vector<std::string>& list) {
    return SplitImpl(text, delimiter, list);
}

std::wstring ReplaceAllText(std::wstring text, std::wstring oldText, std::wstring newText) {
    return ReplaceImpl(std::move(text), oldText, newText);
}
std::string ReplaceAllTextA(std::string text, std::string oldText, std::string newText) {
    return ReplaceImpl(std::move(text), oldText, newText);
}

std::wstring TrimText(std::wstring text, std::wstring pattern, int mode, int repeat) {
    return TrimImpl(std::move(text), pattern, mode, repeat);
}
std::string TrimTextA(std::string text, std::string pattern, int mode, int repeat) {
    return TrimImpl(std::move(text), pattern, mode, repeat);
}

std::wstring GetTextAfter(std::wstring text, std::wstring marker) {
    return AfterImpl(text, marker);
}
std::string GetTextAfterA(std::string text, std::string marker) {
    return AfterImpl(text, marker);
}
std::wstring GetTextBefore(std::wstring text, std::wstring marker) {
    return BeforeImpl(text, marker);
}
std::string GetTextBeforeA(std::string text, std::string marker) {
    return BeforeImpl(text, marker);
}

// Splits at the first separator: "a=b=c" gives "a" and "b=c". Non-empty text without the separator
// also returns 1 and leaves left and right as they were.
int SplitTextPairA(std::string text, char separator, std::string& left, std::string& right) {
    if (text.empty()) {
        return 0;
    }
    size_t pos = text.find(separator);
    if (pos != std::string::npos) {
        left = text.substr(0, pos);
        right = text.substr(pos + 1);
    }
    return 1;
}

std::wstring ToUpperText(std::wstring text) {
    return CaseImpl(std::move(text), true);
}
std::string ToUpperTextA(std::string text) {
    return CaseImpl(std::move(text), true);
}
std::wstring ToLowerText(std::wstring text) {
    return CaseImpl(std::move(text), false);
}
std::string ToLowerTextA(std::string text) {
    return CaseImpl(std::move(text), false);
}

std::wstring GetLeftText(std::wstring text, int count) {
    if (count <= 0) {
        return std::wstring();
    }
    return text.substr(0, static_cast<size_t>(count));
}

std::wstring GetRightText(std::wstring text, int count) {
    if (count <= 0) {
        return std::wstring();
    }
    if (static_cast<size_t>(count) >= text.size()) {
        return text;
    }
    return text.substr(text.size() - static_cast<size_t>(count));
}

std::wstring GetMidText(std::wstring text, unsigned start, unsigned count) {
    // substr throws for a start past the end, so that case is answered here. In "abcdef", start 2
    // with count 3 gives "cde".
    if (start >= text.size()) {
        return std::wstring();
    }
    if (count == 0) {
        return text.substr(start);
    }
    return text.substr(start, count);
}

int CountTextChars(std::wstring text, int& asciiCount, int& otherCount) {
    asciiCount = 0;
    otherCount = 0;
    for (wchar_t ch : text) {
        if (static_cast<uint32_t>(ch) < 128) {
            ++asciiCount;
        } else {
            ++otherCount;
        }
    }
    return 1;
}

std::wstring ReverseText(std::wstring text) {
    return std::wstring(text.rbegin(), text.rend());
}

int FindSubText(std::wstring text, std::wstring subText, int direction, int& position, int start) {
    return FindImpl(text, subText, direction, position, start);
}
int FindSubTextA(std::string text, std::string subText, int direction, int& position, int start) {
    return FindImpl(text, subText, direction, position, start);
}

int IsTextAffixA(std::string text, std::string affix, int mode) {
    // Equal texts match in both modes, even when both are empty.
    if (text == affix) {
        return 1;
    }
    if (affix.size() >= text.size()) {
        return 0;
    }
    if (mode == 1) {
        return StartsWith(text, affix) ? 1 : 0;
    }
    return EndsWith(text, affix) ? 1 : 0;
}

// Reads a leading number and ignores what follows: "12ab" gives 12, text without digits 0. The
// wider type lets large values be clamped: "3000000000" gives 2147483647.
int TextToInt(std::wstring text) {
    long long value = wcstoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

uint32_t TextToUInt(std::wstring text) {
    const wchar_t* p = text.c_str();
    while (iswspace(static_cast<wint_t>(*p))) {
        ++p;
    }
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = (*p == L'-');
        ++p;
    }
    // Needed because wcstoull would itself skip blanks and accept a second sign; here "+-5" gives
    // 0.
    if (*p < L'0' || *p > L'9') {
        return 0;
    }
    // wcstoull leaves errno alone on success, so an old ERANGE would look like an overflow.
    errno = 0;
    unsigned long long value = wcstoull(p, nullptr, 10);
    // The limit applies before the sign: "-1" wraps to 4294967295 below, while "-5000000000" gets
    // that value here.
    if (errno == ERANGE || value > UINT32_MAX) {
        return UINT32_MAX;
    }
    uint32_t result = static_cast<uint32_t>(value);
    return negative ? static_cast<uint32_t>(0u - result) : result;
}

float TextToFloat(std::wstring text) {
    return static_cast<float>(TextToDouble(std::move(text)));
}

double TextToDouble(std::wstring text) {
    // The decimal separator is a point in every process locale: "1,5" stops at the comma and gives
    // 1.
    return wcstod_l(text.c_str(), nullptr, CLocale());
}

int TextToBool(std::wstring text) {
    std::wstring lower = ToLowerText(std::move(text));
    return (lower == L"true" || lower == L"1") ? 1 : 0;
}

BSTR TextToBSTR(std::wstring text) {
    // The round trip limits the text to code page 936: one character without a form there empties
    // the whole result, and a zero character ends it. The caller owns the returned BSTR.
    std::wstring kept = NarrowToWide(WideToNarrow(std::move(text)));
    return SysAllocStringLen(kept.c_str(), static_cast<uint32_t>(kept.size()));
}

std::wstring BSTRToText(BSTR* text) {
    if (text == nullptr || *text == nullptr) {
        return std::wstring();
    }
    return NarrowToWide(WideToNarrow(std::wstring(*text, SysStringLen(*text))));
}

std::string WideToNarrow(std::wstring text) {
    text = CutAtZero(std::move(text));
    std::string out;
    if (text.empty() || !ConvertBytes(kCp936, kWide, reinterpret_cast<const char*>(text.data()),
                                      text.size() * sizeof(wchar_t), out)) {
        return std::string();
    }
    return out;
}

std::wstring NarrowToWide(std::string text) {
    size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    std::string out;
    if (text.empty() || !ConvertBytes(kWide, kCp936, text.data(), text.size(), out)) {
        return std::wstring();
    }
    return BytesToWide(out);
}

std::string WideToUtf8(const std::wstring& input) {
    std::wstring text = CutAtZero(input);
    std::string out;
    if (text.empty() || !ConvertBytes(kUtf8, kWide, reinterpret_cast<const char*>(text.data()),
                                      text.size() * sizeof(wchar_t), out)) {
        return std::string();
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& input) {
    std::string text = input.substr(0, input.find('\0'));
    std::string out;
    if (text.empty() || !ConvertBytes(kWide, kUtf8, text.data(), text.size(), out)) {
        return std::wstring();
    }
    return BytesToWide(out);
}

// Unlike WideToUtf8, zero characters inside the text are converted too.
std::string WideToUtf16LE(const std::wstring& text) {
    std::string out;
    if (text.empty() || !ConvertBytes(kUtf16LE, kWide, reinterpret_cast<const char*>(text.data()),
                                      text.size() * sizeof(wchar_t), out)) {
        return std::string();
    }
    return out;
}

std::wstring Utf16LEToWide(const std::string& bytes) {
    std::string out;
    // The bytes cannot be cut at a zero as in Utf8ToWide, because "A" is 41 00 in UTF-16LE. An odd
    // byte count ends in an incomplete character and gives an empty result.
    if (bytes.empty() || !ConvertBytes(kWide, kUtf16LE, bytes.data(), bytes.size(), out)) {
        return std::wstring();
    }
    return BytesToWide(out);
}

std::wstring FormatText(int maxChars, const wchar_t* format, ...) {
    if (maxChars <= 0 || format == nullptr) {
        return std::wstring();
    }
    // Format in full, then keep what fits into maxChars - 1 characters.
    std::wstring buffer(static_cast<size_t>(maxChars), L'\0');
    for (;;) {
        va_list args;
        // vswprintf uses up args, so each attempt needs a fresh start.
        va_start(args, format);
        int n = vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0) {
            buffer.resize(static_cast<size_t>(n));
            break;
        }
        // A negative result does not tell a short buffer from a conversion error, so this limit
        // ends the attempts. From 64 characters the sizes run 64, 256, 1024 and on to 1048576.
        if (buffer.size() >= (1u << 20)) {
            return std::wstring();
        }
        buffer.assign(buffer.size() * 4, L'\0');
    }
    if (buffer.size() > static_cast<size_t>(maxChars - 1)) {
        buffer.resize(static_cast<size_t>(maxChars - 1));
    }
    return buffer;
}
