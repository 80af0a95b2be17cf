/*
 * Ties a coroutine to its scheduler slot: a child takes its parent's scheduler and slot before
 * being entered, so an exception escaping it fails that same slot.
 */
#include "engine/routines/Routine.h"

#include "engine/routines/RoutineScheduler.h"

#include <exception>

namespace rm {

void Routine::promise_type::unhandled_exception() noexcept {
    scheduler->fail(slot, std::current_exception());
}

bool Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& p = parent.promise();
    promise_type& c = child_.promise();
    c.scheduler = p.scheduler;
    c.slot = p.slot;
    c.parent = parent;
    return p.scheduler->enterChild(p.slot, child_);
}

}  // namespace rm
