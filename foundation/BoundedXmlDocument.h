#pragma once

#include <tinyxml.h>

// A TinyXML document whose parse cannot be driven past the stack or past the end of its text.
// TinyXML parses nested elements by recursion and has no depth limit of its own, and read as
// UTF-8 it takes the length of a character from its lead byte, even past the end. This document
// parses as TinyXML does, building the same nodes with TinyXML's own readers for names,
// attributes, texts, comments, declarations and unknown tags, but walks nested elements with a
// stack of its own: an element nested deeper than the limit, and text that is not valid UTF-8
// where the parse reads UTF-8 (after a byte-order mark, or after a first declaration naming UTF-8
// or no encoding), end the parse with TIXML_ERROR. LoadFile goes through the same parse.
class CBoundedXmlDocument : public TiXmlDocument {
public:
    static constexpr int kDefaultMaxDepth = 256;

    explicit CBoundedXmlDocument(int maxDepth = kDefaultMaxDepth) : m_maxDepth(maxDepth) {}
    CBoundedXmlDocument(const CBoundedXmlDocument&) = delete;
    CBoundedXmlDocument& operator=(const CBoundedXmlDocument&) = delete;

    // Rows and columns of nodes and errors are not tracked (data is not used), and a byte-order
    // mark is not kept for saving.
    const char* Parse(const char* p, TiXmlParsingData* data = nullptr,
                      TiXmlEncoding encoding = TIXML_DEFAULT_ENCODING) override;

private:
    // One element from its "<" to the end of its end tag, its children included; depth is that of
    // the element. Null on an error, which is then set.
    const char* ParseElement(TiXmlElement* top, const char* p, TiXmlEncoding encoding, int depth);
    // The start tag of an element up to its ">" or "/>"; empty tells which. Null on an error.
    const char* ParseStartTag(TiXmlElement* element, const char* p, TiXmlEncoding encoding, bool& empty);
    // A new node of the kind that starts at p, told apart as TinyXML does; null when no "<" is
    // there. The caller links it before it is parsed, so that its errors reach the document.
    TiXmlNode* NewNodeAt(const char* p, TiXmlEncoding encoding);
    // Any node but an element, as TinyXML reads it.
    const char* ParseLeaf(TiXmlNode* node, const char* p, TiXmlEncoding encoding);
    // Ends the parse with TIXML_ERROR unless the rest of the text is valid UTF-8.
    bool CheckUtf8From(const char* p);

    int m_maxDepth;
};
