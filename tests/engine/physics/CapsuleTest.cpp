#include "PhysicsTestSupport.h"

#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace rm;
using namespace rmtest;

namespace {

// Walks its capsule at `velocity` with simpleMove in every physics step, recording the lowest
// grounded state seen since `clearSeen()`.
class Walker : public Component {
    RM_COMPONENT_CLASS(Walker)
public:
    Vec3 velocity{0.0f};
    int airborneSteps = 0;
    int groundedSteps = 0;
    void fixedUpdate() override {
        auto* cc = getComponent<CharacterCapsule>();
        if (cc->simpleMove(velocity)) ++groundedSteps;
        else ++airborneSteps;
    }
};

// Moves its object by `velocity` every physics step (a lift).
class Mover : public Component {
    RM_COMPONENT_CLASS(Mover)
public:
    Vec3 velocity{0.0f};
    void fixedUpdate() override { object().setPosition(object().position() + velocity * time().deltaTime); }
};

struct CapsuleScene : PhysicsScene {
    SceneObject* player = nullptr;
    CharacterCapsule* cc = nullptr;
    Walker* walker = nullptr;
    PhysicsProbe* probe = nullptr;
    // A standard 2 m capsule (radius 0.5, step 0.3, slope limit 45) standing with its feet at `feet`.
    void spawn(Vec3 feet) {
        player = &world.createObject("Player");
        player->setPosition(feet + Vec3(0, 1.0f + 0.02f, 0));
        cc = player->addComponent<CharacterCapsule>();
        walker = player->addComponent<Walker>();
        probe = player->addComponent<PhysicsProbe>();
    }
    float feet() const { return player->position().y - 1.0f; }
};

}  // namespace

RM_DESCRIBE(Walker, "TestWalker") {}
RM_DESCRIBE(Mover, "TestMover") {}

TEST(CharacterCapsule, StandsOnFlatGround) {
    CapsuleScene s;
    s.ground();
    s.spawn({0, 0.5f, 0});  // half a metre up: it drops onto the ground
    s.steps(60);
    EXPECT_TRUE(s.cc->isGrounded());
    EXPECT_EQ(s.cc->collisionFlags(), CollisionFlags::Below);
    EXPECT_NEAR(s.feet(), s.cc->skinWidth(), 0.01f);  // the skin's gap above the ground, no more
    EXPECT_LT(math::length(s.cc->velocity()), 0.05f);
    // Rays and overlaps see the capsule as a collider.
    RaycastHit hit;
    ASSERT_TRUE(s.physics.rayCast({0, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.get(), s.cc);
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
}

TEST(CharacterCapsule, SlidesAlongAWallWithoutEnteringIt) {
    CapsuleScene s;
    s.ground();
    auto& wall = s.box("Wall", {0, 1.5f, 3.5f}, {20, 3, 1});  // its near face at z = 3
    s.spawn({0, 0, 0});
    s.steps(5);
    s.walker->velocity = {2, 0, 6};  // mostly into the wall, a little along it
    float maxZ = -10;
    for (int i = 0; i < 100; ++i) {
        s.steps(1);
        maxZ = std::max(maxZ, s.player->position().z);
    }
    EXPECT_LE(maxZ, 3.0f - 0.5f + 1e-3f);   // never inside the wall
    EXPECT_GT(maxZ, 3.0f - 0.5f - 0.05f);   // but right up against it
    EXPECT_GT(s.player->position().x, 3.5f);  // kept going sideways: about 2 m/s for 2 s
    EXPECT_TRUE(s.cc->collisionFlags() & CollisionFlags::Sides);
    EXPECT_TRUE(s.cc->isGrounded());
    // The wall was reported to the capsule's components.
    bool touchedWall = false;
    for (const auto& h : s.probe->controllerHits)
        if (h.collider == wall.getComponent<Collider>()) {
            touchedWall = true;
            EXPECT_NEAR(h.normal.z, -1.0f, 1e-3f);
            EXPECT_EQ(h.controller, s.cc);
            EXPECT_GT(h.moveDirection.z, 0.0f);
        }
    EXPECT_TRUE(touchedWall);
}

TEST(CharacterCapsule, ClimbsASlopeBelowTheLimitButNotOneAbove) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{30, true}, Case{60, false}}) {
        SCOPED_TRACE(c.degrees);
        CapsuleScene s;
        s.ground(-0.01f);
        s.ramp("Ramp", c.degrees);  // rises towards +z from z = 0
        s.spawn({0, 0, -2});
        s.steps(5);
        s.walker->velocity = {0, 0, 4};
        s.steps(100);
        float z = s.player->position().z;
        if (c.climbs) {
            // Up the slope, resting on it: the round bottom touches the slope ahead of the axis,
            // so the axis stands r (1 / cos a - 1) above the surface, plus the skin along the normal.
            EXPECT_GT(z, 3.0f);
            float a = c.degrees * math::kDeg2Rad;
            EXPECT_NEAR(s.feet(), z * std::tan(a) + (0.5f / std::cos(a) - 0.5f) + s.cc->skinWidth() / std::cos(a), 0.02f);
            EXPECT_TRUE(s.cc->isGrounded());
        } else {
            EXPECT_LT(s.feet(), 0.35f);  // at most the step offset onto the toe of the slope
            EXPECT_LT(z, 0.6f);
        }
    }
}

