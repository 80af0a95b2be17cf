#include "engine/routines/RoutineScheduler.h"

#include "RoutineHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace rm::test {
namespace {

Routine resumeAfter(float seconds, RoutineHarness* h, std::string name) {
    co_await waitSeconds(seconds);
    h->noteAtFrame(name);
}

Routine frameThenMark(RoutineHarness* h, std::string name) {
    co_await waitFrame();
    h->noteAtFrame(name);
}

Routine noteAfterAFrame(RoutineHarness* h, std::string text) {
    co_await waitFrame();
    h->note(text);
}

template <class F>
concept CanWaitUntil = requires(F f) { waitUntil(f); };

// Waits are designer floats against double game time; at 60 frames a second the wait must end
// on the first frame at or past issue time + seconds, whether the frame loop computes time as
// n * dt or sums dt every frame.
TEST(RoutineScheduler, SecondWaitsEndOnTheFirstFrameAtOrPastTheirWakeTime) {
    struct Case {
        float seconds;
        int issuedAt;
        int expected;
    };
    const Case cases[] = {
        {0.5f, 0, 30},  {0.1f, 0, 6},   {0.1f, 6, 12},  {0.3f, 0, 18},   {1.7f, 3, 105},
        {0.01f, 0, 1},  {2.5f, 1, 151}, {0.25f, 7, 22}, {0.016f, 5, 6}, {0.0167f, 5, 7},
        {0.0f, 4, 5},   {-1.0f, 4, 5},
    };
    for (bool accumulate : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.seconds) + "s from frame " + std::to_string(c.issuedAt) +
                         (accumulate ? ", summed time" : ", n*dt time"));
            RoutineHarness h;
            h.accumulate = accumulate;
            h.scheduler.beginFrame(0);
            h.scheduler.resumeFrame();
            h.step(c.issuedAt);
            (void)h.scheduler.start(resumeAfter(c.seconds, &h, "woke"), h.owner);
            h.step(c.expected + 5 - c.issuedAt);
            EXPECT_EQ(h.log, std::vector<std::string>{"woke@" + std::to_string(c.expected)});
        }
    }
}

TEST(RoutineScheduler, FrozenGameTimeHoldsSecondWaitsButNotFrameWaits) {
    RoutineHarness h;
    h.dt = 0;  // time scale 0
    (void)h.scheduler.start(resumeAfter(0.001f, &h, "seconds"), h.owner);
    (void)h.scheduler.start(frameThenMark(&h, "frame"), h.owner);
    h.step(600);
    EXPECT_EQ(h.log, std::vector<std::string>{"frame@1"});
    h.dt = 1.0 / 60.0;
    h.step();
    EXPECT_EQ(h.log, (std::vector<std::string>{"frame@1", "seconds@601"}));
}

// A wait issued in a frame never ends in that same frame, wherever in the frame it was issued.
// A loop that only calls resumeFrame (no beginFrame) holds back only what a resumeFrame issued.
TEST(RoutineScheduler, AWaitEndsInTheNextFrameWhereverItWasIssued) {
    enum class Where { BeforeResume, InsideResume, AfterResume };
    struct Case {
        const char* name;
        bool beginsFrames;
        Where where;
        int expected;  // index of the resumeFrame call that resumes it; issued during call 1
    };
    const Case cases[] = {
        {"per-frame entry", true, Where::BeforeResume, 2},
        {"routine step", true, Where::InsideResume, 2},
        {"late entry", true, Where::AfterResume, 2},
        {"per-frame entry, no beginFrame", false, Where::BeforeResume, 1},
        {"routine step, no beginFrame", false, Where::InsideResume, 2},
        {"late entry, no beginFrame", false, Where::AfterResume, 2},
    };
    // -1: waitFrame; 1e-7 s is due at once, as far as game time can tell
    for (float seconds : {-1.0f, 0.0f, 1e-7f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(seconds));
            RoutineScheduler s;
            RoutineOwner owner;
            int call = 0;
            int resumedIn = 0;
            auto waiter = [](float sec, int* call, int* resumedIn) -> Routine {
                if (sec < 0) {
                    co_await waitFrame();
                } else {
                    co_await waitSeconds(sec);
                }
                *resumedIn = *call;
            };
            auto starter = [](RoutineScheduler* s, RoutineOwner* o, Routine r) -> Routine {
                co_await waitFrame();  // resumed in call 0, with or without beginFrame
                co_await waitFrame();
                (void)s->start(std::move(r), *o);
            };
            if (c.where == Where::InsideResume) (void)s.start(starter(&s, &owner, waiter(seconds, &call, &resumedIn)), owner);
            for (call = 0; call < 4; ++call) {
                if (c.beginsFrames) s.beginFrame(call / 60.0);
                if (call == 1 && c.where == Where::BeforeResume) (void)s.start(waiter(seconds, &call, &resumedIn), owner);
                s.resumeFrame();
                if (call == 1 && c.where == Where::AfterResume) (void)s.start(waiter(seconds, &call, &resumedIn), owner);
            }
            EXPECT_EQ(resumedIn, c.expected);
        }
    }
}

TEST(RoutineScheduler, DueRoutinesResumeByWakeTimeThenStartOrderAfterFrameWaits) {
    RoutineHarness h;
    // All due in frame 31 (0.5167 s).
    const float waits[] = {0.51f, 0.505f, 0.51f, 0.502f, 0.505f};
    const char* names[] = {"r0", "r1", "r2", "r3", "r4"};
    for (int i = 0; i < 5; ++i) (void)h.scheduler.start(resumeAfter(waits[i], &h, names[i]), h.owner);
    h.step(30);
    (void)h.scheduler.start(frameThenMark(&h, "frame"), h.owner);
    h.step();
    EXPECT_EQ(h.log, (std::vector<std::string>{"frame@31", "r3@31", "r1@31", "r4@31", "r0@31", "r2@31"}));
}

