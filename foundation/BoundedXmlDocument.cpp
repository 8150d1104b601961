/*
 * Parses XML text into TinyXML nodes without a recursive call for nested elements. Parse settles
 * the encoding, then makes each top-level node with NewNodeAt, links it and hands it to
 * ParseElement or ParseLeaf, which return the place after it. ParseElement keeps the open elements
 * in a vector and reads their start tags with ParseStartTag. A null place passed back ends the
 * walk. TinyXML keeps the first error until ClearError, so later SetError calls on the way out do
 * not hide the cause.
 */
#include "foundation/BoundedXmlDocument.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

const unsigned char kBom[] = {0xEF, 0xBB, 0xBF};

// Strict UTF-8 up to the terminating zero: no overlong forms, surrogates or values past U+10FFFF,
// and every lead byte followed by all of its continuation bytes.
bool IsValidUtf8(const char* text) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        const unsigned char lead = *p;
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++p;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            // Reached by 0x80 to 0xC1, which are continuation bytes and the leads of overlong
            // pairs, and by 0xF5 and up, whose values would pass U+10FFFF.
            return false;
        }
        for (int i = 1; i < length; ++i) {
            // A zero byte (the end) is no continuation byte either.
            if ((p[i] & 0xC0) != 0x80) {
                return false;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i] & 0x3F);
        }
        // A value too small for its length is overlong: E0 80 80 gives 0 and fails. ED A0 80 gives
        // the surrogate 0xD800 and fails too.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        p += length;
    }
    return true;
}

// A text of white space only, which TinyXML does not keep.
bool IsBlank(const std::string& text) {
    for (char c : text) {
        if (!(isspace(static_cast<unsigned char>(c)) || c == '\n' || c == '\r')) {
            return false;
        }
    }
    return true;
}

} // namespace

bool CBoundedXmlDocument::CheckUtf8From(const char* p) {
    if (IsValidUtf8(p)) {
        return true;
    }
    SetError(TIXML_ERROR, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
    return false;
}

const char* CBoundedXmlDocument::Parse(const char* p, TiXmlParsingData* /*data*/, TiXmlEncoding encoding) {
    ClearError();
    if (p == nullptr || *p == 0) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nullptr;
    }
    location.row = 0;
    location.col = 0;
    if (encoding == TIXML_ENCODING_UNKNOWN) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
        // Compared from left to right, so a text shorter than three bytes stops at its zero byte.
        if (u[0] == kBom[0] && u[1] == kBom[1] && u[2] == kBom[2]) {
            encoding = TIXML_ENCODING_UTF8;
        }
    }
    if (encoding == TIXML_ENCODING_UTF8 && !CheckUtf8From(p)) {
        return nullptr;
    }
    p = SkipWhiteSpace(p, encoding);
    if (p == nullptr) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return nullptr;
    }
    while (p != nullptr && *p != 0) {
        TiXmlNode* node = NewNodeAt(p, encoding);
        // Text outside an element ends the loop without an error of its own: <a/>x keeps the
        // element and returns the place of x, while x alone leaves a new document without a child
        // and gives the empty-document error below.
        if (node == nullptr) {
            break;
        }
        LinkEndChild(node);
        if (TiXmlElement* element = node->ToElement()) {
            p = ParseElement(element, p, encoding, 1);
        } else {
            p = ParseLeaf(node, p, encoding);
        }
        // The first declaration names how the rest is read.
        if (encoding == TIXML_ENCODING_UNKNOWN && node->ToDeclaration() != nullptr) {
            // Runs for the first declaration only, since either branch gives encoding a known
            // value. Only what follows the declaration is checked, as the text before it has been
            // read already.
            const char* name = node->ToDeclaration()->Encoding();
            if (*name == 0 || StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN)) {
                encoding = TIXML_ENCODING_UTF8;
                if (p != nullptr && !CheckUtf8From(p)) {
                    return nullptr;
                }
            } else {
                encoding = TIXML_ENCODING_LEGACY;
            }
        }
        p = SkipWhiteSpace(p, encoding);
    }
    if (FirstChild() == nullptr) {
        SetError(TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, encoding);
        return nullptr;
    }
    return p;
}

