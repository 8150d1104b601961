#include "foundation/TinyXmlCtrl.h"

#include "foundation/TextHelpers.h"
#include "tests/support/TempFolder.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

// A small skin-like document in code page 936, as the skin resources are stored.
std::string SkinText() {
    return WideToNarrow(L"<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n"
                        L"<!-- 皮肤描述 -->\n"
                        L"<SkinInfo>\n"
                        L"  <SkinDesc>\n"
                        L"    <SkinName>经典蓝</SkinName>\n"
                        L"    <SkinVersion>1.0</SkinVersion>\n"
                        L"  </SkinDesc>\n"
                        L"  <SkinFont>\n"
                        L"    <FontType StyleName=\"默认字体\" Size=\"12\" Bold=\"TRUE\" Italic=\"yes\" "
                        L"Underline=\"1\" Scale=\"1.5\">宋体</FontType>\n"
                        L"  </SkinFont>\n"
                        L"  <SkinCtrl>\n"
                        L"    <Button StyleName=\"BlueButton\"><!-- 说明 -->文字<Normal x=\"1\"/></Button>\n"
                        L"    <Window StyleName=\"MainWindow\">标题\n"
                        L"      <WindowFrame><LeftUp x=\"9\" y=\"6\"/></WindowFrame>\n"
                        L"    </Window>\n"
                        L"    <Label StyleName=\"Tip\"><![CDATA[<提示>]]></Label>\n"
                        L"  </SkinCtrl>\n"
                        L"</SkinInfo>\n");
}

std::string Repeat(const std::string& part, int times) {
    std::string text;
    text.reserve(part.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) {
        text += part;
    }
    return text;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class TinyXmlCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(xml.Init(), 1);
        ASSERT_EQ(xml.Parse(SkinText()), 1);
        root = xml.GetDocument()->RootElement();
        ASSERT_NE(root, nullptr);
    }

    TiXmlElement* Find(TiXmlElement* parent, const std::wstring& name, int recursive = 0) {
        TiXmlElement* found = nullptr;
        return xml.FindElement(parent, name, found, recursive) == 1 ? found : nullptr;
    }

    CTinyXmlCtrl xml;
    TiXmlElement* root = nullptr;
};

} // namespace

TEST_F(TinyXmlCtrlTest, ChineseNamesTextsAndAttributesComeBackWide) {
    EXPECT_EQ(xml.GetNodeName(root), L"SkinInfo");
    TiXmlElement* name = Find(Find(nullptr, L"SkinDesc"), L"SkinName");
    ASSERT_NE(name, nullptr);
    std::wstring tag, text;
    EXPECT_EQ(xml.GetElementNameText(name, tag, text), 1);
    EXPECT_EQ(tag, L"SkinName");
    EXPECT_EQ(text, L"经典蓝");

    TiXmlElement* font = Find(nullptr, L"FontType", 1);
    ASSERT_NE(font, nullptr);
    std::wstring value;
    EXPECT_EQ(xml.GetAttribute(font, L"StyleName", value), 1);
    EXPECT_EQ(value, L"默认字体");
    EXPECT_EQ(xml.GetElementText(font), L"宋体");
}

