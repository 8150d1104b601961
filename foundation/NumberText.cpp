/*
 * Number formatting through std::to_chars, and hexadecimal reading by hand. The integer functions
 * share one template and widen its ASCII result; the two floating-point functions share one
 * fixed-point routine that sizes its buffer from the decimals asked for.
 */
#include "foundation/NumberText.h"

#include <charconv>
#include <system_error>

namespace {

template <typename T> std::string ToDecimal(T value, int base = 10) {
    // A 64-bit value takes at most 20 characters in base 10 and 16 digits in base 16, so the error
    // code is not looked at. A base such as 2 could need more than 48.
    char buffer[48];
    std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value, base);
    return std::string(buffer, result.ptr);
}

// The texts here are ASCII only.
std::wstring Widen(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring FixedPoint(double value, int decimals) {
    if (decimals < 0) {
        decimals = 0;
    }
    if (decimals > 1000) {
        decimals = 1000;
    }
    // A double has at most 309 digits before the point.
    std::string buffer(static_cast<size_t>(decimals) + 320, '\0');
    // The 320 extra bytes hold 309 digits, a sign and the point. to_chars writes no terminator, so
    // the length comes from result.ptr.
    std::to_chars_result result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                                std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) {
        return std::wstring();
    }
    buffer.resize(static_cast<size_t>(result.ptr - buffer.data()));
    return Widen(buffer);
}

} // namespace

std::wstring IntToText(int value) {
    return Widen(ToDecimal(value));
}

std::wstring ShortToText(short value) {
    return Widen(ToDecimal(static_cast<int>(value)));
}

std::wstring LongToText(int32_t value) {
    return Widen(ToDecimal(value));
}

std::wstring UIntToText(unsigned int value) {
    return Widen(ToDecimal(value));
}

std::string ULongToTextA(unsigned long value) {
    return ToDecimal(value);
}

std::wstring Int64ToText(int64_t value) {
    return Widen(ToDecimal(value));
}

int UIntToHexText(unsigned int value, std::wstring& text) {
    text = Widen(ToDecimal(value, 16));
    return 1;
}

std::wstring FloatToText(float value, int decimals) {
    return FixedPoint(static_cast<double>(value), decimals);
}

std::wstring DoubleToText(double value, int decimals) {
    return FixedPoint(value, decimals);
}

std::wstring BoolToText(bool value) {
    return value ? L"true" : L"false";
}

int HexTextToInt(std::wstring text, int& value) {
    size_t start = 0;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        start = 2;
    }
    // Unsigned, so that more than 8 digits wrap instead of overflowing a signed value.
    uint32_t result = 0;
    for (size_t i = start; i < text.size(); ++i) {
        wchar_t c = text[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9') {
            digit = static_cast<uint32_t>(c - L'0');
        } else if (c >= L'a' && c <= L'f') {
            digit = static_cast<uint32_t>(c - L'a') + 10;
        } else if (c >= L'A' && c <= L'F') {
            digit = static_cast<uint32_t>(c - L'A') + 10;
        } else {
            return 0;
        }
        // For 1F the result goes from 1 to 1 * 16 + 15 = 31.
        result = result * 16u + digit;
    }
    // Stored only after the whole text was read, which keeps value untouched on failure; FFFFFFFF
    // becomes -1.
    value = static_cast<int>(result);
    return 1;
}
