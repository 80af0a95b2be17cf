// Routines as the objects own them: ended by destroying or deactivating the object, not by
// disabling the component; waits in game time.
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// As a local of a routine, it shows from outside whether the routine's frame still exists: true
// once the body has begun, false when its locals are destroyed.
struct Flag {
    bool* alive;
    explicit Flag(bool* a) : alive(a) { *alive = true; }
    ~Flag() { *alive = false; }
};

class Waiter : public Component {
    RM_COMPONENT_CLASS(Waiter)
    int resumed = 0;
    std::uint64_t resumedAtFrame = 0;
    bool localAlive = false;
    // The default lives inside the component, so a test that destroys the object points this at a
    // bool of its own.
    bool* aliveOut = &localAlive;  // where Hold's local reports that it lives
    ObjectRef victim;

    Routine WaitHalf() {
        co_await waitSeconds(0.5f);
        ++resumed;
        resumedAtFrame = world().time().frameCount;
    }
    Routine Hold() {
        Flag f(aliveOut);
        for (;;) {
            co_await waitFrame();
            ++resumed;
        }
    }
    // After destroyNow the body still writes resumed, and the Flag still writes localAlive when it
    // is released, so the component's storage has to outlast the running routine.
    Routine DestroySelf() {
        Flag f(&localAlive);
        co_await waitFrame();
        world().destroyNow(object());
        ++resumed;  // still runs: the routine is on the stack until its next wait
        co_await waitFrame();
        ++resumed;  // never
    }
    Routine DestroyOther() {
        co_await waitFrame();
        if (victim) world().destroyNow(*victim);
    }
    Routine Child() {
        co_await waitSeconds(0.1f);
        ++resumed;
    }
    // Child adds 1 and this adds 10, so 11 means both ran, while 10 would mean the parent did not
    // wait.
    Routine Parent() {
        RoutineRef r = startRoutine(Child());
        co_await r;
        resumed += 10;
    }
};

}  // namespace

// Registration by name is what lets startRoutine take the string "WaitHalf"; the other routines
// are started from the object their call returns.
RM_DESCRIBE(Waiter, "Waiter") {
    c.method<&Waiter::WaitHalf>("WaitHalf");
    c.method<&Waiter::Hold>("Hold");
}

class ObjectRoutinesTest : public ::testing::Test {
protected:
    World world;
    Waiter& make(const char* name = "W") { return *world.createObject(name).addComponent<Waiter>(); }
};

TEST_F(ObjectRoutinesTest, HalfSecondWaitResumesInTheFirstFrameAtOrPastHalfASecond) {
    auto& w = make();
    w.startRoutine("WaitHalf");
    world.run(30);  // frames 0..29: game time 0 .. 29/60
    EXPECT_EQ(w.resumed, 0);
    world.step();   // frame 30 starts at 0.5 s
    EXPECT_EQ(w.resumed, 1);
    EXPECT_EQ(w.resumedAtFrame, 30u);
}

TEST_F(ObjectRoutinesTest, TimeScaleZeroFreezesSecondWaits) {
    auto& w = make();
    w.startRoutine(w.WaitHalf());
    world.setTimeScale(0);
    world.run(200);
    EXPECT_EQ(w.resumed, 0);
    world.setTimeScale(1);
    // The 200 frozen frames add nothing to the wait. It then takes 31 frames, as in the test
    // above: 30 to cover half a second and one that starts there.
    world.run(31);
    EXPECT_EQ(w.resumed, 1);
}

TEST_F(ObjectRoutinesTest, DestroyAndDeactivateEndRoutinesButDisableDoesNot) {
    struct Case {
        const char* what;
        void (*act)(World&, Waiter&);
        bool keepsRunning;
    } cases[] = {
        {"disable", [](World&, Waiter& w) { w.setEnabled(false); }, true},
        {"deactivate", [](World&, Waiter& w) { w.object().setActive(false); }, false},
        {"deactivate parent", [](World&, Waiter& w) { w.object().parent()->setActive(false); }, false},
        {"destroy", [](World& wd, Waiter& w) { wd.destroy(w.object()); }, false},
    };
    for (auto& c : cases) {
        // A world for each case, so the count of live routines below speaks of this case alone.
        World wd;
        auto& parent = wd.createObject("P");
        auto& w = *wd.createObject("W", &parent).addComponent<Waiter>();
        bool alive = false;
        w.aliveOut = &alive;
        w.startRoutine(w.Hold());
        wd.run(2);
        int before = w.resumed;
        EXPECT_TRUE(alive) << c.what;
        // Taken before the act because w dangles once the object is destroyed; ref then tests
        // false.
        ObjectRef ref(w.object());
        c.act(wd, w);
        wd.run(3);
        EXPECT_EQ(alive, c.keepsRunning) << c.what;  // an ended routine's locals are released
        // A routine that goes on must have counted further. If it ended but the object lives, the
        // count must stand still. If the object is gone, w may not be read, so the world is asked
        // instead.
        if (c.keepsRunning) EXPECT_GT(w.resumed, before) << c.what;
        else if (ref) EXPECT_EQ(w.resumed, before) << c.what;
        else EXPECT_EQ(wd.routines().liveCount(), 0u) << c.what;
        if (std::string(c.what) == "deactivate") {
            w.object().setActive(true);
            wd.run(3);
            EXPECT_EQ(w.resumed, before) << "a routine ended by deactivation never comes back";
        }
    }
}

TEST_F(ObjectRoutinesTest, RoutineThatDestroysItsOwnObjectOrItsWaitersObject) {
    auto& w = make("Self");
    ObjectRef ref(w.object());
    w.startRoutine(w.DestroySelf());
    world.run(4);
    EXPECT_FALSE(ref);
    EXPECT_EQ(world.routines().liveCount(), 0u);

    // A child routine on one object destroys the object of the routine waiting for it.
    auto& parent = make("Parent");
    auto& killer = make("Killer");
    killer.victim = ObjectRef(parent.object());
    parent.startRoutine(parent.Parent());
    killer.startRoutine(killer.DestroyOther());
    // Killer destroys Parent's object after one frame, while Parent waits on a child due at 0.1 s.
    // Twenty frames, a third of a second, run well past that moment, so a wake-up left behind
    // would have had its chance; Parent, Child and DestroyOther must all be gone.
    world.run(20);
    EXPECT_EQ(world.routines().liveCount(), 0u);
}

TEST_F(ObjectRoutinesTest, AParentWaitsForTheRoutineItStarted) {
    auto& w = make();
    w.startRoutine(w.Parent());
    // Frames 0 to 5 start at 5/60 s at the latest, short of the child's 0.1 s; the next two start
    // at about 0.1 s and just past it.
    world.run(6);
    EXPECT_EQ(w.resumed, 0);
    world.run(2);
    EXPECT_EQ(w.resumed, 11);
}

TEST_F(ObjectRoutinesTest, StartingOnAnInactiveObjectIsRefusedWithALogLine) {
    auto& w = make();
    w.object().setActive(false);
    LogCapture logs;
    RoutineRef r = w.startRoutine(w.Hold());
    EXPECT_TRUE(r.empty());
    EXPECT_EQ(logs.texts(LogLevel::Error).size(), 1u);
    // Hold() is called before startRoutine can refuse, so this also shows that calling a routine
    // does not run its body: no Flag was ever made.
    EXPECT_FALSE(w.localAlive);
}