TEST(CharacterCapsule, AnyContactOnTheLowerCapIsGroundBelowSteepOrNot) {
    // Resting on a slope it could not walk up, the capsule is grounded, with the slope's normal in
    // the hit it reports, and it slides down; on a wall it only touches with its side it is not.
    for (float degrees : {30.0f, 55.0f, 80.0f}) {
        SCOPED_TRACE(degrees);
        CapsuleScene s;
        auto& ramp = s.ramp("Ramp", degrees);  // rises towards +z from z = 0
        float a = degrees * math::kDeg2Rad;
        s.spawn({0, 3 * std::tan(a) + 0.3f, 3});
        int grounded = 0;
        for (int i = 0; i < 40; ++i) {
            s.steps(1);
            if (i >= 20 && s.cc->isGrounded()) ++grounded;
        }
        EXPECT_EQ(grounded, 20);
        EXPECT_EQ(s.cc->collisionFlags() & CollisionFlags::Below, unsigned(CollisionFlags::Below));
        ASSERT_FALSE(s.probe->controllerHits.empty());
        const auto& h = s.probe->controllerHits.back();
        EXPECT_EQ(h.collider, ramp.getComponent<Collider>());
        EXPECT_NEAR(h.normal.y, std::cos(a), 2e-3f);
        EXPECT_NEAR(h.normal.z, -std::sin(a), 2e-3f);
        if (degrees > s.cc->slopeLimit()) EXPECT_LT(s.player->position().z, 3.0f - 0.05f);  // sliding down
        else EXPECT_NEAR(s.player->position().z, 3.0f, 1e-3f);
    }
    CapsuleScene s;
    s.box("Wall", {0, 5, 1.0f}, {20, 10, 1});  // a face at z = 0.5, no floor: falling past it
    s.spawn({0, 3, 0.02f});
    s.walker->velocity = {0, 0, 1};
    s.steps(5);
    EXPECT_FALSE(s.cc->isGrounded());
    EXPECT_EQ(s.cc->collisionFlags(), unsigned(CollisionFlags::Sides));
}

TEST(CharacterCapsule, StepsUpBelowTheStepOffsetOnly) {
    for (float height : {0.25f, 0.4f}) {
        SCOPED_TRACE(height);
        CapsuleScene s;
        s.ground();
        s.box("Step", {0, height * 0.5f, 5}, {10, height, 6});  // its edge at z = 2
        s.spawn({0, 0, 0});
        s.steps(5);
        s.walker->velocity = {0, 0, 4};
        s.steps(50);
        if (height < s.cc->stepOffset()) {
            EXPECT_NEAR(s.feet(), height + s.cc->skinWidth(), 0.02f);
            EXPECT_GT(s.player->position().z, 3.0f);
            EXPECT_TRUE(s.cc->isGrounded());
        } else {
            EXPECT_LT(s.feet(), 0.1f);
            EXPECT_LT(s.player->position().z, 1.6f);
        }
    }
}

