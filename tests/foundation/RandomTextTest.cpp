/*
 * Checks random text for its length, its permitted characters and an even spread over them. The
 * narrow and wide functions take the same flags, which choose the alphabets to draw from, and both
 * replace what the string held before.
 */
#include "foundation/RandomText.h"

#include <map>

#include <gtest/gtest.h>

TEST(RandomText, DrawsOnlyFromChosenAlphabets) {
    const std::string digits = "1234567890", upper = "QWERTYUIOPASDFGHJKLZXCVBNM",
                      lower = "qwertyuiopasdfghjklzxcvbnm", symbols = " ~!@#$%^&*()-=[]\\;',./_+{}|:\"<>?";
    ASSERT_EQ(symbols.size(), 32u);
    // Runs through the 15 non-empty combinations of the four bits: 5, for example, is 1 + 4 and
    // allows digits and lower case letters.
    for (int flags = 1; flags < 16; ++flags) {
        std::string allowed = std::string(flags & 1 ? digits : "") + (flags & 2 ? upper : "") +
                              (flags & 4 ? lower : "") + (flags & 8 ? symbols : "");
        std::string text = "old";
        ASSERT_EQ(MakeRandomTextA(500, text, flags), 1);
        ASSERT_EQ(text.size(), 500u);
        EXPECT_EQ(text.find_first_not_of(allowed), std::string::npos) << flags;
        std::wstring wide = L"old";
        ASSERT_EQ(MakeRandomText(64, wide, flags), 1);
        ASSERT_EQ(wide.size(), 64u);
        for (wchar_t c : wide) {
            EXPECT_NE(allowed.find(char(c)), std::string::npos) << flags;
        }
    }
    std::wstring wide = L"old";
    EXPECT_EQ(MakeRandomText(0, wide, 5), 1);
    EXPECT_EQ(wide, L"");
    std::string text = "old";
    EXPECT_EQ(MakeRandomTextA(16, text, 0), 1);
    EXPECT_EQ(text, "");
}

TEST(RandomText, EveryCharacterIsEquallyLikely) {
    // 94 characters do not divide 256: a modulo draw would favour the first 68 by 3 to 2.
    std::string text;
    ASSERT_EQ(MakeRandomTextA(94 * 1000, text, 15), 1);
    std::map<char, int> counts;
    for (char c : text) {
        ++counts[c];
    }
    ASSERT_EQ(counts.size(), 94u);
    for (const auto& [c, n] : counts) {
        // About 1000 of each are expected, with a standard deviation near 31, so chance hardly
        // ever crosses these limits. A modulo draw would give 26 characters only 94000 * 2 / 256,
        // about 734, and fail.
        EXPECT_GT(n, 800) << c;
        EXPECT_LT(n, 1200) << c;
    }
    std::string again;
    MakeRandomTextA(64, again, 5);
    EXPECT_NE(again, text.substr(0, 64));
}
