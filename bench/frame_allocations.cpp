// Heap allocations per frame of the demo, through a counting allocator, and its speed.
//
// The arena played by the demo pilot (content/scenes/arena-demo.json, seed 6, 60 frames a second,
// a 1280x720 screen, no trace), as `ravenmoor run` plays it: ten seconds of warm-up, then every
// frame to the end of the minute counted. It prints the allocations and bytes per counted frame
// (mean, and the most in one frame), how many counted frames allocated nothing, and the run's
// speed against real time. Run it pinned to one core: taskset -c 2 build/release/bench/bench_frame_allocations
//
// Bullet allocates through its own functions (btAlignedAlloc, on malloc), which operator new does
// not see: they are counted apart, through btAlignedAllocSetCustom, and printed on a line of their
// own (bodies and shapes of spawned objects, contact manifolds beyond Bullet's pools).
//
// To find where a frame allocates, RM_ALLOC_BACKTRACE=F prints the call stack of every allocation
// made in frame F (counted from the first frame; "all": every counted frame) to standard error, as
// offsets into each library; bench/alloc_sites.sh turns them into function names and lines.
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

#include <LinearMath/btAlignedAllocator.h>

#include <chrono>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
std::uint64_t g_count = 0;
std::uint64_t g_bytes = 0;
bool g_backtraces = false;  // print the stack of each allocation (backtrace itself may allocate once)
bool g_inBacktrace = false;
void noteAllocation(std::size_t size) {
    ++g_count;
    g_bytes += size;
    if (!g_backtraces || g_inBacktrace) return;
    g_inBacktrace = true;
    void* frames[32];
    int n = backtrace(frames, 32);
    char line[64];
    int len = std::snprintf(line, sizeof line, "-- allocation of %zu bytes\n", size);
    if (write(2, line, static_cast<std::size_t>(len)) < 0) {}
    for (int i = 2; i < n; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        // One before the return address, so addr2line names the calling line.
        auto offset = reinterpret_cast<std::uintptr_t>(frames[i]) - reinterpret_cast<std::uintptr_t>(info.dli_fbase) - 1;
        len = std::snprintf(line, sizeof line, "  +0x%zx ", static_cast<std::size_t>(offset));
        if (write(2, line, static_cast<std::size_t>(len)) < 0 || write(2, info.dli_fname, std::strlen(info.dli_fname)) < 0 ||
            write(2, "\n", 1) < 0) {}
    }
    g_inBacktrace = false;
}
std::uint64_t g_bulletCount = 0;
std::uint64_t g_bulletBytes = 0;
void* bulletAlloc(std::size_t size) {
    ++g_bulletCount;
    g_bulletBytes += size;
    return std::malloc(size);
}
void bulletFree(void* p) { std::free(p); }
void* counted(std::size_t size) {
    noteAllocation(size);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation(size);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    noteAllocation(size);
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

int main() {
    btAlignedAllocSetCustom(bulletAlloc, bulletFree);  // before the world makes anything of Bullet's
    rm::log().setStdout(false);
    constexpr int kFps = 60, kWarmUp = 10 * kFps, kFrames = 60 * kFps;
    rm::WorldOptions wo;
    wo.seed = 6;
    wo.frameTime = 1.0f / kFps;
    rm::World world(wo);
    world.system<rm::Device>().setScreenSize(1280, 720);
    rm::SceneLoadResult loaded = rm::loadScene(world, RM_CONTENT_DIR "/scenes/arena-demo.json");
    if (!loaded.ok) {
        std::fprintf(stderr, "the arena did not load\n");
        return 1;
    }
    const char* traced = std::getenv("RM_ALLOC_BACKTRACE");
    const bool traceAll = traced && std::strcmp(traced, "all") == 0;
    const int tracedFrame = traced && !traceAll ? std::atoi(traced) : -1;
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kWarmUp; ++f) world.step();
    std::uint64_t total = 0, bytes = 0, most = 0, mostBytes = 0;
    std::uint64_t bulletTotal = 0, bulletBytes = 0, bulletMost = 0;
    int clean = 0, counted = 0, bulletClean = 0;
    for (int f = kWarmUp; f < kFrames && !world.quitRequested(); ++f) {
        std::uint64_t c0 = g_count, b0 = g_bytes, bc0 = g_bulletCount, bb0 = g_bulletBytes;
        g_backtraces = traceAll || f == tracedFrame;
        world.step();
        g_backtraces = false;
        std::uint64_t c = g_count - c0, b = g_bytes - b0;
        total += c;
        bytes += b;
        if (c > most) most = c;
        if (b > mostBytes) mostBytes = b;
        clean += c == 0;
        ++counted;
        std::uint64_t bc = g_bulletCount - bc0;
        bulletTotal += bc;
        bulletBytes += g_bulletBytes - bb0;
        if (bc > bulletMost) bulletMost = bc;
        bulletClean += bc == 0;
    }
    auto end = std::chrono::steady_clock::now();
    double wall = std::chrono::duration<double>(end - start).count();
    double game = static_cast<double>(kWarmUp + counted) / kFps;
    std::printf("demo: %d frames counted after %d of warm-up: %.2f allocations and %.0f bytes a frame (most %llu, %llu bytes), "
                "%d frames with none; %.0fx real time (%.1f us a frame)\n",
                counted, kWarmUp, static_cast<double>(total) / counted, static_cast<double>(bytes) / counted,
                static_cast<unsigned long long>(most), static_cast<unsigned long long>(mostBytes), clean, game / wall,
                wall / (kWarmUp + counted) * 1e6);
    std::printf("bullet's own: %.2f allocations and %.0f bytes a frame (most %llu), %d frames with none\n",
                static_cast<double>(bulletTotal) / counted, static_cast<double>(bulletBytes) / counted,
                static_cast<unsigned long long>(bulletMost), bulletClean);
    return 0;
}
