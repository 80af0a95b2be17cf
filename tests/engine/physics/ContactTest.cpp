#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace rm;
using namespace rmtest;

namespace {
// Destroys whatever enters its trigger, at once.
class Eater : public Component {
    RM_COMPONENT_CLASS(Eater)
public:
    void onTriggerEnter(Collider& other) override { world().destroyNow(other.object()); }
};
}  // namespace
RM_DESCRIBE(Eater, "TestEater") {}

namespace {
// Takes the first touch of a pair and nothing after it.
class FirstTouch : public Component {
    RM_COMPONENT_CLASS(FirstTouch)
public:
    std::vector<std::string> seen;
    void onCollisionEnter(const Collision& c) override { seen.push_back("enter " + c.collider->object().name()); }
};
// Every callback it takes is its parent class's.
class InheritedProbe : public PhysicsProbe {
    RM_COMPONENT_CLASS(InheritedProbe)
};
}  // namespace
RM_DESCRIBE(FirstTouch, "TestFirstTouch") {}
RM_DESCRIBE(InheritedProbe, "TestInheritedProbe") { c.base<PhysicsProbe>(); }

TEST(PhysicsContacts, TriggerEnterStayExitAsABallFallsThrough) {
    PhysicsScene s;
    auto& zone = s.trigger("Zone", {0, 5, 0}, {4, 1, 4});
    auto& ball = s.sphere("Ball", {0, 8, 0}, 0.25f, 1.0f);
    auto* zoneProbe = zone.addComponent<PhysicsProbe>();
    auto* ballProbe = ball.addComponent<PhysicsProbe>();
    s.steps(100);  // about two seconds: in, through and well out
    EXPECT_EQ(zoneProbe->folded(),
              (std::vector<std::string>{"trigger enter Ball", "trigger stay Ball", "trigger exit Ball"}));
    EXPECT_EQ(ballProbe->folded(),
              (std::vector<std::string>{"trigger enter Zone", "trigger stay Zone", "trigger exit Zone"}));
    // The trigger is not solid: the ball fell on past it.
    EXPECT_LT(ball.position().y, 4.0f);
}