// Straight up and down onto the flat of a level box's face the capsule meets the face itself, not
// somewhere within Bullet's millimetre: a walker stays the skin width above a floor, however the
// floor is turned and wherever on it the walker goes, and a jump stops the skin width under a
// ceiling. On a tilted box the answer is Bullet's, to its millimetre.
TEST(CharacterCapsule, MeetsALevelFaceExactlyAndAnyOtherWithinBulletsMillimetre) {
    struct Case {
        const char* name;
        float yaw, tilt;  // degrees of the floor slab
        Vec3 centre;      // of its top face
        Vec3 size;
        float tolerance;  // of the feet's gap to the skin width
    };
    // On the slope the round bottom stands a little higher too: (radius + skin) / cos - radius.
    for (const Case& c : {Case{"level, turned, far out", 30, 0, {70, 0.3f, -60}, {60, 1, 60}, 2e-6f},
                          Case{"tilted a little", 0, 2, {0, 0.3f, 0}, {40, 1, 40}, 1.5e-3f}}) {
        SCOPED_TRACE(c.name);
        CapsuleScene s;
        SceneObject& floor = s.box("Floor", {0, 0, 0}, c.size);
        floor.setRotation(math::euler(c.tilt, c.yaw, 0));
        floor.setPosition(c.centre + floor.rotation() * Vec3(0, -0.5f, 0));
        s.spawn(c.centre);
        s.steps(10);
        ASSERT_TRUE(s.cc->isGrounded());
        s.walker->velocity = {2.1f, 0, 1.3f};
        s.probe->controllerHits.clear();
        for (int i = 0; i < 60; ++i) {
            s.steps(1);
            ASSERT_TRUE(s.cc->isGrounded()) << "step " << i;
            float surface = c.centre.y + std::tan(c.tilt * math::kDeg2Rad) * -(s.player->position().z - c.centre.z);
            float gap = s.feet() - surface;
            EXPECT_NEAR(gap, s.cc->skinWidth(), c.tolerance) << "step " << i;
        }
        ASSERT_FALSE(s.probe->controllerHits.empty());
        if (c.tolerance < 1e-3f) {
            const ControllerColliderHit& h = s.probe->controllerHits.back();
            EXPECT_EQ(h.normal, Vec3(0, 1, 0));
            EXPECT_EQ(h.point.y, c.centre.y);
        }
    }
    // A jump into a level ceiling 0.5 m over the head stops the skin width under it.
    CapsuleScene s;
    s.ground();
    s.box("Ceiling", {3, 2.5f + 0.5f, -2}, {4, 1, 4});  // its bottom face at y = 2.5
    s.spawn({3, 0, -2});
    s.steps(5);
    unsigned flags = s.cc->move({0, 1, 0});
    EXPECT_EQ(flags & CollisionFlags::Above, unsigned(CollisionFlags::Above));
    EXPECT_NEAR(s.player->position().y + 1.0f, 2.5f - s.cc->skinWidth(), 2e-6f);
}

TEST(CharacterCapsule, WalkingOffALedgeFalls) {
    CapsuleScene s;
    s.box("Ledge", {0, -0.5f, 0}, {4, 1, 4});  // top at 0, edge at z = 2
    s.box("Below", {0, -3.5f, 0}, {40, 1, 40});  // 3 m lower
    s.spawn({0, 0, 0});
    s.steps(5);
    ASSERT_TRUE(s.cc->isGrounded());
    s.walker->velocity = {0, 0, 3};
    int steps = 0;
    while (s.player->position().z < 2.8f && steps < 100) {
        s.steps(1);
        ++steps;
    }
    s.steps(3);
    EXPECT_FALSE(s.cc->isGrounded());  // past the edge: no ground within the step offset
    EXPECT_LT(s.feet(), -0.1f);
    s.walker->velocity = {0, 0, 0};
    s.steps(60);
    EXPECT_TRUE(s.cc->isGrounded());
    EXPECT_NEAR(s.feet(), -3.0f + s.cc->skinWidth(), 0.02f);
}

