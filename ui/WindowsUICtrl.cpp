/*
 * Loads a skin document into style records and fonts, loads the atlas picture it names, and lends
 * both to the controls it creates. Init keeps a fixed order: LoadSkin opens the document, ReadSkin
 * fills the lists, LoadSkinImage uses the picture fields read there, and m_bInit is set at the end
 * to open the factories. The lists own their records, and lookups return borrowed pointers that
 * end with Uninit. The manager mutex must let one thread lock it again, because MakeControl and
 * CreateFontType call FindStyle while holding it.
 */
#include "ui/WindowsUICtrl.h"

#include "foundation/MutexCtrl.h"
#include "foundation/TextHelpers.h"
#include "foundation/TinyXmlCtrl.h"
#include "ui/GDIPlus_BrushCtrl.h"
#include "ui/GDIPlus_ImageCtrl.h"
#include "ui/GDIPlus_PenCtrl.h"
#include "ui/UIResources.h"
#include "ui/WindowFunctions.h"
#include "ui/WindowsUI_FontType.h"
#include "ui/WindowsUI_Window.h"

#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>

#include <QFont>

namespace {

// Names are cut when stored, while FindStyle compares exactly: a style named with 60 characters is
// found by its first 49, not by the full name.
const size_t kMaxStyleName = 49;
const size_t kMaxFontFamily = 199;

std::wstring Cut(std::wstring text, size_t limit) {
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// The document gives edges and the record takes a size: Left 10, Top 5, Right 34, Bottom 25 become
// position 10, 5 with width 24 and height 20. A missing element leaves rect as it was, so a skin
// may omit parts.
void ReadRect(CTinyXmlCtrl& xml, TiXmlElement* parent, const wchar_t* name, WINDOWSUI_SKINRECT& rect) {
    TiXmlElement* element = nullptr;
    if (!parent || !xml.FindElement(parent, name, element, 0) || !element)
        return;
    int left = 0, top = 0, right = 0, bottom = 0;
    xml.GetAttributeInt(element, L"Left", left);
    xml.GetAttributeInt(element, L"Top", top);
    xml.GetAttributeInt(element, L"Right", right);
    xml.GetAttributeInt(element, L"Bottom", bottom);
    rect.Set(left, top, right - left, bottom - top);
}

void ReadButtonStates(CTinyXmlCtrl& xml, TiXmlElement* parent, const wchar_t* name,
                      WINDOWSUI_BUTTONSTATES& states) {
    TiXmlElement* element = nullptr;
    if (!parent || !xml.FindElement(parent, name, element, 0) || !element)
        return;
    ReadRect(xml, element, L"NormalSkinRect", states.NormalSkinRect);
    ReadRect(xml, element, L"ActiveSkinRect", states.ActiveSkinRect);
    ReadRect(xml, element, L"PressdSkinRect", states.PressdSkinRect);
    ReadRect(xml, element, L"DisablSkinRect", states.DisablSkinRect);
}

// Makes the record of one control style element; null for a kind that is not read.
WINDOWSUICONTROLSTYLEHEAD* ReadControlStyle(CTinyXmlCtrl& xml, TiXmlElement* element,
                                            const std::wstring& kind) {
    using Reader = std::function<WINDOWSUICONTROLSTYLEHEAD*()>;
    // The readers capture xml and element by reference, which holds because the chosen one runs
    // before this function returns. A new kind needs an entry here, and its key must match the
    // element name exactly, case included.
    const std::map<std::wstring, Reader> readers = {
        {L"Window",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_WINDOW_STYLE();
             TiXmlElement* frame = nullptr;
             // The frame rectangles sit one level down, in WindowFrame, while the button elements
             // hang directly under the style element; a style without a frame still gets its
             // buttons.
             if (xml.FindElement(element, L"WindowFrame", frame, 0) && frame) {
                 ReadRect(xml, frame, L"LeftUpCornerSkinRect", style->LeftUpCornerSkinRect);
                 ReadRect(xml, frame, L"MiddleUpCornerSkinRect", style->MiddleUpCornerSkinRect);
                 ReadRect(xml, frame, L"RightUpCornerSkinRect", style->RightUpCornerSkinRect);
                 ReadRect(xml, frame, L"LeftDownCornerSkinRect", style->LeftDownCornerSkinRect);
                 ReadRect(xml, frame, L"MiddleDownCornerSkinRect", style->MiddleDownCornerSkinRect);
                 ReadRect(xml, frame, L"RightDownCornerSkinRect", style->RightDownCornerSkinRect);
                 ReadRect(xml, frame, L"LeftBorderSkinRect", style->LeftBorderSkinRect);
                 ReadRect(xml, frame, L"RightBorderSkinRect", style->RightBorderSkinRect);
             }
             ReadButtonStates(xml, element, L"MaxButton", style->MaxButton);
             ReadButtonStates(xml, element, L"MinButton", style->MinButton);
             ReadButtonStates(xml, element, L"CloseButton", style->CloseButton);
             ReadButtonStates(xml, element, L"ResetButton", style->ResetButton);
             TiXmlElement* icon = nullptr;
             if (xml.FindElement(element, L"ICOImage", icon, 0) && icon)
                 ReadRect(xml, icon, L"ICOImageSkinRect", style->ICOImageSkinRect);
             return style;
         }},
        {L"Button",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_BUTTON_STYLE();
             ReadRect(xml, element, L"NormalSkinRect", style->NormalSkinRect);
             ReadRect(xml, element, L"ActiveSkinRect", style->ActiveSkinRect);
             ReadRect(xml, element, L"PressdSkinRect", style->PressdSkinRect);
             ReadRect(xml, element, L"DisablSkinRect", style->DisablSkinRect);
             return style;
         }},
        {L"CheckBox",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_CHECKBOX_STYLE();
             ReadRect(xml, element, L"NoCheckSkinRect", style->NoCheckSkinRect);
             ReadRect(xml, element, L"CheckSkinRect", style->CheckSkinRect);
             ReadRect(xml, element, L"ActiveNoCheckSkinRect", style->ActiveNoCheckSkinRect);
             ReadRect(xml, element, L"ActiveCheckSkinRect", style->ActiveCheckSkinRect);
             return style;
         }},
        {L"OptionButton",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_OPTIONBUTTON_STYLE();
             ReadRect(xml, element, L"NoSelectSkinRect", style->NoSelectSkinRect);
             ReadRect(xml, element, L"ActiveNoSelectSkinRect", style->ActiveNoSelectSkinRect);
             ReadRect(xml, element, L"SelectSkinRect", style->SelectSkinRect);
             ReadRect(xml, element, L"ActiveSelectSkinRect", style->ActiveSelectSkinRect);
             return style;
         }},
        {L"Progress",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_PROGRESS_STYLE();
             ReadRect(xml, element, L"BackGroundSkinRect", style->BackGroundSkinRect);
             ReadRect(xml, element, L"SurfaceSkinRect", style->SurfaceSkinRect);
             return style;
         }},
        {L"ComboBox",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_COMBOBOX_STYLE();
             ReadRect(xml, element, L"NormalSkinRect", style->NormalSkinRect);
             ReadRect(xml, element, L"PressdSkinRect", style->PressdSkinRect);
             return style;
         }},
        {L"Image",
         [&]() -> WINDOWSUICONTROLSTYLEHEAD* {
             auto* style = new WINDOWSUI_IMAGE_STYLE();
             ReadRect(xml, element, L"SourceRect", style->SourceRect);
             return style;
         }},
        {L"Label", [] { return new WINDOWSUI_LABEL_STYLE(); }},
        {L"TextEdit", [] { return new WINDOWSUI_TEXTEDIT_STYLE(); }},
        {L"TextArea", [] { return new WINDOWSUI_TEXTAREA_STYLE(); }},
        {L"ListBox", [] { return new WINDOWSUI_LISTBOX_STYLE(); }},
        {L"ListView", [] { return new WINDOWSUI_LISTVIEW_STYLE(); }},
        {L"ImageList", [] { return new WINDOWSUI_IMAGELIST_STYLE(); }},
        {L"GroupBox", [] { return new WINDOWSUI_GROUPBOX_STYLE(); }},
        {L"Calendar", [] { return new WINDOWSUI_CALENDAR_STYLE(); }},
        {L"TreeView", [] { return new WINDOWSUI_TREEVIEW_STYLE(); }},
        {L"IPAddressBox", [] { return new WINDOWSUI_IPADDRESSBOX_STYLE(); }},
    };
    // Kinds that read no rectangles still yield a record, so FindStyle can find the style by name.
    // The caller fills in kind and name and takes ownership.
    auto reader = readers.find(kind);
    if (reader == readers.end())
        return nullptr;
    return reader->second();
}

} // namespace

