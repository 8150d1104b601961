#pragma once

#include "uninstall/SkinArchive.h"

#include <QFont>
#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CSkinControlUI;
class CSkinOptionUI;
class QWidget;

// What the remover's skin controls share: the picture archive, the fonts of the layout, the
// controls by name and the option groups. Belongs to one window and its thread.
class CSkinPaintManagerUI {
public:
    CSkinPaintManagerUI();
    virtual ~CSkinPaintManagerUI();
    CSkinPaintManagerUI(const CSkinPaintManagerUI&) = delete;
    CSkinPaintManagerUI& operator=(const CSkinPaintManagerUI&) = delete;

    // The window the control tree is shown in.
    void Init(QWidget* host);
    QWidget* GetHost() const { return m_host; }
    // The ZIP archive in memory that every picture name refers to; 0 when it cannot be read.
    int SetResourceZip(const std::string& bytes);
    // The picture of the archive entry, decoded once; null when it is missing or not a picture.
    const QImage* GetImage(const std::wstring& name);

    // Font index, face, pixel size and weight, as the layout lists them; the default font is the
    // one for index -1 and for any index not listed.
    void AddFont(int index, const std::wstring& face, int size, int bold, int isDefault);
    QFont GetFont(int index) const;
    int GetFontCount() const { return static_cast<int>(m_fonts.size()); }

    // 0 when the name is empty or already taken.
    int RegisterControl(CSkinControlUI* control);
    CSkinControlUI* FindControl(const std::wstring& name) const;
    // Forgets every control and option group (the tree they belonged to is gone).
    void ClearControls();
    void AddOptionGroup(const std::wstring& group, CSkinOptionUI* option);
    std::vector<CSkinOptionUI*> GetOptionGroup(const std::wstring& group) const;

    void AttachRoot(CSkinControlUI* root) { m_root = root; }
    CSkinControlUI* GetRoot() const { return m_root; }

    // The face that stands in for the system's Chinese faces.
    static const char* StandInFace();

private:
    QWidget* m_host = nullptr;
    CSkinArchive m_archive;
    std::map<std::wstring, std::unique_ptr<QImage>> m_images;
    std::map<int, QFont> m_fonts;
    QFont m_defaultFont;
    std::map<std::wstring, CSkinControlUI*> m_controls;
    std::map<std::wstring, std::vector<CSkinOptionUI*>> m_groups;
    CSkinControlUI* m_root = nullptr;
};
