/*
 * Keeps the ordered child list of a window or group box and passes messages on to the children.
 * Init must come first, since it creates the mutex and the list; AddControl, RemoveControl and
 * UncheckGroup then work under that mutex. List order decides both stacking and tab order, which
 * Restack applies. RouteToChild finds the target by its widget or, for drawing, by its id, and
 * calls OnReflectedMessage on it directly. Uninit ends the children's lives and must run before
 * the collection is destroyed.
 */
#include "ui/WindowsUI_UICollection.h"

#include "foundation/MutexCtrl.h"
#include "foundation/PtrArrayCtrl.h"
#include "ui/UIMutexLock.h"
#include "ui/UIThread.h"

#include <QVariant>
#include <QWidget>

CWindowsUI_UICollection::CWindowsUI_UICollection() = default;

// Defined here because unique_ptr needs the complete mutex and list types to delete them. The list
// holds plain void pointers, so freeing it deletes no child.
CWindowsUI_UICollection::~CWindowsUI_UICollection() = default;

// Call Uninit before a second Init: the new list simply replaces the old one, without destroying
// the children in it.
int CWindowsUI_UICollection::Init(CWindowsUI_UIControl* ownerWindow) {
    m_pCollectionMutex = std::make_unique<CMutexCtrl>();
    m_pCollectionMutex->Create(L"UICollection", L"", FALSE, nullptr);
    m_pChildList = std::make_unique<CPtrArrayCtrl>();
    m_pOwnerWindow = ownerWindow;
    return 1;
}

// The child must not be in the list already; duplicates are not checked, and Uninit would delete
// such a child twice. The result is 1 even when a null child is ignored.
int CWindowsUI_UICollection::AddControl(CWindowsUI_UIControl* child) {
    UI_MARSHAL(AddControl(child));
    CUIMutexLock lock(m_pCollectionMutex.get());
    if (!lock.locked() || !m_pChildList || !child)
        return 1;
    child->Attach(m_pOwnerWindow);
    m_pChildList->push_back(child);
    // Needed after each append, as a newly attached widget may lie above its siblings while the
    // list wants it at the bottom.
    Restack();
    return 1;
}

int CWindowsUI_UICollection::RemoveControl(CWindowsUI_UIControl* child) {
    UI_MARSHAL(RemoveControl(child));
    CUIMutexLock lock(m_pCollectionMutex.get());
    if (!lock.locked() || !m_pChildList || !child)
        return 0;
    const int id = child->GetId();
    for (unsigned i = 0; i < m_pChildList->size(); ++i) {
        auto* item = static_cast<CWindowsUI_UIControl*>((*m_pChildList)[i]);
        // Matches by id, not by pointer: with two children of id 5, passing the second takes out
        // the first. Once removed, the item is no longer deleted by Uninit.
        if (item && item->GetId() == id) {
            item->Detach();
            m_pChildList->RemoveAt(i);
            return 1;
        }
    }
    child->Detach();
    return 0;
}

int CWindowsUI_UICollection::UncheckGroup(int groupId) {
    UI_MARSHAL(UncheckGroup(groupId));
    CUIMutexLock lock(m_pCollectionMutex.get());
    if (!lock.locked() || !m_pChildList)
        return 1;
    for (void* entry : *m_pChildList) {
        auto* item = static_cast<CWindowsUI_UIControl*>(entry);
        if (!item || item->GetKind() != L"OptionButton")
            continue;
        HWND widget = item->GetHwnd();
        if (!widget)
            continue;
        QVariant group = widget->property("WindowsUIGroupId");
        // A button without the property counts as group 0, so UncheckGroup(0) also clears the
        // buttons that were never given a group.
        if ((group.isValid() ? group.toInt() : 0) != groupId)
            continue;
        item->OnReflectedMessage(widget, BM_SETCHECK, BST_UNCHECKED, 0);
        widget->update();
    }
    return 1;
}

