// Trigger pairs of plain volumes are told whether they overlap by our own test: it must agree with
// Bullet's own contact test wherever Bullet is clear about it, and be exact at the boundary.
#include "PhysicsTestSupport.h"

#include "engine/core/Random.h"
#include "engine/physics/TriggerOverlap.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace rm;
using namespace rmtest;

namespace {

btTransform pose(btVector3 at, btVector3 eulerDeg = {0, 0, 0}) {
    btQuaternion q;
    q.setEulerZYX(btRadians(eulerDeg.z()), btRadians(eulerDeg.y()), btRadians(eulerDeg.x()));
    return btTransform(q, at);
}

// The deepest point of the contact a physics step's own collision detection finds between two
// shapes (+inf when it finds none): the same contact algorithms as the world's step uses.
btScalar bulletDistance(btCollisionShape& a, const btTransform& ta, btCollisionShape& b, const btTransform& tb) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    btCollisionObject oa, ob;
    oa.setCollisionShape(&a);
    oa.setWorldTransform(ta);
    ob.setCollisionShape(&b);
    ob.setWorldTransform(tb);
    world.addCollisionObject(&oa);
    world.addCollisionObject(&ob);
    world.performDiscreteCollisionDetection();
    btScalar d = SIMD_INFINITY;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) d = std::min(d, m->getContactPoint(j).getDistance());
    }
    world.removeCollisionObject(&oa);
    world.removeCollisionObject(&ob);
    return d;
}

}  // namespace