TEST(CharacterCapsule, CrouchesAndStandsUpOnlyWhereThereIsRoom) {
    CapsuleScene s;
    s.ground();
    s.box("Roof", {0, 1.75f, 5}, {10, 0.5f, 4});  // underside at 1.5, from z = 3 to 7
    s.spawn({0, 0, 0});
    s.steps(5);
    // Crouch as the walker does: height and centre, one after the other.
    s.cc->setHeight(1);
    s.cc->setCentre({0, -0.5f, 0});
    s.steps(1);
    EXPECT_FLOAT_EQ(s.cc->height(), 1.0f);
    EXPECT_EQ(s.cc->centre(), Vec3(0, -0.5f, 0));
    EXPECT_NEAR(s.feet(), s.cc->skinWidth(), 0.01f);  // the feet stayed where they were
    // Crouched, walk under the roof and try to stand.
    s.walker->velocity = {0, 0, 3};
    s.steps(100);  // to z = 6, under the roof
    s.walker->velocity = {0, 0, 0};
    ASSERT_GT(s.player->position().z, 5.0f);
    EXPECT_FALSE(s.cc->resize(2, 0.5f, {0, 0, 0}));  // at once: refused, the head would be in the roof
    s.cc->setHeight(2);
    s.cc->setCentre({0, 0, 0});
    s.steps(3);
    EXPECT_FLOAT_EQ(s.cc->height(), 1.0f);  // the request waits
    EXPECT_TRUE(s.cc->resizePending());
    // Out from under the roof, it stands up by itself.
    s.walker->velocity = {0, 0, 3};
    s.steps(100);
    EXPECT_FLOAT_EQ(s.cc->height(), 2.0f);
    EXPECT_FALSE(s.cc->resizePending());
    EXPECT_NEAR(s.feet(), s.cc->skinWidth(), 0.02f);
}

TEST(CharacterCapsule, RidesAMovingKinematicPlatform) {
    CapsuleScene s;
    auto& lift = s.box("Lift", {0, -0.25f, 0}, {4, 0.5f, 4}, 1.0f);
    lift.getComponent<RigidBody>()->setKinematic(true);
    auto* mover = lift.addComponent<Mover>();
    s.spawn({0, 0, 0});
    s.steps(5);
    ASSERT_TRUE(s.cc->isGrounded());
    mover->velocity = {1, 2, 0};  // up and sideways
    s.steps(50);                  // one second
    EXPECT_NEAR(lift.position().y, -0.25f + 2.0f, 1e-3f);
    EXPECT_NEAR(s.feet(), lift.position().y + 0.25f + s.cc->skinWidth(), 0.05f);
    EXPECT_NEAR(s.player->position().x, 1.0f, 0.05f);
    EXPECT_TRUE(s.cc->isGrounded());
    EXPECT_LT(s.walker->airborneSteps, 2);
    // Going down it stays on as well.
    mover->velocity = {0, -2, 0};
    s.walker->airborneSteps = 0;
    s.steps(25);
    EXPECT_NEAR(s.feet(), lift.position().y + 0.25f + s.cc->skinWidth(), 0.05f);
    EXPECT_LT(s.walker->airborneSteps, 2);
}

