/*
 * Checks what happens when routines are killed: by reference, through their owner, by themselves,
 * from a destructor, or because the owner or scheduler goes away. The routines write to the
 * harness log, where a Sentinel's "~name" marks a destroyed frame and "resumed" marks a body that
 * went on after its wait. The expected logs therefore fix both whether a routine was destroyed and
 * in which order. Several tests step further frames after the kill, so that a routine wrongly left
 * waiting would show up in the log.
 */
#include "engine/routines/RoutineScheduler.h"

#include "RoutineHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace rm::test {
namespace {

using Log = std::vector<std::string>;

// Selects what waitAndNote suspends on, so one test body can cover several kinds of wait. End
// awaits another routine's reference, InChild a nested child.
enum class Wait { Frame, Seconds, Until, End, InChild };

// Waits 1e9 seconds, far beyond the few frames stepped here, so "~forever" can only come from a
// kill.
Routine forever(RoutineHarness* h) {
    Sentinel s(h, "forever");
    co_await waitSeconds(1e9f);
}

Routine childWaitingAFrame(RoutineHarness* h) {
    Sentinel s(h, "inner");
    co_await waitFrame();
    h->note("inner resumed");
}

// The Sentinel is built before the wait, so destroying the suspended frame notes "~name" without
// "resumed". Only Wait::End reads target; the other waits may be given an empty one.
Routine waitAndNote(RoutineHarness* h, Wait wait, std::string name, RoutineRef target) {
    Sentinel s(h, name);
    switch (wait) {
        case Wait::Frame: co_await waitFrame(); break;
        // One harness frame long, so a wait issued at frame 0 is due in frame 1, like the Frame
        // and Until cases.
        case Wait::Seconds: co_await waitSeconds(1.0f / 60.0f); break;
        // False at frame 0, so the routine really suspends. The lambda captures just a pointer
        // because waitUntil refuses predicates that have something to destroy.
        case Wait::Until: co_await waitUntil([h] { return h->frame > 0; }); break;
        case Wait::End: co_await target; break;
        case Wait::InChild: co_await childWaitingAFrame(h); break;
    }
    h->note(name + " resumed");
}

// Runs `what` when destroyed: what a killed routine's locals may do.
template <class F>
struct OnDestroy {
    // Held by value, so the callable and its captures live in the routine's frame until the
    // destructor has run them.
    F what;
    ~OnDestroy() { what(); }
};

TEST(RoutineKill, AKilledRoutineReleasesItsLocalsAndNeverResumes) {
    struct Case {
        Wait wait;
        Log released;
    };
    const Case cases[] = {
        {Wait::Frame, {"~outer"}},
        {Wait::Seconds, {"~outer"}},
        {Wait::Until, {"~outer"}},
        {Wait::End, {"~outer"}},
        {Wait::InChild, {"~inner", "~outer"}},  // innermost first, as a stack unwinds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.wait));
        RoutineHarness h;
        // Belongs to the other owner and never ends by itself, so after the kill it is the one
        // routine still counted as live.
        RoutineRef target = h.scheduler.start(forever(&h), h.other);
        RoutineRef r = h.scheduler.start(waitAndNote(&h, c.wait, "outer", target), h.owner);
        ASSERT_TRUE(h.scheduler.isRunning(r));
        h.scheduler.kill(r);
        EXPECT_EQ(h.log, c.released);
        EXPECT_FALSE(h.scheduler.isRunning(r));
        EXPECT_EQ(h.scheduler.liveCount(), 1u);
        EXPECT_EQ(h.owner.routineCount(), 0u);

        // The slot is reused; the old reference must not reach the new routine.
        RoutineRef next = h.scheduler.start(waitAndNote(&h, c.wait, "next", target), h.owner);
        // Same index but a new routine: killing through the old r must therefore be told apart by
        // more than the slot number.
        EXPECT_EQ(next.index, r.index);
        h.scheduler.kill(r);
        EXPECT_TRUE(h.scheduler.isRunning(next));
        h.scheduler.kill(next);
        h.log.clear();
        // The Frame, Seconds and Until waits would have come due within these steps, so an empty
        // log shows that no trace of them was left behind.
        h.step(3);
        EXPECT_TRUE(h.log.empty());
    }
}

// A routine that kills itself (directly, through its object, or through a routine it starts)
// keeps running up to its next wait; it is destroyed there and never resumed.
TEST(RoutineKill, ARoutineKilledWhileRunningIsDestroyedAtItsNextWait) {
    enum class How { KillAllOwnOwner, KillOwnRef, StartedRoutineKillsOwner };
    struct Case {
        How how;
        Log expected;
    };
    const Case cases[] = {
        {How::KillAllOwnOwner, {"before", "~sibling", "after kill", "~self"}},
        {How::KillOwnRef, {"before", "after kill", "~self"}},
        {How::StartedRoutineKillsOwner, {"before", "~sibling", "after kill", "~self"}},
    };
    // Has no wait, so it runs to its end inside start, while the routine that started it is still
    // in the middle of its body.
    auto killer = [](RoutineHarness* h) -> Routine {
        h->scheduler.killAll(h->owner);
        co_return;
    };
    auto self = [](RoutineHarness* h, How how, const RoutineRef* me, Routine killer) -> Routine {
        Sentinel s(h, "self");
        // Lets start return first, so that *me has been assigned by the time the code below reads
        // it.
        co_await waitFrame();
        h->note("before");
        if (how == How::KillAllOwnOwner) h->scheduler.killAll(h->owner);
        if (how == How::KillOwnRef) h->scheduler.kill(*me);
        if (how == How::StartedRoutineKillsOwner) (void)h->scheduler.start(std::move(killer), h->other);
        // isRunning already answers false here, although the body is still executing.
        h->note(h->scheduler.isRunning(*me) ? "still running" : "after kill");
        co_await waitFrame();
        h->note("resumed");
    };
    // Its ten seconds cannot pass in three frames, so "~sibling" appears only if the owner's
    // routines are killed.
    auto sibling = [](RoutineHarness* h) -> Routine {
        Sentinel s(h, "sibling");
        co_await waitSeconds(10.0f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.how));
        RoutineHarness h;
        RoutineRef me;
        me = h.scheduler.start(self(&h, c.how, &me, killer(&h)), h.owner);
        (void)h.scheduler.start(sibling(&h), c.how == How::KillOwnRef ? h.other : h.owner);
        h.step(3);
        EXPECT_EQ(h.log, c.expected);
        EXPECT_EQ(h.owner.routineCount(), 0u);
    }
}

