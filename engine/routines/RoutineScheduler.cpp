#include "engine/routines/RoutineScheduler.h"

#include <algorithm>
#include <iostream>

namespace rm {

RoutineScheduler::~RoutineScheduler() {
    shuttingDown_ = true;
    // Destructors of killed routines' locals may kill other routines; go round until none is left.
    while (live_ > 0) {
        for (uint32_t i = 0; i < slots_.size(); ++i) {
            if (slots_[i].top) kill(refOf(i));
        }
    }
}

RoutineRef RoutineScheduler::start(Routine routine, RoutineOwner& owner) {
    if (routine.empty() || owner.closed || shuttingDown_) return {};
    if (owner.scheduler_ && owner.scheduler_ != this) {
        if (onError) onError("routine refused: its owner already has routines on another scheduler");
        return {};
    }
    uint32_t index = firstFree_;
    if (index != kNone) {
        firstFree_ = slots_[index].nextFree;
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Routine::Handle h = routine.release();
    h.promise().scheduler = this;
    h.promise().slot = index;
    Slot& s = slots_[index];
    s.top = h;
    s.sequence = ++nextSequence_;
    s.running = false;
    s.dying = false;
    s.nextFree = kNone;
    linkOwner(index, owner);
    ++live_;
    const RoutineRef ref = refOf(index);
    resumeSlot(index);
    return ref;
}

void RoutineScheduler::beginFrame(double gameTime) {
    time_ = gameTime;
    openFrame();
    frameOpen_ = true;
}

void RoutineScheduler::openFrame() {
    if (framesDue_.empty()) {
        framesDue_.swap(framesNext_);
    } else {
        framesDue_.insert(framesDue_.end(), framesNext_.begin(), framesNext_.end());
        framesNext_.clear();
    }
    for (const TimerEntry& t : timersNext_) {
        timers_.push_back(t);
        std::push_heap(timers_.begin(), timers_.end(), timerLater);
    }
    timersNext_.clear();
}

void RoutineScheduler::resumeFrame() {
    if (!frameOpen_) openFrame();
    frameOpen_ = false;
    drainReady();

    // Everything issued from here on lands in framesNext_ / timersNext_, so these two lists only
    // shrink while we walk them.
    for (std::size_t i = 0; i < framesDue_.size(); ++i) {
        const FrameEntry e = framesDue_[i];
        if (!isLive(e.ref)) continue;
        if (e.check && !e.check(e.context)) {
            if (isLive(e.ref)) framesNext_.push_back(e);
            continue;
        }
        resume(e.ref);
        if (!ready_.empty()) drainReady();
    }
    framesDue_.clear();

    const double limit = time_ + kTimeEpsilon;
    while (!timers_.empty() && timers_.front().wake <= limit) {
        std::pop_heap(timers_.begin(), timers_.end(), timerLater);
        const TimerEntry e = timers_.back();
        timers_.pop_back();
        resume(e.ref);
        if (!ready_.empty()) drainReady();
    }
}

void RoutineScheduler::drainReady() {
    // Indexing, not iterators: a waiter that resumes may end routines that others wait on.
    for (std::size_t i = 0; i < ready_.size(); ++i) resume(ready_[i]);
    ready_.clear();
}

void RoutineScheduler::kill(RoutineRef ref) {
    if (!isLive(ref)) return;
    Slot& s = slots_[ref.index];
    if (s.running) {
        s.dying = true;
        return;
    }
    destroySlot(ref.index);
}

void RoutineScheduler::killAll(RoutineOwner& owner) {
    if (owner.scheduler_ != this || owner.count_ == 0) return;
    // Kills run destructors, which may start routines on this same owner (when it is only being
    // deactivated) or kill ones further down its list: walk a copy taken now.
    RoutineRef inlineRefs[16];
    std::vector<RoutineRef> manyRefs;
    RoutineRef* refs = inlineRefs;
    if (owner.count_ > std::size(inlineRefs)) {
        manyRefs.resize(owner.count_);
        refs = manyRefs.data();
    }
    std::size_t n = 0;
    for (uint32_t i = owner.first_; i != kNone; i = slots_[i].ownerNext) refs[n++] = refOf(i);
    for (std::size_t k = 0; k < n; ++k) kill(refs[k]);
}

void RoutineScheduler::resume(RoutineRef ref) {
    if (!isLive(ref) || slots_[ref.index].running) return;
    resumeSlot(ref.index);
}

void RoutineScheduler::resumeSlot(uint32_t index) {
    slots_[index].running = true;
    Routine::Handle h = slots_[index].top;
    for (;;) {
        h.resume();
        Slot& s = slots_[index];  // the body may have started routines and grown slots_
        if (s.dying) break;
        if (!h.done()) {  // suspended in a wait (perhaps inside a child it entered)
            s.running = false;
            return;
        }
        Routine::Handle parent = h.promise().parent;
        if (!parent) break;  // the routine has ended
        // A child that had waited has ended: the parent goes on from its co_await, whose
        // await_resume frees the child's frame. A loop here rather than a resume from the
        // child's final suspend keeps the stack flat.
        s.top = parent;
        h = parent;
    }
    slots_[index].running = false;
    destroySlot(index);
}

bool RoutineScheduler::enterChild(uint32_t index, Routine::Handle child) {
    slots_[index].top = child;
    if (slots_[index].dying) return true;  // never started; the kill frees it with the parent
    child.resume();
    Slot& s = slots_[index];
    if (s.dying || !child.done()) return true;
    s.top = child.promise().parent;
    return false;
}

bool RoutineScheduler::queueEndWait(uint32_t index, RoutineRef target) {
    if (!isLive(target) || target.index == index) return false;  // ended already, or itself
    if (slots_[index].dying) return true;
    slots_[target.index].waiters.push_back(refOf(index));
    return true;
}

void RoutineScheduler::fail(uint32_t index, std::exception_ptr error) noexcept {
    std::string what = "unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    const std::string message = "routine ended by an exception: " + what;
    try {
        if (onError) {
            onError(message);
        } else {
            std::cerr << message << '\n';
        }
    } catch (...) {
    }
    slots_[index].dying = true;
}

void RoutineScheduler::destroySlot(uint32_t index) {
    Slot& s = slots_[index];
    Routine::Handle top = s.top;
    for (const RoutineRef& w : s.waiters) ready_.push_back(w);
    s.waiters.clear();
    unlinkOwner(index);
    s.top = {};
    s.dying = false;
    if (++s.generation == 0) s.generation = 1;  // 0 is the empty reference
    s.nextFree = firstFree_;
    firstFree_ = index;
    --live_;
    // Last, with the slot already gone: the destructors of the routine's locals may start and
    // kill routines, even reuse this slot.
    while (top) {
        Routine::Handle parent = top.promise().parent;
        top.destroy();
        top = parent;
    }
}

void RoutineScheduler::linkOwner(uint32_t index, RoutineOwner& owner) {
    Slot& s = slots_[index];
    s.owner = &owner;
    s.ownerPrev = owner.last_;
    s.ownerNext = kNone;
    if (owner.last_ != kNone) {
        slots_[owner.last_].ownerNext = index;
    } else {
        owner.first_ = index;
    }
    owner.last_ = index;
    ++owner.count_;
    owner.scheduler_ = this;
}

void RoutineScheduler::unlinkOwner(uint32_t index) {
    Slot& s = slots_[index];
    RoutineOwner& owner = *s.owner;
    if (s.ownerPrev != kNone) {
        slots_[s.ownerPrev].ownerNext = s.ownerNext;
    } else {
        owner.first_ = s.ownerNext;
    }
    if (s.ownerNext != kNone) {
        slots_[s.ownerNext].ownerPrev = s.ownerPrev;
    } else {
        owner.last_ = s.ownerPrev;
    }
    if (--owner.count_ == 0) owner.scheduler_ = nullptr;
    s.owner = nullptr;
    s.ownerPrev = s.ownerNext = kNone;
}

}  // namespace rm