TiXmlNode* CBoundedXmlDocument::NewNodeAt(const char* p, TiXmlEncoding encoding) {
    p = SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p != '<') {
        return nullptr;
    }
    if (StringEqual(p, "<?xml", true, encoding)) {
        return new TiXmlDeclaration();
    }
    // The longer prefixes must be tried before "<!", with which they also start.
    if (StringEqual(p, "<!--", false, encoding)) {
        return new TiXmlComment();
    }
    if (StringEqual(p, "<![CDATA[", false, encoding)) {
        TiXmlText* text = new TiXmlText("");
        text->SetCDATA(true);
        return text;
    }
    if (StringEqual(p, "<!", false, encoding)) {
        return new TiXmlUnknown();
    }
    if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') {
        return new TiXmlElement("");
    }
    // Whatever else follows "<", such as the "/" of a stray end tag or the end of the text,
    // becomes an unknown node.
    return new TiXmlUnknown();
}

const char* CBoundedXmlDocument::ParseLeaf(TiXmlNode* node, const char* p, TiXmlEncoding encoding) {
    // Comments, declarations, unknown tags and texts hold no nodes: TinyXML reads them itself.
    return node->Parse(p, nullptr, encoding);
}

// Reads the name, then attributes until the tag closes, and returns the place after the tag. <a
// x="1"/> sets empty; <a x="1"> leaves it false, and ParseElement goes on with the content.
const char* CBoundedXmlDocument::ParseStartTag(TiXmlElement* element, const char* p, TiXmlEncoding encoding,
                                               bool& empty) {
    empty = false;
    p = SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p == 0) {
        SetError(TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        return nullptr;
    }
    if (*p != '<') {
        SetError(TIXML_ERROR_PARSING_ELEMENT, p, nullptr, encoding);
        return nullptr;
    }
    p = SkipWhiteSpace(p + 1, encoding);
    std::string name;
    p = p != nullptr ? ReadName(p, &name, encoding) : nullptr;
    element->SetValue(name);
    if (p == nullptr || *p == 0) {
        SetError(TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME, p, nullptr, encoding);
        return nullptr;
    }
    while (p != nullptr && *p != 0) {
        p = SkipWhiteSpace(p, encoding);
        if (p == nullptr || *p == 0) {
            SetError(TIXML_ERROR_READING_ATTRIBUTES, p, nullptr, encoding);
            return nullptr;
        }
        if (*p == '/') {
            ++p;
            if (*p != '>') {
                SetError(TIXML_ERROR_PARSING_EMPTY, p, nullptr, encoding);
                return nullptr;
            }
            empty = true;
            return p + 1;
        }
        if (*p == '>') {
            return p + 1;
        }
        TiXmlAttribute attribute;
        // Lets errors met while the attribute is read reach this document.
        attribute.SetDocument(this);
        const char* start = p;
        p = attribute.Parse(p, nullptr, encoding);
        // A second attribute of the same name is an error, as in TinyXML.
        if (p == nullptr || *p == 0 || element->Attribute(attribute.NameTStr()) != nullptr) {
            SetError(TIXML_ERROR_PARSING_ELEMENT, start, nullptr, encoding);
            return nullptr;
        }
        element->SetAttribute(attribute.NameTStr(), attribute.ValueStr());
    }
    empty = true;
    return p;
}