// A kill destroys the frame last, with the routine already gone from the scheduler, so the
// destructors of its locals may start and kill routines, including ones on the dying object.
TEST(RoutineKill, DestructorsOfAKilledRoutineMayStartAndKillRoutines) {
    auto cleanup = [](RoutineHarness* h, RoutineRef victim, RoutineOwner* own) -> Routine {
        auto starts = [h, victim, own] {
            h->note("cleanup");
            // The first cleanup to run ends the victim; for the second the reference is stale and
            // the call does nothing, so "~victim" is logged once.
            h->scheduler.kill(victim);
            RoutineRef onOther = h->scheduler.start(waitAndNote(h, Wait::Frame, "spawned", {}), h->other);
            // The owner is closed by now, so start returns an empty reference. The body never
            // runs, so its Sentinel is never built and no "~refused" is logged.
            RoutineRef onSelf = h->scheduler.start(waitAndNote(h, Wait::Frame, "refused", {}), *own);
            h->note(onOther ? "started on other" : "not started on other");
            h->note(onSelf ? "started on own" : "not started on own");
        };
        OnDestroy<decltype(starts)> onDestroy{starts};
        co_await waitSeconds(5.0f);
    };
    RoutineHarness h;
    RoutineRef victim = h.scheduler.start(waitAndNote(&h, Wait::Frame, "victim", {}), h.other);
    (void)h.scheduler.start(cleanup(&h, victim, &h.owner), h.owner);
    std::optional<RoutineOwner> dying;  // destroying an owner closes it and kills its routines
    dying.emplace();
    (void)h.scheduler.start(cleanup(&h, victim, &*dying), *dying);
    // Must be set before killAll: with an open owner the routine started by the destructor would
    // be accepted and live on.
    h.owner.closed = true;  // the object is being destroyed
    h.scheduler.killAll(h.owner);
    EXPECT_EQ(h.log, (Log{"cleanup", "~victim", "started on other", "not started on own"}));
    h.log.clear();
    dying.reset();
    EXPECT_EQ(h.log, (Log{"cleanup", "started on other", "not started on own"}));
    EXPECT_FALSE(h.scheduler.isRunning(victim));
    h.log.clear();
    // Both cleanups started a "spawned" routine on the other owner, and one frame ends the two of
    // them.
    h.step();
    EXPECT_EQ(h.log, (Log{"spawned resumed", "~spawned", "spawned resumed", "~spawned"}));
}

