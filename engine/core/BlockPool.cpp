#include "engine/core/BlockPool.h"

#include <algorithm>
#include <new>

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif
// Without AddressSanitizer these are no-ops; with it, a block used after it was given back is still
// reported even though its memory went back to a free list rather than to the heap.
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace rm {
namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;
// Leading bytes of a chunk link it to the previous one, so every chunk stays reachable (leak
// checkers stay quiet) and blocks after the header keep the 16-byte alignment new promises.
constexpr std::size_t kChunkHeader = 16;

std::size_t classOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / BlockPool::kGranularity; }

}  // namespace

void BlockPool::refill(std::size_t cls) {
    const std::size_t blockBytes = (cls + 1) * kGranularity;
    const std::size_t count = std::max<std::size_t>(4, (kChunkBytes - kChunkHeader) / blockBytes);
    auto* chunk = static_cast<unsigned char*>(::operator new(kChunkHeader + count * blockBytes));
    ++stats_.heapAllocations;
    *reinterpret_cast<void**>(chunk) = chunks_;
    chunks_ = chunk;
    FreeBlock* head = free_[cls];
    for (std::size_t i = count; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(chunk + kChunkHeader + i * blockBytes);
        block->next = head;
        head = block;
        ASAN_POISON_MEMORY_REGION(block, blockBytes);
    }
    free_[cls] = head;
}

void* BlockPool::allocate(std::size_t size) {
    ++stats_.allocations;
    if (size > kLargest) {
        ++stats_.heapAllocations;
        return ::operator new(size);
    }
    const std::size_t cls = classOf(size);
    if (!free_[cls]) refill(cls);
    FreeBlock* block = free_[cls];
    ASAN_UNPOISON_MEMORY_REGION(block, (cls + 1) * kGranularity);
    free_[cls] = block->next;
    return block;
}

void BlockPool::release(void* block, std::size_t size) noexcept {
    if (!block) return;
    ++stats_.releases;
    if (size > kLargest) {
        ::operator delete(block);  // clang 14 does not declare the sized form by default
        return;
    }
    const std::size_t cls = classOf(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_[cls];
    free_[cls] = b;
    ASAN_POISON_MEMORY_REGION(b, (cls + 1) * kGranularity);
}

}  // namespace rm
