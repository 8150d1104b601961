/*
 * Loads one XML document from a file or a string and answers queries on its nodes by converting
 * between wide text and the document's narrow strings. Init creates the empty document and must
 * come first; LoadFile or Parse then fills it and sets m_bLoaded. The queries test both flags
 * through IsReady and give an empty or zero result until a load has succeeded.
 */
#include "foundation/TinyXmlCtrl.h"

#include "foundation/BoundedXmlDocument.h"
#include "foundation/TextHelpers.h"

#include <cstdio>
#include <vector>

#include <sys/stat.h>

namespace {

// Asks about the open descriptor rather than the path, so the answer concerns the very file that
// will be read. Opening a directory for reading can succeed on this platform, so fopen alone does
// not rule one out.
bool IsRegularFile(FILE* file) {
    struct stat info {};
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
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
    // Parses (and loads) without recursion into nested elements, within a depth limit, and
    // refuses text that is not valid in the encoding the parse reads it in.
    m_pDocument = std::make_unique<CBoundedXmlDocument>();
    m_bInit = 1;
    return 1;
}

int CTinyXmlCtrl::LoadFile(const std::wstring& path) {
    if (m_bInit != 1 || !m_pDocument) {
        return 0;
    }
    // Tested before the path is looked at: once something is loaded, a different path also returns
    // 1 and changes nothing. Parse, in contrast, replaces the document.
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
    bool ok = IsRegularFile(file);
    if (ok) {
        m_pDocument->Clear();
        ok = m_pDocument->LoadFile(file, TIXML_DEFAULT_ENCODING) && !m_pDocument->Error();
    }
    fclose(file);
    if (!ok) {
        // Drops whatever was built before the error. m_bLoaded is still 0 here, so LoadFile can be
        // tried again.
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
    // ParseDocument empties the document even when it fails, so the flag must drop first or
    // IsReady would accept an empty document. Node pointers taken from the previous content are
    // invalid from then on.
    m_bLoaded = 0;
    if (!ParseDocument(xmlText, TIXML_ENCODING_UNKNOWN)) {
        return 0;
    }
    // m_strSource holds the XML text itself here but the path after LoadFile; m_bFromFile tells
    // which.
    m_strSource = NarrowToWide(xmlText);
    m_bFromFile = 0;
    m_bLoaded = 1;
    return 1;
}

bool CTinyXmlCtrl::ParseDocument(const std::string& text, TiXmlEncoding encoding) {
    // A second parse would otherwise add to what the first one left.
    m_pDocument->Clear();
    m_pDocument->ClearError();
    // The text is passed as a C string, so reading ends at the first zero byte.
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
    // Looks at the first child alone: <a>x<b/></a> gives "x", while <a><b/>x</a> gives an empty
    // text.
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
    // A null pointer means the attribute is missing. One that is present but empty returns 1 with
    // an empty value, so callers must use the return value to tell the two apart.
    const std::string* found = element->Attribute(narrowName);
    if (found == nullptr) {
        return 0;
    }
    value = NarrowToWide(*found);
    return 1;
}

int CTinyXmlCtrl::GetAttributeInt(TiXmlElement* element, const std::wstring& name, int& value) {
    std::wstring text;
    // Any failure, a null element included, overwrites value with 0; the return value alone
    // separates that from a stored 0.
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
    // A conversion result other than 1 counts as false, and the call still returns 1 because the
    // attribute exists.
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
    // For <a><b/><b/></a> a null node gives 1, the root itself, while passing the root gives 2.
    // Texts and comments are not counted.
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
            // This level is exhausted, so the search goes on with the sibling saved at the nearest
            // outer level. With children a (holding a1 and a2) and b, visiting a saves b, then a1
            // and a2 are tested, then b is taken from here.
            current = pending.back();
            pending.pop_back();
            continue;
        }
        // An element is tested before its children, so an outer match wins over one nested inside
        // it.
        if (current->ValueStr() == narrowName) {
            element = current;
            return 1;
        }
        TiXmlElement* next = current->NextSiblingElement();
        TiXmlElement* firstChild = recursive == 1 ? current->FirstChildElement() : nullptr;
        if (firstChild != nullptr) {
            // Saving only real siblings keeps null out of the stack, which thus holds at most one
            // entry per level.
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
