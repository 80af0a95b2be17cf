#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rm;
using namespace rmtest;

namespace {

// Moves its object along +x at a fixed speed in every physics step (a kinematic pusher).
class Pusher : public Component {
    RM_COMPONENT_CLASS(Pusher)
public:
    float speed = 2.0f;
    void fixedUpdate() override { object().setPosition(object().position() + Vec3(speed * time().deltaTime, 0, 0)); }
};

}  // namespace

RM_DESCRIBE(Pusher, "TestPusher") {}

TEST(PhysicsBodies, ForceModes) {
    struct Case {
        ForceMode mode;
        float expectVelocity;  // after one 0.02 s step, mass 2, push of 10 along x
    };
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsScene s;
        s.physics.setGravity({0, 0, 0});
        auto* rb = s.box("Box", {0, 0, 0}, {1, 1, 1}, 2.0f).getComponent<RigidBody>();
        rb->addForce({10, 0, 0}, c.mode);
        s.steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expectVelocity, 1e-4f);
        s.steps(1);  // forces last one step; impulses and velocity changes happen once
        EXPECT_NEAR(rb->velocity().x, c.expectVelocity, 1e-4f);
    }
}

TEST(PhysicsBodies, ForceAtAPointSpinsAndRelativeForceUsesOwnAxes) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    auto& o = s.box("Box", {0, 0, 0}, {1, 1, 1}, 1.0f);
    auto* rb = o.getComponent<RigidBody>();
    rb->addForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::Impulse);  // push +z at the right edge
    s.steps(1);
    EXPECT_GT(rb->velocity().z, 0.9f);
    EXPECT_LT(rb->angularVelocity().y, -1.0f);  // turns left-handed-ly: right edge forward is -y spin

    PhysicsScene t;
    t.physics.setGravity({0, 0, 0});
    auto& p = t.box("Box", {0, 0, 0}, {1, 1, 1}, 1.0f);
    p.setRotation(math::euler(0, 90, 0));  // forward now points along +x
    p.getComponent<RigidBody>()->addRelativeForce({0, 0, 1}, ForceMode::VelocityChange);
    t.steps(1);
    EXPECT_NEAR(p.getComponent<RigidBody>()->velocity().x, 1.0f, 1e-4f);
}

TEST(PhysicsBodies, ExplosionForceDirectionAndFalloff) {
    // Unit boxes at rest without gravity; an explosion at the origin of power 100, radius 10.
    // d is measured to the box's nearest point, which is 0.5 nearer than its centre.
    struct Case {
        const char* what;
        Vec3 at;
        float radius, upward;
        float expectSpeed;  // 100 * (1 - d / radius) * 0.02 s / 1 kg
        Vec3 expectDir;
    };
    const float k = 100.0f * 0.02f;
    const Case cases[] = {
        {"near: little falloff", {2.5f, 0, 0}, 10, 0, k * (1 - 2.0f / 10), {1, 0, 0}},
        {"far: much falloff", {8.5f, 0, 0}, 10, 0, k * (1 - 8.0f / 10), {1, 0, 0}},
        {"outside the radius", {12.5f, 0, 0}, 10, 0, 0, {0, 0, 0}},
        {"radius 0: no falloff", {8.5f, 0, 0}, 0, 0, k, {1, 0, 0}},
        {"upward modifier lifts", {4.5f, 0, 0}, 10, 4.5f, k * (1 - 4.0f / 10), {0.70710678f, 0.70710678f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhysicsScene s;
        s.physics.setGravity({0, 0, 0});
        auto* rb = s.box("Box", c.at, {1, 1, 1}, 1.0f).getComponent<RigidBody>();
        rb->addExplosionForce(100, {0, 0, 0}, c.radius, c.upward);
        s.steps(1);
        Vec3 v = rb->velocity();
        EXPECT_NEAR(math::length(v), c.expectSpeed, 1e-3f);
        if (c.expectSpeed > 0) {
            EXPECT_NEAR(glm::dot(math::normalized(v), c.expectDir), 1.0f, 1e-4f);
        }
    }
}

TEST(PhysicsBodies, KinematicBodyPushesADynamicOne) {
    PhysicsScene s;
    s.ground();
    auto& pusher = s.box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1.0f);
    pusher.getComponent<RigidBody>()->setKinematic(true);
    pusher.addComponent<Pusher>();
    auto& crate = s.box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f);
    s.steps(100);  // two seconds at 2 m/s: the pusher ends near x = 2
    EXPECT_NEAR(pusher.position().x, 2.0f, 1e-3f);
    EXPECT_GT(crate.position().x, 2.8f);  // pushed ahead, not passed through
    EXPECT_NEAR(pusher.position().y, 0.5f, 1e-5f);  // nothing pushes a kinematic body back
}

