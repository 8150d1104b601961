/*
 * Checks the two block pools by comparing what Alloc and Free return with the chunk lists inside
 * the pools, which the probe structs read directly. CFixMemoryPoolCtrl hands out blocks of one
 * size from a chain of chunks that grows and shrinks by a percentage. CVarMemoryPoolCtrl picks one
 * such pool by the requested size and turns to the heap above its largest class. Its Free
 * therefore needs the size that was passed to Alloc. The last test shares one variable pool among
 * eight threads and looks for overwritten blocks.
 */
#include "foundation/FixMemoryPoolCtrl.h"
#include "foundation/VarMemoryPoolCtrl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// Reads the pools' chunk chains and class table.
struct FixMemoryPoolProbe {
    static std::vector<unsigned> ChunkSizes(const CFixMemoryPoolCtrl& pool) {
        std::vector<unsigned> sizes;
        for (auto* chunk = pool.m_FirstChunk; chunk != nullptr; chunk = chunk->next) {
            sizes.push_back(chunk->blockCount);
        }
        return sizes;
    }
    static std::vector<unsigned> FreeCounts(const CFixMemoryPoolCtrl& pool) {
        std::vector<unsigned> counts;
        for (auto* chunk = pool.m_FirstChunk; chunk != nullptr; chunk = chunk->next) {
            counts.push_back(chunk->freeCount);
        }
        return counts;
    }
    // Position 0 is the first chunk; a position beyond the end of the chain gives null.
    static const void* Chunk(const CFixMemoryPoolCtrl& pool, size_t position) {
        auto* chunk = pool.m_FirstChunk;
        while (position-- > 0 && chunk != nullptr) {
            chunk = chunk->next;
        }
        return chunk;
    }
    // The range tested runs from the chunk's header to its total size, so it shows which pool an
    // address belongs to, not that it is the start of a block.
    static bool Owns(const CFixMemoryPoolCtrl& pool, const void* block) {
        for (auto* chunk = pool.m_FirstChunk; chunk != nullptr; chunk = chunk->next) {
            auto start = reinterpret_cast<const unsigned char*>(chunk);
            if (block >= start && block < start + chunk->totalSize) {
                return true;
            }
        }
        return false;
    }
    // Right after a chunk is added this equals that chunk's own block count, and releasing a chunk
    // lowers it.
    static unsigned NextCount(const CFixMemoryPoolCtrl& pool) { return pool.m_CurrentCount; }
    static unsigned BlockSize(const CFixMemoryPoolCtrl& pool) { return pool.m_BlockSize; }
    static unsigned Stride(const CFixMemoryPoolCtrl& pool) { return pool.m_BlockStride; }
};

struct VarMemoryPoolProbe {
    // Gives null for a class that has not been used yet or has been freed, which the tests rely on
    // to see when classes come and go.
    static const CFixMemoryPoolCtrl* ClassPool(const CVarMemoryPoolCtrl& pool, int index) {
        return static_cast<const CFixMemoryPoolCtrl*>(pool.m_Classes->GetAt(index));
    }
};

namespace {

bool Aligned(const void* block) {
    return reinterpret_cast<uintptr_t>(block) % alignof(std::max_align_t) == 0;
}

} // namespace

