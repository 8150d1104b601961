#include "foundation/MutexCtrl.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

// A recursive mutex with timed waits and a known holder. Built on a plain mutex and a condition
// variable so that a foreign release is refused instead of being undefined, and so that thread
// checkers see every wait.
struct CMutexCtrl::MutexObject {
    std::mutex state;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;
    bool abandoned = false; // its holder ended without releasing it; the next taker is told so
};

namespace {

// The mutexes this thread holds. When the thread ends, each one still held is given up as
// abandoned, so that a waiter takes it over instead of waiting for ever.
class CHeldMutexes {
public:
    CHeldMutexes() = default;
    CHeldMutexes(const CHeldMutexes&) = delete;
    CHeldMutexes& operator=(const CHeldMutexes&) = delete;
    ~CHeldMutexes() {
        const std::thread::id self = std::this_thread::get_id();
        for (const std::weak_ptr<CMutexCtrl::MutexObject>& weak : m_held) {
            std::shared_ptr<CMutexCtrl::MutexObject> object = weak.lock();
            if (!object) {
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(object->state);
                if (object->depth == 0 || object->owner != self) {
                    continue;
                }
                object->depth = 0;
                object->owner = std::thread::id();
                object->abandoned = true;
            }
            object->released.notify_one();
        }
    }

    void Add(const std::shared_ptr<CMutexCtrl::MutexObject>& object) {
        std::erase_if(m_held,
                      [](const std::weak_ptr<CMutexCtrl::MutexObject>& weak) { return weak.expired(); });
        m_held.push_back(object);
    }
    void Remove(const CMutexCtrl::MutexObject* object) {
        std::erase_if(m_held, [object](const std::weak_ptr<CMutexCtrl::MutexObject>& weak) {
            std::shared_ptr<CMutexCtrl::MutexObject> held = weak.lock();
            return !held || held.get() == object;
        });
    }

private:
    std::vector<std::weak_ptr<CMutexCtrl::MutexObject>> m_held;
};

thread_local CHeldMutexes t_HeldMutexes;

// Named mutexes of this process: one object per name while any CMutexCtrl uses it.
std::mutex g_NamedMutexesLock;
std::map<std::wstring, std::weak_ptr<CMutexCtrl::MutexObject>> g_NamedMutexes;

} // namespace

CMutexCtrl::CMutexCtrl() = default;

CMutexCtrl::~CMutexCtrl() {
    Close();
}

int CMutexCtrl::Create(std::wstring name, std::wstring objectName, BOOL initialOwner,
                       SECURITY_ATTRIBUTES* attributes) {
    (void)attributes;
    Close();
    std::shared_ptr<MutexObject> object;
    bool created = true;
    if (objectName.empty()) {
        object = std::make_shared<MutexObject>();
    } else {
        std::lock_guard<std::mutex> guard(g_NamedMutexesLock);
        for (auto it = g_NamedMutexes.begin(); it != g_NamedMutexes.end();) {
            it = it->second.expired() ? g_NamedMutexes.erase(it) : std::next(it);
        }
        object = g_NamedMutexes[objectName].lock();
        if (object) {
            created = false;
        } else {
            object = std::make_shared<MutexObject>();
            g_NamedMutexes[objectName] = object;
        }
    }
    if (initialOwner && created) {
        object->owner = std::this_thread::get_id();
        object->depth = 1;
        t_HeldMutexes.Add(object);
    }
    m_Handle = std::move(object);
    m_Name = std::move(name);
    m_LockCount = 0;
    return 1;
}

int CMutexCtrl::Close() {
    // The last user of a mutex gives it up whoever holds it; other users keep it as it is.
    m_Handle.reset();
    m_Name.clear();
    return 1;
}

int CMutexCtrl::Lock(DWORD timeout) {
    if (!m_Handle) {
        return 3;
    }
    MutexObject& object = *m_Handle;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(object.state);
    if (object.depth > 0 && object.owner == self) {
        ++object.depth;
        ++m_LockCount;
        return 0;
    }
    auto isFree = [&] { return object.depth == 0; };
    if (timeout == INFINITE) {
        object.released.wait(lock, isFree);
    } else if (!object.released.wait_for(lock, std::chrono::milliseconds(timeout), isFree)) {
        return 2;
    }
    object.owner = self;
    object.depth = 1;
    t_HeldMutexes.Add(m_Handle);
    if (object.abandoned) {
        // Taken over from a thread that ended holding it: this thread owns it now (one Unlock
        // releases it), and the count already holds the ended thread's lock.
        object.abandoned = false;
        return 1;
    }
    ++m_LockCount;
    return 0;
}

int CMutexCtrl::Unlock() {
    if (!m_Handle) {
        return 0;
    }
    MutexObject& object = *m_Handle;
    {
        std::lock_guard<std::mutex> lock(object.state);
        if (object.depth == 0 || object.owner != std::this_thread::get_id()) {
            return 0;
        }
        --m_LockCount;
        if (--object.depth > 0) {
            return 1;
        }
        object.owner = std::thread::id();
    }
    t_HeldMutexes.Remove(&object);
    object.released.notify_one();
    return 1;
}

int CMutexCtrl::GetLockCount() const {
    return m_LockCount.load(std::memory_order_relaxed);
}