TEST(CharacterCapsule, TriggersSenseItAndCeilingsStopAJump) {
    CapsuleScene s;
    s.ground();
    auto& zone = s.trigger("Zone", {0, 1, 4}, {4, 2, 2});
    auto* zoneProbe = zone.addComponent<PhysicsProbe>();
    s.box("Ceiling", {0, 3.0f, 0}, {4, 0.2f, 4});  // underside at 2.9
    s.spawn({0, 0, 0});
    s.steps(5);
    unsigned flags = s.cc->move({0, 2.0f, 0});  // a jump straight into the ceiling
    EXPECT_TRUE(flags & CollisionFlags::Above);
    EXPECT_NEAR(s.player->position().y + 1.0f, 2.9f - s.cc->skinWidth(), 0.02f);
    s.steps(30);
    s.walker->velocity = {0, 0, 4};
    s.steps(60);
    ASSERT_FALSE(zoneProbe->events.empty());
    EXPECT_EQ(zoneProbe->folded().front(), "trigger enter Player");
    EXPECT_EQ(s.probe->folded().front(), "trigger enter Zone");
}

TEST(CharacterCapsule, StopsInACornerAndStandsOnAMeshFloor) {
    CapsuleScene s;
    // Level geometry as a triangle mesh: a 20 x 20 floor at y = 0, wound one way on one half and
    // the other way on the other, since both sides of a triangle are solid.
    auto& floor = s.world.createObject("Floor");
    floor.addComponent<MeshCollider>()->setMesh({{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}}, {0, 1, 2, 0, 3, 2});
    s.box("WallZ", {0, 1.5f, 3.5f}, {20, 3, 1});   // face at z = 3
    s.box("WallX", {3.5f, 1.5f, 0}, {1, 3, 20});   // face at x = 3
    s.spawn({0, 0.3f, 0});
    s.steps(30);
    ASSERT_TRUE(s.cc->isGrounded());
    EXPECT_NEAR(s.feet(), s.cc->skinWidth(), 0.01f);
    s.walker->velocity = {4, 0, 4};
    float maxX = -10, maxZ = -10;
    for (int i = 0; i < 80; ++i) {
        s.steps(1);
        maxX = std::max(maxX, s.player->position().x);
        maxZ = std::max(maxZ, s.player->position().z);
    }
    EXPECT_LE(maxX, 2.5f + 1e-3f);
    EXPECT_LE(maxZ, 2.5f + 1e-3f);
    EXPECT_GT(s.player->position().x, 2.4f);
    EXPECT_GT(s.player->position().z, 2.4f);
    EXPECT_TRUE(s.cc->isGrounded());
    EXPECT_NEAR(s.feet(), s.cc->skinWidth(), 0.01f);
}