TEST(TriggerOverlap, BoundariesAreWhereBulletPutsThem) {
    // A 2 m box (margin 0.04 m), a ball of radius 0.5 and an upright capsule of radius 0.3 and
    // segment 1 m; each case a pose of the second shape just inside or just outside the first.
    btBoxShape box(btVector3(1, 1, 1));
    btSphereShape ball(0.5f);
    btCapsuleShape capsule(0.3f, 1.0f);
    btBoxShape crate(btVector3(0.5f, 0.5f, 0.5f));
    const btScalar m = box.getMargin();
    const btScalar diag = std::sqrt(btScalar(3));
    struct Case {
        const char* what;
        btCollisionShape* a;
        btTransform ta;
        btCollisionShape* b;
        btTransform tb;
        bool overlap;
    } cases[] = {
        {"ball 1 mm into a face", &box, pose({0, 0, 0}), &ball, pose({1.499f, 0, 0}), true},
        {"ball 1 mm off a face", &box, pose({0, 0, 0}), &ball, pose({1.501f, 0, 0}), false},
        // The corner is rounded by the margin: 2 cm into the sharp corner is still outside.
        {"ball 2 cm into the sharp corner", &box, pose({0, 0, 0}), &ball,
         pose(btVector3(1, 1, 1) + btVector3(1, 1, 1) / diag * (0.5f - 0.02f)), false},
        {"ball into the rounded corner", &box, pose({0, 0, 0}), &ball,
         pose(btVector3(1, 1, 1) * (1 - m) + btVector3(1, 1, 1) / diag * (0.5f + m - 0.001f)), true},
        {"capsule deep inside", &box, pose({0, 0, 0}), &capsule, pose({0.2f, 0.1f, 0}), true},
        // A turned box's edge, rounded too: a capsule 1 mm from the sharp edge does not touch.
        {"capsule 1 mm from a turned box's sharp edge", &box, pose({0, 0, 0}, {0, 45, 0}), &capsule,
         pose({std::sqrt(2.0f) + 0.299f, 0, 0}), false},
        {"capsule 1 mm into the rounded edge", &box, pose({0, 0, 0}, {0, 45, 0}), &capsule,
         pose({std::sqrt(2.0f) * (1 - m) + 0.3f + m - 0.001f, 0, 0}), true},
        {"capsule cap 1 mm onto the top", &box, pose({0, 0, 0}), &capsule, pose({0, 1.799f, 0}), true},
        {"capsule cap 1 mm over the top", &box, pose({0, 0, 0}), &capsule, pose({0, 1.801f, 0}), false},
        {"lying capsule across a capsule", &capsule, pose({0, 0, 0}), &capsule, pose({0, 0, 0.599f}, {0, 0, 90}), true},
        {"lying capsule past a capsule", &capsule, pose({0, 0, 0}), &capsule, pose({0, 0, 0.601f}, {0, 0, 90}), false},
        {"ball on a capsule's cap", &capsule, pose({0, 0, 0}), &ball, pose({0, 1.299f, 0}), true},
        {"ball over a capsule's cap", &capsule, pose({0, 0, 0}), &ball, pose({0, 1.301f, 0}), false},
        {"two balls touching", &ball, pose({0, 0, 0}), &ball, pose({0.999f, 0, 0}), true},
        {"two balls apart", &ball, pose({0, 0, 0}), &ball, pose({1.001f, 0, 0}), false},
        // Boxes meet sharp: a crate turned 45 degrees, its edge 1 mm from the face.
        {"crate edge 1 mm into a face", &box, pose({0, 0, 0}), &crate, pose({1 + 0.5f * std::sqrt(2.0f) - 0.001f, 0, 0}, {0, 45, 0}), true},
        {"crate edge 1 mm off a face", &box, pose({0, 0, 0}), &crate, pose({1 + 0.5f * std::sqrt(2.0f) + 0.001f, 0, 0}, {0, 45, 0}), false},
        {"crate corner to corner, apart", &box, pose({0, 0, 0}), &crate, pose({1.501f, 1.501f, 1.501f}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(triggerVolumesOverlap(*c.a, c.ta, *c.b, c.tb), c.overlap);
        EXPECT_EQ(triggerVolumesOverlap(*c.b, c.tb, *c.a, c.ta), c.overlap);  // either way round
        btScalar d = bulletDistance(*c.a, c.ta, *c.b, c.tb);
        EXPECT_EQ(d <= 0, c.overlap) << "Bullet's own distance " << d;
    }
}

TEST(TriggerOverlap, AgreesWithBulletOnRandomPoses) {
    // Boxes (some thin), balls and capsules along each axis, turned and placed at random round one
    // another: wherever Bullet's own contact is more than half a millimetre either side of
    // touching, the answers are the same.
    Random rng(11);
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(1.0f, 0.5f, 2.0f)));
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.05f, 1.0f, 1.0f)));
    shapes.push_back(std::make_unique<btSphereShape>(0.4f));
    shapes.push_back(std::make_unique<btCapsuleShape>(0.3f, 1.2f));
    shapes.push_back(std::make_unique<btCapsuleShapeX>(0.2f, 0.8f));
    shapes.push_back(std::make_unique<btCapsuleShapeZ>(0.5f, 0.1f));
    auto randomPose = [&] {
        return pose({rng.range(-1.5f, 1.5f), rng.range(-1.5f, 1.5f), rng.range(-1.5f, 1.5f)},
                    {rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f), rng.range(0.0f, 360.0f)});
    };
    int compared = 0, overlapping = 0;
    for (int i = 0; i < 2000; ++i) {
        btCollisionShape& a = *shapes[static_cast<std::size_t>(rng.range(0, 6))];
        btCollisionShape& b = *shapes[static_cast<std::size_t>(rng.range(0, 6))];
        btTransform ta = randomPose(), tb = randomPose();
        btScalar d = bulletDistance(a, ta, b, tb);
        if (std::fabs(d) < 5e-4f) continue;
        ++compared;
        overlapping += d <= 0;
        ASSERT_EQ(triggerVolumesOverlap(a, ta, b, tb), d <= 0)
            << "case " << i << ": shapes " << a.getShapeType() << " and " << b.getShapeType() << ", Bullet's distance " << d;
    }
    // Both answers were asked often.
    EXPECT_GT(compared, 1950);
    EXPECT_GT(overlapping, 300);
    EXPECT_LT(overlapping, compared - 300);
}

TEST(TriggerOverlap, CapsuleLeavingAZoneSidewaysExitsTheStepItIsOut) {
    // A capsule stands deep in a zone, then is carried out through a side in 4 cm steps: the exit
    // comes the first step its volume is clear of the zone's.
    PhysicsScene s;
    auto& zone = s.trigger("Zone", {0, 1.5f, 0}, {4, 3, 4});
    auto& walker = s.capsule("Walker", {0, 1.0f, 0}, 0.3f, 1.6f, 1, 1.0f);
    walker.getComponent<RigidBody>()->setKinematic(true);
    auto* probe = zone.addComponent<PhysicsProbe>();
    s.steps(20);
    ASSERT_EQ(probe->folded(), (std::vector<std::string>{"trigger enter Walker", "trigger stay Walker"}));
    int exitStep = -1;
    for (int i = 1; i <= 80 && exitStep < 0; ++i) {
        walker.setPosition({0.04f * i, 1.0f, 0});
        s.steps(1);
        if (probe->events.back() == "trigger exit Walker") exitStep = i;
    }
    // Out once x - 0.3 > 2: the first 4 cm step past 2.3 m.
    EXPECT_EQ(exitStep, 58);
}
