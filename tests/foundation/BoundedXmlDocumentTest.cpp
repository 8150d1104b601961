/*
 * Compares CBoundedXmlDocument with plain TinyXML and then checks what it refuses on its own.
 * Inputs within the limits, well-formed or not, go through both parsers and must give the same
 * error and the same printed tree. Inputs nested too deeply or holding invalid UTF-8 must end in
 * an error, whether they come from a string or from a file.
 */
#include "foundation/BoundedXmlDocument.h"

#include "tests/support/TempFolder.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

// Printing turns the whole tree into one string, so a single comparison covers elements,
// attributes, text and comments.
std::string Printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// Nested(2) gives <a><a></a></a>, so the depth equals the argument.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i) {
        text += "</a>";
    }
    return text;
}

} // namespace

// Within its limits the bounded parse builds what TinyXML's own parse builds and fails where it
// fails, with the same error.
TEST(BoundedXmlDocument, ReadsAsTinyXmlDoes) {
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<!-- c -->\n<r a='1' b=\"&lt;&#x41;&#66;&amp;\">\n"
        "  text <b/> more\n  <![CDATA[ <raw> ]]><c>x</c ><!DOCTYPE d><?pi x?>\n</r>\n",
        "\xEF\xBB\xBF<r>\xE4\xB8\xAD</r>",
        "<r><?xml version='1.0'?><a/></r><?xml encoding='x'?>",
        "<r x=\"&#x\"'x41;\"/><r/>",
        "< r/>",
        "<r a=1 b=2/>",
        "<r a='1' a='2'/>",
        "<r a=\"1></r>",
        "<r a=1'></r>",
        "<r><a></b></r>",
        "<r>text",
        "<r><!-- open",
        "<r><",
        "<r/ >",
        "<r></r  >",
        "  ",
        "text only",
        "<!-- only -->",
        "<a>&#x;</a>",
    };
    for (const std::string& text : cases) {
        CBoundedXmlDocument bounded;
        TiXmlDocument plain;
        bounded.Parse(text.c_str());
        plain.Parse(text.c_str());
        EXPECT_EQ(bounded.Error(), plain.Error()) << text;
        EXPECT_EQ(bounded.ErrorId(), plain.ErrorId()) << text;
        // The trees are compared after errors too, so what was built before the failure must also
        // match.
        EXPECT_EQ(Printed(bounded), Printed(plain)) << text;
    }
}

TEST(BoundedXmlDocument, StopsAtItsLimitsWithAnError) {
    CBoundedXmlDocument document(8);
    document.Parse(Nested(8).c_str());
    EXPECT_FALSE(document.Error());
    // Clear drops the earlier state so that the document can be parsed into again.
    document.Clear();
    // The limit is 8 levels. The shallow first element shows that depth is also checked in a later
    // top-level element.
    document.Parse(("<r/>" + Nested(9)).c_str());
    EXPECT_TRUE(document.Error());
    EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR);

    // Invalid UTF-8 where UTF-8 is read: after a byte-order mark, or asked for.
    CBoundedXmlDocument utf8;
    // C0 AF is an overlong form, which UTF-8 forbids. No encoding is passed, so the byte-order
    // mark alone selects the check.
    utf8.Parse("\xEF\xBB\xBF<r>\xC0\xAF</r>");
    EXPECT_EQ(utf8.ErrorId(), TiXmlBase::TIXML_ERROR);
    utf8.Clear();
    utf8.Parse("<r>\xE4</r>", nullptr, TIXML_ENCODING_UTF8);
    EXPECT_EQ(utf8.ErrorId(), TiXmlBase::TIXML_ERROR);
    utf8.Clear();
    // The same lone byte passes when the text is not read as UTF-8.
    utf8.Parse("<r>\xE4</r>", nullptr, TIXML_ENCODING_LEGACY);
    EXPECT_FALSE(utf8.Error());

    // Loading a file goes through the same parse.
    CTempFolder folder;
    const auto path = folder / "deep.xml";
    // The r element adds a level to the eight, making 9: a limit of 8 refuses the file and 9
    // accepts it. The unnamed stream closes at the end of this statement, so the data is on disk
    // before LoadFile runs.
    std::ofstream(path, std::ios::binary) << "<r>\r\n" << Nested(8) << "</r>\r\n";
    CBoundedXmlDocument loaded(8);
    EXPECT_FALSE(loaded.LoadFile(path.string()));
    EXPECT_EQ(loaded.ErrorId(), TiXmlBase::TIXML_ERROR);
    CBoundedXmlDocument roomy(9);
    EXPECT_TRUE(roomy.LoadFile(path.string()));
}