// Equal wake times reached by different paths still resume in start order, not issue order.
TEST(RoutineScheduler, EqualWakeTimesResumeInStartOrder) {
    auto twoHalves = [](RoutineHarness* h, std::string name) -> Routine {
        co_await waitSeconds(0.5f);
        co_await waitSeconds(0.5f);
        h->noteAtFrame(name);
    };
    for (bool halvesFirst : {true, false}) {
        RoutineHarness h;
        h.dt = 1.0 / 64.0;  // exact in binary: both paths reach exactly 1.0
        if (halvesFirst) (void)h.scheduler.start(twoHalves(&h, "halves"), h.owner);
        (void)h.scheduler.start(resumeAfter(1.0f, &h, "whole"), h.owner);
        if (!halvesFirst) (void)h.scheduler.start(twoHalves(&h, "halves"), h.owner);
        h.step(64);
        const std::vector<std::string> expected =
            halvesFirst ? std::vector<std::string>{"halves@64", "whole@64"}
                        : std::vector<std::string>{"whole@64", "halves@64"};
        EXPECT_EQ(h.log, expected);
    }
}

TEST(RoutineScheduler, StartRunsToTheFirstWaitAndRefusesClosedOwners) {
    auto body = [](RoutineHarness* h, [[maybe_unused]] Sentinel param, bool wait) -> Routine {
        h->note("body");
        if (wait) co_await waitFrame();
        h->note("end");
    };
    RoutineHarness h;
    RoutineRef quick = h.scheduler.start(body(&h, Sentinel(&h, "p1"), false), h.owner);
    EXPECT_EQ(h.log, (std::vector<std::string>{"body", "end", "~p1"}));
    EXPECT_FALSE(quick.empty());
    EXPECT_FALSE(h.scheduler.isRunning(quick));

    h.log.clear();
    RoutineRef slow = h.scheduler.start(body(&h, Sentinel(&h, "p2"), true), h.owner);
    EXPECT_EQ(h.log, std::vector<std::string>{"body"});
    EXPECT_TRUE(h.scheduler.isRunning(slow));
    EXPECT_NE(quick, slow);
    EXPECT_EQ(h.scheduler.liveCount(), 1u);
    EXPECT_EQ(h.owner.routineCount(), 1u);

    h.log.clear();
    h.other.closed = true;
    RoutineRef refused = h.scheduler.start(body(&h, Sentinel(&h, "p3"), true), h.other);
    EXPECT_TRUE(refused.empty());
    EXPECT_FALSE(h.scheduler.isRunning(refused));
    EXPECT_EQ(h.log, std::vector<std::string>{"~p3"});  // its frame was freed, its body never ran
    EXPECT_EQ(h.scheduler.liveCount(), 1u);

    h.log.clear();
    h.step();
    EXPECT_EQ(h.log, (std::vector<std::string>{"end", "~p2"}));
    EXPECT_EQ(h.scheduler.liveCount(), 0u);
    EXPECT_EQ(h.owner.routineCount(), 0u);
}

// waitUntil is polled with the one-frame waits. Its predicate must have nothing to destroy (g++ 12
// destroys co_await temporaries twice), so state is captured by reference.
TEST(RoutineScheduler, WaitUntilPollsEachFrameAndTakesOnlyTriviallyDestructiblePredicates) {
    std::string name = "a string long enough to live on the heap, not in the object";
    auto byValue = [name] { return name.empty(); };
    auto byReference = [&name] { return name.empty(); };
    static_assert(!CanWaitUntil<decltype(byValue)>);
    static_assert(CanWaitUntil<decltype(byReference)>);

    RoutineHarness h;
    bool open = false;
    auto gate = [](RoutineHarness* h, bool* open, const std::string* name) -> Routine {
        co_await waitUntil([open] { return *open; });
        h->noteAtFrame("opened");
        co_await waitUntil([&name = *name] { return !name.empty(); });  // true: no wait at all
        h->noteAtFrame("named");
    };
    (void)h.scheduler.start(gate(&h, &open, &name), h.owner);
    h.step(3);
    EXPECT_TRUE(h.log.empty());
    open = true;
    h.step(2);
    EXPECT_EQ(h.log, (std::vector<std::string>{"opened@4", "named@4"}));
}

// The safe shapes for values with destructors around a co_await: passed to a child routine as a
// call argument (copied into its frame), or named in a statement of its own.
TEST(RoutineScheduler, ValuesWithDestructorsSurviveTheSafeCoAwaitShapes) {
    auto parent = [](RoutineHarness* h) -> Routine {
        co_await noteAfterAFrame(h, std::string(40, 'a'));
        const std::string named(40, 'b');
        co_await noteAfterAFrame(h, named);
        co_await waitUntil([&named] { return named.size() == 40; });
        h->note(named);
    };
    RoutineHarness h;
    (void)h.scheduler.start(parent(&h), h.owner);
    h.step(3);
    EXPECT_EQ(h.log, (std::vector<std::string>{std::string(40, 'a'), std::string(40, 'b'),
                                               std::string(40, 'b')}));
}

}  // namespace
}  // namespace rm::test
