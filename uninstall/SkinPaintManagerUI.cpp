/*
 * Holds what the controls of one window share: pictures decoded from an archive, fonts by index,
 * controls by name and option groups. Pictures are decoded on first request and then kept.
 * Controls and groups are stored as plain pointers that are never deleted here, so ClearControls
 * has to run when their tree goes.
 */
#include "uninstall/SkinPaintManagerUI.h"

#include "foundation/TextHelpers.h"
#include "uninstall/SkinControlUI.h"
#include "uninstall/SkinOptionUI.h"

#include <QWidget>

CSkinPaintManagerUI::CSkinPaintManagerUI() {
    // The system's faces do not exist here; one CJK face stands in for them.
    QFont::insertSubstitution(QString::fromStdWString(L"宋体"), StandInFace());
    QFont::insertSubstitution(QString::fromStdWString(L"微软雅黑"), StandInFace());
    m_defaultFont = QFont(StandInFace());
    m_defaultFont.setPixelSize(12);
}

CSkinPaintManagerUI::~CSkinPaintManagerUI() = default;

const char* CSkinPaintManagerUI::StandInFace() {
    return "WenQuanYi Zen Hei";
}

void CSkinPaintManagerUI::Init(QWidget* host) {
    m_host = host;
}

int CSkinPaintManagerUI::SetResourceZip(const std::string& bytes) {
    // Cached pictures belong to the previous archive. Pointers GetImage returned earlier become
    // invalid here.
    m_images.clear();
    return m_archive.Open(bytes);
}

// The cache owns the picture, so callers must not delete it.
const QImage* CSkinPaintManagerUI::GetImage(const std::wstring& name) {
    auto found = m_images.find(name);
    if (found != m_images.end()) {
        return found->second.get();
    }
    std::string bytes;
    std::unique_ptr<QImage> image;
    const std::string entry = WideToUtf8(name);
    if (!entry.empty() && m_archive.ReadEntry(entry, bytes)) {
        auto decoded = std::make_unique<QImage>();
        if (decoded->loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                  static_cast<int>(bytes.size()), "PNG")) {
            image = std::move(decoded);
        }
    }
    // A missing picture is remembered as missing, so that painting does not search again.
    const QImage* result = image.get();
    // The plain pointer was taken before this line because the move leaves image empty.
    m_images[name] = std::move(image);
    return result;
}

void CSkinPaintManagerUI::AddFont(int index, const std::wstring& face, int size, int bold, int isDefault) {
    QFont font(QString::fromStdWString(face));
    // QFont needs a pixel size above zero, so other values become 12.
    font.setPixelSize(size > 0 ? size : 12);
    font.setBold(bold != 0);
    // An index listed again replaces the earlier font.
    m_fonts[index] = font;
    if (isDefault) {
        m_defaultFont = font;
    }
}

QFont CSkinPaintManagerUI::GetFont(int index) const {
    auto found = m_fonts.find(index);
    return found == m_fonts.end() ? m_defaultFont : found->second;
}

int CSkinPaintManagerUI::RegisterControl(CSkinControlUI* control) {
    if (control == nullptr || control->GetName().empty()) {
        return 0;
    }
    // emplace keeps the first control under a name and reports a second one as not inserted, which
    // the builder turns into an error.
    return m_controls.emplace(control->GetName(), control).second ? 1 : 0;
}

CSkinControlUI* CSkinPaintManagerUI::FindControl(const std::wstring& name) const {
    auto found = m_controls.find(name);
    return found == m_controls.end() ? nullptr : found->second;
}

// Fonts and pictures stay, since they do not depend on the control tree.
void CSkinPaintManagerUI::ClearControls() {
    m_controls.clear();
    m_groups.clear();
    m_root = nullptr;
}

void CSkinPaintManagerUI::AddOptionGroup(const std::wstring& group, CSkinOptionUI* option) {
    if (!group.empty()) {
        m_groups[group].push_back(option);
    }
}

// Returns a copy, so a caller's loop is not disturbed when a notification handler changes the
// groups.
std::vector<CSkinOptionUI*> CSkinPaintManagerUI::GetOptionGroup(const std::wstring& group) const {
    auto found = m_groups.find(group);
    return found == m_groups.end() ? std::vector<CSkinOptionUI*>() : found->second;
}
