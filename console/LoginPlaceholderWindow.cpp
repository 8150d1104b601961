/*
 * Keeps an initialised flag and, while it is set, counts each Show and passes it to the main
 * window.
 */
#include "console/LoginPlaceholderWindow.h"

int CLoginPlaceholderWindow::Init() {
    m_Initialized = 1;
    return 1;
}

int CLoginPlaceholderWindow::Show() {
    if (!m_Initialized) {
        return 0;
    }
    ++m_ShowCount;
    if (m_pMainWindow != nullptr)
        m_pMainWindow->Show();
    return 1;
}

int CLoginPlaceholderWindow::Uninit() {
    m_Initialized = 0;
    return 1;
}
