#include "PhysicsTestSupport.h"

#include <gtest/gtest.h>

using namespace rm;
using namespace rmtest;

namespace {

// Two walls across the +z axis: "Near" at z = 5 on layer 3, "Far" at z = 10 on layer 0.
struct Walls : PhysicsScene {
    Walls() {
        box("Near", {0, 0, 5.5f}, {4, 4, 1}, 0, 3);
        box("Far", {0, 0, 10.5f}, {4, 4, 1}, 0, 0);
    }
};

}  // namespace

TEST(PhysicsQuery, RayMasksAndLengths) {
    struct Case {
        const char* what;
        LayerMask mask;
        float length;
        const char* expect;  // name of the object hit, or "" for a miss
        float distance;
    };
    const Case cases[] = {
        {"every layer, unlimited", LayerMask::all(), PhysicsWorld::kInfinity, "Near", 5},
        {"near wall's layer masked out", {~(1u << 3)}, PhysicsWorld::kInfinity, "Far", 10},
        {"only the near wall's layer", LayerMask::of(3), 100, "Near", 5},
        {"too short to reach", LayerMask::all(), 4.9f, "", 0},
        {"just long enough", LayerMask::all(), 5.1f, "Near", 5},
        {"no layers at all", {0}, 100, "", 0},
    };
    Walls w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        bool found = w.physics.rayCast({0, 0, 0}, {0, 0, 2}, hit, c.length, c.mask);
        EXPECT_EQ(found, c.expect[0] != 0);
        if (!found) continue;
        EXPECT_EQ(hit.collider->object().name(), c.expect);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}

TEST(PhysicsQuery, RayHitFieldsOnABodyPart) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    // A body whose collider sits on a child object, turned 90 degrees about y.
    auto& crate = s.world.createObject("Crate");
    crate.setPosition({0, 1, 5});
    crate.setRotation(math::euler(0, 90, 0));
    auto* rb = crate.addComponent<RigidBody>();
    auto& part = s.world.createObject("Side", &crate);
    part.setLocalPosition({0, 0, 0});
    part.addComponent<BoxCollider>()->setSize({2, 2, 2});

    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({0, 1, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 0.0f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit.collider.get(), part.getComponent<Collider>());
    EXPECT_EQ(hit.rigidBody.get(), rb);
    EXPECT_EQ(hit.object.get(), &crate);  // the hit object is the body's, not the part's

    // A stored hit reads empty once its collider is gone.
    s.world.destroyNow(part);
    EXPECT_FALSE(hit.collider);
    EXPECT_TRUE(hit.rigidBody);
}

