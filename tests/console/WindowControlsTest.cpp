#include "console/core/WindowControls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Texts go to the cloud and the database in code page 936: the check names the first character
// that cannot go, whether the code page lacks it or the field refuses it.
TEST(WindowControlsTest, TheFirstCharacterThatCannotGoIsNamed) {
    using namespace std::string_literals;
    struct Case {
        std::wstring text;
        std::wstring refused;
        std::wstring found;
        int fits;
    };
    const Case cases[] = {
        {L"", L"", L"", 1},
        {L"上海晨光文具店 A-1", L"", L"", 1},
        // A zero character would end the text early on its way out.
        {L"ab\0cd"s, L"", L"\0"s, 0},
        {L"店铺\U0001F600名", L"", L"\U0001F600", 0},
        {L"a#@1#b", L"#", L"#", 1},
        // The earlier character is named, whichever rule refuses it.
        {L"x\U0001F600#", L"#", L"\U0001F600", 0},
        {L"x#\U0001F600", L"#", L"#", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindRefusedCharacter(c.text, c.refused), c.found) << c.text.size();
        EXPECT_EQ(IsCodePage936Text(c.text), c.fits) << c.text.size();
    }
    EXPECT_EQ(RefusedCharacterText(L"商户名称", L"#"), L"商户名称不允许使用字符:#");
}

} // namespace
