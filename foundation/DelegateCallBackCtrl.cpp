/*
 * Keeps a list of named function pointers and calls them in the order they were added. Init
 * creates the list and must precede AddCallBack; Uninit empties and deletes it, after which Init
 * can start again. The list stores bare pointers, so this class allocates the items and frees them
 * itself. One recursive mutex covers the work, and CallAll holds it for the whole round, so other
 * threads wait until the last callback returns.
 */
#include "foundation/DelegateCallBackCtrl.h"

#include <cstdlib>
#include <new>

CDelegateCallBackCtrl::CDelegateCallBackCtrl() = default;

CDelegateCallBackCtrl::~CDelegateCallBackCtrl() {
    Uninit();
}

int CDelegateCallBackCtrl::Init() {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    // A repeated Init keeps the existing list and its items.
    if (m_List == nullptr) {
        m_List = new (std::nothrow) CPtrArrayCtrl();
        if (m_List == nullptr) {
            return 0;
        }
    }
    m_Initialized = 1;
    return 1;
}

int CDelegateCallBackCtrl::Uninit() {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    m_Initialized = 0;
    // The items go first: deleting the list would lose the only pointers to them. A second Uninit
    // finds a null list and does nothing.
    FreeItemsLocked();
    delete m_List;
    m_List = nullptr;
    return 1;
}

int CDelegateCallBackCtrl::AddCallBack(std::wstring name, uintptr_t context,
                                       DELEGATECALLBACKCTRL_CALLBACK callback) {
    constexpr size_t capacity = sizeof(DELEGATECALLBACKCTRL_ITEM::szName) / sizeof(wchar_t);
    if (name.size() >= capacity) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    if (!m_Initialized || m_List == nullptr) {
        return 0;
    }
    auto* item = static_cast<DELEGATECALLBACKCTRL_ITEM*>(std::calloc(1, sizeof(DELEGATECALLBACKCTRL_ITEM)));
    if (item == nullptr) {
        return 0;
    }
    // copy writes no terminator; the zero-filled allocation supplies it. The longest accepted
    // name, 49 characters, fills indexes 0 to 48 and leaves index 49 zero.
    name.copy(item->szName, name.size());
    item->context = context;
    item->callback = callback;
    try {
        m_List->push_back(item);
    } catch (const std::bad_alloc&) {
        // The list did not take the item, so it would leak if it were not freed here.
        std::free(item);
        return 0;
    }
    return 1;
}

int CDelegateCallBackCtrl::RemoveCallBack(std::wstring name) {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    int index = 0;
    DELEGATECALLBACKCTRL_ITEM* item = nullptr;
    if (FindByName(name, index, item)) {
        // The pointer leaves the list before the memory is freed, so the list never holds a dead
        // item.
        m_List->RemoveAt(static_cast<unsigned>(index));
        std::free(item);
    }
    return 1;
}

int CDelegateCallBackCtrl::Clear() {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    FreeItemsLocked();
    return 1;
}

int CDelegateCallBackCtrl::CallAll(uintptr_t argument) {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    // A callback may change the list, even end it with Uninit: everything is read afresh each step.
    for (size_t i = 0; m_List != nullptr && i < m_List->size(); ++i) {
        auto* item = static_cast<DELEGATECALLBACKCTRL_ITEM*>((*m_List)[i]);
        // Both values are copied before the call because the callback may remove, and so free, its
        // own item.
        DELEGATECALLBACKCTRL_CALLBACK callback = item->callback;
        uintptr_t context = item->context;
        if (callback != nullptr) {
            callback(argument, context);
        }
    }
    return 1;
}

int CDelegateCallBackCtrl::FindByName(std::wstring name, int& index, DELEGATECALLBACKCTRL_ITEM*& item) {
    std::lock_guard<std::recursive_mutex> guard(m_Guard);
    if (m_List == nullptr) {
        return 0;
    }
    for (size_t i = 0; i < m_List->size(); ++i) {
        auto* candidate = static_cast<DELEGATECALLBACKCTRL_ITEM*>((*m_List)[i]);
        if (name == candidate->szName) {
            index = static_cast<int>(i);
            item = candidate;
            return 1;
        }
    }
    return 0;
}

// The caller must hold m_Guard. The emptied list object itself remains.
void CDelegateCallBackCtrl::FreeItemsLocked() {
    if (m_List == nullptr) {
        return;
    }
    for (void* item : *m_List) {
        std::free(item);
    }
    m_List->clear();
}
