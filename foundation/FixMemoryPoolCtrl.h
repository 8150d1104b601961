#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

// Hands out blocks of one fixed size from a chain of heap chunks. A new chunk is a growth
// percentage larger than the last; chunks go back to the heap only while the whole pool is idle,
// one per Free, and the first chunk stays for the pool's life. Every block is aligned for any
// type (alignof(std::max_align_t)). Alloc and Free may be called from any thread.
class CFixMemoryPoolCtrl {
public:
    CFixMemoryPoolCtrl();
    // Releases the chunks the owner did not release.
    virtual ~CFixMemoryPoolCtrl();

    CFixMemoryPoolCtrl(const CFixMemoryPoolCtrl&) = delete;
    CFixMemoryPoolCtrl& operator=(const CFixMemoryPoolCtrl&) = delete;

    // blockSize is raised to at least 4 plus its remainder modulo 8 (12 becomes 16, 128 stays 128),
    // and laid out on the alignment above. 0 when blocksPerChunk is 0 or the first chunk cannot be
    // allocated.
    int Init(unsigned blockSize, unsigned blocksPerChunk, float growPercent);
    // A free block, or null (not initialised, or no memory for a new chunk).
    virtual void* Alloc();
    // 1 when the block was returned, and for null; 0 when it is no block of this pool.
    virtual int Free(void* block);
    // Frees every chunk; the pool is uninitialised afterwards. 1.
    int Release();

    // A chunk's header; its blocks follow it.
    struct alignas(std::max_align_t) Chunk {
        uint32_t totalSize; // header + block count x block stride
        uint32_t blockCount;
        uint32_t freeCount;
        uint32_t firstFree; // index of the first free block; each free block holds the next index
        Chunk* previous;
        Chunk* next;
    };

private:
    friend class CVarMemoryPoolCtrl; // calls the unlocked forms under its own mutex
    friend struct FixMemoryPoolProbe;

    void* AllocLocked();
    int FreeLocked(void* block);
    Chunk* NewChunk(unsigned blockCount) const;
    void ReleaseLocked();

    std::mutex m_Guard;
    int m_Initialized = 0;
    unsigned m_BlockSize = 0;   // the size the pool serves
    unsigned m_BlockStride = 0; // the block size rounded up to the alignment
    unsigned m_InitialCount = 0;
    unsigned m_CurrentCount = 0; // blocks of the next new chunk
    float m_GrowPercent = 0.0f;
    Chunk* m_FirstChunk = nullptr;
    Chunk* m_LastChunk = nullptr;
    int m_AllocCount = 0; // blocks handed out
};
