/*
 * Keeps a table of named pictures and shows one of them at a time through a tray backend. Init has
 * to come first; without it AddItem, ShowItem, Hide and OnMessage return 0. A click goes from the
 * backend's handler as a posted message to the owner window, which hands it to OnMessage, and from
 * there to the matching callback. ShowItem and Hide change the shown flag and the shown name
 * together, and only after the backend has accepted the request.
 */
#include "ui/TaskBarCtrl.h"

#include "ui/ControlHelpers.h"
#include "ui/UIServices.h"
#include "ui/UIThread.h"

#include <QPointer>
#include <QWidget>

CTaskBarCtrl::CTaskBarCtrl() = default;

CTaskBarCtrl::~CTaskBarCtrl() {
    Uninit();
}

int CTaskBarCtrl::Init(HWND owner) {
    UI_MARSHAL(Init(owner));
    m_pItems = std::make_unique<CMapCtrl<std::wstring, CTaskBarCtrl_TaskBarItem*>>();
    m_pBackend.reset(UICreateTrayBackend());
    if (m_pBackend) {
        // The handler captures a guarded pointer to the window and not this object. A QPointer
        // turns null when its widget is destroyed, so a click that comes later is dropped.
        QPointer<QWidget> target = owner;
        m_pBackend->SetClickHandler([target](UINT mouseMessage) {
            if (target) {
                UIPostMessage(target.data(), WM_TASKBAR_NOTIFY, 1, LPARAM(mouseMessage));
            }
        });
    }
    m_hOwner = owner;
    m_bShown = 0;
    m_strName.clear();
    m_bInit = 1;
    return 1;
}

int CTaskBarCtrl::AddItem(const std::wstring& name, const std::wstring& tip, const HICON& icon) {
    if (!m_bInit || !m_pItems) {
        return 0;
    }
    // The cut name is the key, so two names with the same first 49 characters count as one. The
    // table holds plain pointers: a refused item is deleted here, an accepted one in Uninit.
    auto* item = new CTaskBarCtrl_TaskBarItem{CutText(name, 49), CutText(tip, 199), icon};
    if (!m_pItems->Add(item->name, item)) {
        delete item;
        return 0;
    }
    return 1;
}

int CTaskBarCtrl::ShowItem(const std::wstring& name) {
    UI_MARSHAL(ShowItem(name));
    if (!m_bInit || !m_pItems) {
        return 0;
    }
    // Asking again for the item already shown succeeds without touching the backend.
    if (m_bShown && m_strName == name) {
        return 1;
    }
    CTaskBarCtrl_TaskBarItem* item = nullptr;
    if (!m_pItems->Get(name, item) || !item || !m_pBackend) {
        return 0;
    }
    const std::wstring tip = CutText(item->tip, 63);
    if (m_bShown) {
        // The icon stays in the area; a refused change keeps the item shown before.
        if (!m_pBackend->Modify(item->icon, tip)) {
            return 0;
        }
    } else if (!m_pBackend->Add(item->icon, tip)) {
        return 0;
    }
    m_strName = name;
    m_bShown = 1;
    return 1;
}

int CTaskBarCtrl::Hide() {
    UI_MARSHAL(Hide());
    if (!m_bInit) {
        return 0;
    }
    if (!m_bShown) {
        return 1;
    }
    // When the removal is refused, the flag and name stay as they were, so Hide can be tried
    // again.
    if (!m_pBackend || !m_pBackend->Delete()) {
        return 0;
    }
    m_strName.clear();
    m_bShown = 0;
    return 1;
}

int CTaskBarCtrl::IsShown() {
    return m_bShown;
}

int CTaskBarCtrl::SetOnDoubleClick(TASKBAR_CLICKPROC fn, void* context) {
    m_OnDoubleClick = {fn, context};
    return 1;
}

int CTaskBarCtrl::SetOnLeftClick(TASKBAR_CLICKPROC fn, void* context) {
    m_OnLeftClick = {fn, context};
    return 1;
}

int CTaskBarCtrl::SetOnRightClick(TASKBAR_CLICKPROC fn, void* context) {
    m_OnRightClick = {fn, context};
    return 1;
}

void CTaskBarCtrl::Call(const Callback& callback) {
    if (callback.fn) {
        callback.fn(this, m_hOwner, m_strName, callback.context);
    }
}

int CTaskBarCtrl::OnMessage(UINT message, WPARAM, LPARAM lParam) {
    if (!m_bInit || message != WM_TASKBAR_NOTIFY) {
        return 0;
    }
    // Mouse messages without a case here call nothing but still return 1, as the message itself
    // was meant for the tray.
    switch (UINT(lParam)) {
    case WM_RBUTTONDOWN:
        Call(m_OnRightClick);
        break;
    case WM_LBUTTONDOWN:
        Call(m_OnLeftClick);
        break;
    case WM_LBUTTONDBLCLK:
        Call(m_OnDoubleClick);
        break;
    default:
        break;
    }
    return 1;
}

int CTaskBarCtrl::Uninit() {
    UI_MARSHAL(Uninit());
    m_bShown = 0;
    m_strName.clear();
    m_hOwner = nullptr;
    if (m_pItems) {
        std::wstring name;
        CTaskBarCtrl_TaskBarItem* item = nullptr;
        // GetAt ends the loop when it has no entry at i. The items must be deleted before Clear,
        // which would drop the last pointers to them.
        for (int i = 0; m_pItems->GetAt(unsigned(i), name, item); ++i) {
            delete item;
        }
        m_pItems->Clear();
        m_pItems.reset();
    }
    m_pBackend.reset();
    m_bInit = 0;
    return 1;
}