TEST_F(TinyXmlCtrlTest, AttributesTypedAndMissing) {
    TiXmlElement* font = Find(nullptr, L"FontType", 1);
    ASSERT_NE(font, nullptr);
    int size = -1;
    EXPECT_EQ(xml.GetAttributeInt(font, L"Size", size), 1);
    EXPECT_EQ(size, 12);
    float scale = -1.0f;
    EXPECT_EQ(xml.GetAttributeFloat(font, L"Scale", scale), 1);
    EXPECT_FLOAT_EQ(scale, 1.5f);

    bool flag = false;
    EXPECT_EQ(xml.GetAttributeBool(font, L"Bold", flag), 1); // "TRUE"
    EXPECT_TRUE(flag);
    EXPECT_EQ(xml.GetAttributeBool(font, L"Underline", flag), 1); // "1"
    EXPECT_TRUE(flag);
    EXPECT_EQ(xml.GetAttributeBool(font, L"Italic", flag), 1); // "yes"
    EXPECT_FALSE(flag);

    std::wstring value = L"old";
    EXPECT_EQ(xml.GetAttribute(font, L"Missing", value), 0);
    EXPECT_EQ(value, L"");
    value = L"old";
    EXPECT_EQ(xml.GetAttribute(font, L"stylename", value), 0); // names are case-sensitive
    EXPECT_EQ(value, L"");
    size = 7;
    EXPECT_EQ(xml.GetAttributeInt(font, L"Missing", size), 0);
    EXPECT_EQ(size, 0);
    flag = true;
    EXPECT_EQ(xml.GetAttributeBool(font, L"Missing", flag), 0);
    EXPECT_FALSE(flag);
    scale = 3.0f;
    EXPECT_EQ(xml.GetAttributeFloat(font, L"Missing", scale), 0);
    EXPECT_EQ(scale, 0.0f);

    // A null element is refused without touching the out value.
    value = L"kept";
    EXPECT_EQ(xml.GetAttribute(nullptr, L"StyleName", value), 0);
    EXPECT_EQ(value, L"kept");
}

TEST_F(TinyXmlCtrlTest, ElementTextIsOnlyAFirstTextChild) {
    // The first child of the button is a comment, so it has no text.
    EXPECT_EQ(xml.GetElementText(Find(nullptr, L"Button", 1)), L"");
    EXPECT_EQ(xml.GetElementText(Find(nullptr, L"Label", 1)), L"<提示>"); // CDATA is text
    EXPECT_EQ(xml.GetElementText(Find(nullptr, L"SkinCtrl")), L"");       // first child an element
    EXPECT_EQ(xml.GetElementText(Find(nullptr, L"Normal", 1)), L"");      // no child at all
    EXPECT_EQ(xml.GetElementText(nullptr), L"");
    std::wstring name = L"kept", text = L"kept";
    EXPECT_EQ(xml.GetElementNameText(nullptr, name, text), 0);
    EXPECT_EQ(name, L"kept");
    EXPECT_EQ(xml.GetNodeName(nullptr), L"");
}

TEST_F(TinyXmlCtrlTest, FindElementSearchesChildrenOfTheRoot) {
    TiXmlElement* found = reinterpret_cast<TiXmlElement*>(&found);
    TiXmlElement* const untouched = found;
    EXPECT_EQ(xml.FindElement(nullptr, L"SkinInfo", found, 1), 0); // not the root itself
    EXPECT_EQ(found, untouched);
    EXPECT_EQ(xml.FindElement(nullptr, L"skinctrl", found, 1), 0); // case-sensitive
    EXPECT_EQ(found, untouched);

    EXPECT_NE(Find(nullptr, L"SkinCtrl"), nullptr);
    EXPECT_EQ(Find(nullptr, L"Button"), nullptr); // a grandchild, not searched without the flag
    TiXmlElement* button = Find(nullptr, L"Button", 1);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(xml.GetNodeName(button), L"Button");

    // Depth first: the LeftUp inside Window is found before anything later in document order.
    TiXmlElement* leftUp = Find(nullptr, L"LeftUp", 1);
    ASSERT_NE(leftUp, nullptr);
    int x = 0;
    EXPECT_EQ(xml.GetAttributeInt(leftUp, L"x", x), 1);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(Find(Find(nullptr, L"SkinCtrl"), L"LeftUp"), nullptr);
    EXPECT_EQ(Find(Find(nullptr, L"SkinCtrl"), L"LeftUp", 1), leftUp);
}