// Sizes are rounded up, with 8 as the smallest. The step is not the same throughout: 12 becomes
// 16, but 130 becomes 132, where steps of 8 would give 136. Alignment cannot come from the block
// size alone, as 132 is no multiple of 16, so the distance between blocks may be larger than the
// block.
TEST(FixMemoryPool, BlockSizeRoundingAndAlignment) {
    struct Case {
        unsigned requested, size;
    } cases[] = {{0, 8}, {1, 8}, {4, 8}, {12, 16}, {20, 24}, {128, 128}, {130, 132}};
    for (const auto& c : cases) {
        CFixMemoryPoolCtrl pool;
        ASSERT_EQ(pool.Init(c.requested, 3, 30.0f), 1);
        EXPECT_EQ(FixMemoryPoolProbe::BlockSize(pool), c.size) << c.requested;
        std::set<void*> blocks;
        // With 3 blocks in the first chunk, five allocations reach a second one, so alignment is
        // checked in more than one chunk.
        for (int i = 0; i < 5; ++i) {
            void* block = pool.Alloc();
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(Aligned(block)) << c.requested << " block " << i;
            // The whole rounded size is written, because all of it belongs to the caller. If
            // blocks overlapped, this could damage data the later Free calls depend on.
            std::memset(block, 0xAB, c.size);
            blocks.insert(block);
        }
        EXPECT_EQ(blocks.size(), 5u);
        // The set is ordered by address, so blocks are not necessarily freed in the order they
        // were handed out.
        for (void* block : blocks) {
            EXPECT_EQ(pool.Free(block), 1);
        }
        EXPECT_EQ(pool.Release(), 1);
        EXPECT_EQ(pool.Alloc(), nullptr) << "released";
    }
    CFixMemoryPoolCtrl empty;
    EXPECT_EQ(empty.Alloc(), nullptr);
    // A first chunk of zero blocks is refused.
    EXPECT_EQ(empty.Init(16, 0, 30.0f), 0);
}

TEST(FixMemoryPool, ChunksGrowByThePercentage) {
    CFixMemoryPoolCtrl pool;
    ASSERT_EQ(pool.Init(128, 16, 30.0f), 1);
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i) {
        blocks.push_back(pool.Alloc());
    }
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16}));
    blocks.push_back(pool.Alloc()); // 17th
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16, 20}));
    // 16 + 20 = 36 blocks fill both chunks exactly, and a third chunk must not appear before the
    // 37th request.
    while (blocks.size() < 36) {
        blocks.push_back(pool.Alloc());
    }
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool).size(), 2u);
    blocks.push_back(pool.Alloc()); // 37th
    // The six chunks hold 191 blocks, so the 192nd request opens the seventh. Each count is the
    // one before times 1.3, cut to a whole number: 16 gives 20.8 and so 20, 33 gives 42.9 and so
    // 42, 54 gives 70.2 and so 70.
    while (blocks.size() < 16 + 20 + 26 + 33 + 42 + 54 + 1) {
        blocks.push_back(pool.Alloc());
    }
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16, 20, 26, 33, 42, 54, 70}));
    // A failed Alloc would have put a null into the list, and a block handed out twice would make
    // the set smaller than the list.
    std::set<void*> distinct(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), blocks.size());
    EXPECT_EQ(distinct.count(nullptr), 0u);
    for (void* block : blocks) {
        ASSERT_EQ(pool.Free(block), 1);
    }
}

