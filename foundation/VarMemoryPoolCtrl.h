#pragma once

#include "foundation/ArrayCtrl.h"

#include <atomic>
#include <mutex>

// Serves requests of any size from size classes of unit bytes each (class i serves up to
// (i + 1) x unit bytes), one fixed-size pool per class created on first use; larger requests go to
// the heap. The caller gives back each block with the size it asked for. Thread-safe.
class CVarMemoryPoolCtrl {
public:
    CVarMemoryPoolCtrl();
    // Uninitialises a pool the owner left initialised.
    virtual ~CVarMemoryPoolCtrl();

    CVarMemoryPoolCtrl(const CVarMemoryPoolCtrl&) = delete;
    CVarMemoryPoolCtrl& operator=(const CVarMemoryPoolCtrl&) = delete;

    // 0 when a value is not positive or the class table cannot be allocated.
    int Init(int unit, int blocksPerChunk, int classCount, float growPercent);
    // Null for size 0, when not initialised or when memory is out.
    virtual void* Alloc(unsigned size);
    // size must be the size given to Alloc: it alone says where the block came from. 1.
    virtual int Free(void* block, unsigned size);
    // Releases every class pool; blocks still handed out become invalid. 1.
    int FreeClasses();
    int Uninit();

private:
    friend struct VarMemoryPoolProbe;

    // -1 for the heap.
    int ClassOf(unsigned size) const;
    void FreeClassesLocked();

    std::atomic<int> m_Initialized{0};
    std::mutex m_Guard;
    // Read without the mutex on the heap path; kept after Uninit so heap blocks can still be freed.
    std::atomic<int> m_Unit{0};
    std::atomic<int> m_ClassCount{0};
    int m_BlocksPerChunk = 0;
    float m_GrowPercent = 0.0f;
    CArrayCtrl* m_Classes = nullptr;
};
