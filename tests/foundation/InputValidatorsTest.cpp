/*
 * Fixes which texts the input checks accept, what they report on refusal and how version texts
 * become numbers. Most tests walk a table of texts with expected results and print the text on a
 * mismatch, so the failing row can be found. The checks take wide text and return 1 or 0. Some
 * also fill a keyword, code or message for the caller when they find something.
 */
#include "foundation/InputValidators.h"

#include <gtest/gtest.h>

namespace {

// Shared by the checks that need only a text and a result; tests with more inputs declare their
// own Case.
struct TextCase {
    std::wstring text;
    int expected;
};

} // namespace

TEST(InputValidators, NumberTextWithAndWithoutDecimalPoint) {
    // A decimal point is allowed only when allowDecimal is exactly 1; the last row shows that 2
    // does not count. The point needs digits on both sides and may occur once. Signs, exponents
    // and full-width digits are refused.
    struct Case {
        std::wstring text;
        int allowDecimal, expected;
    } cases[] = {
        {L"12.5", 1, 1}, {L"12.5", 0, 0},  {L"0123", 0, 1}, {L"0123", 1, 1}, {L".5", 1, 0},
        {L"5.", 1, 0},   {L"1.2.3", 1, 0}, {L"", 0, 0},     {L"", 1, 0},     {L".", 1, 0},
        {L"-1", 1, 0},   {L"1e5", 1, 0},   {L"1 2", 0, 0},  {L"１２", 0, 0}, {L"12.5", 2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsNumberText(c.text, c.allowDecimal), c.expected) << c.text << " " << c.allowDecimal;
    }
}

