/*
 * Takes one CJSONAnalysisCtrl at a time through parsing, reading, releasing and writing. The
 * object holds at most one parsed tree: Parse replaces it, Free drops it, and GetRoot then gives
 * null until a later Parse succeeds.
 */
#include "foundation/JSONAnalysisCtrl.h"

#include <gtest/gtest.h>

TEST(JSONAnalysisCtrl, ParsesAnObjectStorageReply) {
    CJSONAnalysisCtrl json;
    const std::string reply =
        R"({"code":"NoSuchKey","message":"The specified key does not exist.",)"
        R"("requestId":"8a6b5c2e","isTruncated":true,"uploads":[{"key":"a/b.zip"},null]})";
    ASSERT_EQ(json.Parse(reply), 1);
    // The tree belongs to json, so this pointer must not be used after another Parse or Free.
    Json::Value* root = json.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ((*root)["code"].asString(), "NoSuchKey");
    EXPECT_EQ((*root)["requestId"].asString(), "8a6b5c2e");
    EXPECT_TRUE((*root)["isTruncated"].asBool());
    ASSERT_TRUE((*root)["uploads"].isArray());
    EXPECT_EQ((*root)["uploads"][0]["key"].asString(), "a/b.zip");
    EXPECT_TRUE((*root)["uploads"][1].isNull());
}

TEST(JSONAnalysisCtrl, EmptyAndBrokenTextsGiveZeroAndTheNextParseWorks) {
    CJSONAnalysisCtrl json;
    ASSERT_EQ(json.Parse("[1]"), 1);
    EXPECT_EQ(json.Parse(""), 0);
    EXPECT_EQ(json.GetRoot(), nullptr); // the old result is gone and nothing new was made

    // Trailing commas, half a surrogate pair and blank text are refused like unclosed brackets.
    // The text with a zero byte needs its length of 7, or it would be cut there.
    const std::string broken[] = {
        "{",
        "{\"a\":}",
        "[1,2",
        "{\"a\":1,}",
        "nul",
        "\"\\ud800\"",
        "\"open",
        "   ",
        std::string(100000, '['), // past JsonCpp's nesting limit
        std::string(100000, '{'),
        std::string("{\"a\":\0}", 7),
        "\xFF\xFE{}",
    };
    for (const auto& text : broken) {
        // The excerpt keeps the very long texts out of the failure output.
        EXPECT_EQ(json.Parse(text), 0) << text.substr(0, 40);
    }
    ASSERT_EQ(json.Parse(R"({"partNumber":3})"), 1);
    EXPECT_EQ((*json.GetRoot())["partNumber"].asInt(), 3);
}

TEST(JSONAnalysisCtrl, FreeReleasesAndCanBeRepeated) {
    CJSONAnalysisCtrl json;
    // Releasing succeeds even when nothing was parsed.
    EXPECT_EQ(json.Free(), 1);
    ASSERT_EQ(json.Parse("{\"a\":1}"), 1);
    EXPECT_EQ(json.Free(), 1);
    EXPECT_EQ(json.GetRoot(), nullptr);
    EXPECT_EQ(json.Free(), 1);
}

TEST(JSONAnalysisCtrl, WriteStyledPutsOneMemberPerLine) {
    CJSONAnalysisCtrl json;
    Json::Value body;
    Json::Value part;
    part["partNumber"] = 1;
    part["eTag"] = "d41d8cd98f00b204e9800998ecf8427e";
    // The new member starts as null, and append turns it into an array.
    body["parts"].append(part);
    // JsonCpp keeps members sorted by name, so "eTag" comes before "partNumber" although it was
    // set later.
    const std::string text = json.WriteStyled(body);
    EXPECT_EQ(text, "{\n"
                    "   \"parts\" : [\n"
                    "      {\n"
                    "         \"eTag\" : \"d41d8cd98f00b204e9800998ecf8427e\",\n"
                    "         \"partNumber\" : 1\n"
                    "      }\n"
                    "   ]\n"
                    "}\n");
    // What it writes reads back.
    ASSERT_EQ(json.Parse(text), 1);
    EXPECT_EQ((*json.GetRoot())["parts"][0]["partNumber"].asInt(), 1);
}
