#pragma once

#include "uninstall/SkinControlUI.h"

#include <vector>

// A vertical layout of the skin: floating children keep their own place in it; the others are
// stacked from the top inside the inset, each with its fixed height or, without one, the rest.
class CSkinLayoutUI : public CSkinControlUI {
public:
    CSkinLayoutUI(CSkinPaintManagerUI* manager, QWidget* parent);

    std::wstring GetKind() const override { return L"VerticalLayout"; }
    int SetAttribute(const std::wstring& name, const std::wstring& value) override;
    void AddChild(CSkinControlUI* child);
    const std::vector<CSkinControlUI*>& GetChildren() const { return m_children; }
    // Places the children again after a size change.
    void ArrangeChildren();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect m_inset;
    std::vector<CSkinControlUI*> m_children;
};