TEST(PhysicsQuery, RayStartingInsideMissesThatCollider) {
    PhysicsScene s;
    s.box("Behind", {0, 0, 10.5f}, {4, 4, 1});
    s.box("Box", {0, 0, 0}, {2, 2, 2});
    s.sphere("Ball", {0, 0, 4}, 1);
    s.capsule("Pill", {0, 0, 7}, 0.5f, 3, 1);
    struct Case {
        const char* what;
        Vec3 origin;
        const char* next;
    };
    const Case cases[] = {
        {"inside the box", {0, 0.5f, 0.2f}, "Ball"},
        {"inside the sphere", {0, 0.3f, 4.2f}, "Pill"},
        {"inside the capsule", {0, 1.0f, 7.1f}, "Behind"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(s.physics.rayCast(c.origin, {0, 0, 1}, hit));
        EXPECT_EQ(hit.collider->object().name(), c.next);
    }
    // From outside, the same box is hit.
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Box");
}

TEST(PhysicsQuery, LineCastAndTriggers) {
    PhysicsScene s;
    s.trigger("Zone", {0, 0, 3}, {4, 4, 1});
    s.box("Wall", {0, 0, 6}, {4, 4, 1});
    RaycastHit hit;
    EXPECT_FALSE(s.physics.lineCast({0, 0, 0}, {0, 0, 5}));                 // the trigger does not block
    EXPECT_TRUE(s.physics.lineCast({0, 0, 0}, {0, 0, 5}, hit, LayerMask::all(), true));
    EXPECT_EQ(hit.collider->object().name(), "Zone");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_TRUE(s.physics.lineCast({0, 0, 0}, {0, 0, 7}, hit));
    EXPECT_EQ(hit.collider->object().name(), "Wall");
    EXPECT_FALSE(s.physics.lineCast({0, 0, 7}, {0, 0, 7}));  // a line of no length

    auto all = s.physics.rayCastAll({0, 0, 0}, {0, 0, 1}, 20, LayerMask::all(), true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->object().name(), "Zone");
    EXPECT_EQ(all[1].collider->object().name(), "Wall");
}

TEST(PhysicsQuery, BadRayInputHitsNothing) {
    Walls w;
    float nan = std::nanf("");
    EXPECT_FALSE(w.physics.rayCast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(w.physics.rayCast({0, 0, 0}, {0, 0, 1}, -1.0f));
    EXPECT_FALSE(w.physics.rayCast({nan, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(w.physics.rayCast({0, 0, 0}, {0, nan, 1}));
    EXPECT_TRUE(w.physics.overlapSphere({nan, 0, 0}, 1).empty());
    EXPECT_TRUE(w.physics.overlapSphere({0, 0, 5}, -1).empty());
}

TEST(PhysicsQuery, SphereOverlapIsExactNearEdges) {
    PhysicsScene s;
    auto& box = s.box("Box", {0, 0, 0}, {2, 2, 2});
    box.setRotation(math::euler(0, 45, 0));  // corners now reach out to x = sqrt(2)
    s.sphere("Ball", {10, 0, 0}, 1);
    s.capsule("Pill", {20, 0, 0}, 0.5f, 3, 0);  // lying along x: caps end at x = 18.5 and 21.5
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        bool overlaps;
    };
    const float r2 = std::sqrt(2.0f);
    const Case cases[] = {
        {"box: touching its turned corner", {r2 + 0.3f, 0, 0}, 0.31f, true},
        {"box: short of its turned corner", {r2 + 0.3f, 0, 0}, 0.29f, false},
        // Inside the box's bounding box but outside the turned box itself.
        {"box: in its bounds, off the box", {1.3f, 0, 1.3f}, 0.2f, false},
        {"sphere: just reaching", {12.0f, 0, 0}, 1.01f, true},
        {"sphere: just short", {12.0f, 0, 0}, 0.99f, false},
        {"capsule: at the cap", {22.0f, 0, 0}, 0.51f, true},
        {"capsule: short of the cap", {22.0f, 0, 0}, 0.49f, false},
        {"capsule: beside the middle", {20.5f, 1.0f, 0}, 0.51f, true},
        {"capsule: short beside the middle", {20.5f, 1.0f, 0}, 0.49f, false},
        {"capsule: centre inside", {20.0f, 0, 0}, 0.01f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s.physics.overlapSphere(c.centre, c.radius).size(), c.overlaps ? 1u : 0u);
    }
}

TEST(PhysicsQuery, SphereOverlapOrderAndMask) {
    PhysicsScene s;
    // Created out of spatial order: the result follows object ids, not positions or pointers.
    s.box("A", {3, 0, 0}, {1, 1, 1}, 0, 1);
    s.sphere("B", {-2, 0, 0}, 0.5f, 1.0f, 2);
    s.trigger("C", {0, 2, 0}, {1, 1, 1});
    s.box("D", {0, -2, 0}, {1, 1, 1}, 0, 1);
    s.box("Far", {30, 0, 0}, {1, 1, 1});
    auto names = [](const std::vector<Collider*>& v) {
        std::vector<std::string> out;
        for (auto* c : v) out.push_back(c->object().name());
        return out;
    };
    EXPECT_EQ(names(s.physics.overlapSphere({0, 0, 0}, 5)), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(names(s.physics.overlapSphere({0, 0, 0}, 5, LayerMask::of(1))), (std::vector<std::string>{"A", "D"}));
    EXPECT_EQ(names(s.physics.overlapSphere({0, 0, 0}, 5, LayerMask::all(), false)),
              (std::vector<std::string>{"A", "B", "D"}));
}

TEST(PhysicsQuery, ClosestPointOnBounds) {
    PhysicsScene s;
    auto& o = s.box("Box", {0, 1, 0}, {2, 2, 2});
    auto* c = o.getComponent<Collider>();
    struct Case {
        Vec3 point, expect;
    };
    const Case cases[] = {
        {{0, 1.5f, 0}, {0, 1.5f, 0}},  // inside: the point itself
        {{5, 1, 0}, {1, 1, 0}},
        {{5, 5, -5}, {1, 2, -1}},
    };
    for (const auto& k : cases) {
        Vec3 p = s.physics.closestPointOnBounds(*c, k.point);
        EXPECT_NEAR(math::distance(p, k.expect), 0.0f, 1e-5f) << math::toString(k.point);
    }
    // Turned 45 degrees the box's bounds grow to half width sqrt(2), and follow the object at once.
    o.setRotation(math::euler(0, 45, 0));
    o.setPosition({10, 1, 0});
    Vec3 p = c->closestPointOnBounds({20, 1, 0});
    EXPECT_NEAR(p.x, 10 + std::sqrt(2.0f), 1e-4f);
}

TEST(PhysicsQuery, QueriesSeePosesSetSinceTheLastStep) {
    PhysicsScene s;
    s.physics.setGravity({0, 0, 0});
    auto& wall = s.box("Wall", {0, 0, 5}, {4, 4, 1});
    auto& crate = s.box("Crate", {10, 0, 5}, {4, 4, 1}, 1.0f);
    s.steps(1);
    RaycastHit hit;
    // A body is seen where game code put it at once.
    crate.setPosition({10, 0, 8});
    ASSERT_TRUE(s.physics.rayCast({10, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // A static collider's first move shows from the next step (or an explicit sync) on...
    wall.setPosition({0, 0, 10});
    s.physics.syncTransforms();
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // ...and once it has moved, every later move at once.
    wall.setPosition({0, 0, 20});
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
    wall.getComponent<BoxCollider>()->setSize({4, 4, 3});  // size changes are seen at once
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 18.5f, 1e-3f);
    // A mover is seen where a move of its parent took it, at once too.
    auto& holder = s.world.createObject("Holder");
    wall.setParent(&holder);
    holder.setPosition({0, 0, 5});
    ASSERT_TRUE(s.physics.rayCast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 23.5f, 1e-3f);
}

TEST(PhysicsQuery, RaysHitBothSidesOfAMesh) {
    PhysicsScene s;
    auto& o = s.world.createObject("Sheet");
    o.setPosition({0, 2, 0});
    o.setLocalScale({2, 1, 2});  // the mesh scales with its object
    o.addComponent<MeshCollider>()->setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({1.5f, 5, 1.5f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    ASSERT_TRUE(s.physics.rayCast({1.5f, 0, 1.5f}, {0, 1, 0}, hit));
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, -1.0f, 1e-4f);  // facing the ray from below
    EXPECT_FALSE(s.physics.rayCast({2.5f, 5, 0}, {0, -1, 0}));  // beyond the scaled edge
    EXPECT_EQ(s.physics.overlapSphere({1.9f, 2.3f, 1.9f}, 0.31f).size(), 1u);
    EXPECT_EQ(s.physics.overlapSphere({1.9f, 2.3f, 1.9f}, 0.29f).size(), 0u);
    EXPECT_EQ(s.physics.rayCastAll({1.5f, 5, 1.5f}, {0, -1, 0}).size(), 1u);  // one hit per collider
}

TEST(PhysicsQuery, RaysPastABodyFindTheTopOfALargeSlabToTheMillimetre) {
    // A 400 m ground slab: Bullet's default ray test is off by up to decimetres on it, or misses.
    PhysicsScene s;
    s.box("Ground", {0, -0.5f, 0}, {400, 1, 400});
    auto* body = s.box("Car", {0, 20, 0}, {1, 1, 1}, 10).getComponent<RigidBody>();
    for (float z = -190; z <= 190; z += 9.5f) {
        RaycastHit hit;
        ASSERT_TRUE(s.physics.rayCastPast(*body, {3.3f, 0.5f, z}, {0, -1, 0}, hit, 0.6f)) << "at z " << z;
        EXPECT_NEAR(hit.distance, 0.5f, 0.001f) << "at z " << z;
    }
}

TEST(PhysicsQuery, RayCastPastABodyAndTheDefaultRaycastLayers) {
    PhysicsScene s;
    s.ground();
    auto& car = s.box("Car", {0, 1, 0}, {2, 1, 4}, 100);
    s.box("Crate", {0, 0.25f, 3}, {0.5f, 0.5f, 0.5f}, 0, PhysicsWorld::kIgnoreRaycastLayer);
    auto* body = car.getComponent<RigidBody>();
    RaycastHit hit;
    // From inside the car, straight down: the car's own box is passed, the ground is found.
    ASSERT_TRUE(s.physics.rayCastPast(*body, {0, 1.2f, 1}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(hit.object->name(), "Ground");
    EXPECT_NEAR(hit.distance, 1.2f, 1e-3f);
    // From above, the same ray without the pass stops on the car's roof.
    ASSERT_TRUE(s.physics.rayCast({0, 3, 1}, {0, -1, 0}, hit, 5));
    EXPECT_EQ(hit.object->name(), "Car");
    // Layer 2 is left out of the default ray-cast layers, every other layer is in.
    EXPECT_FALSE(s.physics.rayCast({0, 3, 3}, {0, -1, 0}, hit, 2.6f, PhysicsWorld::defaultRaycastLayers()));
    EXPECT_TRUE(s.physics.rayCast({0, 3, 3}, {0, -1, 0}, hit, 2.6f));
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(PhysicsWorld::defaultRaycastLayers().contains(layer), layer != 2) << layer;
}