// killAll works on the routines the owner had when it was called: one killed meanwhile by a
// destructor is not killed twice, and one started meanwhile (the object is only deactivated)
// lives on.
TEST(RoutineKill, KillAllTakesTheOwnersRoutinesAsTheyWereWhenCalled) {
    RoutineHarness h;
    RoutineRef third;
    RoutineRef startedMeanwhile;
    // Takes pointers because third is filled in only after this routine has started; the teardown
    // reads it later, during killAll.
    auto first = [](RoutineHarness* h, RoutineRef* third, RoutineRef* startedMeanwhile) -> Routine {
        auto teardown = [h, third, startedMeanwhile] {
            h->note("~first");
            h->scheduler.kill(*third);
            *startedMeanwhile = h->scheduler.start(waitAndNote(h, Wait::Frame, "later", {}), h->owner);
        };
        OnDestroy<decltype(teardown)> onDestroy{teardown};
        co_await waitFrame();
    };
    (void)h.scheduler.start(first(&h, &third, &startedMeanwhile), h.owner);
    (void)h.scheduler.start(waitAndNote(&h, Wait::Frame, "second", {}), h.owner);
    third = h.scheduler.start(waitAndNote(&h, Wait::Frame, "third", {}), h.owner);
    h.scheduler.killAll(h.owner);
    // Killing first runs its teardown, which kills third at once; killAll then moves on to second
    // and skips third.
    EXPECT_EQ(h.log, (Log{"~first", "~third", "~second"}));
    EXPECT_TRUE(h.scheduler.isRunning(startedMeanwhile));
    EXPECT_EQ(h.owner.routineCount(), 1u);
    h.log.clear();
    h.step();
    EXPECT_EQ(h.log, (Log{"later resumed", "~later"}));
}

// Both are due in the same frame and the first kills the second before its turn.
TEST(RoutineKill, ARoutineKilledEarlierInTheFrameIsNotResumedLaterInIt) {
    auto killFirst = [](RoutineHarness* h, Wait wait, RoutineRef target, const RoutineRef* victim) -> Routine {
        switch (wait) {
            case Wait::Frame: co_await waitFrame(); break;
            case Wait::Seconds: co_await waitSeconds(1.0f / 60.0f); break;
            case Wait::Until: co_await waitUntil([h] { return h->frame > 0; }); break;
            // Stands for Wait::End, the only other value the loop below passes in.
            default: co_await target; break;
        }
        h->scheduler.kill(*victim);
        h->note("killed");
    };
    // Ends in frame 1, which makes both routines waiting on it due in that frame, as with the
    // other waits.
    auto endsInFrameOne = [](RoutineHarness*) -> Routine { co_await waitFrame(); };
    for (Wait wait : {Wait::Frame, Wait::Seconds, Wait::Until, Wait::End}) {
        SCOPED_TRACE(static_cast<int>(wait));
        RoutineHarness h;
        RoutineRef target = h.scheduler.start(endsInFrameOne(&h), h.other);
        RoutineRef victim;
        (void)h.scheduler.start(killFirst(&h, wait, target, &victim), h.owner);
        // Started after its killer, which is therefore resumed first. The killer holds a pointer
        // to victim, so it sees the reference assigned here.
        victim = h.scheduler.start(waitAndNote(&h, wait, "victim", target), h.owner);
        h.step(2);
        // "~victim" comes first because kill destroys a suspended routine before it returns.
        EXPECT_EQ(h.log, (Log{"~victim", "killed"}));
    }
}

TEST(RoutineKill, AnOwnerOrASchedulerThatGoesEndsItsRoutines) {
    RoutineHarness h;  // only its log here
    // Declared before the scheduler and never reset, so it is still there when the scheduler goes.
    RoutineOwner outlivesTheScheduler;
    std::optional<RoutineScheduler> scheduler(std::in_place);
    std::optional<RoutineOwner> owner(std::in_place);
    (void)scheduler->start(waitAndNote(&h, Wait::InChild, "outer", {}), *owner);
    (void)scheduler->start(forever(&h), outlivesTheScheduler);
    owner.reset();
    EXPECT_EQ(h.log, (Log{"~inner", "~outer"}));
    // With no owner closing, the scheduler's own destructor has to destroy the waiting frame and
    // take it off the owner's count.
    scheduler.reset();
    EXPECT_EQ(h.log, (Log{"~inner", "~outer", "~forever"}));
    EXPECT_EQ(outlivesTheScheduler.routineCount(), 0u);
}

}  // namespace
}  // namespace rm::test
