#include "engine/routines/RoutineScheduler.h"

#include "RoutineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

namespace rm::test {
namespace {

using Log = std::vector<std::string>;

Routine framesThenEnd(RoutineHarness* h, int frames, std::string name) {
    Sentinel s(h, name);
    for (int i = 0; i < frames; ++i) co_await waitFrame();
    h->noteAtFrame(name + " ends");
}

Routine waitOnRef(RoutineHarness* h, RoutineRef child, std::string name) {
    Sentinel s(h, name);
    co_await child;
    h->noteAtFrame(name + " resumed");
}

Routine waitOnChild(RoutineHarness* h, int frames) {
    co_await framesThenEnd(h, frames, "child");
    h->noteAtFrame("parent resumed");
}

Routine twoLevels(RoutineHarness* h) {
    co_await waitOnChild(h, 2);
    h->noteAtFrame("grandparent resumed");
}

TEST(RoutineChild, AParentResumesRightAfterItsChildEnds) {
    {
        RoutineHarness h;  // a child started on another object, awaited by reference
        RoutineRef child = h.scheduler.start(framesThenEnd(&h, 3, "child"), h.other);
        RoutineRef parent = h.scheduler.start(waitOnRef(&h, child, "parent"), h.owner);
        EXPECT_EQ(h.scheduler.liveCount(), 2u);
        h.step(5);
        EXPECT_EQ(h.log, (Log{"child ends@3", "~child", "parent resumed@3", "~parent"}));
        EXPECT_FALSE(h.scheduler.isRunning(parent));
    }
    {
        RoutineHarness h;  // nested children awaited directly share their top routine's slot
        RoutineRef top = h.scheduler.start(twoLevels(&h), h.owner);
        EXPECT_EQ(h.scheduler.liveCount(), 1u);
        h.step(1);
        EXPECT_TRUE(h.scheduler.isRunning(top));
        h.step(4);
        EXPECT_EQ(h.log, (Log{"child ends@2", "~child", "parent resumed@2", "grandparent resumed@2"}));
        EXPECT_FALSE(h.scheduler.isRunning(top));
        EXPECT_EQ(h.scheduler.liveCount(), 0u);
    }
}

TEST(RoutineChild, AwaitingAnEndedOrEmptyReferenceDoesNotWait) {
    RoutineHarness h;
    RoutineRef ended = h.scheduler.start(framesThenEnd(&h, 0, "quick"), h.other);
    auto body = [](RoutineHarness* h, RoutineRef ended) -> Routine {
        co_await ended;
        co_await RoutineRef{};
        h->note("went on");
    };
    (void)h.scheduler.start(body(&h, ended), h.owner);
    EXPECT_EQ(h.log, (Log{"quick ends@0", "~quick", "went on"}));
}

TEST(RoutineChild, KillingTheParentLeavesAChildOnAnotherObjectRunning) {
    RoutineHarness h;
    RoutineRef child = h.scheduler.start(framesThenEnd(&h, 3, "child"), h.other);
    (void)h.scheduler.start(waitOnRef(&h, child, "parent"), h.owner);
    h.step();
    h.scheduler.killAll(h.owner);
    h.step(4);
    EXPECT_EQ(h.log, (Log{"~parent", "child ends@3", "~child"}));
    EXPECT_EQ(h.scheduler.liveCount(), 0u);
}

// Killed counts as ended: the waiters go on, in the order they started waiting. A kill made
// between frames wakes them in the next resumeFrame; one made by a routine inside resumeFrame
// wakes them in that same call.
TEST(RoutineChild, KillingAChildResumesItsWaitersAsIfItHadEnded) {
    for (bool killedInsideResume : {false, true}) {
        SCOPED_TRACE(killedInsideResume);
        RoutineHarness h;
        RoutineRef child = h.scheduler.start(framesThenEnd(&h, 100, "child"), h.other);
        (void)h.scheduler.start(waitOnRef(&h, child, "first"), h.owner);
        (void)h.scheduler.start(waitOnRef(&h, child, "second"), h.owner);
        h.step(2);
        if (killedInsideResume) {
            auto killer = [](RoutineHarness* h) -> Routine {
                co_await waitFrame();
                h->scheduler.killAll(h->other);
            };
            (void)h.scheduler.start(killer(&h), h.owner);
        } else {
            h.scheduler.killAll(h.other);
        }
        h.step(2);
        EXPECT_EQ(h.log, (Log{"~child", "first resumed@3", "~first", "second resumed@3", "~second"}));
    }
}

// Stack position in the child's body: must not creep down as more children finish.
[[gnu::noinline]] uintptr_t stackHere() {
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

struct StackSpan {
    uintptr_t lowest = UINTPTR_MAX;
    uintptr_t highest = 0;
    void see() {
        const uintptr_t at = stackHere();
        lowest = std::min(lowest, at);
        highest = std::max(highest, at);
    }
};

Routine quickLeaf(StackSpan* span, long* count) {
    span->see();
    ++*count;
    co_return;
}

Routine quickMiddle(StackSpan* span, long* count, bool waitFirst) {
    if (waitFirst) co_await waitFrame();
    co_await quickLeaf(span, count);
}

// Children that finish without waiting, one after another, must not use the stack up: the
// sanitiser and -O0 builds make no tail calls, so anything that resumes the parent from inside
// the child overflows within a few hundred thousand calls there.
TEST(RoutineChild, ChildrenThatFinishAtOnceRunInConstantStack) {
    auto loop = [](RoutineHarness* h, StackSpan* span, long* count, long n) -> Routine {
        for (long i = 0; i < n; ++i) {
            co_await quickLeaf(span, count);
            // Every so often a middle layer that has to wait first, so the parent is resumed from
            // the scheduler's loop, not from inside its own await.
            co_await quickMiddle(span, count, i % 50000 == 0);
        }
        h->note("done");
    };
    RoutineHarness h;
    StackSpan span;
    long count = 0;
    RoutineRef r = h.scheduler.start(loop(&h, &span, &count, 200000), h.owner);
    for (int i = 0; i < 10 && h.scheduler.isRunning(r); ++i) h.step();
    EXPECT_EQ(h.log, Log{"done"});
    EXPECT_EQ(count, 400000);
    EXPECT_LT(span.highest - span.lowest, 4096u);
}

struct Failure {
    std::string what;
    Log log;
};

Routine throwsAfter(RoutineHarness* h, int frames) {
    Sentinel s(h, "thrower");
    for (int i = 0; i < frames; ++i) co_await waitFrame();
    throw std::runtime_error("magazine jammed");
}

Routine throwsNonStd(RoutineHarness* h) {
    Sentinel s(h, "thrower");
    co_await waitFrame();
    throw 42;
}

Routine parentOfThrower(RoutineHarness* h) {
    Sentinel s(h, "parent");
    co_await throwsAfter(h, 1);
    h->note("parent went on");
}

// An exception ends its routine (and the routines it is nested in), is reported, and counts as
// an end for whoever waits on it; the frame loop never sees it.
TEST(RoutineChild, AnExceptionEndsItsRoutineAndIsReported) {
    struct Case {
        const char* name;
        Routine (*make)(RoutineHarness*);
        std::string message;
        Log log;
    };
    const Case cases[] = {
        {"before the first wait", [](RoutineHarness* h) { return throwsAfter(h, 0); },
         "routine ended by an exception: magazine jammed", {"~thrower", "waiter resumed@0"}},
        {"after a wait", [](RoutineHarness* h) { return throwsAfter(h, 1); },
         "routine ended by an exception: magazine jammed", {"~thrower", "waiter resumed@1"}},
        {"not a std::exception", throwsNonStd, "routine ended by an exception: unknown exception",
         {"~thrower", "waiter resumed@1"}},
        {"in a child", parentOfThrower, "routine ended by an exception: magazine jammed",
         {"~thrower", "~parent", "waiter resumed@1"}},
    };
    for (bool handler : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (handler ? ", onError" : ", std::cerr"));
            RoutineHarness h;
            Log errors;
            if (handler) h.scheduler.onError = [&errors](const std::string& e) { errors.push_back(e); };
            std::ostringstream cerr;
            auto* saved = std::cerr.rdbuf(cerr.rdbuf());
            auto waiter = [](RoutineHarness* h, Routine thrower) -> Routine {
                RoutineRef r = h->scheduler.start(std::move(thrower), h->other);
                co_await r;
                h->noteAtFrame("waiter resumed");
            };
            RoutineRef w = h.scheduler.start(waiter(&h, c.make(&h)), h.owner);
            h.step(3);
            std::cerr.rdbuf(saved);
            EXPECT_EQ(h.log, c.log);
            EXPECT_FALSE(h.scheduler.isRunning(w));
            EXPECT_EQ(h.scheduler.liveCount(), 0u);
            if (handler) {
                EXPECT_EQ(errors, Log{c.message});
                EXPECT_EQ(cerr.str(), "");
            } else {
                EXPECT_EQ(cerr.str(), c.message + "\n");
            }
        }
    }
}

}  // namespace
}  // namespace rm::test
