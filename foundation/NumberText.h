#pragma once

#include <cstdint>
#include <string>

// Numbers written as text: decimal texts without leading zeros or group separators, lower-case
// hexadecimal, fixed-point decimals and the two boolean words. The output never depends on the
// process locale; every function is safe to call from any thread. Reading decimal text is in
// foundation/TextHelpers.h.

std::wstring IntToText(int value);
std::wstring ShortToText(short value);
std::wstring LongToText(int32_t value);
std::wstring UIntToText(unsigned int value);
std::string ULongToTextA(unsigned long value);
std::wstring Int64ToText(int64_t value);

// Lower-case hexadecimal digits without prefix or leading zeros (255 gives ff, 0 gives 0).
int UIntToHexText(unsigned int value, std::wstring& text);

// Fixed-point text with that many decimals (a negative count counts as 0), rounded as printf
// rounds: 5 with 2 decimals gives 5.00, 2.5 with 0 decimals gives 2. FloatToText prints the float
// widened to double; DoubleToText prints the double at full precision, so that an amount read with
// TextToDouble and written back with 2 decimals keeps its cents.
std::wstring FloatToText(float value, int decimals);
std::wstring DoubleToText(double value, int decimals);

std::wstring BoolToText(bool value);

// Reads hexadecimal digits (either case, an optional "0x" prefix) into a 32-bit value; more than
// 8 digits wrap around. An empty text or "0x" alone gives 0. Any other character (a space, a
// sign, a point) returns 0 and leaves value untouched.
int HexTextToInt(std::wstring text, int& value);
