/*
 * Forwards clipboard calls to the installed provider in the order Init, Open, SetText, Close;
 * m_initialised and m_opened refuse calls made out of turn. The provider is looked up again on
 * each use, and a null one gives 0.
 */
#include "foundation/ClipBoardCtrl.h"

#include "platform/ClipboardProvider.h"

int CClipBoardCtrl::Init(HWND owner) {
    m_owner = owner;
    m_initialised = 1;
    return 1;
}

// Only resets the state and does not call the provider, so Close must come first.
int CClipBoardCtrl::Uninit() {
    m_owner = nullptr;
    m_initialised = 0;
    m_opened = 0;
    return 1;
}

int CClipBoardCtrl::Open() {
    if (!m_initialised) {
        return 0;
    }
    CClipboardProvider* provider = GetClipboardProvider();
    m_opened = (provider != nullptr && provider->Open(m_owner)) ? 1 : 0;
    return m_opened;
}

int CClipBoardCtrl::Close() {
    if (!m_initialised) {
        return 0;
    }
    CClipboardProvider* provider = GetClipboardProvider();
    int result = 0;
    if (m_opened && provider != nullptr) {
        result = provider->Close();
    }
    // Cleared whatever the provider answered, so SetText needs a new Open.
    m_opened = 0;
    return result;
}

int CClipBoardCtrl::SetText(std::wstring text) {
    if (!m_initialised || !m_opened) {
        return 0;
    }
    CClipboardProvider* provider = GetClipboardProvider();
    if (provider == nullptr) {
        return 0;
    }
    return provider->SetText(text);
}