// One turn of the outer loop reads one start tag; the inner loops then read content until another
// child starts. For <a><b/>t</a>, a is pushed, b is read as empty, the text t is linked to a, and
// the end tag pops a, which leaves the vector empty and returns.
const char* CBoundedXmlDocument::ParseElement(TiXmlElement* top, const char* p, TiXmlEncoding encoding,
                                              int depth) {
    const bool condensed = IsWhiteSpaceCondensed();
    // The elements whose content is being read, the innermost last: where TinyXML recurses into a
    // child element, this walk pushes its parent.
    std::vector<TiXmlElement*> open;
    TiXmlElement* element = top;
    for (;;) {
        // An element starts at p.
        if (depth + static_cast<int>(open.size()) > m_maxDepth) {
            // The vector holds the ancestors, so the top element counts as depth 1. With a limit
            // of 256 and 256 elements open the sum is 257, and the element is refused before its
            // tag is read.
            SetError(TIXML_ERROR, p, nullptr, encoding);
            return nullptr;
        }
        bool empty = false;
        p = ParseStartTag(element, p, encoding, empty);
        if (p == nullptr) {
            return nullptr;
        }
        if (!empty) {
            open.push_back(element);
        } else if (open.empty()) {
            return p;
        }
        // The content of the innermost open element, from p: its nodes, its end tag, and so on
        // outwards until a child element starts or the top element has ended.
        const char* withWhiteSpace = p;
        // withWhiteSpace keeps the place before the skip: with condensing off, the text in <a>
        // hi</a> is read with its two spaces.
        p = SkipWhiteSpace(p, encoding);
        TiXmlElement* child = nullptr;
        while (child == nullptr) {
            TiXmlElement* parent = open.back();
            bool atEndTag = false;
            bool unidentified = false;
            while (p != nullptr && *p != 0) {
                if (*p != '<') {
                    TiXmlText* text = new TiXmlText("");
                    p = text->Parse(condensed ? p : withWhiteSpace, nullptr, encoding);
                    // A linked text belongs to the parent; one left out has no owner and is
                    // deleted here.
                    if (!IsBlank(text->ValueStr())) {
                        parent->LinkEndChild(text);
                    } else {
                        delete text;
                    }
                } else if (StringEqual(p, "</", false, encoding)) {
                    atEndTag = true;
                    break;
                } else {
                    TiXmlNode* node = NewNodeAt(p, encoding);
                    if (node == nullptr) {
                        unidentified = true;
                        break;
                    }
                    // Linked before it is read, so a node that fails to parse is still freed with
                    // the tree.
                    parent->LinkEndChild(node);
                    child = node->ToElement();
                    if (child != nullptr) {
                        break;
                    }
                    p = ParseLeaf(node, p, encoding);
                }
                withWhiteSpace = p;
                p = SkipWhiteSpace(p, encoding);
            }
            if (child != nullptr) {
                break;
            }
            // The content has ended; then the end tag.
            if (unidentified) {
                p = nullptr;
            } else if (!atEndTag && p == nullptr) {
                SetError(TIXML_ERROR_READING_ELEMENT_VALUE, nullptr, nullptr, encoding);
            }
            if (p == nullptr || *p == 0) {
                SetError(TIXML_ERROR_READING_END_TAG, p, nullptr, encoding);
                return nullptr;
            }
            const std::string endTag = "</" + parent->ValueStr();
            // This compares a prefix only, so </ab> passes for an open a; the test for ">" below
            // then rejects it, while </a > is accepted.
            if (!StringEqual(p, endTag.c_str(), false, encoding)) {
                SetError(TIXML_ERROR_READING_END_TAG, p, nullptr, encoding);
                return nullptr;
            }
            p = SkipWhiteSpace(p + endTag.size(), encoding);
            if (p == nullptr || *p != '>') {
                SetError(TIXML_ERROR_READING_END_TAG, p, nullptr, encoding);
                return nullptr;
            }
            ++p;
            // Closing one element may be followed by closing the next: the loop goes on with the
            // new innermost element until a child starts or none is left.
            open.pop_back();
            if (open.empty()) {
                return p;
            }
            // Back in the parent's content, after the element that ended.
            withWhiteSpace = p;
            p = SkipWhiteSpace(p, encoding);
        }
        element = child;
    }
}