CWindowsUICtrl::CWindowsUICtrl() = default;

CWindowsUICtrl::~CWindowsUICtrl() {
    // Init can fail after ReadSkin has filled the lists, with m_bInit still 0; testing the lists
    // gets those records freed too.
    if (m_bInit || !m_StyleList.empty() || !m_FontList.empty())
        Uninit();
}

int CWindowsUICtrl::Init(HINSTANCE module, const std::wstring& source, int fromResource) {
    if (!UIIsUIThread())
        return UIInvoke([&] { return Init(module, source, fromResource); });
    if (m_bInit)
        return 0;
    m_hModule = module ? module : GetProgramInstance();
    m_strSkinSource = source;
    // The skin names "宋体"; widgets that ask for it get the toolkit's CJK face.
    QFont::insertSubstitution(QStringLiteral("宋体"), UIFixedFontFace());
    m_GdiplusToken = GdiplusStart();
    if (!LoadSkin(fromResource))
        return 0;
    if (!LoadSkinImage())
        return 0;
    m_pBrush = std::make_unique<CGDIPlus_BrushCtrl>();
    m_pBrush->CreateSolid(0xFF000000);
    m_pPen = std::make_unique<CGDIPlus_PenCtrl>();
    m_pPen->Create(0xFF000000, 1.0f, 0);
    // Set last, because LoadSkin and LoadSkinImage refuse to run once it is 1, and so that no
    // control is made before atlas, brush and pen exist.
    m_bInit = 1;
    return 1;
}

