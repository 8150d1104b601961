#pragma once

#include "foundation/MutexCtrl.h"

// Holds a CMutexCtrl for a scope; locked() is false when there is no mutex or the wait failed.
class CUIMutexLock {
public:
    explicit CUIMutexLock(CMutexCtrl* mutex) : m_pMutex(mutex) {
        m_bLocked = m_pMutex && m_pMutex->Lock(INFINITE) == 0;
    }
    ~CUIMutexLock() {
        if (m_bLocked)
            m_pMutex->Unlock();
    }
    CUIMutexLock(const CUIMutexLock&) = delete;
    CUIMutexLock& operator=(const CUIMutexLock&) = delete;

    bool locked() const { return m_bLocked; }

private:
    CMutexCtrl* m_pMutex;
    bool m_bLocked = false;
};
