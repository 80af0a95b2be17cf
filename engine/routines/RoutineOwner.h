#pragma once
// The routines one scene object owns. Each object embeds one of these; the scheduler threads the
// object's routines through it, so ending them all when the object is destroyed or deactivated
// needs no search. An owner belongs to one scheduler at a time and must not move while it has
// routines (the scheduler points at it), hence neither copyable nor movable.
#include <cstddef>
#include <cstdint>

namespace rm {

class RoutineScheduler;

struct RoutineOwner {
    // Set while the object is being destroyed: starts on it are refused from then on, so a
    // routine's destructors or a late message cannot leave a routine behind on a dead object.
    bool closed = false;

    RoutineOwner() = default;
    RoutineOwner(const RoutineOwner&) = delete;
    RoutineOwner& operator=(const RoutineOwner&) = delete;
    // Ends whatever is still running on this owner; the object's own teardown should have
    // called killAll already, this only keeps a forgotten call from leaving dangling routines.
    ~RoutineOwner();

    std::size_t routineCount() const { return count_; }

private:
    friend class RoutineScheduler;
    static constexpr uint32_t kNone = UINT32_MAX;

    RoutineScheduler* scheduler_ = nullptr;  // set while the owner has routines
    uint32_t first_ = kNone;                 // slot indices, in start order
    uint32_t last_ = kNone;
    uint32_t count_ = 0;
};

}  // namespace rm