// A chunk is released only if a Free leaves the whole pool idle and the freed block lay in the
// last chunk. At most one chunk goes per Free, and the first one is kept. The vectors a, b and c
// hold the blocks of the first, second and third chunk, so the order of the frees decides which
// chunk sees the last one.
TEST(FixMemoryPool, ChunksGoBackOnlyWhenThePoolIsIdleLastFirst) {
    CFixMemoryPoolCtrl pool;
    ASSERT_EQ(pool.Init(64, 16, 30.0f), 1);
    std::vector<void*> a, b, c;
    for (int i = 0; i < 16; ++i) {
        a.push_back(pool.Alloc());
    }
    for (int i = 0; i < 20; ++i) {
        b.push_back(pool.Alloc());
    }
    c.push_back(pool.Alloc());
    ASSERT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16, 20, 26}));
    // The count is that of the newest chunk, not the 33 that a further chunk would get.
    EXPECT_EQ(FixMemoryPoolProbe::NextCount(pool), 26u);

    // C becomes idle while A and B are in use: it stays.
    ASSERT_EQ(pool.Free(c[0]), 1);
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool).size(), 3u);
    c[0] = pool.Alloc();
    EXPECT_EQ(FixMemoryPoolProbe::FreeCounts(pool), (std::vector<unsigned>{0, 0, 25}));

    // Empty A and B; the last block in use lies in C. Its Free releases C only.
    for (void* block : a) {
        pool.Free(block);
    }
    for (void* block : b) {
        pool.Free(block);
    }
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool).size(), 3u);
    ASSERT_EQ(pool.Free(c[0]), 1);
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16, 20}));
    // 26 times 0.7 is 18.2, cut to 18.
    EXPECT_EQ(FixMemoryPoolProbe::NextCount(pool), 18u) << "26 shrinks by 30 %";

    // B goes on a later Free that leaves the pool idle with its last block in B.
    void* first = pool.Alloc();
    // Alloc serves from the earlier chunk while that has room, so A drops to 15 free blocks and B
    // stays untouched.
    EXPECT_EQ(FixMemoryPoolProbe::FreeCounts(pool), (std::vector<unsigned>{15, 20}));
    ASSERT_EQ(pool.Free(first), 1);
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool).size(), 2u) << "the idle B stays: the Free was in A";
    std::vector<void*> fill;
    // 16 requests fill A and the 17th lands in B. That one, fill[16], is freed last so that the
    // pool becomes idle through B.
    for (int i = 0; i < 17; ++i) {
        fill.push_back(pool.Alloc());
    }
    EXPECT_EQ(FixMemoryPoolProbe::FreeCounts(pool), (std::vector<unsigned>{0, 19}));
    for (int i = 0; i < 16; ++i) {
        pool.Free(fill[static_cast<size_t>(i)]);
    }
    ASSERT_EQ(pool.Free(fill[16]), 1);
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16}));
    EXPECT_EQ(FixMemoryPoolProbe::NextCount(pool), 16u) << "18 shrinks to 12, but not below 16";

    // A stays for the pool's life.
    void* again = pool.Alloc();
    ASSERT_EQ(pool.Free(again), 1);
    EXPECT_EQ(FixMemoryPoolProbe::ChunkSizes(pool), (std::vector<unsigned>{16}));
}

TEST(FixMemoryPool, FreeRefusesWhatIsNoBlock) {
    CFixMemoryPoolCtrl pool;
    ASSERT_EQ(pool.Init(32, 4, 30.0f), 1);
    auto* block = static_cast<unsigned char*>(pool.Alloc());
    const unsigned stride = FixMemoryPoolProbe::Stride(pool);
    auto* chunk = static_cast<const unsigned char*>(FixMemoryPoolProbe::Chunk(pool, 0));
    int outside = 0;
    // The wrong pointers are one byte into a block, the middle of a block, the chunk header, the
    // address just behind the fourth and last block, and a variable outside the pool.
    std::vector<const void*> wrong = {block + 1, block + stride / 2, chunk,
                                      chunk + sizeof(CFixMemoryPoolCtrl::Chunk) + 4 * stride, &outside};
    for (const void* pointer : wrong) {
        EXPECT_EQ(pool.Free(const_cast<void*>(pointer)), 0);
    }
    // One of four blocks is in use, so 3 free blocks means that none of the refused calls changed
    // the count.
    EXPECT_EQ(FixMemoryPoolProbe::FreeCounts(pool), (std::vector<unsigned>{3}));
    // Null is accepted as a call with nothing to do, as with the C library's free.
    EXPECT_EQ(pool.Free(nullptr), 1);
    EXPECT_EQ(pool.Free(block), 1);
    EXPECT_EQ(FixMemoryPoolProbe::FreeCounts(pool), (std::vector<unsigned>{4}));
}

