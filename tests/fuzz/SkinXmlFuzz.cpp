// The skin reader on any text. CTinyXmlCtrl parses it and, when it was read, the reader's calls
// walk every element. Then the bounded parse under the reader is held to TinyXML's own: wherever
// it did not stop the text for its depth or its encoding, TinyXML's recursive parse is safe to run
// on it, and both must give the same nodes and the same error.
//   input: the document's bytes
#include "foundation/BoundedXmlDocument.h"
#include "foundation/TextHelpers.h"
#include "foundation/TinyXmlCtrl.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void WalkElements(CTinyXmlCtrl& xml) {
    TiXmlDocument* document = xml.GetDocument();
    std::vector<TiXmlElement*> pending;
    for (TiXmlElement* e = document->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        pending.push_back(e);
    }
    while (!pending.empty()) {
        TiXmlElement* element = pending.back();
        pending.pop_back();
        std::wstring name, text, value;
        xml.GetElementNameText(element, name, text);
        xml.GetChildCount(element);
        for (const TiXmlAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            int number = 0;
            xml.GetAttribute(element, NarrowToWide(a->Name()), value);
            xml.GetAttributeInt(element, NarrowToWide(a->Name()), number);
        }
        TiXmlElement* found = nullptr;
        xml.FindElement(element, name, found, 1);
        for (TiXmlElement* c = element->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            pending.push_back(c);
        }
    }
}

std::string Printed(const TiXmlDocument& document) {
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CTinyXmlCtrl xml;
    xml.Init();
    if (xml.Parse(text) == 1) {
        WalkElements(xml);
    }

    CBoundedXmlDocument bounded;
    bounded.Parse(text.c_str());
    if (bounded.Error() && bounded.ErrorId() == TiXmlBase::TIXML_ERROR) {
        return 0;
    }
    TiXmlDocument plain;
    plain.Parse(text.c_str());
    if (plain.Error() != bounded.Error() || plain.ErrorId() != bounded.ErrorId() ||
        Printed(plain) != Printed(bounded)) {
        fprintf(stderr, "bounded parse differs from TinyXML: error %d/%d (%s / %s)\n%s\n---\n%s\n",
                bounded.ErrorId(), plain.ErrorId(), bounded.ErrorDesc(), plain.ErrorDesc(),
                Printed(bounded).c_str(), Printed(plain).c_str());
        abort();
    }
    return 0;
}
