/*
 * Checks World by building small object trees, stepping frames by hand and reading back what
 * changed. Recorder pushes a labelled line into the shared list g_events from each of its engine
 * entries, so a test clears the list after its setup, steps a frame and compares what is left.
 * Idle and IdleKind carry plain data and a reference for the spawn and class index tests. The
 * destroy tests follow their objects through an ObjectRef, which turns false once the object is
 * gone.
 */
#include "engine/core/World.h"
#include "engine/services/NotificationHub.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace rm;

namespace {

std::vector<std::string> g_events;

// Records every entry it gets, so the frame's order can be read back.
class Recorder : public Component {
    RM_COMPONENT_CLASS(Recorder)
    std::string label = "r";
    ObjectRef other;
    int hits = 0;

    void awake() override { g_events.push_back(label + ".awake"); }
    void start() override { g_events.push_back(label + ".start"); }
    void fixedUpdate() override { g_events.push_back(label + ".fixed"); }
    void update() override { g_events.push_back(label + ".update"); }
    void lateUpdate() override { g_events.push_back(label + ".late"); }
    void onGUI() override { g_events.push_back(label + ".gui"); }
    void onEnable() override { g_events.push_back(label + ".enable"); }
    void onDisable() override { g_events.push_back(label + ".disable"); }
    void onDestroy() override { g_events.push_back(label + ".destroy"); }
    // startRoutine runs this up to the wait at once; the rest follows in the next frame, between
    // update and lateUpdate.
    Routine Tick() {
        g_events.push_back(label + ".tick0");
        co_await waitFrame();
        g_events.push_back(label + ".tick1");
    }
    void Hit() { ++hits; }
};

class Idle : public Component {
    RM_COMPONENT_CLASS(Idle)
    int value = 3;
    ObjectRef link;
};

// A kind of Idle: found among the Idles, and on its own.
class IdleKind : public Idle {
    RM_COMPONENT_CLASS(IdleKind)
};

}  // namespace

RM_DESCRIBE(Recorder, "Recorder") {
    c.field("label", &Recorder::label);
    c.field("other", &Recorder::other);
    c.state("hits", &Recorder::hits);
    c.method<&Recorder::Tick>("Tick");
    c.method<&Recorder::Hit>("Hit");
}
RM_DESCRIBE(Idle, "Idle") {
    c.field("value", &Idle::value);
    c.field("link", &Idle::link);
}
// The base entry lets look-ups for Idle find an IdleKind too, since they go by class descriptions.
RM_DESCRIBE(IdleKind, "IdleKind") { c.base<Idle>(); }

class WorldTest : public ::testing::Test {
protected:
    // The list is global, so lines left by an earlier test in the same process would break the
    // exact comparisons.
    void SetUp() override { g_events.clear(); }
    World world;
};

TEST_F(WorldTest, FrameRunsEntriesInTheDocumentedOrder) {
    auto& o = world.createObject("A");
    auto* r = o.addComponent<Recorder>();
    r->label = "a";
    EXPECT_EQ(g_events, (std::vector<std::string>{"r.awake", "r.enable"}));  // awake at once, before the label
    g_events.clear();
    // A 1/50 s frame with a 0.02 s physics step gives exactly one step per frame.
    World w2(WorldOptions{1, 0.02f, 0.02f});
    auto& b = w2.createObject("B");
    auto* rb = b.addComponent<Recorder>();
    rb->label = "b";
    // tick0 is pushed inside this call and dropped by the clear below, so the frame's list holds
    // tick1 alone.
    rb->startRoutine(rb->Tick());
    g_events.clear();
    w2.step();
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.start", "b.fixed", "b.update", "b.tick1", "b.late", "b.gui"}));
}