TEST(PhysicsBodies, KinematicAndGravityFlagsAndFreezing) {
    PhysicsScene s;
    auto& a = s.box("Floating", {0, 5, 0}, {1, 1, 1}, 1.0f);
    a.getComponent<RigidBody>()->setUseGravity(false);
    auto& k = s.box("Kinematic", {3, 5, 0}, {1, 1, 1}, 1.0f);
    k.getComponent<RigidBody>()->setKinematic(true);
    k.getComponent<RigidBody>()->addForce({0, 100, 0});  // forces do nothing to it
    auto& f = s.box("Frozen", {6, 5, 0}, {1, 1, 1}, 1.0f);
    f.getComponent<RigidBody>()->setFreezeRotation(true);
    f.getComponent<RigidBody>()->addTorque({0, 50, 0}, ForceMode::Impulse);
    s.steps(30);
    EXPECT_NEAR(a.position().y, 5.0f, 1e-5f);
    EXPECT_NEAR(k.position().y, 5.0f, 1e-5f);
    EXPECT_LT(f.position().y, 4.0f);
    EXPECT_NEAR(math::angle(f.rotation(), math::identity()), 0.0f, 1e-3f);
    // Made dynamic, the kinematic box falls; an impulse given right after is not lost.
    k.getComponent<RigidBody>()->setKinematic(false);
    k.getComponent<RigidBody>()->addForce({5, 0, 0}, ForceMode::Impulse);
    s.steps(10);
    EXPECT_LT(k.position().y, 4.9f);
    EXPECT_GT(k.position().x, 3.5f);
}

TEST(PhysicsBodies, SleepingBodyWakesWhenPushed) {
    PhysicsScene s;
    s.ground();
    auto* rb = s.box("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1.0f).getComponent<RigidBody>();
    s.steps(200);
    ASSERT_TRUE(rb->isSleeping());
    rb->addForce({0, 0, 200});
    s.steps(5);
    EXPECT_FALSE(rb->isSleeping());
    EXPECT_GT(rb->velocity().z, 0.5f);
    // A resting body whose support goes away falls.
    s.steps(300);
    ASSERT_TRUE(rb->isSleeping());
    s.world.destroyNow(*s.world.find("Ground"));
    s.steps(10);
    EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST(PhysicsBodies, ValuesSetBeforeJoiningAndOnCopies) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    auto& tpl = s.world.createTemplateObject("Shell");
    tpl.addComponent<SphereCollider>()->setRadius(0.1f);
    auto* trb = tpl.addComponent<RigidBody>();
    trb->setMass(3);
    trb->setDrag(0.5f);
    auto* copy = s.world.spawn(&tpl, {0, 0, 0}, math::identity());
    ASSERT_NE(copy, nullptr);
    auto* rb = copy->getComponent<RigidBody>();
    EXPECT_TRUE(rb->inPhysics());
    EXPECT_FLOAT_EQ(rb->mass(), 3.0f);
    rb->setVelocity({0, 0, 10});  // right after the spawn, as launchers do
    s.steps(1);
    // drag 0.5: one step keeps 1 / (1 + 0.5 * 0.02) of the speed
    EXPECT_NEAR(rb->velocity().z, 10.0f / 1.01f, 1e-3f);
    EXPECT_NEAR(copy->position().z, 10.0f / 1.01f * 0.02f, 1e-3f);
}

TEST(PhysicsBodies, CentreOfMassFromCollidersOrSet) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    auto& o = s.world.createObject("Hammer");
    auto* rb = o.addComponent<RigidBody>();
    auto& head = s.world.createObject("Head", &o);
    head.setLocalPosition({0, 1, 0});
    head.addComponent<BoxCollider>()->setSize({1, 1, 1});  // volume 1
    auto& handle = s.world.createObject("Handle", &o);
    handle.setLocalPosition({0, -1, 0});
    handle.addComponent<BoxCollider>()->setSize({0.5f, 1, 0.5f});  // volume 0.25
    s.steps(1);
    EXPECT_NEAR(rb->centreOfMass().y, (1.0f * 1 + 0.25f * -1) / 1.25f, 1e-4f);
    EXPECT_NEAR(rb->worldCentreOfMass().y, 0.6f, 1e-4f);
    rb->setCentreOfMass({0, -1, 0});
    s.steps(1);
    EXPECT_FALSE(rb->automaticCentreOfMass());
    EXPECT_NEAR(rb->worldCentreOfMass().y, -1.0f, 1e-4f);
    EXPECT_NEAR(o.position().y, 0.0f, 1e-5f);  // moving the centre of mass does not move the object
}