// A move leaves out Bullet's sweeps and contact tests only where nothing lies near its path, so it
// must come out exactly as one that asks Bullet every time: the same place to the bit, the same
// flags and the same hits. Two identical rooms of clutter (boxes turned and tilted, low steps,
// balls, lying capsules, a mesh patch, a falling crate, a trigger), three capsules making seeded
// walks, jumps and falls through each, one room with the shortcuts and one without.
TEST(CharacterCapsule, ClearPathShortcutsChangeNothing) {
    struct Room {
        CapsuleScene s;
        std::vector<SceneObject*> walkers;
        explicit Room(bool shortcuts) {
            s.physics.setCapsuleShortcuts(shortcuts);
            s.ground();
            Random r(17);
            for (int i = 0; i < 40; ++i) {
                Vec3 p{r.range(-6.0f, 6.0f), 0, r.range(-6.0f, 6.0f)};
                switch (i % 5) {
                    case 0: {  // a low step or a crate
                        Vec3 size{r.range(0.3f, 2.0f), r.range(0.05f, 0.6f), r.range(0.3f, 2.0f)};
                        auto& b = s.box("Crate", p + Vec3(0, size.y * 0.5f, 0), size);
                        b.setRotation(math::euler(0, r.range(0.0f, 90.0f), 0));
                        break;
                    }
                    case 1: {  // a tilted slab: a slope, walkable or not
                        auto& b = s.box("Slab", p + Vec3(0, 0.2f, 0), {2, 0.3f, 2});
                        b.setRotation(math::euler(r.range(-50.0f, 50.0f), r.range(0.0f, 90.0f), r.range(-20.0f, 20.0f)));
                        break;
                    }
                    case 2: s.sphere("Ball", p + Vec3(0, r.range(0.0f, 1.5f), 0), r.range(0.2f, 0.8f)); break;
                    case 3: s.capsule("Log", p + Vec3(0, 0.3f, 0), 0.3f, r.range(1.0f, 3.0f), r.range(0, 3)); break;
                    default: s.box("Pillar", p + Vec3(0, 1.5f, 0), {0.4f, 3, 0.4f}); break;
                }
            }
            auto& patch = s.world.createObject("Patch");
            patch.setPosition({3, 0.15f, -3});
            patch.addComponent<MeshCollider>()->setMesh({{-1, 0, -1}, {1, 0.3f, -1}, {1, 0, 1}, {-1, 0.2f, 1}}, {0, 1, 2, 0, 3, 2});
            s.box("Crate falling", {-2, 3, 2}, {0.8f, 0.8f, 0.8f}, 5.0f);
            s.trigger("Zone", {0, 1, 0}, {3, 2, 3});
            for (int i = 0; i < 3; ++i) {
                auto& o = s.world.createObject("Walker" + std::to_string(i));
                o.setPosition({r.range(-5.0f, 5.0f), 3.0f, r.range(-5.0f, 5.0f)});
                o.addComponent<CharacterCapsule>()->setRadius(i == 2 ? 0.3f : 0.5f);
                o.addComponent<PhysicsProbe>();
                walkers.push_back(&o);
            }
            s.steps(2);
        }
    };
    Room with(true), without(false);
    auto bits = [](Vec3 v) {
        std::uint32_t u[3];
        std::memcpy(u, &v, sizeof u);
        return std::vector<std::uint32_t>(u, u + 3);
    };
    Random r(99);
    for (int frame = 0; frame < 400; ++frame) {
        for (std::size_t i = 0; i < with.walkers.size(); ++i) {
            Vec3 at = with.walkers[i]->position();
            float heading = r.range(0.0f, 360.0f);
            Vec3 dir = math::euler(0, heading, 0) * Vec3(0, 0, 1);
            if (math::length(Vec3(at.x, 0, at.z)) > 6.0f) dir = math::normalized(Vec3(-at.x, 0, -at.z));
            float roll = r.value();
            float up = roll < 0.05f ? 0.15f : roll < 0.1f ? -0.3f : -0.09f;  // a jump, a fall, the walk's pull down
            Vec3 motion = dir * r.range(0.0f, 0.2f) + Vec3(0, up, 0);
            auto* a = with.walkers[i]->getComponent<CharacterCapsule>();
            auto* b = without.walkers[i]->getComponent<CharacterCapsule>();
            auto* pa = with.walkers[i]->getComponent<PhysicsProbe>();
            auto* pb = without.walkers[i]->getComponent<PhysicsProbe>();
            pa->controllerHits.clear();
            pb->controllerHits.clear();
            ASSERT_EQ(a->move(motion), b->move(motion)) << "frame " << frame << ", walker " << i;
            ASSERT_EQ(bits(with.walkers[i]->position()), bits(without.walkers[i]->position())) << "frame " << frame << ", walker " << i;
            ASSERT_EQ(pa->controllerHits.size(), pb->controllerHits.size()) << "frame " << frame << ", walker " << i;
            for (std::size_t k = 0; k < pa->controllerHits.size(); ++k) {
                const auto& ha = pa->controllerHits[k];
                const auto& hb = pb->controllerHits[k];
                EXPECT_EQ(ha.object->name(), hb.object->name());
                EXPECT_EQ(bits(ha.point), bits(hb.point));
                EXPECT_EQ(bits(ha.normal), bits(hb.normal));
            }
        }
        with.s.steps(1);
        without.s.steps(1);
    }
}
