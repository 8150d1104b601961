/*
 * Runs the timer rounds from m_Entries, an ordered record kept next to the base list. Adding,
 * removing and clearing change both lists under one lock, while a round reads m_Entries alone.
 * CallAll walks a copy and asks IsRegistered before each call, so changes made by a callback count
 * at once. The lock is recursive because a callback runs with it held and may call back into this
 * class on the same thread.
 */
#include "console/core/TimerCallBackList.h"

int CTimerCallBackList::Init() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Entries.clear();
    return CDelegateCallBackCtrl::Init();
}

int CTimerCallBackList::Uninit() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Entries.clear();
    return CDelegateCallBackCtrl::Uninit();
}

int CTimerCallBackList::AddCallBack(std::wstring name, uintptr_t context,
                                    DELEGATECALLBACKCTRL_CALLBACK callback) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The base list decides first: an item it refuses gets no entry here, so a round never calls
    // it.
    if (CDelegateCallBackCtrl::AddCallBack(name, context, callback) != 1) {
        return 0;
    }
    // The serial tells items of one name apart. If serial 1 is removed and added again during a
    // round, it returns as 3; the copy still asks for 1, so the new item waits for the next round.
    m_Entries.push_back(Entry{m_NextSerial++, name, context, callback});
    return 1;
}

int CTimerCallBackList::RemoveCallBack(std::wstring name) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CDelegateCallBackCtrl::RemoveCallBack(name);
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
        if (it->name == name) {
            m_Entries.erase(it);
            break;
        }
    }
    return 1;
}

int CTimerCallBackList::Clear() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Entries.clear();
    return CDelegateCallBackCtrl::Clear();
}

int CTimerCallBackList::CallAll(uintptr_t argument) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const std::vector<Entry> round = m_Entries;
    for (const Entry& entry : round) {
        if (IsRegistered(entry.serial) && entry.callback != nullptr) {
            entry.callback(argument, entry.context);
        }
    }
    return 1;
}

int CTimerCallBackList::GetCount() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return static_cast<int>(m_Entries.size());
}

int CTimerCallBackList::IsRegistered(uint64_t serial) const {
    for (const Entry& entry : m_Entries) {
        if (entry.serial == serial) {
            return 1;
        }
    }
    return 0;
}