TEST_F(WorldTest, StartEntriesRunParentsFirstInSceneOrderAndOnlyWhenActive) {
    auto& p = world.createObject("P");
    auto& c1 = world.createObject("C1", &p);
    auto& q = world.createObject("Q");
    // Must come before the Recorder is added: on an active object awake would run inside
    // addComponent, with the label still "r".
    q.setActive(false);
    p.addComponent<Recorder>()->label = "p";
    c1.addComponent<Recorder>()->label = "c1";
    q.addComponent<Recorder>()->label = "q";  // inactive: no awake yet
    g_events.clear();
    world.step();
    EXPECT_EQ(g_events[0], "p.start");
    EXPECT_EQ(g_events[1], "c1.start");
    // rfind with position 0 can match only at the very start, so this is a "does not begin with
    // q." test.
    for (auto& e : g_events) EXPECT_EQ(e.rfind("q.", 0), std::string::npos) << e;
    g_events.clear();
    q.setActive(true);  // awake waited for the activation, so it sees the label set after adding
    // Activation runs awake and enable inside the call; start is not among them, as it belongs to
    // a frame.
    EXPECT_EQ(g_events, (std::vector<std::string>{"q.awake", "q.enable"}));
}

TEST_F(WorldTest, DestroyAtEndOfFrameAgainstDestroyNow) {
    auto& a = world.createObject("A");
    auto& b = world.createObject("B");
    // The refs are what may be tested after destruction; the plain reference b is not used again
    // once destroyNow has run.
    ObjectRef ra(a), rb(b);
    world.destroy(a);
    EXPECT_TRUE(ra);  // still there until the end of the frame
    EXPECT_EQ(world.find("A"), &a);
    world.destroyNow(b);
    EXPECT_FALSE(rb);
    EXPECT_EQ(world.find("B"), nullptr);
    world.step();
    EXPECT_FALSE(ra);
    EXPECT_EQ(world.find("A"), nullptr);
}

TEST_F(WorldTest, DelayedDestroyHappensInTheFrameItIsDue) {
    auto& a = world.createObject("A");
    ObjectRef ra(a);
    world.destroy(a, 0.5f);
    int frames = 0;
    // The cap of 100 keeps the loop finite if the object is never destroyed. Frames last 1/60 s,
    // so 0.5 s is reached as frame 30 starts, and frames 0 to 30 make 31 steps.
    while (ra && frames < 100) {
        world.step();
        ++frames;
    }
    EXPECT_EQ(frames, 31);  // frame 30 starts at 0.5 s; it is destroyed at its end
}

TEST_F(WorldTest, FindByNameAndTagSkipInactive) {
    auto& a = world.createObject("Enemy1");
    a.setTag("Enemy");
    auto& b = world.createObject("Enemy2");
    b.setTag("Enemy");
    auto& h = world.createObject("Hidden");
    h.setTag("Enemy");
    h.setActive(false);
    // Two active objects share the tag; the one created first is returned.
    EXPECT_EQ(world.findWithTag("Enemy"), &a);
    EXPECT_EQ(world.findAllWithTag("Enemy").size(), 2u);
    EXPECT_EQ(world.find("Hidden"), nullptr);
    EXPECT_EQ(world.findWithTag("Untagged"), nullptr);
    auto& child = world.createObject("Gun", &a);
    // A slash walks from parent to child: from a root when asked of the world, from the object
    // itself when asked of a.
    EXPECT_EQ(world.find("Enemy1/Gun"), &child);
    EXPECT_EQ(a.find("Gun"), &child);
}

