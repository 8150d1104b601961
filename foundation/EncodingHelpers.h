#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks) and the URL encoding of form
// bodies and signed parameter lists. The UTF-8 conversions live with the text helpers
// (WideToUtf8, Utf8ToWide in foundation/TextHelpers.h).

// Replaces out with the encoding of count bytes; true.
bool Base64Encode(size_t count, const void* bytes, std::string& out);
bool Base64EncodeBytes(size_t count, std::string& out, const void* bytes);

// Characters outside the alphabet are skipped and an incomplete last group is dropped. length is the
// buffer's capacity on entry and the bytes written on return; false (length unchanged) when the
// buffer is too small.
bool Base64Decode(const std::string& text, uint8_t* output, size_t& length);

// Keeps A-Z, a-z, 0-9 and ". @ * - _"; a space becomes "+" (or "%20" when spaceAsPercent20 is 1),
// "/" stays (or becomes "%2F" when encodeSlash is 1), every other byte becomes "%XX" in upper case.
// The text is encoded as the bytes it holds: pass UTF-8 where the protocol asks for it.
std::string UrlEncode(const std::string& text, int spaceAsPercent20, int encodeSlash);
