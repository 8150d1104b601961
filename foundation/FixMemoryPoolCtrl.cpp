/*
 * Serves fixed-size blocks from a doubly linked chain of malloc'ed chunks. Each chunk keeps its
 * own free list inside its free blocks, as 32-bit indexes that start at firstFree. Alloc pops from
 * the first chunk with a free block and appends a chunk when there is none; Free finds the chunk
 * by address and pushes the block back. Init must succeed before Alloc gives anything. The public
 * calls take m_Guard, while the Locked forms expect the caller to hold a lock already.
 */
#include "foundation/FixMemoryPoolCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kHeaderSize = sizeof(CFixMemoryPoolCtrl::Chunk);
constexpr size_t kAlignment = alignof(std::max_align_t);
// BlockAt places block 0 right after the header, so the blocks are aligned only if the header's
// size is a multiple of the alignment.
static_assert(kHeaderSize % kAlignment == 0, "blocks follow the header on the alignment");

unsigned char* BlockAt(CFixMemoryPoolCtrl::Chunk* chunk, uint32_t index, unsigned stride) {
    return reinterpret_cast<unsigned char*>(chunk) + kHeaderSize + static_cast<size_t>(index) * stride;
}

// Links are copied with memcpy because a block is raw memory that may have held any type of the
// user's.
uint32_t ReadLink(const void* block) {
    uint32_t link;
    std::memcpy(&link, block, sizeof(link));
    return link;
}

void WriteLink(void* block, uint32_t link) {
    std::memcpy(block, &link, sizeof(link));
}

} // namespace

CFixMemoryPoolCtrl::CFixMemoryPoolCtrl() = default;

CFixMemoryPoolCtrl::~CFixMemoryPoolCtrl() {
    Release();
}

int CFixMemoryPoolCtrl::Init(unsigned blockSize, unsigned blocksPerChunk, float growPercent) {
    std::lock_guard<std::mutex> guard(m_Guard);
    // Uses the unlocked form since m_Guard is already held and std::mutex must not be locked twice
    // by one thread. An earlier pool is dropped before the arguments are checked, so a failed Init
    // leaves the pool uninitialised and blocks handed out before are invalid.
    ReleaseLocked();
    if (blocksPerChunk == 0) {
        return 0;
    }
    // A free block must hold a 4-byte link, hence the minimum.
    unsigned size = std::max(blockSize, 4u);
    if (size > std::numeric_limits<unsigned>::max() - kAlignment * 2) {
        return 0;
    }
    size += size % 8;
    m_BlockSize = size;
    // With an alignment of 16, a request for 20 bytes becomes a size of 24 and a stride of 32.
    m_BlockStride = static_cast<unsigned>((size + kAlignment - 1) / kAlignment * kAlignment);
    m_InitialCount = blocksPerChunk;
    m_CurrentCount = blocksPerChunk;
    m_GrowPercent = growPercent;
    Chunk* chunk = NewChunk(blocksPerChunk);
    if (chunk == nullptr) {
        return 0;
    }
    m_FirstChunk = m_LastChunk = chunk;
    m_AllocCount = 0;
    m_Initialized = 1;
    return 1;
}

CFixMemoryPoolCtrl::Chunk* CFixMemoryPoolCtrl::NewChunk(unsigned blockCount) const {
    uint64_t total = kHeaderSize + static_cast<uint64_t>(blockCount) * m_BlockStride;
    // The total is computed in 64 bits and must fit the 32-bit totalSize. The zero test also
    // protects the blockCount - 1 used for the last link.
    if (blockCount == 0 || total > std::numeric_limits<uint32_t>::max()) {
        return nullptr;
    }
    auto* chunk = static_cast<Chunk*>(std::malloc(static_cast<size_t>(total)));
    if (chunk == nullptr) {
        return nullptr;
    }
    chunk->totalSize = static_cast<uint32_t>(total);
    chunk->blockCount = blockCount;
    chunk->freeCount = blockCount;
    chunk->firstFree = 0;
    chunk->previous = nullptr;
    chunk->next = nullptr;
    for (uint32_t i = 0; i + 1 < blockCount; ++i) {
        WriteLink(BlockAt(chunk, i, m_BlockStride), i + 1);
    }
    // The last link is 0, which is also a valid index, so the list has no end mark: freeCount
    // alone tells whether firstFree may be used.
    WriteLink(BlockAt(chunk, blockCount - 1, m_BlockStride), 0);
    return chunk;
}