// Waits without limit; Lock gives 0 for success, which becomes 1 here. Without a mutex, before
// LoadSkin or after Uninit, the answer is 0, and FindStyle then returns null. Each 1 must be
// paired with one UnlockManager.
int CWindowsUICtrl::LockManager() {
    return m_pManagerMutex && m_pManagerMutex->Lock(INFINITE) == 0 ? 1 : 0;
}

void CWindowsUICtrl::UnlockManager() {
    if (m_pManagerMutex)
        m_pManagerMutex->Unlock();
}

int CWindowsUICtrl::LoadSkin(int fromResource) {
    if (m_bInit)
        return 0;
    // Made before the document is read, because CreateFontType needs the lock while ReadSkin runs.
    m_pManagerMutex = std::make_unique<CMutexCtrl>();
    m_pManagerMutex->Create(L"WindowsUICtrl", L"", FALSE, nullptr);
    m_pXml = std::make_unique<CTinyXmlCtrl>();
    m_pXml->Init();
    if (fromResource) {
        std::string bytes;
        const unsigned id = unsigned(std::wcstoul(m_strSkinSource.c_str(), nullptr, 10));
        if (!LoadResourceData(id, m_hModule, bytes))
            return 0;
        if (!m_pXml->Parse(bytes))
            return 0;
    } else {
        // With an error_code, exists reports a failed check as false instead of throwing.
        std::error_code error;
        if (m_strSkinSource.empty() ||
            !std::filesystem::exists(std::filesystem::path(m_strSkinSource), error))
            return 0;
        if (!m_pXml->LoadFile(m_strSkinSource))
            return 0;
    }
    return ReadSkin();
}

