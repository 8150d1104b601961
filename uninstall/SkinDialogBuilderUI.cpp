/*
 * Turns layout XML into a tree of skin controls under a host window. Create runs Build, which
 * parses the text, reads the window size, hands the fonts to the paint manager and lets
 * BuildControl work down from the single root control. A BuildState travels through that recursion
 * with the manager, the control count and the first error, which ends up in m_error. On failure
 * the partial tree is deleted and the manager forgets the names it had registered; on success the
 * host owns the root through Qt's parent link.
 */
#include "uninstall/SkinDialogBuilderUI.h"

#include "foundation/TextHelpers.h"
#include "foundation/TinyXmlCtrl.h"
#include "uninstall/SkinButtonUI.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinEditUI.h"
#include "uninstall/SkinLayoutUI.h"
#include "uninstall/SkinOptionUI.h"
#include "uninstall/SkinPaintManagerUI.h"

#include <QWidget>

namespace {

// The limit covers the whole tree, nested controls included, so it also bounds how deep
// BuildControl can recurse.
const int kMaxControls = 512;

CSkinControlUI* NewControl(const std::string& kind, CSkinPaintManagerUI* manager, QWidget* parent) {
    if (kind == "VerticalLayout") {
        return new CSkinLayoutUI(manager, parent);
    }
    if (kind == "Label") {
        return new CSkinControlUI(manager, parent);
    }
    if (kind == "Text") {
        auto* text = new CSkinControlUI(manager, parent);
        // Defaults are set before BuildControl applies the element's own attributes, so the layout
        // can still override them.
        text->SetAttribute(L"wordwrap", L"true");
        text->SetAttribute(L"align", L"left top");
        return text;
    }
    if (kind == "Button") {
        return new CSkinButtonUI(manager, parent);
    }
    if (kind == "Option") {
        return new CSkinOptionUI(manager, parent, 0);
    }
    if (kind == "CheckBox") {
        return new CSkinOptionUI(manager, parent, 1);
    }
    if (kind == "Edit") {
        return new CSkinEditUI(manager, parent);
    }
    return nullptr;
}

struct BuildState {
    CSkinPaintManagerUI* manager = nullptr;
    int count = 0;
    std::wstring error;
};

CSkinControlUI* BuildControl(TiXmlElement* element, QWidget* parent, BuildState& state) {
    // The count rises before the test, so control 512 is still built and control 513 fails the
    // layout.
    if (++state.count > kMaxControls) {
        state.error = L"too many controls";
        return nullptr;
    }
    CSkinControlUI* control = NewControl(element->ValueStr(), state.manager, parent);
    if (control == nullptr) {
        state.error = L"unknown control " + Utf8ToWide(element->ValueStr());
        return nullptr;
    }
    // Attributes are applied in document order, and one refused attribute fails the whole layout.
    for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const std::wstring name = Utf8ToWide(attribute->NameTStr());
        const std::wstring value = Utf8ToWide(attribute->ValueStr());
        if (!control->SetAttribute(name, value)) {
            state.error = L"bad attribute " + name + L" of " + Utf8ToWide(element->ValueStr());
            delete control;
            return nullptr;
        }
    }
    // Registering has to wait until the attributes are applied, because the name is one of them.
    // Unnamed controls are left out and cannot be found by name.
    if (!control->GetName().empty() && !state.manager->RegisterControl(control)) {
        state.error = L"name used twice: " + control->GetName();
        delete control;
        return nullptr;
    }
    auto* layout = dynamic_cast<CSkinLayoutUI*>(control);
    for (TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Tested inside the loop, so a control that is no layout passes as long as it has no child
        // elements.
        if (layout == nullptr) {
            state.error = L"children under a control that is no layout";
            delete control;
            return nullptr;
        }
        // The child gets this control as its Qt parent, so a later delete of the control takes the
        // children already built with it.
        CSkinControlUI* built = BuildControl(child, control, state);
        if (built == nullptr) {
            delete control;
            return nullptr;
        }
        layout->AddChild(built);
    }
    return control;
}

