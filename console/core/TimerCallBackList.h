#pragma once

#include "foundation/DelegateCallBackCtrl.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The named callback list of the one-second timer. A round calls the callbacks registered when it
// began, in order of registration, over a copy of the list: a callback may remove itself or
// another item without the next one being skipped, and an item removed during the round is not
// called after its removal. Registration, removal and the calls of one round never interleave
// between threads. The base list is private, so that no caller can add an item around the copy.
class CTimerCallBackList : private CDelegateCallBackCtrl {
public:
    using CDelegateCallBackCtrl::FindByName;

    CTimerCallBackList() = default;
    ~CTimerCallBackList() override = default;

    int Init();
    int Uninit();
    // As the base list: a name given twice makes two items; 0 when the name does not fit.
    int AddCallBack(std::wstring name, uintptr_t context, DELEGATECALLBACKCTRL_CALLBACK callback);
    // Removes the oldest item of that name. 1.
    int RemoveCallBack(std::wstring name);
    int Clear();
    // One round: every callback with the argument and its item's context. 1.
    int CallAll(uintptr_t argument);
    int GetCount();

private:
    struct Entry {
        uint64_t serial;
        std::wstring name;
        uintptr_t context;
        DELEGATECALLBACKCTRL_CALLBACK callback;
    };
    int IsRegistered(uint64_t serial) const;

    std::recursive_mutex m_Lock;
    std::vector<Entry> m_Entries;
    uint64_t m_NextSerial = 1;
};
