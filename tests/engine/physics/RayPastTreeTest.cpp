// Rays through bodies, character capsules and triggers walk those objects one by one instead of
// Bullet's broadphase: the answer must be Bullet's to the bit. Each layout is built twice, once
// with our walk and once with Bullet's.
#include "PhysicsTestSupport.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace rm;
using namespace rmtest;

namespace {

struct Twin {
    PhysicsScene own, bullet;
    Twin() { bullet.physics.setOwnRayWalk(false); }
    template <class F>
    void both(F&& f) {
        f(own);
        f(bullet);
    }
};

// Static boxes for the tree, and over them falling boxes, balls and capsules, kinematic ones, a
// body of two parts on two layers, walkers' capsules, a trigger, and a static box moved (out of
// the tree, so Bullet answers for it).
void busyLevel(PhysicsScene& s, std::uint64_t seed) {
    Random r(seed);
    s.ground(-6);
    for (int i = 0; i < 30; ++i) {
        Vec3 p(r.range(-20.0f, 20.0f), r.range(-5.0f, 5.0f), r.range(-20.0f, 20.0f));
        s.box("S" + std::to_string(i), p, {r.range(0.2f, 4.0f), r.range(0.2f, 3.0f), r.range(0.2f, 4.0f)})
            .setEulerAngles({0, r.range(0.0f, 90.0f), 0});
    }
    for (int i = 0; i < 40; ++i) {
        Vec3 p(r.range(-20.0f, 20.0f), r.range(-4.0f, 8.0f), r.range(-20.0f, 20.0f));
        std::string name = "D" + std::to_string(i);
        int kind = r.range(0, 4);
        SceneObject& o = kind == 0   ? s.box(name, p, {r.range(0.3f, 2.0f), r.range(0.3f, 2.0f), r.range(0.3f, 2.0f)}, 1)
                         : kind == 1 ? s.sphere(name, p, r.range(0.2f, 1.0f), 1)
                                     : s.capsule(name, p, r.range(0.2f, 0.6f), r.range(1.0f, 2.5f), r.range(0, 3), 1);
        o.setEulerAngles({r.range(0.0f, 360.0f), r.range(0.0f, 360.0f), 0});
        if (kind == 3) o.getComponent<RigidBody>()->setKinematic(true);
    }
    SceneObject& body = s.box("Body", {0, 9, 0}, {2, 1, 1}, 2);
    SceneObject& part = s.world.createObject("Part");
    part.setParent(&body, false);
    part.setLocalPosition({0, 1, 0});
    part.setLayer(3);
    part.addComponent<SphereCollider>()->setRadius(0.6f);
    for (int i = 0; i < 4; ++i) {
        SceneObject& w = s.world.createObject("Walker" + std::to_string(i));
        w.setPosition({r.range(-15.0f, 15.0f), -5.0f, r.range(-15.0f, 15.0f)});
        w.addComponent<CharacterCapsule>();
    }
    s.trigger("Volume", {3, 0, 3}, {5, 5, 5});
    s.box("Moved", {-8, 0, 8}, {3, 3, 3});
}

std::string describe(bool found, const RaycastHit& h) {
    if (!found) return "nothing";
    return h.collider->object().name() + " at " + std::to_string(h.distance);
}

}  // namespace

TEST(RayPastTree, RandomRaysAmongMovingThingsAnswerAsBulletsWalk) {
    Twin t;
    t.both([](PhysicsScene& s) {
        busyLevel(s, 5);
        s.steps(1);
        s.world.find("Moved")->setPosition({-8, 1, 8});
        s.steps(25);  // things fall, tumble and come to rest on one another
    });
    Random r(11);
    int hits = 0, onMoving = 0;
    for (int i = 0; i < 20000; ++i) {
        Vec3 a(r.range(-22.0f, 22.0f), r.range(-7.0f, 10.0f), r.range(-22.0f, 22.0f));
        Vec3 b(r.range(-22.0f, 22.0f), r.range(-7.0f, 10.0f), r.range(-22.0f, 22.0f));
        LayerMask mask = i % 5 == 0 ? LayerMask{~(1u << 3)} : LayerMask::all();
        bool triggers = i % 7 == 0;
        RaycastHit x, y;
        bool hx = i % 2 ? t.own.physics.lineCast(a, b, x, mask, triggers)
                        : t.own.physics.rayCast(a, b - a, x, 30.0f, mask, triggers);
        bool hy = i % 2 ? t.bullet.physics.lineCast(a, b, y, mask, triggers)
                        : t.bullet.physics.rayCast(a, b - a, y, 30.0f, mask, triggers);
        ASSERT_EQ(hx, hy) << "ray " << i << ": " << describe(hx, x) << " / Bullet's walk: " << describe(hy, y);
        if (!hx) continue;
        ++hits;
        ASSERT_EQ(x.collider->object().name(), y.collider->object().name()) << "ray " << i;
        ASSERT_EQ(x.distance, y.distance) << "ray " << i;
        ASSERT_EQ(x.normal, y.normal) << "ray " << i;
        if (!x.collider->object().name().starts_with("S")) ++onMoving;
    }
    std::printf("rays 20000: %d hits, %d on what the walk answers for\n", hits, onMoving);
    EXPECT_GT(hits, 5000);
    EXPECT_GT(onMoving, 2500);  // most answers came from the walk, not from the tree
}