// The root must be SkinInfo with the sections SkinDesc, SkinFont and SkinCtrl. A missing section
// or description field fails the load, whereas a font or control entry without a StyleName, or of
// an unknown kind, is passed over. Records added before a failure stay in the lists until Uninit.
int CWindowsUICtrl::ReadSkin() {
    CTinyXmlCtrl& xml = *m_pXml;
    TiXmlDocument* document = xml.GetDocument();
    TiXmlElement* root = document ? document->RootElement() : nullptr;
    if (!root || xml.GetNodeName(root) != L"SkinInfo")
        return 0;

    TiXmlElement* desc = nullptr;
    if (!xml.FindElement(root, L"SkinDesc", desc, 0) || !desc)
        return 0;
    // Entry i of fields belongs to entry i of names, so both keep the same order; an added pair
    // also needs the loop bound raised.
    std::wstring* const fields[] = {&m_strSkinName, &m_strSkinEdition, &m_strSkinAuthor, &m_strSkinImageFrom,
                                    &m_strSkinImageFile};
    const wchar_t* const names[] = {L"SkinName", L"SkinEdition", L"SkinAuthor", L"SkinImageFrom",
                                    L"SkinImageFile"};
    for (int i = 0; i < 5; ++i) {
        TiXmlElement* field = nullptr;
        if (!xml.FindElement(desc, names[i], field, 0) || !field)
            return 0;
        *fields[i] = xml.GetElementText(field);
    }

    TiXmlElement* fonts = nullptr;
    if (!xml.FindElement(root, L"SkinFont", fonts, 0) || !fonts)
        return 0;
    for (TiXmlElement* child = fonts->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (xml.GetNodeName(child) != L"FontType")
            continue;
        std::wstring styleName;
        if (!xml.GetAttribute(child, L"StyleName", styleName))
            continue;
        auto* style = new WINDOWSUI_FONTTYPE_STYLE();
        style->kind = L"FontType";
        style->styleName = Cut(styleName, kMaxStyleName);
        std::wstring family;
        xml.GetAttribute(child, L"FontFamily", family);
        style->fontFamily = Cut(family, kMaxFontFamily);
        float size = 0;
        xml.GetAttributeFloat(child, L"FontSize", size);
        style->fontSize = size;
        bool flag = false;
        xml.GetAttributeBool(child, L"Bold", flag);
        style->bold = flag ? 1 : 0;
        // Cleared before each read so that the previous value cannot carry over when an attribute
        // is missing: Bold alone must not make the font italic.
        flag = false;
        xml.GetAttributeBool(child, L"Italic", flag);
        style->italic = flag ? 1 : 0;
        flag = false;
        xml.GetAttributeBool(child, L"Underline", flag);
        style->underline = flag ? 1 : 0;
        flag = false;
        xml.GetAttributeBool(child, L"StrikeOut", flag);
        style->strikeOut = flag ? 1 : 0;
        // Appended before CreateFontType, which looks the record up by name in this list. With a
        // repeated name it finds the first record, so the second font is built from that one as
        // well.
        m_StyleList.push_back(style);
        CreateFontType(style->styleName);
    }

    TiXmlElement* controls = nullptr;
    if (!xml.FindElement(root, L"SkinCtrl", controls, 0) || !controls)
        return 0;
    for (TiXmlElement* child = controls->FirstChildElement(); child; child = child->NextSiblingElement()) {
        const std::wstring kind = xml.GetNodeName(child);
        std::wstring styleName;
        if (!xml.GetAttribute(child, L"StyleName", styleName))
            continue;
        WINDOWSUICONTROLSTYLEHEAD* style = ReadControlStyle(xml, child, kind);
        if (!style)
            continue;
        style->kind = Cut(kind, kMaxStyleName);
        style->styleName = Cut(styleName, kMaxStyleName);
        m_StyleList.push_back(style);
    }
    return 1;
}

// Appends one entry on each path, null when no font can be made, so the font list keeps step with
// the font records and code that walks it must expect null. A font whose Create failed stays in
// the list, and that result is returned.
int CWindowsUICtrl::CreateFontType(const std::wstring& styleName) {
    if (!LockManager()) {
        m_FontList.push_back(nullptr);
        return 0;
    }
    // The cast holds because only records made from FontType elements carry this kind;
    // ReadControlStyle has no reader for it. The record can be used after unlocking, since it
    // lives until Uninit.
    auto* style = static_cast<WINDOWSUI_FONTTYPE_STYLE*>(FindStyle(L"FontType", styleName));
    UnlockManager();
    if (!style) {
        m_FontList.push_back(nullptr);
        return 0;
    }
    auto* font = new CWindowsUI_FontType();
    const int created = font->Create(L"FontType", style->styleName, style);
    m_FontList.push_back(font);
    return created;
}

int CWindowsUICtrl::LoadSkinImage() {
    if (m_bInit)
        return 0;
    auto image = std::make_unique<CGDIPlus_ImageCtrl>();
    if (m_strSkinImageFrom == L"File") {
        // The picture's path is relative to the skin document's folder: source skins/blue/skin.xml
        // and file img/a.png give skins/blue/img/a.png. A source without a separator gives an
        // empty folder, and the file name is used alone.
        const size_t cut = m_strSkinSource.find_last_of(L"/\\");
        const std::wstring folder =
            cut == std::wstring::npos ? std::wstring() : m_strSkinSource.substr(0, cut + 1);
        // The skin may write the picture's relative path with backslashes.
        std::wstring file = m_strSkinImageFile;
        for (wchar_t& c : file)
            if (c == L'\\')
                c = L'/';
        if (!image->LoadFromFile(folder + file))
            return 0;
    } else if (m_strSkinImageFrom == L"Resource") {
        // Going through a number drops leading zeros and trailing text: "005" is looked up as "5".
        const unsigned id = unsigned(std::wcstoul(m_strSkinImageFile.c_str(), nullptr, 10));
        if (!image->LoadFromResource(m_hModule, std::to_wstring(id)))
            return 0;
    } else {
        return 0;
    }
    m_pSkinImage = std::move(image);
    return 1;
}

