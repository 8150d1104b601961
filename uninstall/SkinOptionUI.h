#pragma once

#include "uninstall/SkinButtonUI.h"

// An option button or check box of the skin: a picture for each state, drawn in the picture
// square, and the caption beside it. Options of one group exclude each other; a check box (no
// group) toggles.
class CSkinOptionUI : public CSkinButtonUI {
public:
    CSkinOptionUI(CSkinPaintManagerUI* manager, QWidget* parent, int checkBox);

    std::wstring GetKind() const override { return m_checkBox ? L"CheckBox" : L"Option"; }
    int SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void Activate() override;

    const std::wstring& GetGroup() const { return m_group; }
    int IsSelected() const { return m_selected; }
    // Selecting an option of a group clears the others of the group.
    void Selected(int selected);
    int GetCheck() const { return m_selected; }
    void SetCheck(int checked) { Selected(checked); }

protected:
    void PaintStatus(QPainter& painter) override;

private:
    int m_checkBox;
    int m_selected = 0;
    std::wstring m_group;
    std::wstring m_selectedImage;
};
