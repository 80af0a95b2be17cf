#pragma once
// A small, copyable name for a started routine. Code outside the scheduler (components, wait
// queues, parents waiting on a child) holds one of these and never a coroutine handle: a handle
// dangles the moment its routine is killed, a reference simply stops matching its slot's
// generation, so cancelling a routine never has to search anything that may still name it.
#include <cstdint>

namespace rm {

struct RoutineRef {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live slot, so a default reference is empty

    bool empty() const { return generation == 0; }
    explicit operator bool() const { return generation != 0; }
    bool operator==(const RoutineRef&) const = default;
};

}  // namespace rm