TEST_F(TinyXmlCtrlTest, ChildCountSkipsTextAndComments) {
    EXPECT_EQ(xml.GetChildCount(nullptr), 1); // the root; declaration and comment are not elements
    EXPECT_EQ(xml.GetChildCount(root), 3);
    EXPECT_EQ(xml.GetChildCount(Find(nullptr, L"Button", 1)), 1); // comment, text, one element
    EXPECT_EQ(xml.GetChildCount(Find(nullptr, L"Window", 1)), 1); // text and one element
    EXPECT_EQ(xml.GetChildCount(Find(nullptr, L"Normal", 1)), 0);

    CTinyXmlCtrl mixed;
    ASSERT_EQ(mixed.Init(), 1);
    ASSERT_EQ(mixed.Parse("<r>text<a/>more<b>x</b><!-- c --></r>"), 1);
    EXPECT_EQ(mixed.GetChildCount(mixed.GetDocument()->RootElement()), 2);
}

TEST(TinyXmlCtrl, NothingWorksBeforeInitOrLoad) {
    CTinyXmlCtrl xml;
    EXPECT_EQ(xml.Parse("<a/>"), 0);
    EXPECT_EQ(xml.LoadFile(L"/nonexistent.xml"), 0);
    EXPECT_EQ(xml.GetDocument(), nullptr);
    EXPECT_EQ(xml.GetChildCount(nullptr), 0);

    ASSERT_EQ(xml.Init(), 1);
    TiXmlElement* found = nullptr;
    EXPECT_EQ(xml.GetChildCount(nullptr), 0);
    EXPECT_EQ(xml.FindElement(nullptr, L"a", found, 1), 0);
    EXPECT_EQ(xml.GetNodeName(xml.GetDocument()), L"");
}

TEST(TinyXmlCtrl, LoadFileReadsOnceAndKeepsTheDocument) {
    CTempFolder folder;
    // File names are UTF-8 on this system; a Chinese folder name must work.
    std::filesystem::create_directory(folder / "皮肤");
    const auto path = folder / "皮肤" / "Skin.xml";
    WriteFile(path, SkinText());

    CTinyXmlCtrl xml;
    ASSERT_EQ(xml.Init(), 1);
    ASSERT_EQ(xml.LoadFile(Utf8ToWide(path.string())), 1);
    WriteFile(path, "<Other/>");
    EXPECT_EQ(xml.LoadFile(Utf8ToWide(path.string())), 1);
    std::filesystem::remove(path);
    EXPECT_EQ(xml.LoadFile(Utf8ToWide(path.string())), 1);
    EXPECT_EQ(xml.GetNodeName(xml.GetDocument()->RootElement()), L"SkinInfo");
    TiXmlElement* name = nullptr;
    ASSERT_EQ(xml.FindElement(nullptr, L"SkinName", name, 1), 1);
    EXPECT_EQ(xml.GetElementText(name), L"经典蓝");
}

TEST(TinyXmlCtrl, LoadFileFailures) {
    CTempFolder folder;
    WriteFile(folder / "broken.xml", "<a><b></a>");
    WriteFile(folder / "empty.xml", "");
    WriteFile(folder / "deep.xml", Repeat("<a>", 100000) + Repeat("</a>", 100000));
    WriteFile(folder / "bom.xml", "\xEF\xBB\xBF<a x=\"1\">\r\n<b/>\r\n</a>");

    for (const char* name : {"missing.xml", "broken.xml", "empty.xml", "deep.xml", ""}) {
        CTinyXmlCtrl xml;
        ASSERT_EQ(xml.Init(), 1);
        EXPECT_EQ(xml.LoadFile(Utf8ToWide((folder / name).string())), 0) << name; // "" is the folder
        EXPECT_EQ(xml.GetChildCount(nullptr), 0) << name;
    }
    CTinyXmlCtrl empty;
    ASSERT_EQ(empty.Init(), 1);
    EXPECT_EQ(empty.LoadFile(L""), 0);

    CTinyXmlCtrl bom;
    ASSERT_EQ(bom.Init(), 1);
    ASSERT_EQ(bom.LoadFile(Utf8ToWide((folder / "bom.xml").string())), 1);
    EXPECT_EQ(bom.GetChildCount(bom.GetDocument()->RootElement()), 1);
}

