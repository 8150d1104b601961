#pragma once

#include "foundation/PtrArrayCtrl.h"

#include <cstdint>
#include <mutex>
#include <string>

// A named callback: argument is what the caller of CallAll passes (the timer passes a SYSTEMTIME*),
// context what the registration gave.
typedef void (*DELEGATECALLBACKCTRL_CALLBACK)(uintptr_t argument, uintptr_t context);

// One registration; allocated zero-filled with malloc and freed with free by the list.
struct DELEGATECALLBACKCTRL_ITEM {
    wchar_t szName[50]; // at most 49 characters, zero-terminated
    uintptr_t context;
    DELEGATECALLBACKCTRL_CALLBACK callback;
};

// A list of named callbacks that one caller invokes all at once (the once-a-second timer of the
// application). Callbacks may add and remove items while the list calls them.
class CDelegateCallBackCtrl {
public:
    CDelegateCallBackCtrl();
    // Frees the items left when the owner did not call Uninit.
    virtual ~CDelegateCallBackCtrl();

    CDelegateCallBackCtrl(const CDelegateCallBackCtrl&) = delete;
    CDelegateCallBackCtrl& operator=(const CDelegateCallBackCtrl&) = delete;

    int Init();
    // Frees every item. 1.
    int Uninit();
    // Appends an item; a name given twice makes two items. 0 when the list is not initialised or
    // the name has 50 characters or more (it would not fit the item).
    int AddCallBack(std::wstring name, uintptr_t context, DELEGATECALLBACKCTRL_CALLBACK callback);
    // Removes the oldest item of that name. 1 whether or not there was one.
    int RemoveCallBack(std::wstring name);
    int Clear();
    // Calls every item in order of addition. The length is read again before each step: an item
    // added by a callback is called in the same round; removing the current item skips the one
    // behind it for this round. 1.
    int CallAll(uintptr_t argument);
    // The position and item of the first item named exactly so (case-sensitive); 0 when none.
    int FindByName(std::wstring name, int& index, DELEGATECALLBACKCTRL_ITEM*& item);

private:
    void FreeItemsLocked();

    int m_Initialized = 0;
    // Recursive: a callback runs under it and may add or remove items.
    std::recursive_mutex m_Guard;
    CPtrArrayCtrl* m_List = nullptr;
};
