#include "foundation/TinyXmlCtrl.h"

#include "foundation/TextHelpers.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

// TinyXML parses nested elements recursively and has no depth limit of its own: a few ten
// thousand nested tags overflow the stack. No document of ours comes near this depth.
constexpr int kMaxElementDepth = 256;

// TinyXML's own character classes, with the same C library calls.
bool IsXmlSpace(unsigned char ch) {
    return isspace(ch) != 0 || ch == '\n' || ch == '\r';
}
bool IsXmlAlpha(unsigned char ch) {
    return ch < 127 ? isalpha(ch) != 0 : true;
}
bool IsXmlAlphaNum(unsigned char ch) {
    return ch < 127 ? isalnum(ch) != 0 : true;
}
bool IsXmlNameChar(unsigned char ch) {
    return IsXmlAlphaNum(ch) || ch == '_' || ch == '-' || ch == '.' || ch == ':';
}

bool StartsAt(const std::string& text, size_t pos, const char* prefix) {
    return text.compare(pos, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool StartsAtNoCase(const std::string& text, size_t pos, const char* prefix) {
    size_t length = std::char_traits<char>::length(prefix);
    if (pos + length > text.size()) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (tolower(static_cast<unsigned char>(text[pos + i])) !=
            tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

size_t SkipPast(const std::string& text, size_t pos, const char* end) {
    size_t found = text.find(end, pos);
    return found == std::string::npos ? text.size() : found + std::char_traits<char>::length(end);
}

size_t SkipSpace(const std::string& text, size_t pos) {
    while (pos < text.size() && IsXmlSpace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    return pos;
}

// Follows TinyXML through an "<?xml ...>" declaration starting at pos: only the values of the
// version, encoding and standalone attributes are quoted, so a ">" inside them does not end it.
// Gives the position after it and the encoding named, or npos where TinyXML gives up.
size_t ScanDeclaration(const std::string& text, size_t pos, std::string& encoding) {
    encoding.clear();
    pos += 5;
    while (pos < text.size()) {
        if (text[pos] == '>') {
            return pos + 1;
        }
        pos = SkipSpace(text, pos);
        if (pos >= text.size()) {
            break;
        }
        bool isEncoding = false;
        if (StartsAtNoCase(text, pos, "version") || (isEncoding = StartsAtNoCase(text, pos, "encoding")) ||
            StartsAtNoCase(text, pos, "standalone")) {
            while (pos < text.size() && IsXmlNameChar(static_cast<unsigned char>(text[pos]))) {
                ++pos;
            }
            pos = SkipSpace(text, pos);
            if (pos >= text.size() || text[pos] != '=') {
                return std::string::npos;
            }
            pos = SkipSpace(text, pos + 1);
            if (pos >= text.size()) {
                return std::string::npos;
            }
            std::string value;
            char quote = text[pos];
            if (quote == '"' || quote == '\'') {
                size_t close = text.find(quote, pos + 1);
                if (close == std::string::npos) {
                    return std::string::npos;
                }
                value = text.substr(pos + 1, close - pos - 1);
                pos = close + 1;
            } else {
                size_t begin = pos;
                while (pos < text.size() && !IsXmlSpace(static_cast<unsigned char>(text[pos])) &&
                       text[pos] != '/' && text[pos] != '>') {
                    if (text[pos] == '"' || text[pos] == '\'') {
                        return std::string::npos;
                    }
                    ++pos;
                }
                value = text.substr(begin, pos - begin);
            }
            if (isEncoding) {
                encoding = value;
            }
        } else {
            while (pos < text.size() && text[pos] != '>' &&
                   !IsXmlSpace(static_cast<unsigned char>(text[pos]))) {
                ++pos;
            }
        }
    }
    return std::string::npos;
}

bool NamesUtf8(const std::string& encoding) {
    return encoding.empty() || StartsAtNoCase(encoding, 0, "utf-8") || StartsAtNoCase(encoding, 0, "utf8");
}

struct XmlScan {
    // The deepest element nesting that TinyXML would descend into.
    int deepest = 0;
    // The first declaration outside any element names UTF-8 or no encoding: TinyXML, left to
    // find the encoding itself, reads what follows it as UTF-8.
    bool utf8Declared = false;
};

// Follows TinyXML's reading of declarations, comments, CDATA, unknown tags, quoted attribute
// values and end tags byte by byte. Where the text is malformed the depth may come out higher
// than TinyXML's, never lower before the point where TinyXML gives up.
XmlScan ScanStructure(const std::string& text) {
    XmlScan scan;
    int depth = 0;
    int& deepest = scan.deepest;
    bool declarationSeen = false;
    size_t pos = 0;
    std::string encoding;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            ++pos;
            continue;
        }
        if (StartsAtNoCase(text, pos, "<?xml")) {
            pos = ScanDeclaration(text, pos, encoding);
            if (pos == std::string::npos) {
                break;
            }
            if (depth == 0 && !declarationSeen) {
                declarationSeen = true;
                scan.utf8Declared = NamesUtf8(encoding);
            }
        } else if (StartsAt(text, pos, "<!--")) {
            pos = SkipPast(text, pos + 4, "-->");
        } else if (StartsAt(text, pos, "<![CDATA[")) {
            pos = SkipPast(text, pos + 9, "]]>");
        } else if (StartsAt(text, pos, "</")) {
            if (depth > 0) {
                --depth;
            }
            pos = SkipPast(text, pos + 2, ">");
        } else if (pos + 1 < text.size() &&
                   (IsXmlAlpha(static_cast<unsigned char>(text[pos + 1])) || text[pos + 1] == '_')) {
            ++depth;
            if (depth > deepest) {
                deepest = depth;
            }
            ++pos;
            while (pos < text.size()) {
                char ch = text[pos];
                if (ch == '"' || ch == '\'') {
                    size_t close = text.find(ch, pos + 1);
                    pos = close == std::string::npos ? text.size() : close + 1;
                } else if (ch == '>') {
                    ++pos;
                    break;
                } else if (ch == '/' && pos + 1 < text.size() && text[pos + 1] == '>') {
                    --depth;
                    pos += 2;
                    break;
                } else {
                    ++pos;
                }
            }
        } else {
            // "<!DOCTYPE", other "<!" and "<?" tags and stray "<": TinyXML reads to the next ">".
            pos = SkipPast(text, pos + 1, ">");
        }
    }
    return scan;
}

bool IsValidUtf8(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        unsigned char lead = static_cast<unsigned char>(text[pos]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++pos;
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
            return false;
        }
        if (pos + length > text.size()) {
            return false;
        }
        for (size_t i = 1; i < length; ++i) {
            unsigned char next = static_cast<unsigned char>(text[pos + i]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        pos += length;
    }
    return true;
}

// Whether TinyXML can parse the text without running out of stack. Read as UTF-8, TinyXML takes
// the length of each character from its lead byte, even past quotes, "<" or the end of the text;
// a text that is not valid UTF-8 is refused then, since its structure can no longer be followed.
bool IsSafeToParse(const std::string& bytes) {
    // TinyXML reads up to the first zero byte.
    std::string text = bytes.substr(0, bytes.find('\0'));
    XmlScan scan = ScanStructure(text);
    if (scan.deepest > kMaxElementDepth) {
        return false;
    }
    bool mayReadAsUtf8 = StartsAt(text, 0, "\xEF\xBB\xBF") || scan.utf8Declared;
    return !mayReadAsUtf8 || IsValidUtf8(text);
}

// Reads a whole regular file; false when it cannot be opened or read.
bool ReadWholeFile(FILE* file, std::string& bytes) {
    struct stat info {};
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    bytes.clear();
    char buffer[8192];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, got);
    }
    return ferror(file) == 0;
}

std::string ToNarrowName(const std::wstring& name) {
    return WideToNarrow(name);
}

} // namespace

CTinyXmlCtrl::CTinyXmlCtrl() = default;

CTinyXmlCtrl::~CTinyXmlCtrl() = default;

int CTinyXmlCtrl::Init() {
    if (m_bInit == 1) {
        return 1;
    }
    m_pDocument = std::make_unique<TiXmlDocument>();
    m_bInit = 1;
    return 1;
}

int CTinyXmlCtrl::LoadFile(const std::wstring& path) {
    if (m_bInit != 1 || !m_pDocument) {
        return 0;
    }
    if (m_bLoaded == 1) {
        return 1;
    }
    // File names on this system are UTF-8 bytes.
    std::string narrowPath = WideToUtf8(path);
    if (narrowPath.empty()) {
        return 0;
    }
    FILE* file = fopen(narrowPath.c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    std::string bytes;
    bool ok = ReadWholeFile(file, bytes) && IsSafeToParse(bytes);
    if (ok) {
        rewind(file);
        m_pDocument->Clear();
        ok = m_pDocument->LoadFile(file, TIXML_DEFAULT_ENCODING) && !m_pDocument->Error();
    }
    fclose(file);
    if (!ok) {
        m_pDocument->Clear();
        return 0;
    }
    m_strSource = path;
    m_bFromFile = 1;
    m_bLoaded = 1;
    return 1;
}

int CTinyXmlCtrl::Parse(const std::string& xmlText) {
    if (m_bInit != 1 || !m_pDocument) {
        return 0;
    }
    m_bLoaded = 0;
    if (!ParseDocument(xmlText, TIXML_ENCODING_UNKNOWN)) {
        return 0;
    }
    m_strSource = NarrowToWide(xmlText);
    m_bFromFile = 0;
    m_bLoaded = 1;
    return 1;
}

bool CTinyXmlCtrl::ParseDocument(const std::string& text, TiXmlEncoding encoding) {
    // A second parse would otherwise add to what the first one left.
    m_pDocument->Clear();
    m_pDocument->ClearError();
    if (!IsSafeToParse(text)) {
        return false;
    }
    m_pDocument->Parse(text.c_str(), nullptr, encoding);
    if (m_pDocument->Error()) {
        m_pDocument->Clear();
        return false;
    }
    return true;
}

std::wstring CTinyXmlCtrl::GetNodeName(TiXmlNode* node) {
    if (!IsReady() || node == nullptr) {
        return std::wstring();
    }
    return NarrowToWide(node->ValueStr());
}

std::wstring CTinyXmlCtrl::GetElementText(TiXmlElement* element) {
    if (!IsReady() || element == nullptr) {
        return std::wstring();
    }
    TiXmlNode* child = element->FirstChild();
    if (child == nullptr || child->ToText() == nullptr) {
        return std::wstring();
    }
    return NarrowToWide(child->ValueStr());
}

int CTinyXmlCtrl::GetElementNameText(TiXmlElement* element, std::wstring& name, std::wstring& text) {
    if (!IsReady() || element == nullptr) {
        return 0;
    }
    name = GetNodeName(element);
    text = GetElementText(element);
    return 1;
}

int CTinyXmlCtrl::GetAttribute(TiXmlElement* element, const std::wstring& name, std::wstring& value) {
    if (!IsReady() || element == nullptr) {
        return 0;
    }
    value.clear();
    std::string narrowName = ToNarrowName(name);
    if (narrowName.empty()) {
        return 0;
    }
    const std::string* found = element->Attribute(narrowName);
    if (found == nullptr) {
        return 0;
    }
    value = NarrowToWide(*found);
    return 1;
}

int CTinyXmlCtrl::GetAttributeInt(TiXmlElement* element, const std::wstring& name, int& value) {
    std::wstring text;
    if (GetAttribute(element, name, text) == 0) {
        value = 0;
        return 0;
    }
    value = TextToInt(text);
    return 1;
}

int CTinyXmlCtrl::GetAttributeBool(TiXmlElement* element, const std::wstring& name, bool& value) {
    std::wstring text;
    if (GetAttribute(element, name, text) == 0) {
        value = false;
        return 0;
    }
    value = TextToBool(text) == 1;
    return 1;
}

int CTinyXmlCtrl::GetAttributeFloat(TiXmlElement* element, const std::wstring& name, float& value) {
    std::wstring text;
    if (GetAttribute(element, name, text) == 0) {
        value = 0.0f;
        return 0;
    }
    value = TextToFloat(text);
    return 1;
}

int CTinyXmlCtrl::GetChildCount(TiXmlNode* node) {
    if (!IsReady()) {
        return 0;
    }
    if (node == nullptr) {
        node = m_pDocument.get();
    }
    int count = 0;
    for (TiXmlElement* child = node->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        ++count;
    }
    return count;
}

int CTinyXmlCtrl::FindElement(TiXmlElement* parent, const std::wstring& name, TiXmlElement*& element,
                              int recursive) {
    if (!IsReady()) {
        return 0;
    }
    if (parent == nullptr) {
        parent = m_pDocument->RootElement();
        if (parent == nullptr) {
            return 0;
        }
    }
    std::string narrowName = ToNarrowName(name);
    if (narrowName.empty()) {
        return 0;
    }
    // Depth first in document order, without recursion: the next sibling of each level waits on
    // the stack while the children of a non-matching element are searched.
    std::vector<TiXmlElement*> pending;
    TiXmlElement* current = parent->FirstChildElement();
    while (current != nullptr || !pending.empty()) {
        if (current == nullptr) {
            current = pending.back();
            pending.pop_back();
            continue;
        }
        if (current->ValueStr() == narrowName) {
            element = current;
            return 1;
        }
        TiXmlElement* next = current->NextSiblingElement();
        TiXmlElement* firstChild = recursive == 1 ? current->FirstChildElement() : nullptr;
        if (firstChild != nullptr) {
            if (next != nullptr) {
                pending.push_back(next);
            }
            current = firstChild;
        } else {
            current = next;
        }
    }
    return 0;
}
