/*
 * Pins down the exact text that numbers and booleans turn into, and the values that hexadecimal
 * and decimal text turn back into. Integers are tried at the ends of their ranges, hexadecimal in
 * both directions, and decimals against hand-written results, against round trips through
 * TextToDouble and against snprintf. The tests share no state. Where a string is expected it is
 * compared whole, so a change in padding, sign or letter case makes a test fail.
 */
#include "foundation/NumberText.h"
#include "foundation/TextHelpers.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

TEST(NumberText, IntegersAtTheirLimits) {
    EXPECT_EQ(IntToText(0), L"0");
    EXPECT_EQ(IntToText(INT_MIN), L"-2147483648");
    EXPECT_EQ(IntToText(INT_MAX), L"2147483647");
    // The cast turns INT_MIN into 2147483648, so the bits that print with a minus sign above print
    // as a positive number here.
    EXPECT_EQ(UIntToText(static_cast<unsigned int>(INT_MIN)), L"2147483648");
    EXPECT_EQ(UIntToText(UINT_MAX), L"4294967295");
    EXPECT_EQ(ShortToText(-1), L"-1");
    EXPECT_EQ(ShortToText(SHRT_MIN), L"-32768");
    EXPECT_EQ(LongToText(INT32_MIN), L"-2147483648");
    EXPECT_EQ(LongToText(1024), L"1024");
    EXPECT_EQ(ULongToTextA(0), "0");
    EXPECT_EQ(ULongToTextA(4294967296ul), "4294967296");
    EXPECT_EQ(Int64ToText(INT64_MIN), L"-9223372036854775808");
    EXPECT_EQ(Int64ToText(INT64_MAX), L"9223372036854775807");
    EXPECT_EQ(Int64ToText(-7), L"-7");
}

TEST(NumberText, HexOut) {
    struct Case {
        unsigned int value;
        std::wstring expected;
    } cases[] = {
        {0, L"0"}, {255, L"ff"}, {0x1A2B, L"1a2b"}, {0x80000000u, L"80000000"}, {UINT_MAX, L"ffffffff"}};
    for (const auto& c : cases) {
        // Starting from "old" shows that the text is replaced, not appended to.
        std::wstring text = L"old";
        EXPECT_EQ(UIntToHexText(c.value, text), 1);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(NumberText, FixedPointDecimals) {
    // A negative number of decimals counts as zero, so 7.25 with -3 gives "7".
    struct Case {
        double value;
        int decimals;
        std::wstring expected;
    } cases[] = {
        {5, 2, L"5.00"},
        {5, 0, L"5"},
        {-0.5, 1, L"-0.5"},
        {1234567.89, 2, L"1234567.89"},
        {0.125, 2, L"0.12"},
        {0.135, 2, L"0.14"}, // the binary values lie below and above the tie
        {2.5, 0, L"2"},
        {3.5, 0, L"4"}, // exact ties round to even, as printf does
        {-1.005, 2, L"-1.00"},
        {99999999.999, 2, L"100000000.00"},
        {0.1, 17, L"0.10000000000000001"},
        {7.25, -3, L"7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DoubleToText(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
    }
    EXPECT_EQ(FloatToText(1234567.89f, 2), L"1234567.88"); // the float itself is 1234567.875
    EXPECT_EQ(FloatToText(0.5f, 3), L"0.500");
    // 1e300 has 301 digits before the point; the point and two decimals make 304.
    EXPECT_EQ(DoubleToText(1e300, 2).size(), 304u); // whole, never cut
}

TEST(NumberText, AmountsRoundTripThroughText) {
    const wchar_t* amounts[] = {L"1234567.89", L"0.01",        L"0.10", L"99999999.99",
                                L"-42.50",     L"21474836.47", L"1.15", L"2.68"};
    for (const wchar_t* amount : amounts) {
        EXPECT_EQ(DoubleToText(TextToDouble(amount), 2), amount);
    }
    for (int cents = 0; cents < 200000; cents += 7) {
        // For 1407 cents this joins 14, the point, a padding zero and 7 into "14.07"; without the
        // zero the text would mean 14.7.
        std::wstring text =
            Int64ToText(cents / 100) + L"." + (cents % 100 < 10 ? L"0" : L"") + IntToText(cents % 100);
        ASSERT_EQ(DoubleToText(TextToDouble(text), 2), text);
    }
}

TEST(NumberText, RoundsAsPrintfDoes) {
    // The test process runs in the "C" locale, where printf is the reference.
    double value = 0.0005;
    // The value grows from 0.0005 to about 28 digits before the point, so many magnitudes are
    // covered and the 400-character buffer still has ample room.
    for (int i = 0; i < 4000; ++i, value = value * 1.0173 + 0.0001) {
        for (int decimals : {0, 1, 2, 3, 6}) {
            char expected[400];
            snprintf(expected, sizeof(expected), "%.*f", decimals, -value);
            std::string e(expected);
            // The sign stays even when the digits round to zero: -0.0005 with no decimals is "-0".
            ASSERT_EQ(DoubleToText(-value, decimals), std::wstring(e.begin(), e.end()));
        }
    }
}

TEST(NumberText, BoolWords) {
    EXPECT_EQ(BoolToText(true), L"true");
    EXPECT_EQ(BoolToText(false), L"false");
    int nonzero = 7;
    EXPECT_EQ(BoolToText(nonzero), L"true");
}

TEST(NumberText, HexIn) {
    struct Case {
        std::wstring text;
        int result;
        int value; // expected value; 99 marks "left untouched"
    } cases[] = {
        {L"0x1A", 1, 26},
        {L"1a", 1, 26},
        {L"0X1a", 1, 26},
        {L"FF", 1, 255},
        {L"", 1, 0},
        {L"0x", 1, 0},
        {L"7fffffff", 1, INT_MAX},
        {L"ffffffff", 1, -1},
        {L"1ffffffff", 1, -1}, // more than 8 digits wrap around
        {L"1a ", 0, 99},
        {L" 1a", 0, 99},
        {L"1g", 0, 99},
        {L"-1", 0, 99},
        {L"1.0", 0, 99},
        {L"0x0x1", 0, 99},
        {L"\x0661", 0, 99}, // a non-ASCII digit
    };
    for (const auto& c : cases) {
        int value = 99;
        EXPECT_EQ(HexTextToInt(c.text, value), c.result) << c.text.size();
        EXPECT_EQ(value, c.value);
    }
}