TEST(InputValidators, EmailText) {
    // One to three dots are allowed, and a dot may not touch the "@", another dot or the end.
    // There must be a single "@", and besides letters and digits only "_" and "-" pass in these
    // rows.
    const TextCase cases[] = {
        {L"a@b.c", 1},
        {L"zhang_san-01@mail.example.com", 1},
        {L"a@b.c.d.e", 1}, // three dots
        {L"a@bc", 0},      // no dot
        {L"a@b.c.d.e.f", 0},
        {L"a.@b.c", 0},
        {L"a@.bc", 0},
        {L"a@b..c", 0},
        {L"ab@c.", 0},
        {L"abc.@", 0},
        {L"a@b@c.d", 0},
        {L"a@.c", 0}, // four characters
        {L"a b@c.d", 0},
        {L"a+b@c.d", 0},
        {L"张三@例子.cn", 1}, // Chinese characters are letters, in any process locale
        {L"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsEmailText(c.text), c.expected) << c.text;
    }
}

TEST(InputValidators, IPv4AddressText) {
    // Each of the four numbers must be 0 to 255, and leading zeros are accepted. The fourth number
    // ends at a dot, so "1.2.3.4.5" passes, but "4a" is no number. A value too long for an integer
    // must be refused and not wrap into range.
    const TextCase cases[] = {
        {L"192.168.1.1", 1},
        {L"0.0.0.0", 1},
        {L"255.255.255.255", 1},
        {L"192.168.1.256", 0},
        {L"1.2.3.4.5", 1}, // what follows the fourth number is not read
        {L"1.2.3.4.", 1},
        {L"001.02.3.4", 1},
        {L"1.2.3", 0},
        {L"1..2.3.4", 0},
        {L".1.2.3.4", 0},
        {L"1.2.3.4a", 0},
        {L" 1.2.3.4", 0},
        {L"1.2.-3.4", 0},
        {L"", 0},
        {L"99999999999999999999.1.1.1", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsIPv4AddressText(c.text), c.expected) << c.text;
    }
}

TEST(InputValidators, PhoneAndMobileText) {
    EXPECT_EQ(IsPhoneText(L"010-88886666"), 1);
    // Only the characters are checked, digits and hyphens, not their arrangement, so hyphens alone
    // pass.
    EXPECT_EQ(IsPhoneText(L"---"), 1);
    EXPECT_EQ(IsPhoneText(L"010 88886666"), 0);
    EXPECT_EQ(IsPhoneText(L"+8613800138000"), 0);
    EXPECT_EQ(IsPhoneText(L""), 0);

    // Exactly 11 digits are required. The last two refused texts below also have 11 characters, so
    // length alone is not enough.
    EXPECT_EQ(IsMobileText(L"13800138000"), 1);
    EXPECT_EQ(IsMobileText(L"1380013800"), 0);
    EXPECT_EQ(IsMobileText(L"138001380001"), 0);
    EXPECT_EQ(IsMobileText(L"1380013800a"), 0);
    EXPECT_EQ(IsMobileText(L"138-0013800"), 0);
}

TEST(InputValidators, DomainText) {
    // A piece between dots may hold 63 characters, so the same name passes with label63 and fails
    // with label64.
    const std::wstring label63(63, L'a');
    const std::wstring label64(64, L'a');
    // Four pieces of 63 and three dots: 255 characters, the most a name may hold.
    const std::wstring longest = label63 + L"." + label63 + L"." + label63 + L"." + label63;
    // No dot is required, but empty pieces are refused, as is a hyphen at either end of the name.
    // Only ASCII letters, digits and hyphens pass. The last row breaks two limits at once: its
    // first piece grows to 64 and the whole name to 256.
    const TextCase cases[] = {
        {L"pay.example.com", 1},
        {L"a-b.c1", 1},
        {L"localhost", 1},
        {label63 + L".com", 1},
        {label64 + L".com", 0},
        {L"-pay.example.com", 0},
        {L"pay.example.com-", 0},
        {L"pay..example.com", 0},
        {L".example.com", 0},
        {L"example.com.", 0},
        {L"pay_1.example.com", 0},
        {L"支付.com", 0},
        {L"", 0},
        {longest, 1},
        {L"a" + longest, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDomainText(c.text), c.expected) << c.text;
    }
}

TEST(InputValidators, KeywordBlacklistFindsSubstringsInListOrder) {
    // The search looks for entries anywhere in the text, so harmless words are caught too. The
    // reported entry is the first in list order, not the first in the text: in "select count(*)"
    // the "(" at index 12 wins over "select" at index 0.
    struct Case {
        std::wstring text;
        std::wstring keyword;
    } cases[] = {
        {L"MyAccount", L"count"}, // a word that only holds an entry
        {L"ACCOUNT", L"count"},   // any letter case
        {L"Select", L"select"},
        {L"Brand shop", L"and"},
        {L"midday sale", L"mid"},
        {L"店铺:一号", L":"},
        {L"a;b", L";"},
        {L"C:\\dir", L":"}, // ":" comes before the backslash and "dir"
        {L"path\\to", L"\\"},
        {L"sp_help", L"sp_"},
        {L"xp_cmdshell", L"xp_"}, // before "cmd"
        {L"a--b", L"--"},
        {L"it's", L"'"},
        {L"100%", L"%"},
        {L"a*b", L"*"},
        {L"a+b", L"+"},
        {L"$5", L"$"},
        {L"x^2", L"^"},
        {L"f(x)", L"("},
        {L"1>0", L">"},
        {L"0<1", L"<"},
        {L"Copy of", L"copy"},
        {L"reformat", L"format"},
        {L"execute", L"exec"},
        {L"insert", L"insert"},
        {L"deleted", L"delete"},
        {L"updates", L"update"},
        {L"chrome", L"chr"},
        {L"Mastercard", L"master"},
        {L"truncated", L"truncate"},
        {L"declared", L"declare"},
        {L"director", L"dir"},
        {L"select count(*)", L"("}, // "(" is tried before "select" and "count"
    };
    for (const auto& c : cases) {
        // Set anew for every row, so an entry found earlier cannot satisfy the next comparison.
        std::wstring keyword = L"unchanged";
        // The keyword comes back as it is written in the list, not as typed: "ACCOUNT" reports
        // "count".
        EXPECT_EQ(FindSqlKeyword(c.text, keyword), 1) << c.text;
        EXPECT_EQ(keyword, c.keyword) << c.text;
    }
}

TEST(InputValidators, KeywordBlacklistLetsOrdinaryTextPass) {
    // Single hyphens, dots, commas, slashes and "@" are not listed; a hyphen is caught only when
    // doubled.
    const std::wstring texts[] = {
        L"",
        L"深圳市某某科技有限公司",
        L"Shop No 12 星光店",
        L"charge",  // "char" is listed in upper case and never matches lower-cased text
        L"CHARSET", // the same in upper case
        L"a-b_c.d@e,f/g",
        L"ｓｅｌｅｃｔ", // full-width letters are not lower-cased into ASCII
    };
    for (const auto& text : texts) {
        // Without a match the caller's text is left as it was, so only the return value tells the
        // outcome.
        std::wstring keyword = L"unchanged";
        EXPECT_EQ(FindSqlKeyword(text, keyword), 0) << text;
        EXPECT_EQ(keyword, L"unchanged") << text;
    }
}

TEST(InputValidators, AccountPassword) {
    int code = -1;
    std::wstring message = L"unchanged";
    // Eight characters is the shortest accepted password and 32 the longest. On success neither
    // code nor message is written.
    EXPECT_EQ(CheckAccountPassword(L"Abc_123!", code, message), 1);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(message, L"unchanged");
    EXPECT_EQ(CheckAccountPassword(std::wstring(32, L'x'), code, message), 1);
    EXPECT_EQ(CheckAccountPassword(L"a@#$%^&_", code, message), 1);

    EXPECT_EQ(CheckAccountPassword(L"Abc_123", code, message), 0);
    // Code 0 means a wrong length, not success. Callers have to test the return value first.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(message, L"账户密码长度只能为8-32位");
    EXPECT_EQ(CheckAccountPassword(std::wstring(33, L'x'), code, message), 0);
    EXPECT_EQ(code, 0);

    // All four texts are within 8 to 32 characters, so only the character rule can refuse them,
    // with code 2.
    for (const std::wstring text : {L"abcd 1234", L"abcd*1234", L"密码密码密码密码", L"abcd-1234"}) {
        // Both outputs are reset because the previous call has already filled them.
        code = -1;
        message.clear();
        EXPECT_EQ(CheckAccountPassword(text, code, message), 0) << text;
        EXPECT_EQ(code, 2) << text;
        EXPECT_EQ(message, L"账户密码必须为字母或数字或_!@#$%^&") << text;
    }
    // Length is checked before the characters.
    EXPECT_EQ(CheckAccountPassword(L"密码", code, message), 0);
    EXPECT_EQ(code, 0);
}

TEST(InputValidators, TextCharsClassesExtrasAndMessages) {
    const std::wstring symbolMessage = L"不允许包含符号 ~!@#$%^&*()-=[]\\;',./_+{}|:\"<>?";
    // The flags open whole classes of characters, and extra admits single ones beyond them. In
    // "010 88886666" the hyphen would pass through extra, but the space counts as a symbol and is
    // refused. Flags of 15 let letters, digits and symbols through but still refuse a tab. An
    // empty text passes even with no flags.
    struct Case {
        std::wstring text;
        int flags;
        std::wstring extra;
        int expected;
        std::wstring message;
    } cases[] = {
        {L"", 0, L"", 1, L""},
        {L"010-88886666", TEXTCHARS_DIGIT, L"-", 1, L""},
        {L"010 88886666", TEXTCHARS_DIGIT, L"-", 0, symbolMessage},
        {L"abc", TEXTCHARS_LOWER, L"", 1, L""},
        {L"abC", TEXTCHARS_LOWER, L"", 0, L"不允许包含字符A~Z"},
        {L"aB1", TEXTCHARS_UPPER | TEXTCHARS_LOWER, L"", 0, L"不允许包含字符0~9"},
        {L"Ab", TEXTCHARS_DIGIT | TEXTCHARS_UPPER, L"", 0, L"不允许包含字符a~z"},
        {L"a_b", TEXTCHARS_LOWER | TEXTCHARS_SYMBOL, L"", 1, L""},
        {L"a\"b", TEXTCHARS_LOWER, L"", 0, symbolMessage},
        {L"a中", TEXTCHARS_LOWER | TEXTCHARS_SYMBOL, L"", 0, L"包含其他非法字符"},
        {L"a中", TEXTCHARS_LOWER, L"中", 1, L""},
        {L"1A", TEXTCHARS_LOWER, L"", 0, L"不允许包含字符0~9"}, // the first refused character decides
        {L"\t", 15, L"", 0, L"包含其他非法字符"},
        {L"Zz9 ~?", 15, L"", 1, L""},
    };
    for (const auto& c : cases) {
        std::wstring message;
        EXPECT_EQ(CheckTextChars(c.text, c.flags, c.extra, message), c.expected) << c.text;
        // An accepted text leaves the message empty; a refused one gets the message for the class
        // of its first refused character.
        EXPECT_EQ(message, c.message) << c.text;
    }
}

TEST(InputValidators, VersionTextToNumber) {
    struct Case {
        std::wstring text;
        uint32_t expected;
    } cases[] = {
        {L"1.0.0.1", 1000001u},
        {L"2.10.3.25", 2100325u},
        {L"1.123", 112u},
        {L"1..2", 102u},
        {L"", 0u},
        {L"10", 10u},
        {L"1.2.3.4.5", 102030405u},
        {L"99.99.99.99.99", UINT32_MAX}, // too many pieces for 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VersionTextToNumber(c.text), c.expected) << c.text;
    }
    // The numbers are 1090000 and 1100000, so they order correctly where plain text comparison
    // would put "1.10" before "1.9".
    EXPECT_LT(VersionTextToNumber(L"1.9.0.0"), VersionTextToNumber(L"1.10.0.0"));
    EXPECT_LT(VersionTextToNumber(L"2.0.0.9"), VersionTextToNumber(L"2.0.1.0"));
}
