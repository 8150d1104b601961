/*
 * Keeps an initialised flag and counts the Show calls that come between Init and Uninit.
 */
#include "console/MainPlaceholderWindow.h"

int CMainPlaceholderWindow::Init() {
    m_Initialized = 1;
    return 1;
}

int CMainPlaceholderWindow::Show() {
    if (!m_Initialized) {
        return 0;
    }
    ++m_ShowCount;
    return 1;
}

int CMainPlaceholderWindow::Uninit() {
    m_Initialized = 0;
    return 1;
}
