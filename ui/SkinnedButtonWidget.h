#pragma once

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

// The widget of a toolkit button (push, check or option button): tells its owner the draw state
// the mouse gives it (1 hot on entering, 4 normal on leaving, 2 pressed and 3 released with the
// left button). Owner has SetDrawState(int) and PaintSkin(QPainter*, const QRect&).
template <class Base, class Owner> class DrawStateWidget : public Base {
public:
    DrawStateWidget(Owner* owner, QWidget* parent) : Base(parent), m_pOwner(owner) {}

protected:
    void enterEvent(QEnterEvent* event) override {
        m_pOwner->SetDrawState(1);
        Base::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        m_pOwner->SetDrawState(4);
        Base::leaveEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pOwner->SetDrawState(2);
        }
        Base::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            m_pOwner->SetDrawState(3);
        }
        Base::mouseReleaseEvent(event);
    }

    Owner* m_pOwner;
};

// A button widget that the owner paints when it has a skin style, else Qt does.
template <class Base, class Owner> class SkinnedButtonWidget : public DrawStateWidget<Base, Owner> {
public:
    SkinnedButtonWidget(Owner* owner, QWidget* parent, bool skinned)
        : DrawStateWidget<Base, Owner>(owner, parent), m_bSkinned(skinned) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!m_bSkinned) {
            Base::paintEvent(event);
            return;
        }
        QPainter painter(this);
        this->m_pOwner->PaintSkin(&painter, this->rect());
    }

private:
    bool m_bSkinned;
};