// Three boxes in one place, whose faces a ray meets at the same fraction: Bullet keeps the one its
// broadphase walk meets first, and that walk takes what moved lately before what stays put. So the
// walk hands such rays to Bullet.
TEST(RayPastTree, EquallyNearHitsGoAsBulletOrdersThem) {
    Twin t;
    t.both([](PhysicsScene& s) {
        for (const char* name : {"First", "Second", "Third"}) s.box(name, {0, 5, 0}, {1, 1, 1});
        s.steps(1);
        for (const char* name : {"First", "Second", "Third"}) s.world.find(name)->setPosition({0, 0, 0});
        s.steps(5);
        s.world.find("Third")->setPosition({0, 0, 0});  // the same place, lately moved
    });
    for (Vec3 from : {Vec3(-5, 0, 0), Vec3(5, 0.2f, 0), Vec3(0, 5, 0.3f), Vec3(0.1f, -0.2f, -5)}) {
        RaycastHit x, y;
        ASSERT_TRUE(t.own.physics.lineCast(from, {0, 0, 0}, x));
        ASSERT_TRUE(t.bullet.physics.lineCast(from, {0, 0, 0}, y));
        EXPECT_EQ(x.collider->object().name(), y.collider->object().name());
        EXPECT_EQ(x.distance, y.distance);
    }
}

// Balls and capsules that Bullet's test is sure to miss are passed by without it: rays from inside
// one, and rays that stay well clear. Rays that come near still go to Bullet, which takes a ray
// within its centimetre of the surface for a hit.
TEST(RayPastTree, BallsAndCapsulesPassedByAsBulletPassesThem) {
    struct Case {
        const char* what;
        Vec3 from, to;
        const char* expect;  // as Bullet answers
    };
    const Case cases[] = {
        {"from inside the capsule, to the wall behind it", {0, 0.5f, 0}, {0, 0.5f, 10}, "Wall"},
        {"from inside the ball, to the wall", {3, 0, 0}, {3, 0, 10}, "Wall"},
        {"from the capsule's surface outwards", {0, 0, -0.5f}, {0, 0, -10}, ""},
        {"into the capsule from outside", {0, 0.5f, -5}, {0, 0.5f, 0}, "Capsule"},
        {"past the capsule by half a centimetre: Bullet's graze", {-5, 0, -0.505f}, {5, 0, -0.505f}, "Capsule"},
        {"past the capsule by five centimetres", {-5, 0, -0.55f}, {5, 0, -0.55f}, ""},
        {"past the ball by twenty centimetres", {3, 0.7f, -5}, {3, 0.7f, 10}, "Wall"},
        {"into the ball", {3, 5, 0}, {3, -5, 0}, "Ball"},
    };
    Twin t;
    t.both([](PhysicsScene& s) {
        s.capsule("Capsule", {0, 0, 0}, 0.5f, 2, 1, 1).getComponent<RigidBody>()->setKinematic(true);
        s.sphere("Ball", {3, 0, 0}, 0.5f, 1).getComponent<RigidBody>()->setKinematic(true);
        s.box("Wall", {0, 0, 6}, {20, 20, 1}, 1).getComponent<RigidBody>()->setKinematic(true);
        s.steps(1);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit x, y;
        bool hx = t.own.physics.lineCast(c.from, c.to, x);
        bool hy = t.bullet.physics.lineCast(c.from, c.to, y);
        ASSERT_EQ(hx, hy) << describe(hx, x) << " / Bullet's walk: " << describe(hy, y);
        ASSERT_EQ(hy, *c.expect != 0) << describe(hy, y);
        if (!hx) continue;
        EXPECT_EQ(y.collider->object().name(), c.expect);
        EXPECT_EQ(x.collider->object().name(), y.collider->object().name());
        EXPECT_EQ(x.distance, y.distance);
        EXPECT_EQ(x.normal, y.normal);
    }
}
