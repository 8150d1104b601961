/*
 * Checks Base64, URL encoding and UTF-8 conversion against short hand-written pairs and then
 * against answers loaded from a data file. Decoding goes through a local wrapper that supplies a
 * buffer of chosen size and watches the byte behind it. The cases cover padding, foreign
 * characters, incomplete groups and buffers that are one byte too small.
 */
#include "foundation/EncodingHelpers.h"
#include "foundation/TextHelpers.h"
#include "tests/support/KnownAnswers.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

std::string Decode(const std::string& text, size_t capacity, bool* ok = nullptr) {
    // One extra byte is filled with 0xEE behind the usable space, so a decoder that writes one
    // byte past its limit is noticed.
    std::vector<uint8_t> buffer(capacity + 1, 0xEE);
    size_t length = capacity;
    // The length goes in as the capacity and comes out as the number of bytes written. A refusal
    // turns into "<false>" below, which keeps it apart from a successful empty result.
    bool result = Base64Decode(text, buffer.data(), length);
    if (ok != nullptr) {
        *ok = result;
    }
    EXPECT_EQ(buffer[capacity], 0xEE) << "wrote past the capacity";
    return result ? std::string(reinterpret_cast<char*>(buffer.data()), length) : std::string("<false>");
}

} // namespace

TEST(EncodingHelpers, Base64PadsShortGroups) {
    struct Case {
        std::string bytes, text;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\xFF\xFE\x00", 3), "//4A"}};
    for (const auto& c : cases) {
        std::string out = "old";
        // One byte gives two characters and two padding signs: "f" is 0x66, whose bits split into
        // 011001 and 100000, or Z and g. The output starts as "old", so appending instead of
        // replacing would fail.
        EXPECT_TRUE(Base64Encode(c.bytes.size(), c.bytes.data(), out));
        EXPECT_EQ(out, c.text);
        EXPECT_TRUE(Base64EncodeBytes(c.bytes.size(), out, c.bytes.data()));
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(Decode(c.text, 16), c.bytes);
    }
}

TEST(EncodingHelpers, Base64DecodeSkipsForeignCharactersAndDropsIncompleteGroups) {
    EXPECT_EQ(Decode("Zm9v\r\nYmFy", 16), "foobar");
    EXPECT_EQ(Decode(" Z m 9 v \xE4\xB8\xAD*", 16), "foo");
    // Six valid characters make one complete group of four. The remaining "Ym" has no padding to
    // close it and is dropped, but the call still succeeds.
    EXPECT_EQ(Decode("Zm9vYm", 16), "foo");
    EXPECT_EQ(Decode("Zm9vY", 16), "foo");
    EXPECT_EQ(Decode("!!!!", 16), "");
    EXPECT_EQ(Decode("====", 16), "");
    EXPECT_EQ(Decode("", 0), "");
}

TEST(EncodingHelpers, Base64DecodeRefusesTooSmallBuffer) {
    bool ok = true;
    EXPECT_EQ(Decode("Zm9vYmFy", 5, &ok), "<false>");
    EXPECT_FALSE(ok);
    // Eight characters without padding decode to six bytes, so a capacity of 6 is just enough and
    // 5 is refused.
    EXPECT_EQ(Decode("Zm9vYmFy", 6, &ok), "foobar");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Decode("Zg==", 0, &ok), "<false>");
    // The length stays as it was after a refusal.
    uint8_t buffer[4];
    size_t length = 2;
    EXPECT_FALSE(Base64Decode("Zm9v", buffer, length));
    EXPECT_EQ(length, 2u);
}

TEST(EncodingHelpers, UrlEncodeFlags) {
    const std::string text = "a Z0.@*-_/~+%&=";
    EXPECT_EQ(UrlEncode(text, 0, 0), "a+Z0.@*-_/%7E%2B%25%26%3D");
    EXPECT_EQ(UrlEncode(text, 1, 1), "a%20Z0.@*-_%2F%7E%2B%25%26%3D");
    // Only the value 1 switches a flag on: the first then writes a space as %20 instead of +, the
    // second a slash as %2F. The value 2 acts like 0.
    EXPECT_EQ(UrlEncode(text, 2, 2), UrlEncode(text, 0, 0));
    EXPECT_EQ(UrlEncode(WideToUtf8(L"中"), 0, 0), "%E4%B8%AD");
    EXPECT_EQ(UrlEncode(std::string("\x00\xFF", 2), 0, 0), "%00%FF");
    EXPECT_EQ(UrlEncode("", 1, 1), "");
}

TEST(EncodingHelpers, Utf8RoundTrip) {
    for (const std::wstring& text :
         {std::wstring(L"支付宝 PayPal ¥12.50"), std::wstring(L"𠀀 emoji 😀"), std::wstring()}) {
        EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    }
    EXPECT_EQ(WideToUtf8(L"中"), "\xE4\xB8\xAD");
}

TEST(EncodingHelpers, KnownAnswers) {
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "base64")) {
        std::string bytes = v.Bytes("input"), text = v.Bytes("output"), out;
        Base64Encode(bytes.size(), bytes.data(), out);
        EXPECT_EQ(out, text);
        // The capacity equals the expected size exactly, so the decoder may not ask for spare
        // room.
        EXPECT_EQ(Decode(text, bytes.size()), bytes);
    }
    for (const auto& v : LoadKnownAnswers("foundation_vectors.txt", "urlencode")) {
        EXPECT_EQ(UrlEncode(v.Bytes("input"), v.Int("space"), v.Int("slash")), v.Bytes("output"));
    }
}