TEST(TinyXmlCtrl, ReparseReplacesTheDocumentAndFailureUnloads) {
    CTinyXmlCtrl xml;
    ASSERT_EQ(xml.Init(), 1);
    ASSERT_EQ(xml.Parse("<a><b/><c/></a>"), 1);
    ASSERT_EQ(xml.Parse("<r><x/></r>"), 1);
    EXPECT_EQ(xml.GetChildCount(nullptr), 1);
    EXPECT_EQ(xml.GetNodeName(xml.GetDocument()->RootElement()), L"r");

    EXPECT_EQ(xml.Parse("<r><x></r>"), 0);
    EXPECT_EQ(xml.GetChildCount(nullptr), 0);
    EXPECT_EQ(xml.GetNodeName(xml.GetDocument()), L"");
    TiXmlElement* found = nullptr;
    EXPECT_EQ(xml.FindElement(nullptr, L"x", found, 1), 0);

    ASSERT_EQ(xml.Parse("<r><y/></r>"), 1);
    EXPECT_EQ(xml.FindElement(nullptr, L"y", found, 0), 1);
}

TEST(TinyXmlCtrl, MalformedTextGivesZeroNeverACrash) {
    const std::string openers = Repeat("<a>", 100);
    const std::string closers = Repeat("</a>", 100);
    const std::string cases[] = {
        "",
        "   ",
        "<a",
        "<a>",
        "<a></b>",
        "<a b='1></a>",
        "<a b=1'></a>",
        "<a b></a>",
        "<a><![CDATA[ open</a>",
        std::string("<a>\0</a>", 8),
        Repeat("<a>", 100000),
        Repeat("<a>", 100000) + Repeat("</a>", 100000),
        Repeat("<a x='\"'>", 50000),
        // End tags hidden where TinyXML does not read them as tags, to pull a depth count down:
        // inside declaration values, comments and attribute values.
        openers + Repeat("<?xml version=\"" + closers + "\"?>" + openers, 400),
        openers + Repeat("<!--" + closers + "-->" + openers, 400),
        openers + Repeat("<b x=\"" + closers + "\">" + openers, 400),
        // Read as UTF-8 (no encoding named), a lead byte swallows the "</" after it.
        "<?xml version=\"1.0\"?>" + Repeat("<a>\xE4</a>", 100000),
        "\xEF\xBB\xBF" + Repeat("<a>\xE4</a>", 100000),
        "<!-- c --><?xml version=\"1.0\" encoding=\"utf-8\"?>" + Repeat("<a>\xE4</a>", 100000),
        "<?xml version=\"1.0\"?><a>\xE4",
    };
    for (const auto& text : cases) {
        CTinyXmlCtrl xml;
        ASSERT_EQ(xml.Init(), 1);
        EXPECT_EQ(xml.Parse(text), 0) << text.substr(0, 60);
        EXPECT_EQ(xml.GetChildCount(nullptr), 0);
    }
    // TinyXML lets these pass as unknown nodes or open comments; they must not hurt either way.
    for (const std::string text :
         {"<", "</a>", "<!-- open", "<?xml version=\"1.0\"", "<a>&#x;</a>", "<a>&#x1", "<!"}) {
        CTinyXmlCtrl xml;
        ASSERT_EQ(xml.Init(), 1);
        if (xml.Parse(text) == 0) {
            EXPECT_EQ(xml.GetChildCount(nullptr), 0) << text;
        }
    }
}

