#pragma once

#include <cstdint>
#include <string>

// Checks of texts that the user types before they are stored or sent, the keyword blacklist that
// every stored or sent free text passes, and version texts as comparable numbers. All pure; the
// callers show the messages. Any thread.

// Digits only; with allowDecimal 1 also one "." that is neither first nor last.
int IsNumberText(const std::wstring& text, int allowDecimal);
int IsEmailText(const std::wstring& text);
// Four dotted numbers of at most 255; whatever follows the fourth number is only checked to hold
// digits and dots, so "1.2.3.4.5" passes.
int IsIPv4AddressText(const std::wstring& text);
int IsPhoneText(const std::wstring& text);
int IsMobileText(const std::wstring& text);
int IsDomainText(const std::wstring& text);

// Looks for the blacklist entries as substrings of the lower-cased text, in list order; 1 and the
// first entry found, else 0 (keyword untouched). This is a rule of what users may type, not the
// SQL defence: "count" is found in "account", "and" in "brand". The caller refuses the text with
// its field name followed by "不允许使用关键字:" and the keyword.
int FindSqlKeyword(const std::wstring& text, std::wstring& keyword);

// 1 accepted (code and message untouched); 0 refused with code 0 (length) or 2 (characters).
int CheckAccountPassword(const std::wstring& text, int& code, std::wstring& message);

enum TextCharClass {
    TEXTCHARS_DIGIT = 1,
    TEXTCHARS_UPPER = 2,
    TEXTCHARS_LOWER = 4,
    TEXTCHARS_SYMBOL = 8,
};

// Accepts a text whose characters all belong to the allowed classes (TextCharClass flags) or to
// extraChars; the first refused character decides the message.
int CheckTextChars(const std::wstring& text, int allowedClasses, const std::wstring& extraChars,
                   std::wstring& message);

// "1.0.0.1" -> 1000001: each piece cut or zero-padded to two digits, the pieces joined and read
// as one decimal number. Versions compare correctly when they have the same number of pieces.
uint32_t VersionTextToNumber(const std::wstring& version);
