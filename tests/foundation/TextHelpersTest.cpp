#include "foundation/TextHelpers.h"

#include <gtest/gtest.h>

TEST(TextHelpers, SplitKeepsEmptyPiecesAndAppends) {
    std::vector<std::wstring> list;
    SplitText(L"a,,b,", L",", list);
    EXPECT_EQ(list, (std::vector<std::wstring>{L"a", L"", L"b", L""}));
    SplitText(L"", L",", list);
    EXPECT_EQ(list.size(), 5u);
    EXPECT_EQ(list.back(), L"");
    std::vector<std::string> narrow;
    SplitTextA("x#@1#y", "#@1#", narrow);
    EXPECT_EQ(narrow, (std::vector<std::string>{"x", "y"}));
}

TEST(TextHelpers, ReplaceNeverRescansReplacedText) {
    EXPECT_EQ(ReplaceAllText(L"aaa", L"a", L"aa"), L"aaaaaa");
    EXPECT_EQ(ReplaceAllText(L"", L"a", L"b"), L"");
    EXPECT_EQ(ReplaceAllText(L"abc", L"", L"x"), L"abc");
    EXPECT_EQ(ReplaceAllTextA("it's", "'", "''"), "it''s");
}

TEST(TextHelpers, TrimRemovesWholePatterns) {
    struct Case {
        std::wstring text, pattern;
        int mode, repeat;
        std::wstring expected;
    } cases[] = {
        {L"##a#b##", L"#", -1, 1, L"a#b"}, {L"##a#b##", L"#", -1, 0, L"#a#b#"}, {L"#", L"#", 0, 0, L""},
        {L"#", L"#", 7, 0, L""},           {L"a", L"abc", -1, 1, L"a"},         {L"aaa", L"a", 1, 1, L""},
        {L"xyxya", L"xy", 0, 1, L"a"},     {L"#a#", L"#", 5, 1, L"#a#"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimText(c.text, c.pattern, c.mode, c.repeat), c.expected) << c.mode << " " << c.repeat;
    }
    EXPECT_EQ(TrimTextA("\"v\"", "\"", -1, 1), "v");
}

TEST(TextHelpers, MarkersPairsAndAffixes) {
    EXPECT_EQ(GetTextAfter(L"abc", L"x"), L"");
    EXPECT_EQ(GetTextBefore(L"abc", L"x"), L"abc");
    EXPECT_EQ(GetTextAfter(L"a=b=c", L"="), L"b=c");
    EXPECT_EQ(GetTextAfter(L"abc", L""), L"abc");
    EXPECT_EQ(GetTextBeforeA("a=b", "="), "a");

    std::string left = "L", right = "R";
    EXPECT_EQ(SplitTextPairA("a=b=c", '=', left, right), 1);
    EXPECT_EQ(left, "a");
    EXPECT_EQ(right, "b=c");
    left = "L";
    right = "R";
    EXPECT_EQ(SplitTextPairA("abc", '=', left, right), 1);
    EXPECT_EQ(left + right, "LR");
    EXPECT_EQ(SplitTextPairA("", '=', left, right), 0);

    EXPECT_EQ(IsTextAffixA("abc", "abc", 1), 1);
    EXPECT_EQ(IsTextAffixA("abc", "abc", 0), 1);
    EXPECT_EQ(IsTextAffixA("ab", "abc", 1), 0);
    EXPECT_EQ(IsTextAffixA("x-bce-date", "x-bce-", 1), 1);
    EXPECT_EQ(IsTextAffixA("x-bce-date", "date", 0), 1);
    EXPECT_EQ(IsTextAffixA("x-bce-date", "date", 1), 0);
}

TEST(TextHelpers, FindForwardAndBackward) {
    int pos = -7;
    EXPECT_EQ(FindSubText(L"abcabc", L"bc", 0, pos, 0), 1);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(FindSubText(L"abcabc", L"bc", 1, pos, 0), 1);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(FindSubText(L"abcabc", L"bc", 0, pos, 2), 1);
    EXPECT_EQ(pos, 1);
    pos = -7;
    EXPECT_EQ(FindSubText(L"abcabc", L"", 1, pos, 0), 0);
    EXPECT_EQ(pos, -7);
    EXPECT_EQ(FindSubTextA("abc", "x", 1, pos, 0), 0);
    EXPECT_EQ(pos, 0);
}

