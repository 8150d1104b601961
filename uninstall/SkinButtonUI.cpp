/*
 * Tracks hover and the left button to choose a button's picture and to report clicks. The mouse
 * handlers set m_hot and m_pushed and ask for a repaint, and PaintStatus reads them.
 */
#include "uninstall/SkinButtonUI.h"

#include <QMouseEvent>
#include <QPainter>

CSkinButtonUI::CSkinButtonUI(CSkinPaintManagerUI* manager, QWidget* parent)
    : CSkinControlUI(manager, parent) {
    m_align = Qt::AlignHCenter | Qt::AlignVCenter;
    // A click takes the focus, so that an edit that had it hears "killfocus".
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover);
}

int CSkinButtonUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"normalimage") {
        m_normalImage = value;
    } else if (name == L"hotimage") {
        m_hotImage = value;
    } else if (name == L"pushedimage") {
        m_pushedImage = value;
    } else if (name == L"imagedest") {
        return ParseRect(value, m_imageDest);
    } else {
        return CSkinControlUI::SetAttribute(name, value);
    }
    update();
    return 1;
}

void CSkinButtonUI::Activate() {}

void CSkinButtonUI::PaintStatus(QPainter& painter) {
    // Pushed wins over hot, and a state without a picture falls back: pushed with no pushed
    // picture shows the hot one while hovered, otherwise the normal one.
    std::wstring picture = m_normalImage;
    if (m_pushed && !m_pushedImage.empty()) {
        picture = m_pushedImage;
    } else if (m_hot && !m_hotImage.empty()) {
        picture = m_hotImage;
    }
    PaintPicture(painter, picture, m_imageDest);
}

void CSkinButtonUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pushed = true;
    update();
    event->accept();
}

void CSkinButtonUI::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press on this button.
    if (event->button() != Qt::LeftButton || !m_pushed) {
        event->ignore();
        return;
    }
    m_pushed = false;
    update();
    event->accept();
    // Releasing outside the button cancels the click. Activate runs before Notify, so handlers see
    // the state it has already changed.
    if (rect().contains(event->position().toPoint()) && isEnabled()) {
        Activate();
        Notify(L"click");
    }
}

void CSkinButtonUI::enterEvent(QEnterEvent*) {
    m_hot = true;
    update();
}

void CSkinButtonUI::leaveEvent(QEvent*) {
    m_hot = false;
    update();
}
