// The chase workload, a benchmark peers can run too.
//
//   100 static box walls from a seeded generator in a 100 x 100 m area; N enemies; a player
//   circling at radius 30 m, at physics frame f at (30 sin(0.01 f), 1, 30 cos(0.01 f)). Every
//   physics frame each enemy casts one line from itself to the player and, if no wall is in the
//   way, moves toward the player at 4 m/s. 600 frames at a fixed 60 Hz.
//
// Generator (our Random: splitmix64 seeded with 2026): wall i has centre
// (range(-50, 50), 1.5, range(-50, 50)), half extents (range(0.5, 4), 1.5, range(0.5, 4)) and yaw
// range(0, 180) degrees; enemy j starts at (range(-50, 50), 1, range(-50, 50)). Floats, drawn in
// that order, walls first. A wall's rotation is our Euler-angle quaternion of (0, yaw, 0) in both
// runs, so the scene's walls and the raw ones are bit for bit the same.
//
// It prints, for N = 200 and 1,000, microseconds per frame and a checksum (the sum of the final
// enemy x and z) for the workload through our scene objects and components (line casts answered
// by our static tree), the same with the tree turned off (every cast through Bullet), and the bare
// workload on raw Bullet (the same casts and moves, no scene objects), once with Bullet's default
// ray test and once with its GJK ray test (kF_UseGjkConvexCastRaytest), each with our speed
// against it.
//
// The scene on Bullet and the raw run on Bullet's default test agree to the last digit. Ours
// differs from both raw runs, because neither of Bullet's ray tests of a box is exact and one line
// answered otherwise sends an enemy another way. Along our run at N = 1,000 (600,000 lines), each
// line put to both of Bullet's tests and to an exact one in double precision (measured once):
//   - the default test (the sub-simplex cast) answers 922 lines otherwise: 785 that miss a wall
//     it takes for blocked, 376 of them passing it by less than a centimetre but 226 by more than
//     10 cm (up to 1.07 m), and 137 that start within 6 mm of a wall's face and go into it, which
//     it lets through;
//   - the GJK test answers 465 otherwise: 442 that cut a wall's corner by less than 1.2 cm, which
//     it lets through (it rounds the box's edges by the 4 cm collision margin), and 23 from
//     enemies standing inside a wall, which it takes for blocked at distance 0 (the default test
//     and ours take a line from inside a box as not blocked by it).
// Our tree answers every one of them as the exact test does.
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kWalls = 100;
constexpr int kFrames = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 4.0f;

struct Wall {
    float x, z, hx, hz, yaw;
};

struct Layout {
    std::vector<Wall> walls;
    std::vector<btVector3> enemies;
};

Layout makeLayout(int n) {
    rm::Random r(2026);
    Layout l;
    for (int i = 0; i < kWalls; ++i) {
        Wall w;
        w.x = r.range(-50.0f, 50.0f);
        w.z = r.range(-50.0f, 50.0f);
        w.hx = r.range(0.5f, 4.0f);
        w.hz = r.range(0.5f, 4.0f);
        w.yaw = r.range(0.0f, 180.0f);
        l.walls.push_back(w);
    }
    for (int j = 0; j < n; ++j) {
        float x = r.range(-50.0f, 50.0f);
        float z = r.range(-50.0f, 50.0f);
        l.enemies.emplace_back(x, 1.0f, z);
    }
    return l;
}

btVector3 playerAt(int f) {
    return {30.0f * std::sin(0.01f * static_cast<float>(f)), 1.0f, 30.0f * std::cos(0.01f * static_cast<float>(f))};
}

struct Result {
    double usPerFrame;
    double checksum;
};

btQuaternion wallRotation(const Wall& w) { return rm::bt::toBt(glm::normalize(rm::math::euler(0.0f, w.yaw, 0.0f))); }

// One enemy's step toward the player, the same arithmetic in both runs.
rm::Vec3 stepToward(rm::Vec3 me, rm::Vec3 p, float dt) {
    rm::Vec3 d = p - me;
    float len = rm::math::length(d);
    float step = kSpeed * dt;
    return len <= step ? p : me + d / len * step;
}

