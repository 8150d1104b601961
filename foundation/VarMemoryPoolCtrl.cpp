/*
 * Hands out blocks from per-size pools kept in the table m_Classes, and from the heap when a
 * request is too large. Init builds the empty table; Alloc and Free both use ClassOf to turn a
 * size into a table index, so they agree on a block's origin only while unit and class count stay
 * the same. m_Guard protects the table and its pools; the heap path runs without it.
 */
#include "foundation/VarMemoryPoolCtrl.h"

#include "foundation/FixMemoryPoolCtrl.h"

#include <cstdint>
#include <cstdlib>
#include <new>

CVarMemoryPoolCtrl::CVarMemoryPoolCtrl() = default;

CVarMemoryPoolCtrl::~CVarMemoryPoolCtrl() {
    Uninit();
}

int CVarMemoryPoolCtrl::Init(int unit, int blocksPerChunk, int classCount, float growPercent) {
    // Uninit locks m_Guard itself, so it must run before the lock below. Bad arguments therefore
    // also leave the object uninitialised.
    Uninit();
    if (unit <= 0 || blocksPerChunk <= 0 || classCount <= 0) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    auto* classes = new (std::nothrow) CArrayCtrl(classCount);
    if (classes == nullptr || !classes->IsInitialized()) {
        delete classes;
        return 0;
    }
    m_Unit = unit;
    m_ClassCount = classCount;
    m_BlocksPerChunk = blocksPerChunk;
    m_GrowPercent = growPercent;
    m_Classes = classes;
    // Set last, so that an Alloc which sees 1 also sees the unit and class count without the
    // mutex.
    m_Initialized.store(1);
    return 1;
}

// Rounds up to whole units, then counts from 0. With unit 16 and 4 classes, size 16 gives 0, 17
// gives 1, 64 gives 3 and 65 gives -1. The 64-bit sum cannot wrap for large sizes. The unit must
// be positive, which callers check first.
int CVarMemoryPoolCtrl::ClassOf(unsigned size) const {
    const uint64_t unit = static_cast<uint64_t>(m_Unit.load(std::memory_order_relaxed));
    const uint64_t classCount = static_cast<uint64_t>(m_ClassCount.load(std::memory_order_relaxed));
    const uint64_t index = (static_cast<uint64_t>(size) + unit - 1) / unit - 1;
    return index + 1 > classCount ? -1 : static_cast<int>(index);
}

void* CVarMemoryPoolCtrl::Alloc(unsigned size) {
    if (size == 0 || !m_Initialized.load(std::memory_order_acquire)) {
        return nullptr;
    }
    int index = ClassOf(size);
    if (index < 0) {
        return std::malloc(size);
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    // Uninit may have run between the flag test above and this lock.
    if (m_Classes == nullptr) {
        return nullptr;
    }
    auto* pool = static_cast<CFixMemoryPoolCtrl*>(m_Classes->GetAt(index));
    if (pool == nullptr) {
        pool = new (std::nothrow) CFixMemoryPoolCtrl();
        if (pool == nullptr) {
            return nullptr;
        }
        // Class 2 with unit 16 gets blocks of 48 bytes. The product is checked in 64 bits before
        // it is narrowed for the pool.
        const uint64_t blockSize = static_cast<uint64_t>(index + 1) * static_cast<uint64_t>(m_Unit.load());
        if (blockSize > UINT32_MAX || !pool->Init(static_cast<unsigned>(blockSize),
                                                  static_cast<unsigned>(m_BlocksPerChunk), m_GrowPercent)) {
            delete pool;
            return nullptr;
        }
        m_Classes->SetAt(index, pool);
    }
    // The class pools are reached only under this mutex, so their own lock is not needed.
    return pool->AllocLocked();
}

int CVarMemoryPoolCtrl::Free(void* block, unsigned size) {
    if (block == nullptr || size == 0) {
        return 1;
    }
    // The unit is 0 until an Init succeeds, and ClassOf would divide by it. m_Initialized is not
    // tested, so heap blocks can be freed after Uninit.
    if (m_Unit.load(std::memory_order_relaxed) <= 0) {
        return 1;
    }
    int index = ClassOf(size);
    if (index < 0) {
        std::free(block);
        return 1;
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    if (m_Classes != nullptr) {
        auto* pool = static_cast<CFixMemoryPoolCtrl*>(m_Classes->GetAt(index));
        if (pool != nullptr) {
            pool->FreeLocked(block);
        }
    }
    return 1;
}

int CVarMemoryPoolCtrl::FreeClasses() {
    std::lock_guard<std::mutex> guard(m_Guard);
    FreeClassesLocked();
    return 1;
}

void CVarMemoryPoolCtrl::FreeClassesLocked() {
    if (m_Classes == nullptr) {
        return;
    }
    for (int i = 0; i < m_Classes->GetCount(); ++i) {
        auto* pool = static_cast<CFixMemoryPoolCtrl*>(m_Classes->GetAt(i));
        if (pool != nullptr) {
            pool->Release();
            delete pool;
            // An empty slot makes the next Alloc of this class create a new pool.
            m_Classes->SetAt(i, nullptr);
        }
    }
}

int CVarMemoryPoolCtrl::Uninit() {
    m_Initialized.store(0);
    std::lock_guard<std::mutex> guard(m_Guard);
    FreeClassesLocked();
    if (m_Classes != nullptr) {
        m_Classes->Free();
        delete m_Classes;
        m_Classes = nullptr;
    }
    return 1;
}
