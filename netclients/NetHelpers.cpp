/*
 * Makes values fit for forms, request lines and headers by escaping or testing them byte by byte,
 * and converts wide text to code page 936, reading an unexpectedly empty result as failure.
 */
#include "netclients/NetHelpers.h"

#include "foundation/TextHelpers.h"

int ToCodePage936(const std::wstring& text, std::string& narrow) {
    narrow = WideToNarrow(text);
    // An empty text or a leading NUL counts as success even with no bytes; otherwise an empty
    // result means failure.
    return (text.empty() || text[0] == L'\0' || !narrow.empty()) ? 1 : 0;
}

void AppendPercentEscape(std::string& out, unsigned char ch) {
    static const char hex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(hex[ch >> 4]);
    out.push_back(hex[ch & 15]);
}

std::string EscapeFormText(const std::string& text, bool forTarget, bool keepPercent) {
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up are not taken for control characters by the 0x20 test.
    for (unsigned char ch : text) {
        bool escape =
            ch == '&' || ch == '=' || ch == '+' || (ch == '%' && !keepPercent) || ch == '\r' || ch == '\n';
        if (forTarget) {
            escape = escape || ch < 0x20 || ch == 0x7f || ch == ' ' || ch == '#';
        }
        if (escape) {
            AppendPercentEscape(out, ch);
        } else {
            out.push_back(static_cast<char>(ch));
        }
    }
    return out;
}

std::string EscapeQuotedText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        if (ch == '"') {
            out += "%22";
        } else if (ch == '\r') {
            out += "%0D";
        } else if (ch == '\n') {
            out += "%0A";
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

int IsSafeHeaderText(const std::string& text) {
    // The explicit length 3 keeps the NUL in the search set.
    return text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos ? 1 : 0;
}
