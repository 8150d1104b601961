#pragma once

#include <memory>
#include <string>

#include <tinyxml.h>

// One XML document over TinyXML, as the skin loader reads it: names, texts and attribute values
// come back as wide text from code page 936, names handed in go to code page 936. Element and node
// pointers point into the document and live as long as the wrapper. One thread at a time.
class CTinyXmlCtrl {
public:
    CTinyXmlCtrl();
    virtual ~CTinyXmlCtrl();
    CTinyXmlCtrl(const CTinyXmlCtrl&) = delete;
    CTinyXmlCtrl& operator=(const CTinyXmlCtrl&) = delete;

    int Init();
    // 1 also when a document is already loaded (the file is then not read again).
    int LoadFile(const std::wstring& path);
    // Code page 936 bytes, parsed as they are; a failure leaves the wrapper without a document.
    int Parse(const std::string& xmlText);

    std::wstring GetNodeName(TiXmlNode* node);
    // The value of the element's first child when that child is a text; "" otherwise.
    std::wstring GetElementText(TiXmlElement* element);
    int GetElementNameText(TiXmlElement* element, std::wstring& name, std::wstring& text);
    // With nothing loaded or a null element the out value is left as it was; a missing attribute
    // clears it (0, false, 0.0 for the typed forms).
    int GetAttribute(TiXmlElement* element, const std::wstring& name, std::wstring& value);
    int GetAttributeInt(TiXmlElement* element, const std::wstring& name, int& value);
    int GetAttributeBool(TiXmlElement* element, const std::wstring& name, bool& value);
    int GetAttributeFloat(TiXmlElement* element, const std::wstring& name, float& value);
    // Child elements of the node; a null node counts those of the document.
    int GetChildCount(TiXmlNode* node);
    // Searches the children of parent (a null parent: of the root element, not the root itself),
    // depth first into each child when recursive is 1. out is left as it was when nothing matches.
    int FindElement(TiXmlElement* parent, const std::wstring& name, TiXmlElement*& element, int recursive);

    // The document (its root element is where a reader starts); null before Init.
    TiXmlDocument* GetDocument() { return m_pDocument.get(); }

private:
    bool IsReady() const { return m_bInit == 1 && m_bLoaded == 1 && m_pDocument; }
    // Parses text into the emptied document; false on a syntax error, too deep a nesting or text
    // that is not valid UTF-8 where it is read as UTF-8.
    bool ParseDocument(const std::string& text, TiXmlEncoding encoding);

    int m_bInit = 0;
    int m_bFromFile = 0;
    int m_bLoaded = 0;
    std::wstring m_strSource;
    std::unique_ptr<TiXmlDocument> m_pDocument;
};