TEST(PhysicsContacts, DroppedBallHitsAtTheSpeedOfItsFall) {
    // A ball whose bottom starts h above the ground hits at close to sqrt(2 g h).
    for (float h : {1.0f, 3.0f}) {
        SCOPED_TRACE(h);
        PhysicsScene s(0.005f);
        auto& ground = s.ground();
        auto& ball = s.sphere("Ball", {0, h + 0.25f, 0}, 0.25f, 1.0f);
        auto* probe = ball.addComponent<PhysicsProbe>();
        auto* groundProbe = ground.addComponent<PhysicsProbe>();
        s.steps(static_cast<int>(std::sqrt(2 * h / 9.81f) / 0.005f) + 40);
        ASSERT_FALSE(probe->collisions.empty());
        const Collision& c = probe->collisions.front();
        float expect = std::sqrt(2 * 9.81f * h);
        EXPECT_NEAR(c.relativeSpeed(), expect, expect * 0.03f);
        EXPECT_GT(c.relativeVelocity.y, 0.0f);  // the ground comes up at the ball
        ASSERT_FALSE(c.contacts.empty());
        EXPECT_NEAR(c.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground towards the ball
        EXPECT_EQ(c.collider, ground.getComponent<Collider>());
        EXPECT_EQ(c.rigidBody, nullptr);
        // The ground sees the mirror image.
        ASSERT_FALSE(groundProbe->collisions.empty());
        EXPECT_NEAR(groundProbe->collisions[0].contacts[0].normal.y, -1.0f, 1e-3f);
        EXPECT_EQ(groundProbe->collisions[0].rigidBody, ball.getComponent<RigidBody>());
        // It comes to rest: one enter, then stays, no exit.
        EXPECT_EQ(probe->folded(), (std::vector<std::string>{"collision enter Ground", "collision stay Ground"}));
    }
}

TEST(PhysicsContacts, CallbacksReachTheClassesThatTakeThem) {
    // A step hands a pair's points only to classes that take the callback: one that takes just the
    // enter, beside one that takes everything, and a class that takes its parent's callbacks.
    PhysicsScene s;
    s.ground();
    auto& crate = s.box("Crate", {0, 0.55f, 0}, {1, 1, 1}, 1.0f);
    auto* first = crate.addComponent<FirstTouch>();
    auto* probe = crate.addComponent<InheritedProbe>();
    auto& zone = s.trigger("Zone", {0, 0.5f, 0}, {3, 1, 3});
    auto* zoneProbe = zone.addComponent<InheritedProbe>();
    s.steps(20);
    EXPECT_EQ(first->seen, (std::vector<std::string>{"enter Ground"}));
    auto count = [&](const std::string& e) { return std::count(probe->events.begin(), probe->events.end(), e); };
    EXPECT_EQ(count("collision enter Ground"), 1);
    EXPECT_EQ(count("trigger enter Zone"), 1);
    EXPECT_EQ(count("trigger stay Zone"), 19);  // every step after the first
    EXPECT_GE(count("collision stay Ground"), 10);
    EXPECT_EQ(probe->events.size(), 2 + 19 + count("collision stay Ground"));
    EXPECT_EQ(zoneProbe->folded(), (std::vector<std::string>{"trigger enter Crate", "trigger stay Crate"}));
    EXPECT_FALSE(FirstTouch::staticClass().entries.onCollisionStay);
    EXPECT_TRUE(InheritedProbe::staticClass().entries.onTriggerExit);
}

TEST(PhysicsContacts, IgnoredPairFallsThroughEvenWhenAlreadyTouching) {
    PhysicsScene s;
    auto& floor = s.box("Floor", {0, 0, 0}, {4, 0.2f, 4});
    auto& crate = s.box("Crate", {0, 0.6f, 0}, {1, 1, 1}, 1.0f);
    s.steps(50);
    EXPECT_NEAR(crate.position().y, 0.6f, 0.02f);  // resting on the floor
    s.physics.ignoreCollision(*crate.getComponent<Collider>(), *floor.getComponent<Collider>());
    EXPECT_TRUE(s.physics.isCollisionIgnored(*floor.getComponent<Collider>(), *crate.getComponent<Collider>()));
    s.steps(25);
    EXPECT_LT(crate.position().y, -0.5f);
}

TEST(PhysicsContacts, LayerMatrixKeepsLayersApart) {
    PhysicsScene s;
    s.box("Floor", {0, 0, 0}, {4, 0.2f, 4}, 0, 8);
    auto& a = s.box("Same", {-1, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 8);
    auto& b = s.box("Apart", {1, 1, 0}, {0.5f, 0.5f, 0.5f}, 1.0f, 9);
    s.physics.ignoreLayerCollision(8, 9);
    EXPECT_FALSE(s.physics.layersCollide(9, 8));
    s.steps(60);
    EXPECT_GT(a.position().y, 0.2f);
    EXPECT_LT(b.position().y, -1.0f);
    // A ray still sees layer 9 unless masked out.
    EXPECT_TRUE(s.physics.rayCast(b.position() + Vec3(0, 0, -3), {0, 0, 1}, 5, LayerMask::of(9)));
}

TEST(PhysicsContacts, CompoundBodyReportsToPartAndBody) {
    PhysicsScene s;
    s.ground();
    auto& body = s.world.createObject("Body");
    body.setPosition({0, 2, 0});
    body.addComponent<RigidBody>();
    auto* bodyProbe = body.addComponent<PhysicsProbe>();
    auto& left = s.world.createObject("Left", &body);
    left.setLocalPosition({-1, 0, 0});
    left.addComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
    auto* leftProbe = left.addComponent<PhysicsProbe>();
    auto& right = s.world.createObject("Right", &body);
    right.setLocalPosition({1, 0, 0});
    right.addComponent<SphereCollider>()->setRadius(0.25f);
    s.steps(60);
    // One body: both parts landed together, level.
    EXPECT_NEAR(left.position().y, 0.25f, 0.03f);
    EXPECT_NEAR(right.position().y, 0.25f, 0.03f);
    EXPECT_EQ(s.physics.bodyCount(), 1u);
    // The part's own object hears about its own contact; the body's object hears about both.
    EXPECT_EQ(leftProbe->folded(), (std::vector<std::string>{"collision enter Ground", "collision stay Ground"}));
    ASSERT_EQ(bodyProbe->collisions.size(), 2u);
    EXPECT_EQ(bodyProbe->collisions[0].thisCollider, left.getComponent<Collider>());
    EXPECT_EQ(bodyProbe->collisions[1].thisCollider, right.getComponent<Collider>());
}

TEST(PhysicsContacts, DestroyAndDeactivateForgetPairsWithoutExit) {
    PhysicsScene s;
    auto& zone = s.trigger("Zone", {0, 0, 0}, {4, 4, 4});
    auto* probe = zone.addComponent<PhysicsProbe>();
    auto& a = s.box("A", {-1, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    auto& b = s.box("B", {1, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    a.getComponent<RigidBody>()->setUseGravity(false);
    b.getComponent<RigidBody>()->setUseGravity(false);
    s.steps(2);
    EXPECT_EQ(probe->folded(), (std::vector<std::string>{"trigger enter A", "trigger enter B", "trigger stay A",
                                                          "trigger stay B"}));
    probe->events.clear();
    s.world.destroy(a);  // at the end of the frame: one more step still sees it
    b.setActive(false);  // at once
    s.steps(1);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"trigger stay A"}));
    probe->events.clear();
    s.steps(3);
    EXPECT_TRUE(probe->events.empty());
    // Back again while still inside: a fresh enter.
    b.setActive(true);
    s.steps(1);
    EXPECT_EQ(probe->events, (std::vector<std::string>{"trigger enter B"}));
    // Disabling the trigger's own collider forgets the pair as well.
    probe->events.clear();
    zone.getComponent<Collider>()->setEnabled(false);
    s.steps(2);
    EXPECT_TRUE(probe->events.empty());
}

TEST(PhysicsContacts, CallbackMayDestroyWhatItTouches) {
    // A trigger that destroys whatever enters it at once: the rest of that step's callbacks must
    // not reach the destroyed object, and nothing may crash.
    PhysicsScene s;
    auto& zone = s.trigger("Zone", {0, 0, 0}, {4, 4, 4});
    zone.addComponent<Eater>();
    auto& a = s.box("A", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
    std::vector<std::string> heard;
    a.addComponent<PhysicsProbe>()->mirror = &heard;
    s.steps(2);
    EXPECT_TRUE(heard.empty());  // the zone's callback came first and destroyed A
    EXPECT_EQ(s.physics.bodyCount(), 0u);
    EXPECT_EQ(s.world.find("A"), nullptr);
}

namespace {
// Slides its object along +x at 2 m/s in every physics step.
class Slider : public Component {
    RM_COMPONENT_CLASS(Slider)
public:
    void fixedUpdate() override { object().setPosition(object().position() + Vec3(2.0f * time().deltaTime, 0, 0)); }
};
}  // namespace
RM_DESCRIBE(Slider, "TestSlider") {}

TEST(PhysicsContacts, KinematicBodySlidingThroughAZone) {
    // A lift or door moved by a script, passing a zone that stands still or is itself carried.
    struct Case {
        const char* what;
        bool moverTrigger, zoneTrigger, zoneKinematic;
        bool expectEvents;
    };
    const Case cases[] = {
        {"kinematic body through a static trigger", false, true, false, true},
        {"kinematic trigger through a static solid", true, false, false, true},
        {"kinematic body through a kinematic trigger", false, true, true, true},
        {"kinematic body past a static solid: nothing to report", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        auto& zone = s.box("Zone", {0, 0, 0}, {1, 1, 1}, c.zoneKinematic ? 1.0f : 0.0f);
        zone.getComponent<BoxCollider>()->setTrigger(c.zoneTrigger);
        if (c.zoneKinematic) zone.getComponent<RigidBody>()->setKinematic(true);
        auto& lift = s.box("Lift", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, 1.0f);
        lift.getComponent<BoxCollider>()->setTrigger(c.moverTrigger);
        lift.getComponent<RigidBody>()->setKinematic(true);
        lift.addComponent<Slider>();
        auto* zoneProbe = zone.addComponent<PhysicsProbe>();
        auto* liftProbe = lift.addComponent<PhysicsProbe>();
        s.steps(150);  // three seconds: in, through and out
        using Events = std::vector<std::string>;
        EXPECT_EQ(zoneProbe->folded(), c.expectEvents ? (Events{"trigger enter Lift", "trigger stay Lift", "trigger exit Lift"})
                                                       : Events{});
        EXPECT_EQ(liftProbe->folded(), c.expectEvents ? (Events{"trigger enter Zone", "trigger stay Zone", "trigger exit Zone"})
                                                      : Events{});
        EXPECT_NEAR(lift.position().x, 3.0f, 1e-3f);
    }
}
