#pragma once
// RoutineScheduler runs the timed routines of a world. It knows nothing about scene objects: each
// object embeds a RoutineOwner, and the frame loop drives the scheduler.
//
// The frame loop:
//     scheduler.beginFrame(gameTime);  // first thing in a frame
//     ... per-frame entries, which may start and kill routines ...
//     scheduler.resumeFrame();         // the frame's routine step
//     ... late entries; objects destroyed at the end of the frame get killAll(owner) ...
//
// Starting. start(routine, owner) registers the routine and runs it at once, up to its first
// wait or its end, before returning; a routine started from a message handler has done its first
// part by the time the send returns. It refuses (returns an empty RoutineRef) when the owner is
// closed. The returned reference stays valid while the routine lives; isRunning() tells.
//
// Waits (inside a Routine):
//     co_await waitSeconds(s);   // game time, see kTimeEpsilon; s <= 0 waits one frame, and while
//                                // game time stands still (time scale 0) a positive wait never ends
//     co_await waitFrame();      // the next frame
//     co_await waitUntil(pred);  // polled once per frame with the one-frame waits; no wait at all
//                                // if already true; pred must be trivially destructible
//     co_await ref;              // until the routine `ref` names has ended, or was killed, or at
//                                // once if it already has
//     co_await Child();          // runs a nested routine in this one's slot until it ends
// A wait issued during a frame ends in a later frame's resumeFrame, never the one of the frame in
// which it was issued. "Frame" means from one beginFrame to the next; a loop that never calls
// beginFrame gets each resumeFrame opening the frame itself, and then only waits issued inside
// a resumeFrame are held back to the next one.
//
// resumeFrame order: routines whose awaited routine has ended since the last call; then the
// one-frame waits (and waitUntil polls) in the order they were issued; then the second waits that
// are due (wake time <= time() + kTimeEpsilon) in order of wake time, then of start (so equal
// wake times keep start order; a child counts as its top-level routine). Whenever a routine ends
// or is killed during resumeFrame, the routines waiting on it resume right after the one that was
// running returns control, in the same call. Ends and kills outside resumeFrame (a kill from a
// per-frame entry, from destroying an object) wake their waiters at the start of the next
// resumeFrame: a waiter is never resumed from inside kill().
//
// Killing. kill(ref) ends a routine: it never resumes again and its locals' destructors run
// (innermost child first). A suspended routine is destroyed at once. A routine that is running
// (it killed itself, or its own object, or a routine it started killed it) goes on until its next
// wait or its end and is destroyed there, without being queued. isRunning() is false from the
// kill on. Destructors run by a kill may start and kill routines. killAll(owner) kills the
// routines the owner had when it was called, oldest first. Routines waiting on a killed routine
// resume as if it had ended: waiting on a helper routine needs no second path for "it was
// cancelled", and a parent never hangs because its child's object went away. A child awaited
// with `co_await Child()` is part of its parent and dies with it.
//
// Exceptions escaping a routine end that routine (and every routine it is nested in) and are
// reported through onError, or to std::cerr when no handler is set; they never reach the frame
// loop. Routines waiting on it resume as after a kill.
//
// One thread: the scheduler, its owners and the frame pool are used from the game thread only.
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineOwner.h"
#include "engine/routines/RoutineRef.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace rm {

// A predicate a routine may poll. It lives in the routine's frame as a co_await temporary, which
// g++ 12 may destroy twice, so it must have nothing to destroy: capture by reference, or capture
// pointers and numbers.
template <class F>
concept RoutinePredicate = std::is_invocable_r_v<bool, F&> && std::is_trivially_destructible_v<F>;

class RoutineScheduler {
public:
    // A float duration converted to double is off by up to 2^-24 of itself (0.1f is
    // 0.10000000149...); waiting reloadTime = 0.1 from a frame at exactly 0.1 s must still end on
    // the frame at 0.2 s, not one later. One microsecond covers that for waits up to 16 s and is
    // far below any frame time, so it never ends a wait a frame early.
    static constexpr double kTimeEpsilon = 1e-6;

    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();  // kills every routine still alive

    RoutineRef start(Routine routine, RoutineOwner& owner);

    void beginFrame(double gameTime);
    void setTime(double gameTime) { time_ = gameTime; }  // without opening a frame
    double time() const { return time_; }
    void resumeFrame();

    void kill(RoutineRef ref);
    void killAll(RoutineOwner& owner);
    bool isRunning(RoutineRef ref) const { return isLive(ref) && !slots_[ref.index].dying; }
    std::size_t liveCount() const { return live_; }

    // Called with a description of an exception that ended a routine. Must not throw.
    std::function<void(const std::string&)> onError;

    class SecondsWait {
    public:
        explicit SecondsWait(float seconds) noexcept : seconds_(seconds) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const {
            h.promise().scheduler->queueSeconds(h.promise().slot, seconds_);
        }
        void await_resume() const noexcept {}

    private:
        float seconds_;
    };

    class FrameWait {
    public:
        bool await_ready() const noexcept { return false; }
        void await_suspend(Routine::Handle h) const {
            h.promise().scheduler->queueFrame(h.promise().slot, nullptr, nullptr);
        }
        void await_resume() const noexcept {}
    };