int ParseSize(const std::wstring& text, QSize& size) {
    std::vector<std::wstring> parts;
    SplitText(text, L",", parts);
    if (parts.size() != 2) {
        return 0;
    }
    const int width = TextToInt(parts[0]);
    const int height = TextToInt(parts[1]);
    // Both sides must lie in 1 to 4096: "600,400" gives QSize(600, 400), while "600", "0,400" and
    // "5000,400" return 0 and leave size as it was.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return 0;
    }
    size = QSize(width, height);
    return 1;
}

} // namespace

// The controls register themselves while the tree is being built, so after a failure the manager
// would hold pointers to deleted controls; ClearControls drops them. A success clears nothing
// beforehand, so a manager that still knows an earlier tree refuses any name used in both.
CSkinControlUI* CSkinDialogBuilderUI::Create(const std::string& xml, CSkinPaintManagerUI* manager,
                                             QWidget* host, QSize& size) {
    CSkinControlUI* root = Build(xml, manager, host, size);
    if (root == nullptr && manager != nullptr) {
        manager->ClearControls();
    }
    return root;
}

CSkinControlUI* CSkinDialogBuilderUI::Build(const std::string& xml, CSkinPaintManagerUI* manager,
                                            QWidget* host, QSize& size) {
    m_error.clear();
    if (manager == nullptr || host == nullptr) {
        m_error = L"no paint manager or window";
        return nullptr;
    }
    CTinyXmlCtrl document;
    document.Init();
    // The text is UTF-8 with a byte-order mark; TinyXML reads it as UTF-8 from the mark.
    if (!document.Parse(xml) || document.GetDocument()->RootElement() == nullptr) {
        m_error = L"the layout is not well-formed XML";
        return nullptr;
    }
    TiXmlElement* window = document.GetDocument()->RootElement();
    if (window->ValueStr() != "Window") {
        m_error = L"the layout does not start with Window";
        return nullptr;
    }
    const std::string* sizeText = window->Attribute(std::string("size"));
    if (sizeText == nullptr || !ParseSize(Utf8ToWide(*sizeText), size)) {
        m_error = L"the window has no valid size";
        return nullptr;
    }
    BuildState state;
    state.manager = manager;
    CSkinControlUI* root = nullptr;
    for (TiXmlElement* child = window->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        // Font elements should stand before the root control: an edit copies its font from the
        // manager while its attributes are applied, and an index not yet listed gives it the
        // default font.
        if (child->ValueStr() == "Font") {
            int index = 0;
            int pixels = 12;
            if (child->QueryIntAttribute("id", &index) != TIXML_SUCCESS ||
                child->QueryIntAttribute("size", &pixels) != TIXML_SUCCESS) {
                m_error = L"a font without id or size";
                // root is still null when the fonts come first, and deleting null does nothing.
                delete root;
                return nullptr;
            }
            const char* face = child->Attribute("name");
            const char* bold = child->Attribute("bold");
            const char* isDefault = child->Attribute("default");
            manager->AddFont(index, Utf8ToWide(face != nullptr ? face : ""), pixels,
                             bold != nullptr && std::string(bold) == "true",
                             isDefault != nullptr && std::string(isDefault) == "true");
            continue;
        }
        if (root != nullptr) {
            m_error = L"more than one root control";
            delete root;
            return nullptr;
        }
        root = BuildControl(child, host, state);
        if (root == nullptr) {
            m_error = state.error;
            return nullptr;
        }
    }
    if (root == nullptr) {
        m_error = L"the window holds no control";
        return nullptr;
    }
    // Sizing the root comes after the whole tree exists; the resize makes the layouts place their
    // children again.
    root->setGeometry(QRect(QPoint(0, 0), size));
    manager->AttachRoot(root);
    return root;
}
