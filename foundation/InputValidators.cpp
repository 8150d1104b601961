/*
 * Accepts or refuses texts by walking their characters, looks for blacklisted keywords and turns
 * version texts into numbers. The character tests in the unnamed namespace come in two kinds:
 * ASCII ranges, used for numbers, addresses, domains, passwords and class checks, and wide tests,
 * used for e-mail and telephone texts. Checks that split a text or fold its case rely on
 * TextHelpers. Apart from the version number, results are 1 or 0, and output arguments are written
 * only when there is something to report.
 */
#include "foundation/InputValidators.h"

#include "foundation/TextHelpers.h"

#include <vector>
#include <cwctype>

#include <locale.h>

namespace {

// The blacklist as users know it, in the order its entries are tried. "CHAR" is compared with the
// lower-cased text and so never matches; it is kept as it always stood.
const wchar_t* const kKeywordBlacklist = L":|;|>|<|--|sp_|xp_|\\|dir|cmd|^|(|)|+|$|'|copy|format|and|exec|"
                                         L"insert|select|delete|update|count|*|%|chr|mid|master|truncate|"
                                         L"CHAR|declare";

// The 32 symbols of the random-text alphabet, beginning with the space.
const wchar_t* const kSymbolSet = L" ~!@#$%^&*()-=[]\\;',./_+{}|:\"<>?";

bool IsAsciiDigit(wchar_t ch) {
    return ch >= L'0' && ch <= L'9';
}
bool IsAsciiLower(wchar_t ch) {
    return ch >= L'a' && ch <= L'z';
}
bool IsAsciiUpper(wchar_t ch) {
    return ch >= L'A' && ch <= L'Z';
}
bool IsAsciiAlnum(wchar_t ch) {
    return IsAsciiDigit(ch) || IsAsciiLower(ch) || IsAsciiUpper(ch);
}

// Letters by the Unicode classes, whatever locale the process runs in (the user interface sets one
// from the environment): Chinese characters are letters.
bool IsWideAlpha(wchar_t ch) {
    // Created on the first call and kept for the life of the process; C++ makes this
    // initialisation thread-safe, so concurrent callers share one locale.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (unicode == static_cast<locale_t>(nullptr)) {
        // Without the C.UTF-8 locale the answer follows the process's own locale, so Chinese
        // characters may be refused there.
        return iswalpha(static_cast<wint_t>(ch)) != 0;
    }
    return iswalpha_l(static_cast<wint_t>(ch), unicode) != 0;
}
bool IsWideDigit(wchar_t ch) {
    return iswdigit(static_cast<wint_t>(ch)) != 0;
}

bool Contains(const std::wstring& text, const std::wstring& part) {
    return text.find(part) != std::wstring::npos;
}

// Reads one decimal number as "%d" would from a text of digits and dots; false when no digit
// stands at pos. The value saturates instead of overflowing.
bool ReadDottedNumber(const std::wstring& text, size_t& pos, unsigned& value) {
    if (pos >= text.size() || !IsAsciiDigit(text[pos])) {
        return false;
    }
    value = 0;
    while (pos < text.size() && IsAsciiDigit(text[pos])) {
        // Once value has six digits, further digits are consumed but not added, so it stays at
        // most 999999. "4294967297" stops at 429496, still above 255, where a 32-bit wrap would
        // have given 1.
        if (value < 100000) {
            value = value * 10 + static_cast<unsigned>(text[pos] - L'0');
        }
        ++pos;
    }
    return true;
}

} // namespace

int IsNumberText(const std::wstring& text, int allowDecimal) {
    if (text.empty()) {
        return 0;
    }
    bool dotSeen = false;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t ch = text[i];
        if (IsAsciiDigit(ch)) {
            continue;
        }
        // With allowDecimal 1, "1.5" passes, while ".5", "5." and the second dot of "1.2.3" fall
        // through to the refusal. size() - 1 cannot wrap, because the empty text was refused
        // above.
        if (ch == L'.' && allowDecimal == 1 && !dotSeen && i != 0 && i != text.size() - 1) {
            dotSeen = true;
            continue;
        }
        return 0;
    }
    return 1;
}

int IsEmailText(const std::wstring& text) {
    if (text.size() < 5) {
        return 0;
    }
    int atCount = 0;
    int dotCount = 0;
    for (wchar_t ch : text) {
        if (ch == L'@') {
            ++atCount;
        } else if (ch == L'.') {
            ++dotCount;
        } else if (!IsWideAlpha(ch) && !IsWideDigit(ch) && ch != L'-' && ch != L'_') {
            return 0;
        }
    }
    if (atCount != 1 || dotCount < 1 || dotCount > 3) {
        return 0;
    }
    wchar_t last = text.back();
    if (last == L'.' || last == L'@') {
        return 0;
    }
    if (Contains(text, L"@.") || Contains(text, L".@") || Contains(text, L"..")) {
        return 0;
    }
    return 1;
}

