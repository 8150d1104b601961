/*
 * Offers events to an installed procedure before QWidget handles them, and queues calls through
 * Qt's event loop so that they run on the window's thread.
 */
#include "uninstall/SkinWindowUI.h"

#include <QEvent>
#include <QMetaObject>

CSkinWindowUI::CSkinWindowUI() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setFocusPolicy(Qt::ClickFocus);
}

CSkinWindowUI::~CSkinWindowUI() = default;

void CSkinWindowUI::PostCall(std::function<void()> call) {
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

bool CSkinWindowUI::event(QEvent* event) {
    if (m_proc && m_proc(event)) {
        return true;
    }
    return QWidget::event(event);
}