TEST(TinyXmlCtrl, ReasonableNestingAndEncodingsStillParse) {
    CTinyXmlCtrl xml;
    ASSERT_EQ(xml.Init(), 1);
    EXPECT_EQ(xml.Parse(Repeat("<a>", 200) + Repeat("</a>", 200)), 1);
    EXPECT_EQ(xml.Parse(Repeat("<a>", 300) + Repeat("</a>", 300)), 0);
    // A long flat document is no deeper than its root.
    EXPECT_EQ(xml.Parse("<r>" + Repeat("<a x=\"1\">t</a><b/>", 20000) + "</r>"), 1);
    EXPECT_EQ(xml.GetChildCount(xml.GetDocument()->RootElement()), 40000);
    // Code page 936 bytes pass unchanged without a declaration, and with one naming gb2312.
    const std::string chinese = WideToNarrow(L"<名称 值=\"中文\">文字</名称>");
    ASSERT_EQ(xml.Parse(chinese), 1);
    EXPECT_EQ(xml.GetNodeName(xml.GetDocument()->RootElement()), L"名称");
    ASSERT_EQ(xml.Parse("<?xml version='1.0' encoding='GB2312'?>" + chinese), 1);
    std::wstring value;
    EXPECT_EQ(xml.GetAttribute(xml.GetDocument()->RootElement(), L"值", value), 1);
    EXPECT_EQ(value, L"中文");
    ASSERT_EQ(xml.Parse("<!-- c -->\n<?xml version='1.0' encoding='gb2312'?>" + chinese), 1);
    EXPECT_EQ(xml.GetElementText(xml.GetDocument()->RootElement()), L"文字");
    // A declaration inside an element does not change how the rest is read.
    ASSERT_EQ(xml.Parse("<r>" + chinese + "<?xml version='1.0'?>" + chinese + "</r>"), 1);
    // Valid UTF-8 under a UTF-8 declaration parses (its texts are read as code page 936).
    EXPECT_EQ(xml.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE4\xB8\xAD</a>"), 1);
}

TEST(TinyXmlCtrl, ACharacterReferenceOverAQuoteHidesNeitherNestingNorEncoding) {
    // TinyXML reads "&#x"'x41;" as one reference (to "A") that runs past both quotes; an attribute
    // value holding it ends only at the quote after it.
    const std::string opener = "<r x=\"&#x\"'x41;\">";
    CTempFolder folder;
    struct Case {
        const char* what;
        std::string text;
    };
    const Case refused[] = {
        {"nested far past the stack", opener + Repeat("<a>", 100000)},
        {"nested past the limit, well formed", opener + Repeat("<a>", 300) + Repeat("</a>", 300) + "</r>"},
        // The declaration after the first element still sets UTF-8 for the rest: a lead byte that
        // swallows the "</" after it, and one at the very end.
        {"invalid UTF-8 under a declaration", "<r x=\"&#x\"'x41;\"/><?xml version=\"1.0\"?><a>\xE4</a></a>"},
        {"a lead byte at the end under a declaration", "<r x=\"&#x\"'x41;\"/><?xml version=\"1.0\"?><a>\xE4"},
    };
    for (const Case& c : refused) {
        CTinyXmlCtrl parsed;
        ASSERT_EQ(parsed.Init(), 1);
        EXPECT_EQ(parsed.Parse(c.text), 0) << c.what;
        EXPECT_EQ(parsed.GetChildCount(nullptr), 0) << c.what;
        const auto path = folder / "skin.xml";
        WriteFile(path, c.text);
        CTinyXmlCtrl loaded;
        ASSERT_EQ(loaded.Init(), 1);
        EXPECT_EQ(loaded.LoadFile(Utf8ToWide(path.string())), 0) << c.what;
    }

    // Read as TinyXML reads it, the same reference is fine within the limits.
    CTinyXmlCtrl xml;
    ASSERT_EQ(xml.Init(), 1);
    ASSERT_EQ(xml.Parse(opener + Repeat("<a>", 200) + Repeat("</a>", 200) + "</r>"), 1);
    std::wstring value;
    EXPECT_EQ(xml.GetAttribute(xml.GetDocument()->RootElement(), L"x", value), 1);
    EXPECT_EQ(value, L"A");
    EXPECT_EQ(xml.Parse("<r x=\"&#x\"'x41;\"/><?xml version=\"1.0\"?><a>\xE4\xB8\xAD</a>"), 1);
}