int IsIPv4AddressText(const std::wstring& text) {
    if (text.empty()) {
        return 0;
    }
    for (wchar_t ch : text) {
        if (!IsAsciiDigit(ch) && ch != L'.') {
            return 0;
        }
    }
    // The text holds only digits and dots here, so this reads exactly what "%d.%d.%d.%d" would.
    size_t pos = 0;
    // pos carries over between parts: ReadDottedNumber leaves it just after the digits, where the
    // next part expects its dot. "1..2.3" fails in the second part, which finds a dot instead of a
    // digit.
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != L'.') {
                return 0;
            }
            ++pos;
        }
        unsigned value = 0;
        if (!ReadDottedNumber(text, pos, value) || value > 255) {
            return 0;
        }
    }
    return 1;
}

int IsPhoneText(const std::wstring& text) {
    if (text.empty()) {
        return 0;
    }
    for (wchar_t ch : text) {
        if (!IsWideDigit(ch) && ch != L'-') {
            return 0;
        }
    }
    return 1;
}

int IsMobileText(const std::wstring& text) {
    if (text.size() != 11) {
        return 0;
    }
    for (wchar_t ch : text) {
        if (!IsWideDigit(ch)) {
            return 0;
        }
    }
    return 1;
}

int IsDomainText(const std::wstring& text) {
    // DNS limits a written name to 255 characters and one label to 63, the limit tested for each
    // piece below.
    if (text.size() > 255) {
        return 0;
    }
    std::vector<std::wstring> pieces;
    SplitText(text, L".", pieces);
    for (const auto& piece : pieces) {
        if (piece.empty() || piece.size() > 63) {
            return 0;
        }
        for (wchar_t ch : piece) {
            if (!IsAsciiAlnum(ch) && ch != L'-') {
                return 0;
            }
        }
    }
    // The empty test must come first, since front() and back() on an empty text are undefined. The
    // loop lets hyphens through anywhere, so "-a.com" is refused only here.
    if (text.empty() || !IsAsciiAlnum(text.front()) || !IsAsciiAlnum(text.back())) {
        return 0;
    }
    return 1;
}

int FindSqlKeyword(const std::wstring& text, std::wstring& keyword) {
    std::wstring lower = ToLowerText(text);
    std::vector<std::wstring> entries;
    SplitText(kKeywordBlacklist, L"|", entries);
    // List order decides, not the position in the text: "--;" reports ";", which stands before
    // "--" in the list.
    for (const auto& entry : entries) {
        int position = 0;
        if (FindSubText(lower, entry, 1, position, 0) == 1) {
            keyword = entry;
            return 1;
        }
    }
    return 0;
}

int CheckAccountPassword(const std::wstring& text, int& code, std::wstring& message) {
    // Length is tested before characters, so a short password with a forbidden character reports
    // code 0. "abc 1234" has the required eight characters and gets code 2 for its space.
    if (text.size() < 8 || text.size() > 32) {
        code = 0;
        message = L"账户密码长度只能为8-32位";
        return 0;
    }
    const std::wstring allowedSymbols = L"_!@#$%^&";
    for (wchar_t ch : text) {
        if (!IsAsciiAlnum(ch) && allowedSymbols.find(ch) == std::wstring::npos) {
            code = 2;
            message = L"账户密码必须为字母或数字或_!@#$%^&";
            return 0;
        }
    }
    return 1;
}

int CheckTextChars(const std::wstring& text, int allowedClasses, const std::wstring& extraChars,
                   std::wstring& message) {
    const std::wstring symbols = kSymbolSet;
    for (wchar_t ch : text) {
        // extraChars wins over the flags: a character listed there passes even when its class is
        // not allowed.
        if (extraChars.find(ch) != std::wstring::npos) {
            continue;
        }
        if (IsAsciiDigit(ch)) {
            if ((allowedClasses & TEXTCHARS_DIGIT) == 0) {
                message = L"不允许包含字符0~9";
                return 0;
            }
        } else if (IsAsciiLower(ch)) {
            if ((allowedClasses & TEXTCHARS_LOWER) == 0) {
                message = L"不允许包含字符a~z";
                return 0;
            }
        } else if (IsAsciiUpper(ch)) {
            // With digits and lower case allowed the flags are 1 + 4 = 5, and 5 & 2 is 0, so "A"
            // is refused here.
            if ((allowedClasses & TEXTCHARS_UPPER) == 0) {
                message = L"不允许包含字符A~Z";
                return 0;
            }
        } else if (symbols.find(ch) != std::wstring::npos) {
            if ((allowedClasses & TEXTCHARS_SYMBOL) == 0) {
                message = L"不允许包含符号" + symbols;
                return 0;
            }
        } else {
            // Reached by characters outside the four classes, such as the backtick, whatever the
            // flags; only extraChars can let them in.
            message = L"包含其他非法字符";
            return 0;
        }
    }
    return 1;
}

uint32_t VersionTextToNumber(const std::wstring& version) {
    std::vector<std::wstring> pieces;
    SplitText(version, L".", pieces);
    std::wstring joined;
    for (const auto& piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        // Two places per piece keep the numbers aligned: "2.10.3" becomes "021003". A longer piece
        // keeps its first two characters, and empty pieces add nothing.
        if (piece.size() == 1) {
            joined += L'0';
            joined += piece;
        } else {
            joined += piece.substr(0, 2);
        }
    }
    return TextToUInt(joined);
}
