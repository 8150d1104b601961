#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// Free functions over wide text (what objects, windows and records hold) and narrow text (bytes
// at the wire and in files: code page 936, UTF-8 or ASCII). A name ending in A is the narrow twin.
// Only ASCII letters change case; every function is safe to call from any thread.

int SplitText(std::wstring text, std::wstring delimiter, std::vector<std::wstring>& list);
int SplitTextA(std::string text, std::string delimiter, std::vector<std::string>& list);

std::wstring ReplaceAllText(std::wstring text, std::wstring oldText, std::wstring newText);
std::string ReplaceAllTextA(std::string text, std::string oldText, std::string newText);

// mode -1 both ends, 0 start, 1 end; repeat 0 removes at most one occurrence at each end.
std::wstring TrimText(std::wstring text, std::wstring pattern, int mode, int repeat);
std::string TrimTextA(std::string text, std::string pattern, int mode, int repeat);

std::wstring GetTextAfter(std::wstring text, std::wstring marker);
std::string GetTextAfterA(std::string text, std::string marker);
std::wstring GetTextBefore(std::wstring text, std::wstring marker);
std::string GetTextBeforeA(std::string text, std::string marker);

int SplitTextPairA(std::string text, char separator, std::string& left, std::string& right);

std::wstring ToUpperText(std::wstring text);
std::string ToUpperTextA(std::string text);
std::wstring ToLowerText(std::wstring text);
std::string ToLowerTextA(std::string text);

std::wstring GetLeftText(std::wstring text, int count);
std::wstring GetRightText(std::wstring text, int count);
// count 0 means to the end.
std::wstring GetMidText(std::wstring text, unsigned start, unsigned count);
int CountTextChars(std::wstring text, int& asciiCount, int& otherCount);
std::wstring ReverseText(std::wstring text);

// direction 1 searches forward from start; any other direction backward, start counting from the
// end of the text.
int FindSubText(std::wstring text, std::wstring subText, int direction, int& position, int start);
int FindSubTextA(std::string text, std::string subText, int direction, int& position, int start);

// mode 1 tests for a prefix, any other mode for a suffix.
int IsTextAffixA(std::string text, std::string affix, int mode);

int TextToInt(std::wstring text);
uint32_t TextToUInt(std::wstring text);
float TextToFloat(std::wstring text);
double TextToDouble(std::wstring text);
int TextToBool(std::wstring text);

BSTR TextToBSTR(std::wstring text);
std::wstring BSTRToText(BSTR* text);

// Code page 936; a character without a code page 936 form, or an invalid byte sequence, gives an
// empty result. Both stop at the first zero character.
std::string WideToNarrow(std::wstring text);
std::wstring NarrowToWide(std::string text);

// UTF-8 and UTF-16LE forms, for the protocols and files that ask for them. Invalid input gives an
// empty result; the UTF-8 pair stops at the first zero character.
std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf16LE(const std::wstring& text);
std::wstring Utf16LEToWide(const std::string& bytes);

// Formats like swprintf into a buffer of maxChars characters (terminator included). Wide text
// arguments need %ls.
std::wstring FormatText(int maxChars, const wchar_t* format, ...);