TEST(VarMemoryPool, SizesMapToClassesAndLargeOnesToTheHeap) {
    CVarMemoryPoolCtrl pool;
    ASSERT_EQ(pool.Init(128, 16, 512, 30.0f), 1);
    EXPECT_EQ(pool.Alloc(0), nullptr);
    EXPECT_EQ(pool.Free(nullptr, 16), 1);

    struct Case {
        unsigned size;
        int index;
    } cases[] = {{1, 0}, {128, 0}, {129, 1}, {65408, 510}, {65409, 511}, {65536, 511}};
    // The class index is (size - 1) / 128 and its block size (index + 1) * 128. So 128 stays in
    // class 0 and 129 opens class 1; 65408 is 511 * 128 and still fits class 510, while 65409 to
    // 65536 need class 511, the last of the 512.
    for (const auto& c : cases) {
        void* block = pool.Alloc(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_TRUE(Aligned(block));
        std::memset(block, 0x5A, c.size);
        const CFixMemoryPoolCtrl* classPool = VarMemoryPoolProbe::ClassPool(pool, c.index);
        ASSERT_NE(classPool, nullptr) << c.size;
        EXPECT_EQ(FixMemoryPoolProbe::BlockSize(*classPool), static_cast<unsigned>(c.index + 1) * 128);
        EXPECT_TRUE(FixMemoryPoolProbe::Owns(*classPool, block)) << c.size;
        EXPECT_EQ(pool.Free(block, c.size), 1);
    }
    EXPECT_EQ(VarMemoryPoolProbe::ClassPool(pool, 2), nullptr) << "classes are made on first use";

    // Beyond the last class: the heap, given back with free (the leak check sees it).
    void* large = pool.Alloc(65537);
    ASSERT_NE(large, nullptr);
    std::memset(large, 1, 65537);
    EXPECT_EQ(pool.Free(large, 65537), 1);

    EXPECT_EQ(pool.FreeClasses(), 1);
    EXPECT_EQ(VarMemoryPoolProbe::ClassPool(pool, 0), nullptr);
    // FreeClasses leaves the pool usable, and the next request makes its class again. After
    // Uninit, Alloc gives null.
    void* block = pool.Alloc(10);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(pool.Uninit(), 1);
    EXPECT_EQ(pool.Alloc(10), nullptr);
    // The block's memory went with its class, so the pointer may be passed here but no longer read
    // or written.
    EXPECT_EQ(pool.Free(block, 10), 1) << "the class is gone; the call is ignored";
}

TEST(VarMemoryPool, ThreadsShareThePoolWithoutSharingBlocks) {
    CVarMemoryPoolCtrl pool;
    ASSERT_EQ(pool.Init(128, 16, 512, 30.0f), 1);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool, &failures, t] {
            std::vector<std::pair<unsigned char*, unsigned>> held;
            for (int round = 0; round < 400; ++round) {
                // Sizes run from 16 to 4096, which spreads the threads over classes 0 to 31 and
                // makes them meet there. For example, t = 2 in round 10 gives 16 + 572 = 588,
                // which is class 4.
                unsigned size = 16u + static_cast<unsigned>((round * 37 + t * 101) % 4081);
                auto* block = static_cast<unsigned char*>(pool.Alloc(size));
                if (block == nullptr) {
                    ++failures;
                    continue;
                }
                // Each thread fills its blocks with its own number, so a block given to two
                // threads at once shows up as a foreign byte later.
                std::memset(block, t, size);
                held.emplace_back(block, size);
                // Holding 20 blocks before the oldest goes back leaves the other threads time to
                // damage it. The pair is copied out, so erasing the entry afterwards is harmless.
                if (held.size() > 20) {
                    auto [old, oldSize] = held.front();
                    for (unsigned i = 0; i < oldSize; ++i) {
                        if (old[i] != static_cast<unsigned char>(t)) {
                            ++failures;
                            break;
                        }
                    }
                    pool.Free(old, oldSize);
                    held.erase(held.begin());
                }
            }
            for (auto [block, size] : held) {
                pool.Free(block, size);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    // Only after the joins, as Uninit takes away the memory that the threads work in.
    pool.Uninit();
}
