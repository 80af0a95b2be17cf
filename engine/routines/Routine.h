#pragma once
// Routine: the return type of a timed routine, a C++20 coroutine run by a RoutineScheduler.
//
//     Routine WeaponScriptNEW::Reload(float reloadTime) {
//         reloading = true;
//         co_await waitSeconds(reloadTime);   // game time
//         bulletsLeft = bulletsPerMag;
//         co_await PlayClick();               // a nested routine, runs inside this one's slot
//         reloading = false;
//     }
//     RoutineRef r = scheduler.start(Reload(2.0f), object.routines);
//
// A Routine owns its coroutine frame until it is started (RoutineScheduler::start) or awaited
// directly as a child (`co_await Child()`); dropping an unstarted Routine frees the frame without
// running any of its body. The waits a routine can use, and what starting and killing do, are
// described in RoutineScheduler.h. Including this header brings in the whole routine API
// (RoutineScheduler, RoutineOwner, RoutineRef and the waits), so game code needs only this one.
//
// Rules for writing routines. Each of these has bitten us with g++ 12.2:
// - Take parameters by value. A reference parameter points into the caller, which has moved on
//   by the time the routine resumes after its first wait.
// - No capturing lambda coroutines (`[this]() -> Routine { ... }`): the captures live in the
//   lambda object, not in the frame, and are gone after the first wait. Member functions that
//   return Routine are fine: killing the owner's routines before the object goes covers `this`.
// - Inside a `co_await` expression, no temporary lambda or braced-initialised object whose
//   destructor does something: g++ 12 destroys such temporaries twice (`co_await waitUntil(
//   [name] { ... })` with a captured std::string is a double free). Capture by reference or
//   capture pointers and numbers, or name the object in a statement of its own first.
//   waitUntil refuses predicates that are not trivially destructible for this reason. Calls such
//   as `co_await Child(std::string("x"))` are not affected.
// - No `co_await` inside a braced initialiser (`Hit h{co_await aim(), co_await fire()}`): the
//   compilers we build with do not agree on when those run.
// - A child awaited with `co_await Child()` may finish without ever waiting; a loop of such calls
//   runs in constant stack, however long (no reliance on tail calls, which -O0 and the sanitiser
//   builds do not make).
#include "engine/routines/RoutineFramePool.h"

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace rm {

class RoutineScheduler;

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // Set when the routine is started, or when it is entered as a child of a running one.
        RoutineScheduler* scheduler = nullptr;
        uint32_t slot = 0;
        Handle parent{};  // the routine that awaits this one with `co_await Child()`, if any

        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        // Starting registers the routine before any of its body runs, so the body may already
        // kill, start and wait.
        std::suspend_always initial_suspend() noexcept { return {}; }
        // The scheduler (or the parent's awaiter) destroys a finished frame; nothing resumes
        // anything from here, which keeps long chains of children off the stack.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        static void* operator new(std::size_t size) { return RoutineFramePool::allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept {
            RoutineFramePool::release(frame, size);
        }
    };

    // `co_await Child()`: the child shares the parent's slot (its owner, its reference, its
    // place in the start order) and is killed with it.
    class ChildAwaiter {
    public:
        explicit ChildAwaiter(Handle child) noexcept : child_(child) {}
        bool await_ready() const noexcept { return !child_; }
        // Runs the child right here, and returns false (the parent goes straight on) when the
        // child finished without waiting.
        bool await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {
            if (child_) child_.destroy();
        }

    private:
        // The only member: the awaiter stays trivially destructible, so the double destruction
        // of co_await temporaries cannot touch the child. The frame is destroyed by
        // await_resume when the child ended, or by the scheduler when the routine is killed.
        Handle child_;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool empty() const { return !handle_; }

    ChildAwaiter operator co_await() && noexcept { return ChildAwaiter(std::exchange(handle_, {})); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) noexcept : handle_(handle) {}
    Handle release() noexcept { return std::exchange(handle_, {}); }
    // Clears before destroying: a second destruction of the same object (see the rules above)
    // finds nothing to free.
    void reset() noexcept {
        if (handle_) std::exchange(handle_, {}).destroy();
    }

    Handle handle_{};
};

}  // namespace rm

// Last, once Routine is complete: the scheduler's header needs it, and includes this file itself,
// so either header may be included first.
#include "engine/routines/RoutineScheduler.h"
