#include "engine/routines/RoutineFramePool.h"

namespace rm {
namespace {
// Constant-initialised: frames of routines owned by static objects may be released after every
// destructor of this file would have run.
constinit BlockPool g_frames;
}  // namespace

void* RoutineFramePool::allocate(std::size_t size) { return g_frames.allocate(size); }
void RoutineFramePool::release(void* frame, std::size_t size) noexcept { g_frames.release(frame, size); }
RoutineFramePool::Stats RoutineFramePool::stats() { return g_frames.stats(); }

}  // namespace rm