TEST(TextHelpers, CutsCaseAndCounts) {
    EXPECT_EQ(GetMidText(L"abc", 3, 1), L"");
    EXPECT_EQ(GetMidText(L"abcdef", 2, 0), L"cdef");
    EXPECT_EQ(GetMidText(L"abcdef", 2, 10), L"cdef");
    EXPECT_EQ(GetLeftText(L"abc", 10), L"abc");
    EXPECT_EQ(GetRightText(L"abcdef", 2), L"ef");
    EXPECT_EQ(ReverseText(L"abc"), L"cba");
    EXPECT_EQ(ToUpperText(L"aZ中é"), L"AZ中é");
    EXPECT_EQ(ToLowerTextA("ABc"), "abc");
    int ascii = -1, other = -1;
    CountTextChars(L"ab中文c", ascii, other);
    EXPECT_EQ(ascii, 3);
    EXPECT_EQ(other, 2);
}

TEST(TextHelpers, ReadsNumbers) {
    EXPECT_EQ(TextToDouble(L"1234567.89"), 1234567.89);
    EXPECT_NE(TextToDouble(L"1234567.89"), 1234567.875);
    EXPECT_EQ(TextToInt(L"  -42abc"), -42);
    EXPECT_EQ(TextToInt(L"x"), 0);
    EXPECT_EQ(TextToUInt(L"12abc"), 12u);
    EXPECT_EQ(TextToUInt(L"-1"), 4294967295u);
    EXPECT_EQ(TextToUInt(L"-2"), 4294967294u);
    EXPECT_FLOAT_EQ(TextToFloat(L"3.5"), 3.5f);
    struct {
        const wchar_t* text;
        int expected;
    } bools[] = {{L"TRUE", 1}, {L"true", 1}, {L"1", 1}, {L"yes", 0}, {L"2", 0}, {L"", 0}};
    for (const auto& b : bools) {
        EXPECT_EQ(TextToBool(b.text), b.expected) << b.text;
    }
}

TEST(TextHelpers, CodePage936Conversions) {
    const std::wstring chinese = L"操作成功!";
    std::string narrow = WideToNarrow(chinese);
    EXPECT_EQ(narrow, "\xb2\xd9\xd7\xf7\xb3\xc9\xb9\xa6!");
    EXPECT_EQ(NarrowToWide(narrow), chinese);
    EXPECT_EQ(WideToNarrow(L"pay\U0001F600"), "");
    EXPECT_EQ(NarrowToWide("\x81"), L"");
    EXPECT_EQ(WideToNarrow(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Utf8ToWide(WideToUtf8(chinese)), chinese);
    EXPECT_EQ(WideToUtf8(std::wstring(L"a\0b", 3)), "a");
    EXPECT_EQ(Utf8ToWide(std::string("a\0b", 3)), L"a");
    EXPECT_EQ(WideToUtf16LE(L"A中"), std::string("A\0\x2d\x4e", 4));
    EXPECT_EQ(Utf16LEToWide(std::string("A\0\x2d\x4e", 4)), L"A中");
}

TEST(TextHelpers, BstrKeepsCodePage936Text) {
    BSTR b = TextToBSTR(L"商户ab");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 4u);
    EXPECT_EQ(BSTRToText(&b), L"商户ab");
    SysFreeString(b);
    BSTR lost = TextToBSTR(L"\U0001F600");
    EXPECT_EQ(BSTRToText(&lost), L"");
    SysFreeString(lost);
}

TEST(TextHelpers, FormatTextCutsToBuffer) {
    EXPECT_EQ(FormatText(20, L"D%04d%02d", 2024, 3), L"D202403");
    EXPECT_EQ(FormatText(20, L"%ls-%d", L"商户", 7), L"商户-7");
    EXPECT_EQ(FormatText(5, L"%d", 1234567), L"1234");
}
