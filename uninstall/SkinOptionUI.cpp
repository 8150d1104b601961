/*
 * Adds a selected state to the skin button, for options that exclude each other within a group and
 * for check boxes that toggle. The paint manager holds the group lists; selecting one option walks
 * its list and clears the others.
 */
#include "uninstall/SkinOptionUI.h"

#include "uninstall/SkinPaintManagerUI.h"

CSkinOptionUI::CSkinOptionUI(CSkinPaintManagerUI* manager, QWidget* parent, int checkBox)
    : CSkinButtonUI(manager, parent), m_checkBox(checkBox) {
    m_align = Qt::AlignLeft | Qt::AlignVCenter;
}

int CSkinOptionUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"group") {
        // Refusing the attribute makes the dialog builder reject the layout.
        if (m_checkBox) {
            return 0;
        }
        m_group = value;
        if (m_manager != nullptr) {
            m_manager->AddOptionGroup(m_group, this);
        }
    } else if (name == L"selected") {
        // The group has to be set before this for the selection to clear the other options of the
        // group.
        Selected(ParseBool(value));
    } else if (name == L"selectedimage") {
        m_selectedImage = value;
    } else {
        return CSkinButtonUI::SetAttribute(name, value);
    }
    update();
    return 1;
}

void CSkinOptionUI::Selected(int selected) {
    selected = selected ? 1 : 0;
    // No change means no notification, so clearing options that are already clear stays silent.
    if (m_selected == selected) {
        return;
    }
    m_selected = selected;
    if (m_selected && !m_group.empty() && m_manager != nullptr) {
        // m_selected is already set here, so handlers told of a cleared option see the new one
        // selected. Selected(0) never enters this loop, which ends the recursion.
        for (CSkinOptionUI* other : m_manager->GetOptionGroup(m_group)) {
            if (other != this) {
                other->Selected(0);
            }
        }
    }
    update();
    Notify(L"selectchanged");
}

void CSkinOptionUI::Activate() {
    // A grouped option stays selected when activated again; one without a group toggles.
    if (m_group.empty()) {
        Selected(!m_selected);
    } else {
        Selected(1);
    }
}

void CSkinOptionUI::PaintStatus(QPainter& painter) {
    if (m_selected && !m_selectedImage.empty()) {
        PaintPicture(painter, m_selectedImage, m_imageDest);
    } else {
        CSkinButtonUI::PaintStatus(painter);
    }
}
