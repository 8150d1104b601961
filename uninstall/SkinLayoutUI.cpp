/*
 * Stacks child controls from top to bottom inside an inset. Adding a child, changing the inset and
 * resizing each lead to ArrangeChildren, which computes all the places afresh from the current
 * size.
 */
#include "uninstall/SkinLayoutUI.h"

CSkinLayoutUI::CSkinLayoutUI(CSkinPaintManagerUI* manager, QWidget* parent)
    : CSkinControlUI(manager, parent) {}

int CSkinLayoutUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"inset") {
        QRect inset;
        if (!ParseRect(value, inset)) {
            return 0;
        }
        // The rectangle is used as four margins, with width and height holding the right and
        // bottom ones. QRect's right() and bottom() are one less than the edge, hence the + 1.
        m_inset = QRect(inset.left(), inset.top(), inset.right() + 1, inset.bottom() + 1);
        ArrangeChildren();
        return 1;
    }
    return CSkinControlUI::SetAttribute(name, value);
}

void CSkinLayoutUI::AddChild(CSkinControlUI* child) {
    m_children.push_back(child);
    ArrangeChildren();
}

void CSkinLayoutUI::ArrangeChildren() {
    QRect area = rect().adjusted(m_inset.left(), m_inset.top(), -m_inset.width(), -m_inset.height());
    int top = area.top();
    for (CSkinControlUI* child : m_children) {
        if (child->IsFloat()) {
            child->setGeometry(child->GetPos());
            continue;
        }
        // In an area 400 high, a first child fixed at 60 leaves 340 for a child without a fixed
        // height. That one uses up the area, so it belongs last among the stacked children.
        int height = child->GetFixedHeight() > 0 ? child->GetFixedHeight() : area.bottom() + 1 - top;
        child->setGeometry(QRect(area.left(), top, area.width(), std::max(0, height)));
        top += std::max(0, height);
    }
}

void CSkinLayoutUI::resizeEvent(QResizeEvent*) {
    ArrangeChildren();
}
