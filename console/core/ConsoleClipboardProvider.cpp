/*
 * Puts text on the desktop clipboard for callers on any thread, between an Open and a Close that a
 * mutex-guarded flag pairs up.
 */
#include "console/core/ConsoleClipboardProvider.h"

#include "ui/UIThread.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

int CConsoleClipboardProvider::Open(void* owner) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Open) {
        return 0;
    }
    m_Open = 1;
    m_Owner = owner;
    return 1;
}

int CConsoleClipboardProvider::Close() {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (!m_Open) {
        return 0;
    }
    m_Open = 0;
    m_Owner = nullptr;
    return 1;
}

int CConsoleClipboardProvider::SetText(const std::wstring& text) {
    {
        // Held for the check alone: keeping it during the call below could deadlock with
        // user-interface code waiting for it.
        std::lock_guard<std::mutex> lock(m_Lock);
        if (!m_Open) {
            return 0;
        }
    }
    const QString value = QString::fromStdWString(text);
    // UIInvoke returns the lambda's result, so value outlives the reference captured here.
    return UIInvoke([&value]() -> int {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (clipboard == nullptr) {
            return 0;
        }
        clipboard->setText(value);
        return 1;
    });
}