// The limit: the same casts and moves straight on Bullet, with its default ray test or its GJK one.
Result runRaw(int n, bool gjk) {
    Layout l = makeLayout(n);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    // As our physics world runs Bullet: the boxes of static objects are not recomputed every step
    // (recomputed, they grow by Bullet's contact threshold and a few of the 600,000 lines at
    // N = 1,000 come out otherwise: the checksum would differ from the scene's on Bullet).
    world.setForceUpdateAllAabbs(false);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (auto& w : l.walls) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(w.hx, 1.5f, w.hz)));
        btTransform t;
        t.setIdentity();
        t.setOrigin({w.x, 1.5f, w.z});
        t.setRotation(wallRotation(w));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
        info.m_startWorldTransform = t;
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        btVector3 p = playerAt(f);
        for (auto& e : l.enemies) {
            btCollisionWorld::ClosestRayResultCallback cb(e, p);
            if (gjk) cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
            world.rayTest(e, p, cb);
            if (cb.hasHit()) continue;
            e = rm::bt::toBt(stepToward(rm::bt::fromBt(e), rm::bt::fromBt(p), kDt));
        }
        world.stepSimulation(kDt, 0);
    }
    auto end = std::chrono::steady_clock::now();
    double checksum = 0;
    for (auto& e : l.enemies) checksum += e.x() + e.z();
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return {std::chrono::duration<double, std::micro>(end - start).count() / kFrames, checksum};
}

// The same workload as the game runs it: scene objects, one component each, called from the
// frame's physics step, casting through our physics layer.
class ChaseTarget : public rm::Component {
    RM_COMPONENT_CLASS(ChaseTarget)
public:
    int step = 0;
    void fixedUpdate() override {
        btVector3 p = playerAt(step++);
        object().setPosition({p.x(), p.y(), p.z()});
    }
};

class Chaser : public rm::Component {
    RM_COMPONENT_CLASS(Chaser)
public:
    rm::ObjectRef target;
    void fixedUpdate() override {
        rm::Vec3 me = object().position();
        rm::Vec3 p = target->position();
        if (physics_->lineCast(me, p)) return;
        object().setPosition(stepToward(me, p, time().deltaTime));
    }
    rm::PhysicsWorld* physics_ = nullptr;
};

}  // namespace

RM_DESCRIBE(ChaseTarget, "ChaseTarget") {}
RM_DESCRIBE(Chaser, "Chaser") { c.field("target", &Chaser::target); }

namespace {

Result runScene(int n, bool tree) {
    Layout l = makeLayout(n);
    rm::World world(rm::WorldOptions{1, kDt, kDt});
    auto& physics = world.system<rm::PhysicsWorld>();
    physics.setStaticTree(tree);
    for (auto& w : l.walls) {
        auto& o = world.createObject("Wall");
        o.setPosition({w.x, 1.5f, w.z});
        o.setEulerAngles({0, w.yaw, 0});
        o.addComponent<rm::BoxCollider>()->setSize({2 * w.hx, 3.0f, 2 * w.hz});
    }
    auto& player = world.createObject("Player");
    player.addComponent<ChaseTarget>();
    std::vector<rm::SceneObject*> enemies;
    for (auto& e : l.enemies) {
        auto& o = world.createObject("Enemy");
        o.setPosition({e.x(), e.y(), e.z()});
        auto* c = o.addComponent<Chaser>();
        c->target = rm::ObjectRef(player);
        c->physics_ = &physics;
        enemies.push_back(&o);
    }
    auto start = std::chrono::steady_clock::now();
    world.run(kFrames);
    auto end = std::chrono::steady_clock::now();
    double checksum = 0;
    for (auto* e : enemies) checksum += e->position().x + e->position().z;
    return {std::chrono::duration<double, std::micro>(end - start).count() / kFrames, checksum};
}

}  // namespace

int main() {
    rm::log().setStdout(false);
    for (int n : {200, 1000}) {
        Result raw = runRaw(n, false);
        Result gjk = runRaw(n, true);
        Result ours = runScene(n, true);
        Result bullet = runScene(n, false);
        std::printf("chase N=%d: scene %.1f us/frame (checksum %.3f), scene on Bullet %.1f (checksum %.3f), "
                    "raw Bullet default ray test %.1f us/frame (checksum %.3f, %.1fx ours), "
                    "raw Bullet GJK ray test %.1f us/frame (checksum %.3f, %.1fx ours)\n",
                    n, ours.usPerFrame, ours.checksum, bullet.usPerFrame, bullet.checksum, raw.usPerFrame, raw.checksum,
                    raw.usPerFrame / ours.usPerFrame, gjk.usPerFrame, gjk.checksum, gjk.usPerFrame / ours.usPerFrame);
    }
    return 0;
}