int CWindowsUICtrl::Uninit() {
    if (!UIIsUIThread())
        return UIInvoke([&] { return Uninit(); });
    // Cleared first, so MakeControl and DestroyControl refuse from here on; controls must be
    // destroyed before this call.
    m_bInit = 0;
    m_pBrush.reset();
    m_pPen.reset();
    // Without a mutex LoadSkin has not run and there is nothing to lock, yet the rest of the
    // clean-up goes on. Otherwise the lock is held while records and fonts are deleted, and the
    // mutex itself goes only after the unlock.
    if (!m_pManagerMutex || LockManager()) {
        for (WINDOWSUICONTROLSTYLEHEAD* style : m_StyleList)
            delete style;
        m_StyleList.clear();
        for (CWindowsUI_FontType* font : m_FontList) {
            if (!font)
                continue;
            font->Destroy();
            delete font;
        }
        m_FontList.clear();
        UnlockManager();
    }
    m_pManagerMutex.reset();
    m_pSkinImage.reset();
    m_pXml.reset();
    GdiplusShutdown(m_GdiplusToken);
    m_GdiplusToken = 0;
    m_strSkinSource.clear();
    m_hModule = nullptr;
    return 1;
}

CWindowsUI_FontType* CWindowsUICtrl::GetFontType(const std::wstring& styleName) {
    for (CWindowsUI_FontType* font : m_FontList)
        if (font && font->GetName() == styleName)
            return font;
    return nullptr;
}

int CWindowsUICtrl::DestroyControl(CWindowsUI_UIControl* control) {
    if (!UIIsUIThread())
        return UIInvoke([&] { return DestroyControl(control); });
    // After Uninit the control is left untouched and still belongs to the caller. After a 1 the
    // caller's pointer must not be used again.
    if (!m_bInit)
        return 0;
    if (!control)
        return 1;
    control->Destroy();
    delete control;
    return 1;
}

// The lock covers the search only. The record returned belongs to m_StyleList, so callers neither
// delete it nor keep it past Uninit.
WINDOWSUICONTROLSTYLEHEAD* CWindowsUICtrl::FindStyle(const std::wstring& kind,
                                                     const std::wstring& styleName) {
    if (!LockManager())
        return nullptr;
    WINDOWSUICONTROLSTYLEHEAD* found = nullptr;
    for (WINDOWSUICONTROLSTYLEHEAD* style : m_StyleList) {
        if (style && style->kind == kind && style->styleName == styleName) {
            found = style;
            break;
        }
    }
    UnlockManager();
    return found;
}

WINDOWSUICONTROLSTYLEHEAD* CWindowsUICtrl::GetStyleAt(int index) const {
    return index >= 0 && size_t(index) < m_StyleList.size() ? m_StyleList[size_t(index)] : nullptr;
}

// Null means either an index out of range or an entry whose font could not be made, so it does not
// mark the end of the list.
CWindowsUI_FontType* CWindowsUICtrl::GetFontAt(int index) const {
    return index >= 0 && size_t(index) < m_FontList.size() ? m_FontList[size_t(index)] : nullptr;
}

CWindowsUI_Window* CWindowsUICtrl::CreateWindow(int id, const std::wstring& styleName,
                                                const std::wstring& className, const std::wstring& caption,
                                                CWindowsUI_UIControl* owner, int x, int y, int width,
                                                int height) {
    // The parent is null because a window is tied to its owner, which goes to Create directly; the
    // handle argument is therefore unused. When the skin lacks the style, foundName is empty and
    // the cast leaves style null. The lambda runs with the manager lock held, and the result of
    // Create is not looked at, so callers cannot take a non-null window as proof of success.
    return MakeControl<CWindowsUI_Window>(
        nullptr, L"Window", styleName,
        [&](CWindowsUI_Window* window, HWND, const std::wstring& foundName,
            WINDOWSUICONTROLSTYLEHEAD* style) {
            window->Create(id, L"Window", foundName, className, caption, owner, x, y, width, height,
                           static_cast<WINDOWSUI_WINDOW_STYLE*>(style), this);
        });
}