TEST(PhysicsBodies, RunTimeSizeChangeOfABodyCollider) {
    // The rigid-body walker's crouch: its capsule collider shrinks and moves down.
    PhysicsScene s;
    s.ground();
    auto& player = s.capsule("Player", {0, 1.0f, 0}, 0.5f, 2.0f, 1, 70.0f);
    player.getComponent<RigidBody>()->setFreezeRotation(true);
    s.steps(30);
    EXPECT_NEAR(player.position().y, 1.0f, 0.02f);
    auto* cap = player.getComponent<CapsuleCollider>();
    cap->setHeight(1.5f);
    cap->setCentre({0, -0.25f, 0});
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({0, 3, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 0.03f);  // the top came down at once, before any step
    s.steps(30);
    EXPECT_NEAR(player.position().y, 1.0f, 0.02f);  // the bottom stayed on the ground
}

TEST(PhysicsBodies, SameRunTwiceGivesTheSameBits) {
    auto run = [] {
        PhysicsScene s;
        s.ground();
        for (int i = 0; i < 40; ++i) {
            float x = static_cast<float>(i % 4) * 0.9f - 1.3f, z = static_cast<float>((i / 4) % 3) * 0.9f - 0.9f;
            auto& o = i % 3 == 0 ? s.sphere("S", {x, 1.0f + i * 0.35f, z}, 0.4f, 1.0f)
                                 : s.box("B", {x + 0.1f, 1.0f + i * 0.35f, z}, {0.7f, 0.6f, 0.8f}, 1.0f + i % 2);
            o.setRotation(math::euler(static_cast<float>(i * 7), static_cast<float>(i * 13), 0));
        }
        s.steps(300);
        return s.physics.stateHash();
    };
    std::uint64_t first = run();
    EXPECT_EQ(run(), first);
    EXPECT_EQ(run(), first);
}

TEST(PhysicsBodies, CollidersFollowTheHierarchy) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    auto& cart = s.box("Cart", {0, 0, 0}, {1, 1, 1});  // a static box...
    s.steps(1);
    EXPECT_EQ(cart.getComponent<Collider>()->attachedRigidBody(), nullptr);
    auto* rb = cart.addComponent<RigidBody>();  // ...that gets a body later takes its collider
    auto& crate = s.box("Crate", {3, 0, 0}, {1, 1, 1});
    crate.setParent(&cart);  // a static box put under the body joins it
    s.steps(1);
    EXPECT_EQ(cart.getComponent<Collider>()->attachedRigidBody(), rb);
    EXPECT_EQ(crate.getComponent<Collider>()->attachedRigidBody(), rb);
    EXPECT_EQ(rb->colliders().size(), 2u);
    rb->setVelocity({0, 0, 1});
    s.steps(50);
    EXPECT_NEAR(crate.position().z, 1.0f, 1e-3f);  // carried along
    // Taken out again, it stays where it is, static.
    crate.setParent(nullptr);
    s.steps(50);
    EXPECT_EQ(crate.getComponent<Collider>()->attachedRigidBody(), nullptr);
    EXPECT_EQ(rb->colliders().size(), 1u);
    EXPECT_NEAR(crate.position().z, 1.0f, 1e-3f);
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({3, 0, 5}, {0, 0, -1}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Crate");
    EXPECT_FALSE(hit.rigidBody);
    // A trigger under a body moves with it but is no part of its shape.
    auto& sensor = s.trigger("Sensor", cart.position() + Vec3(0, 2, 0), {1, 1, 1});
    sensor.setParent(&cart);
    s.steps(10);
    EXPECT_EQ(sensor.getComponent<Collider>()->attachedRigidBody(), rb);
    EXPECT_EQ(rb->colliders().size(), 1u);
    EXPECT_TRUE(s.physics.rayCast(sensor.position() + Vec3(0, 0, 3), {0, 0, -1}, 5, LayerMask::all(), true));
}