TEST_F(WorldTest, SpawnCopiesFieldsAndRemapsReferencesInsideTheCopy) {
    auto& t = world.createTemplateObject("Zombie");
    auto& head = world.createTemplateObject("Head", &t);
    auto& outside = world.createObject("Outside");
    auto* body = t.addComponent<Idle>();
    body->value = 42;
    // One link points inside the template tree and the other outside it, because spawn must treat
    // them differently: the first has to follow the copy, the second has to stay as it is.
    body->link = ObjectRef(head);
    auto* hc = head.addComponent<Idle>();
    hc->link = ObjectRef(outside);
    head.setLocalPosition({0, 1.7f, 0});
    EXPECT_TRUE(g_events.empty());

    SceneObject* copy = world.spawn(&t, {5, 0, 0}, math::euler(0, 90, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTemplate());
    auto* cb = copy->getComponent<Idle>();
    EXPECT_EQ(cb->value, 42);
    ASSERT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(cb->link.get(), copy->child(0));                       // inside: the copy
    EXPECT_EQ(copy->child(0)->getComponent<Idle>()->link.get(), &outside);  // outside: unchanged
    // The head sits on the yaw axis, so turning the root by 90 degrees does not move it sideways:
    // (5, 0, 0) plus (0, 1.7, 0) gives (5, 1.7, 0).
    Vec3 hp = copy->child(0)->position();
    EXPECT_NEAR(hp.x, 5, 1e-5);
    EXPECT_NEAR(hp.y, 1.7, 1e-5);
    EXPECT_NEAR(copy->eulerAngles().y, 90, 1e-3);
    EXPECT_EQ(world.find("Zombie"), copy);  // the template itself is never found
}

TEST_F(WorldTest, SpawningAMissingTemplateLogsOnce) {
    LogCapture logs;
    EXPECT_EQ(world.spawn(ObjectRef(), {}, math::identity()), nullptr);
    EXPECT_EQ(world.spawnTemplate("nope", {}, math::identity()), nullptr);
    // Each failed call returns null and logs one error, so two calls give two.
    EXPECT_EQ(logs.texts(LogLevel::Error).size(), 2u);
    EXPECT_TRUE(logs.contains("nope"));
}

TEST_F(WorldTest, RandomFormsStayInTheirBounds) {
    bool sawLo = false, sawHiMinus1 = false;
    // With whole numbers the upper bound is excluded, so 3, 4 and 5 can come up; with floats both
    // bounds are allowed. 2000 draws make missing the 3 or the 5 practically impossible.
    for (int i = 0; i < 2000; ++i) {
        int v = world.random().range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawLo |= v == 3;
        sawHiMinus1 |= v == 5;
        float f = world.random().range(0.95f, 1.05f);
        ASSERT_GE(f, 0.95f);
        ASSERT_LE(f, 1.05f);
    }
    EXPECT_TRUE(sawLo && sawHiMinus1);
    // An empty whole-number range gives its lower bound instead of failing.
    EXPECT_EQ(world.random().range(4, 4), 4);
    EXPECT_EQ(world.random().range(2.0f, 2.0f), 2.0f);
    // Equal seeds must give equal sequences, which repeatable runs depend on.
    Random a(7), b(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.next(), b.next());
}

TEST_F(WorldTest, PosesFollowTheConventions) {
    auto& p = world.createObject("P");
    p.setPosition({1, 2, 3});
    p.setEulerAngles({0, 90, 0});
    auto& c = world.createObject("C", &p);
    c.setLocalPosition({0, 0, 1});
    Vec3 w = c.position();
    // The local offset (0, 0, 1) becomes (1, 0, 0) under the parent's yaw, and adding (1, 2, 3)
    // gives (2, 2, 3).
    EXPECT_NEAR(w.x, 2, 1e-5);  // yaw 90 turns forward to the right
    EXPECT_NEAR(w.z, 3, 1e-5);
    p.setEulerAngles({30, 0, 0});
    EXPECT_LT(p.forward().y, 0);  // positive pitch tips forward down
    // Angles read back lie in one positive turn: -10 becomes 350 and 370 becomes 10.
    Vec3 e = math::eulerAngles(math::euler(-10, 370, 20));
    EXPECT_NEAR(e.x, 350, 1e-3);
    EXPECT_NEAR(e.y, 10, 1e-3);
    EXPECT_NEAR(e.z, 20, 1e-3);
    Quat look = math::lookRotation({1, 0, 0});
    EXPECT_NEAR(math::eulerAngles(look).y, 90, 1e-3);
    EXPECT_NEAR(math::angle(Vec3(1, 0, 0), Vec3(0, 0, 1)), 90, 1e-4);
    // Read again because the parent has turned since: with pitch 30 the child is at y = 2 - 0.5 =
    // 1.5, and that must survive the detaching.
    w = c.position();
    c.setParent(nullptr);
    EXPECT_NEAR(c.position().y, w.y, 1e-5);  // world pose kept
    EXPECT_NEAR(c.position().z, w.z, 1e-5);
}

TEST_F(WorldTest, WatchedPosesAreListedOnceUntilTakenAndFreedOnesLeave) {
    auto& parent = world.createObject("P");
    auto& child = world.createObject("C", &parent);
    auto& other = world.createObject("O");
    auto& gone = world.createObject("G");
    world.watchPose(child);
    world.watchPose(gone);
    std::vector<SceneObject*> moved;
    other.setPosition({1, 0, 0});  // not watched
    parent.setPosition({0, 1, 0});  // moves the watched child
    // The child has now moved twice, once through its parent and once by itself, yet must be
    // listed once.
    child.setLocalPosition({0, 0, 1});
    gone.setPosition({2, 0, 0});
    // The moved object is freed before the list is taken; if it stayed listed, the caller would
    // get a dangling pointer.
    world.destroy(gone);
    world.step();  // frees it
    world.takeMovedPoses(moved);
    EXPECT_EQ(moved, (std::vector<SceneObject*>{&child}));
    // Taking replaces the vector's contents and empties the pending list, so the child from the
    // first call must not remain.
    world.takeMovedPoses(moved);
    EXPECT_TRUE(moved.empty());
    child.setLocalPosition({0, 0, 2});
    world.takeMovedPoses(moved);
    EXPECT_EQ(moved, (std::vector<SceneObject*>{&child}));
}

TEST(ClassInfoTest, EngineComponentsAreNotScripts) {
    // Putting a weapon away or a player's death switches off scripts only; the engine's own
    // components (here the hub) stay as they are.
    EXPECT_TRUE(Recorder::staticClass().script);
    EXPECT_FALSE(ClassRegistry::instance().find("NotificationHub")->script);
}

// The per-class index: derived classes count, inactive objects, templates and destroyed
// components do not, and what is added while the range is walked is met too.
TEST_F(WorldTest, ObjectsOfATypeComeFromTheClassIndex) {
    auto names = [&](auto range) {
        std::vector<std::string> out;
        for (auto* c : range) out.push_back(c->object().name());
        return out;
    };
    auto& a = world.createObject("A");
    a.addComponent<Idle>();
    auto& b = world.createObject("B", &a);
    b.addComponent<IdleKind>();
    world.createObject("Off").addComponent<Idle>();
    // find skips inactive objects, so the look-up has to happen while "Off" is still active.
    world.find("Off")->setActive(false);
    world.createTemplateObject("Template").addComponent<Idle>();
    auto& gone = world.createObject("Gone");
    gone.addComponent<Idle>();
    world.destroy(gone);
    // destroy waits for the end of the frame, so this step is needed before "Gone" leaves the
    // index.
    world.step();
    EXPECT_EQ(names(world.objectsOfType<Idle>()), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(names(world.objectsOfType<IdleKind>()), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(world.objectsOfType<Recorder>().empty());
    EXPECT_EQ(world.findObjectOfType<Idle>(), a.getComponent<Idle>());
    // getComponent goes by the class descriptions too.
    EXPECT_NE(b.getComponent<Idle>(), nullptr);
    EXPECT_EQ(a.getComponent<IdleKind>(), nullptr);
    std::vector<std::string> seen;
    for (Idle* i : world.objectsOfType<Idle>()) {
        seen.push_back(i->object().name());
        // Adds to the index in the middle of the walk. The size test limits this to one object;
        // adding on each pass would keep the loop going for ever, as new entries are met too.
        if (seen.size() == 1) world.createObject("Late").addComponent<Idle>();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "Late"}));
}
