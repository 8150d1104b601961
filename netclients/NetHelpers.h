#pragma once

#include <string>

// Small helpers shared by the network clients: code page 936 conversion that reports failure, and
// the escaping that keeps a value from splitting a form, a request line or a quoted part header.

// The code page 936 bytes of a text; 0 when a character has no such form.
int ToCodePage936(const std::wstring& text, std::string& narrow);
// Appends a byte as "%XX" (upper-case hexadecimal digits).
void AppendPercentEscape(std::string& out, unsigned char ch);
// Percent-encodes "&", "=", "+", "%", CR and LF (and, in a request target, also control
// characters, space and "#"); every other byte stays as it is. With keepPercent a "%" stays too,
// for a text that is URL-encoded already.
std::string EscapeFormText(const std::string& text, bool forTarget, bool keepPercent = false);
// Percent-encodes the double quote, CR and LF of a text that stands between quotes.
std::string EscapeQuotedText(const std::string& text);
// 1 when a header name or value holds no CR, LF or NUL.
int IsSafeHeaderText(const std::string& text);
