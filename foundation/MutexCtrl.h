#pragma once

#include "foundation/WinTypes.h"

#include <atomic>
#include <memory>
#include <string>

// A recursive mutex with a label and a lock count, the lock that merchants, the main window and
// the record tables guard their state with. Unnamed mutexes are private to their object; mutexes
// created under one object name are one mutex within this process (not across processes).
class CMutexCtrl {
public:
    CMutexCtrl();
    ~CMutexCtrl();

    CMutexCtrl(const CMutexCtrl&) = delete;
    CMutexCtrl& operator=(const CMutexCtrl&) = delete;

    // name is the owner's label; objectName empty makes an unnamed mutex. With initialOwner the
    // calling thread holds the new mutex once (not counted) when the mutex did not exist yet.
    // The attributes are accepted and ignored. A mutex created before is closed first.
    int Create(std::wstring name, std::wstring objectName, BOOL initialOwner,
               SECURITY_ATTRIBUTES* attributes);
    // Forgets the mutex and the label; 1. The mutex must not be held by this object's users.
    int Close();
    // Waits up to timeout milliseconds (INFINITE for no limit): 0 acquired (count + 1), 2 time-out,
    // 3 no mutex created. 1: the thread that held it ended without releasing it; the caller now
    // owns it (held once, the count not raised) and releases it with Unlock.
    int Lock(DWORD timeout);
    // 1 released (count - 1); 0 when this thread does not hold the mutex or there is none.
    int Unlock();

    std::wstring GetName() const { return m_Name; }
    // Successful locks minus successful unlocks.
    int GetLockCount() const;

    struct MutexObject;

private:
    std::wstring m_Name;
    std::atomic<int> m_LockCount{0};
    std::shared_ptr<MutexObject> m_Handle;
};
