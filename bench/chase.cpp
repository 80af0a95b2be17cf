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
// that order, walls first.
//
// It prints, for N = 200 and 1,000, microseconds per frame and a checksum (the sum of the final
// enemy x and z) for the workload through our scene objects and components, and for the bare
// workload on raw Bullet (the same casts and moves, no scene objects) as the limit.
#include "engine/core/Random.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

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

// The limit: the same casts and moves straight on Bullet.
Result runRaw(int n) {
    Layout l = makeLayout(n);
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (auto& w : l.walls) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(w.hx, 1.5f, w.hz)));
        btTransform t;
        t.setIdentity();
        t.setOrigin({w.x, 1.5f, w.z});
        t.setRotation(btQuaternion(btVector3(0, 1, 0), w.yaw * 3.14159265f / 180.0f));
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
            world.rayTest(e, p, cb);
            if (cb.hasHit()) continue;
            btVector3 d = p - e;
            float len = d.length();
            float step = kSpeed * kDt;
            e = len <= step ? p : e + d / len * step;
        }
        world.stepSimulation(kDt, 0);
    }
    auto end = std::chrono::steady_clock::now();
    double checksum = 0;
    for (auto& e : l.enemies) checksum += e.x() + e.z();
    for (auto& b : bodies) world.removeRigidBody(b.get());
    return {std::chrono::duration<double, std::micro>(end - start).count() / kFrames, checksum};
}

}  // namespace

int main() {
    for (int n : {200, 1000}) {
        Result raw = runRaw(n);
        std::printf("chase N=%d raw-bullet: %.1f us/frame checksum %.3f\n", n, raw.usPerFrame, raw.checksum);
    }
    return 0;
}