    template <class F>
    class UntilWait {
        static_assert(std::is_trivially_destructible_v<F>,
                      "g++ 12 destroys co_await temporaries twice: a waitUntil predicate must "
                      "capture only references, pointers and numbers");

    public:
        explicit UntilWait(F predicate) noexcept(std::is_nothrow_move_constructible_v<F>)
            : predicate_(std::move(predicate)) {}
        bool await_ready() { return predicate_(); }
        void await_suspend(Routine::Handle h) {
            h.promise().scheduler->queueFrame(h.promise().slot, &UntilWait::check, this);
        }
        void await_resume() const noexcept {}

    private:
        static bool check(void* self) { return static_cast<UntilWait*>(self)->predicate_(); }
        F predicate_;
    };

    class EndWait {
    public:
        explicit EndWait(RoutineRef target) noexcept : target_(target) {}
        bool await_ready() const noexcept { return target_.empty(); }
        bool await_suspend(Routine::Handle h) const {
            return h.promise().scheduler->queueEndWait(h.promise().slot, target_);
        }
        void await_resume() const noexcept {}

    private:
        RoutineRef target_;
    };

private:
    friend class Routine::ChildAwaiter;
    friend struct Routine::promise_type;
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Slot {
        Routine::Handle top{};  // innermost frame of the routine; empty while the slot is free
        RoutineOwner* owner = nullptr;
        uint32_t ownerPrev = kNone;
        uint32_t ownerNext = kNone;
        uint32_t generation = 1;
        uint32_t nextFree = kNone;
        uint64_t sequence = 0;  // start order
        bool running = false;   // on the stack right now
        bool dying = false;     // killed while running; destroyed when it next suspends
        std::vector<RoutineRef> waiters;
    };
    struct FrameEntry {
        RoutineRef ref;
        bool (*check)(void*);  // waitUntil's predicate, or null for a plain one-frame wait
        void* context;
    };
    struct TimerEntry {
        double wake;
        uint64_t sequence;
        RoutineRef ref;
    };

    bool isLive(RoutineRef ref) const {
        return ref.index < slots_.size() && slots_[ref.index].generation == ref.generation &&
               slots_[ref.index].top;
    }
    RoutineRef refOf(uint32_t slot) const { return {slot, slots_[slot].generation}; }
    // std::push_heap keeps a max-heap; this puts the earliest (wake, start) on top.
    static bool timerLater(const TimerEntry& a, const TimerEntry& b) {
        return a.wake != b.wake ? a.wake > b.wake : a.sequence > b.sequence;
    }

    void queueFrame(uint32_t slot, bool (*check)(void*), void* context);
    void queueSeconds(uint32_t slot, float seconds);
    bool queueEndWait(uint32_t slot, RoutineRef target);
    bool enterChild(uint32_t slot, Routine::Handle child);
    void fail(uint32_t slot, std::exception_ptr error) noexcept;

    void openFrame();
    void resume(RoutineRef ref);
    void resumeSlot(uint32_t slot);
    void drainReady();
    void destroySlot(uint32_t slot);
    void linkOwner(uint32_t slot, RoutineOwner& owner);
    void unlinkOwner(uint32_t slot);

    std::vector<Slot> slots_;
    uint32_t firstFree_ = kNone;
    std::size_t live_ = 0;
    uint64_t nextSequence_ = 0;
    double time_ = 0;
    bool frameOpen_ = false;
    bool shuttingDown_ = false;

    std::vector<FrameEntry> framesDue_;   // issued before the current frame opened
    std::vector<FrameEntry> framesNext_;  // issued since
    std::vector<TimerEntry> timers_;      // min-heap on (wake, sequence)
    std::vector<TimerEntry> timersNext_;  // issued since the current frame opened
    std::vector<RoutineRef> ready_;       // waiters whose routine has ended
};

inline RoutineScheduler::SecondsWait waitSeconds(float seconds) noexcept {
    return RoutineScheduler::SecondsWait(seconds);
}
inline RoutineScheduler::FrameWait waitFrame() noexcept { return {}; }
template <RoutinePredicate F>
RoutineScheduler::UntilWait<F> waitUntil(F predicate) {
    return RoutineScheduler::UntilWait<F>(std::move(predicate));
}
inline RoutineScheduler::EndWait operator co_await(RoutineRef ref) noexcept {
    return RoutineScheduler::EndWait(ref);
}

// The waits are called for every routine every time it suspends; keep them inline.
inline void RoutineScheduler::queueFrame(uint32_t slot, bool (*check)(void*), void* context) {
    if (slots_[slot].dying) return;
    framesNext_.push_back({refOf(slot), check, context});
}

inline void RoutineScheduler::queueSeconds(uint32_t slot, float seconds) {
    if (!(seconds > 0.0f)) {  // zero, negative and NaN: the next frame
        queueFrame(slot, nullptr, nullptr);
        return;
    }
    const Slot& s = slots_[slot];
    if (s.dying) return;
    timersNext_.push_back({time_ + static_cast<double>(seconds), s.sequence, refOf(slot)});
}

}  // namespace rm