// Takes no lock of its own; AddControl calls it with the mutex held.
int CWindowsUI_UICollection::Restack() {
    if (!m_pChildList)
        return 0;
    QWidget* previous = nullptr;
    // Each raise() puts a widget on top of its siblings, so the walk runs backwards: for A, B, C
    // it raises C, B, A and leaves A on top.
    for (auto it = m_pChildList->rbegin(); it != m_pChildList->rend(); ++it) {
        auto* item = static_cast<CWindowsUI_UIControl*>(*it);
        if (item && item->GetHwnd())
            item->GetHwnd()->raise();
    }
    // Links neighbours in pairs, A to B and then B to C. A child without a widget is skipped, so
    // if B has none, A is linked straight to C.
    for (void* entry : *m_pChildList) {
        auto* item = static_cast<CWindowsUI_UIControl*>(entry);
        if (!item || !item->GetHwnd())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, item->GetHwnd());
        previous = item->GetHwnd();
    }
    return 0;
}

// The inner block releases the lock before the mutex itself is destroyed below.
int CWindowsUI_UICollection::Uninit() {
    {
        CUIMutexLock lock(m_pCollectionMutex.get());
        if (!lock.locked())
            return 1;
        if (m_pChildList) {
            for (void* entry : *m_pChildList) {
                auto* item = static_cast<CWindowsUI_UIControl*>(entry);
                if (!item)
                    continue;
                // Called before delete, while the object is still complete, so that the virtual
                // call reaches the child's own Destroy.
                item->Destroy();
                delete item;
            }
            m_pChildList->clear();
        }
    }
    m_pChildList.reset();
    m_pCollectionMutex.reset();
    m_pOwnerWindow = nullptr;
    return 1;
}

int CWindowsUI_UICollection::GetControlCount() {
    CUIMutexLock lock(m_pCollectionMutex.get());
    return (lock.locked() && m_pChildList) ? int(m_pChildList->size()) : 0;
}

// The pointer stays owned by the collection, and an index may name another child after a removal.
CWindowsUI_UIControl* CWindowsUI_UICollection::GetControlAt(int index) {
    CUIMutexLock lock(m_pCollectionMutex.get());
    if (!lock.locked() || !m_pChildList || index < 0 || unsigned(index) >= m_pChildList->size())
        return nullptr;
    return static_cast<CWindowsUI_UIControl*>((*m_pChildList)[index]);
}

// The tests against this keep a message about the collection's own widget from being sent back to
// itself.
LRESULT CWindowsUI_UICollection::RouteToChild(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    if (message == WM_COMMAND) {
        auto* childWindow = reinterpret_cast<QWidget*>(lParam);
        CWindowsUI_UIControl* child = UIControlFromHwnd(childWindow);
        if (!childWindow || !child || child == this)
            return 0;
        handled = true;
        // The child's result is dropped for WM_COMMAND; the other routed messages return what the
        // child answers.
        child->OnReflectedMessage(childWindow, WM_COMMAND, wParam, lParam);
        return 0;
    }
    if (message == WM_NOTIFY) {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        CWindowsUI_UIControl* child = header ? UIControlFromHwnd(header->hwndFrom) : nullptr;
        if (!child || child == this)
            return 0;
        handled = true;
        // The child receives the notification code as its message number in place of WM_NOTIFY,
        // and can read the NMHDR through lParam.
        return child->OnReflectedMessage(header->hwndFrom, UINT(header->code), wParam, lParam);
    }
    if (message == WM_DRAWITEM) {
        // wParam: the child's control id.
        if (!m_pChildList)
            return 0;
        for (void* entry : *m_pChildList) {
            auto* item = static_cast<CWindowsUI_UIControl*>(entry);
            if (item && item->GetId() == int(wParam) && item->GetHwnd()) {
                handled = true;
                return item->OnReflectedMessage(item->GetHwnd(), WM_DRAWITEM, wParam, lParam);
            }
        }
        return 0;
    }
    // The WM_CTLCOLOR messages are numbered consecutively, so one range test covers message box,
    // edit, list box, button, dialog, scroll bar and static.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        auto* childWindow = reinterpret_cast<QWidget*>(lParam);
        CWindowsUI_UIControl* child = UIControlFromHwnd(childWindow);
        if (!child || child == this)
            return 0;
        handled = true;
        return child->OnReflectedMessage(childWindow, message, wParam, lParam);
    }
    return 0;
}