void* CFixMemoryPoolCtrl::Alloc() {
    std::lock_guard<std::mutex> guard(m_Guard);
    return AllocLocked();
}

void* CFixMemoryPoolCtrl::AllocLocked() {
    if (!m_Initialized) {
        return nullptr;
    }
    Chunk* chunk = m_FirstChunk;
    while (chunk != nullptr && chunk->freeCount == 0) {
        chunk = chunk->next;
    }
    if (chunk == nullptr) {
        // At 30 % growth, 16 blocks are followed by chunks of 20 (from 20.8), 26 and 33 (from
        // 33.8). The lower limit of 1 keeps a strongly negative percentage from asking for an
        // empty chunk.
        float grown =
            static_cast<float>(m_CurrentCount) + m_GrowPercent / 100 * static_cast<float>(m_CurrentCount);
        m_CurrentCount = grown >= 1.0f ? static_cast<unsigned>(grown) : 1u;
        chunk = NewChunk(m_CurrentCount);
        if (chunk == nullptr) {
            return nullptr;
        }
        chunk->previous = m_LastChunk;
        m_LastChunk->next = chunk;
        m_LastChunk = chunk;
    }
    unsigned char* block = BlockAt(chunk, chunk->firstFree, m_BlockStride);
    // The link must be read before the block is handed out, because the user will overwrite it.
    chunk->firstFree = ReadLink(block);
    --chunk->freeCount;
    ++m_AllocCount;
    return block;
}

int CFixMemoryPoolCtrl::Free(void* block) {
    if (block == nullptr) {
        return 1;
    }
    std::lock_guard<std::mutex> guard(m_Guard);
    return FreeLocked(block);
}

int CFixMemoryPoolCtrl::FreeLocked(void* block) {
    if (block == nullptr) {
        return 1;
    }
    const auto address = reinterpret_cast<uintptr_t>(block);
    Chunk* owner = nullptr;
    uint32_t index = 0;
    // The walk answers two questions at once: which chunk holds the block, and whether all other
    // chunks are entirely free. It stops early once the owner and one busy other chunk are known.
    bool othersIdle = true;
    for (Chunk* chunk = m_FirstChunk; chunk != nullptr; chunk = chunk->next) {
        const auto start = reinterpret_cast<uintptr_t>(chunk);
        if (owner == nullptr && address >= start + kHeaderSize && address < start + chunk->totalSize &&
            (address - start - kHeaderSize) % m_BlockStride == 0) {
            owner = chunk;
            index = static_cast<uint32_t>((address - start - kHeaderSize) / m_BlockStride);
            if (!othersIdle) {
                break;
            }
            continue;
        }
        if (chunk->freeCount != chunk->blockCount) {
            othersIdle = false;
            if (owner != nullptr) {
                break;
            }
        }
    }
    int result = 0;
    if (owner != nullptr) {
        WriteLink(block, owner->firstFree);
        owner->firstFree = index;
        ++owner->freeCount;
        result = 1;
        // The first chunk is never removed, so owner->previous is not null below and an
        // initialised pool always has a last chunk for Alloc to append to.
        if (owner->freeCount == owner->blockCount && othersIdle && owner != m_FirstChunk) {
            owner->previous->next = owner->next;
            if (owner->next != nullptr) {
                owner->next->previous = owner->previous;
            } else {
                m_LastChunk = owner->previous;
            }
            std::free(owner);
            float shrunk =
                static_cast<float>(m_CurrentCount) - m_GrowPercent / 100 * static_cast<float>(m_CurrentCount);
            // Undoes growth but never goes below the initial count: with 16 blocks at 30 %, 26
            // shrinks to 18 and 20 would give 14, so 16 is used.
            m_CurrentCount =
                shrunk > static_cast<float>(m_InitialCount) ? static_cast<unsigned>(shrunk) : m_InitialCount;
        }
    }
    --m_AllocCount;
    return result;
}

int CFixMemoryPoolCtrl::Release() {
    std::lock_guard<std::mutex> guard(m_Guard);
    ReleaseLocked();
    return 1;
}

void CFixMemoryPoolCtrl::ReleaseLocked() {
    Chunk* chunk = m_FirstChunk;
    while (chunk != nullptr) {
        Chunk* next = chunk->next;
        std::free(chunk);
        chunk = next;
    }
    m_FirstChunk = m_LastChunk = nullptr;
    m_Initialized = 0;
    m_AllocCount = 0;
}
