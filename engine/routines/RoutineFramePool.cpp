#include "engine/routines/RoutineFramePool.h"

#include <algorithm>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
// Without AddressSanitizer these are no-ops; with it, a frame used after it was destroyed is still
// reported even though its memory went back to a free list rather than to the heap.
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace rm {
namespace {

constexpr std::size_t kClasses = RoutineFramePool::kLargest / RoutineFramePool::kGranularity;
constexpr std::size_t kChunkBytes = 16 * 1024;
// Leading bytes of a chunk link it to the previous one, so every chunk stays reachable (leak
// checkers stay quiet) and blocks after the header keep the 16-byte alignment new promises.
constexpr std::size_t kChunkHeader = 16;

struct FreeBlock {
    FreeBlock* next;
};

struct PoolState {
    FreeBlock* free[kClasses];
    void* chunks;
    RoutineFramePool::Stats stats;
};

// Constant-initialised and trivially destructible: frames of routines owned by static objects may
// be released after every destructor of this file would have run.
constinit PoolState g_pool{};

std::size_t classOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / RoutineFramePool::kGranularity;
}

void refill(std::size_t cls) {
    const std::size_t blockBytes = (cls + 1) * RoutineFramePool::kGranularity;
    const std::size_t count = std::max<std::size_t>(4, (kChunkBytes - kChunkHeader) / blockBytes);
    auto* chunk = static_cast<unsigned char*>(::operator new(kChunkHeader + count * blockBytes));
    ++g_pool.stats.heapAllocations;
    *reinterpret_cast<void**>(chunk) = g_pool.chunks;
    g_pool.chunks = chunk;
    FreeBlock* head = g_pool.free[cls];
    for (std::size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + kChunkHeader + i * blockBytes);
        block->next = head;
        head = block;
        ASAN_POISON_MEMORY_REGION(block, blockBytes);
    }
    g_pool.free[cls] = head;
}

}  // namespace

void* RoutineFramePool::allocate(std::size_t size) {
    ++g_pool.stats.allocations;
    if (size > kLargest) {
        ++g_pool.stats.heapAllocations;
        return ::operator new(size);
    }
    const std::size_t cls = classOf(size);
    if (!g_pool.free[cls]) refill(cls);
    FreeBlock* block = g_pool.free[cls];
    ASAN_UNPOISON_MEMORY_REGION(block, (cls + 1) * kGranularity);
    g_pool.free[cls] = block->next;
    return block;
}

void RoutineFramePool::release(void* frame, std::size_t size) noexcept {
    if (!frame) return;
    ++g_pool.stats.releases;
    if (size > kLargest) {
        ::operator delete(frame);  // clang 14 does not declare the sized form by default
        return;
    }
    const std::size_t cls = classOf(size);
    auto* block = static_cast<FreeBlock*>(frame);
    block->next = g_pool.free[cls];
    g_pool.free[cls] = block;
    ASAN_POISON_MEMORY_REGION(block, (cls + 1) * kGranularity);
}

RoutineFramePool::Stats RoutineFramePool::stats() { return g_pool.stats; }

}  // namespace rm
