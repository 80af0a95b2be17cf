// Our physics layer against raw Bullet, each pair measured in the same run on the same data:
//
//   Rays        1,000 static boxes (seeded layout in a 100 x 10 x 100 m volume); 1,000 rays of 50 m
//               per round, from seeded points in seeded directions. "raw" calls rayTest on the same
//               btDiscreteDynamicsWorld with Bullet's ClosestRayResultCallback; "ours" calls
//               PhysicsWorld::rayCast and fills a RaycastHit (handles to collider, body, object).
//               The masked pair skips layer 2 (of 0..3) with Bullet's own filter bits and with our
//               LayerMask. Counters: ns per ray each way and ours / raw.
//   Overlaps    sphere overlaps of radius 2 at seeded points in that world: ours (broadphase box
//               test, then exact per shape), against Bullet's contactTest with a sphere object
//               (which needs its points filtered by distance to give the same answer).
//   CapsuleMove one CharacterCapsule walking a cluttered 20 x 20 m room (four walls, 120 seeded
//               crates and pillars), turning every half second; us per move().
//   CapsuleMoveOpen  one CharacterCapsule walking open ground (a 200 x 200 m slab, nothing else
//               near) as the walker does, 6 m/s with its pull of 4.5 m/s down, turning every half
//               second: each move() against one raw Bullet convexSweepTest of the same capsule
//               shape, from the same place, by the same motion, in a Bullet world holding the
//               same slab. The second case flies: the capsule crosses the air 4.5 m above the slab.
//               Counters: us per move and per sweep, and move / sweep.
//   Step        N dynamic boxes (100 or 1,000) dropped in a seeded pile onto a ground slab, the
//               first 200 steps of 0.02 s: PhysicsWorld::physicsStep (pose sync, the Bullet step,
//               pose write-back to the objects, the contact diff) against stepSimulation of a
//               raw Bullet world holding the same boxes with the same settings (friction 0.6,
//               angular damping of our default angular drag, motion clamping for fast bodies).
//               Counters: ms per step each way, the ratio, and the boxes' mean height after the run
//               in each (the same pile should settle alike). A one-collider body is its box shape
//               itself; "raw_compound" is the raw world with every box wrapped in a compound, what
//               a body of several colliders costs.
//
// Run: build/bench/bench_physics (add --benchmark_repetitions=3 for spread).
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

using namespace rm;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct BoxSpec {
    Vec3 pos, size;
    float yaw;
    int layer;
};

std::vector<BoxSpec> staticBoxes(int n) {
    Random r(7);
    std::vector<BoxSpec> out;
    for (int i = 0; i < n; ++i) {
        BoxSpec b;
        b.pos = {r.range(-50.0f, 50.0f), r.range(0.0f, 10.0f), r.range(-50.0f, 50.0f)};
        b.size = {r.range(0.5f, 3.0f), r.range(0.5f, 3.0f), r.range(0.5f, 3.0f)};
        b.yaw = r.range(0.0f, 90.0f);
        b.layer = i % 4;
        out.push_back(b);
    }
    return out;
}

struct Ray {
    Vec3 origin, dir;
};

std::vector<Ray> rays(int n) {
    Random r(11);
    std::vector<Ray> out;
    for (int i = 0; i < n; ++i) {
        Vec3 o{r.range(-50.0f, 50.0f), r.range(0.0f, 10.0f), r.range(-50.0f, 50.0f)};
        Vec3 d = math::normalized(Vec3{r.range(-1.0f, 1.0f), r.range(-0.3f, 0.3f), r.range(-1.0f, 1.0f)});
        if (d == Vec3(0.0f)) d = {1, 0, 0};
        out.push_back({o, d});
    }
    return out;
}

struct BoxWorld {
    World world{WorldOptions{1, 0.02f, 0.02f}};
    PhysicsWorld& physics = PhysicsWorld::of(world);
    explicit BoxWorld(int n) {
        for (const auto& b : staticBoxes(n)) {
            auto& o = world.createObject("Box");
            o.setLayer(b.layer);
            o.setPosition(b.pos);
            o.setRotation(math::euler(0, b.yaw, 0));
            o.addComponent<BoxCollider>()->setSize(b.size);
        }
        physics.syncTransforms();
        world.step();
    }
};

constexpr float kRayLength = 50.0f;

void rayRound(benchmark::State& state, bool masked) {
    BoxWorld w(1000);
    auto rs = rays(1000);
    btDiscreteDynamicsWorld& raw = w.physics.bullet();
    LayerMask mask = masked ? LayerMask{~(1u << 2)} : LayerMask::all();
    double rawTime = 0, ourTime = 0;
    std::size_t rawHits = 0, ourHits = 0, count = 0;
    bool rawFirst = true;
    for (auto _ : state) {
        auto runRaw = [&] {
            auto t0 = Clock::now();
            for (const auto& r : rs) {
                btVector3 from(r.origin.x, r.origin.y, r.origin.z);
                Vec3 e = r.origin + r.dir * kRayLength;
                btVector3 to(e.x, e.y, e.z);
                btCollisionWorld::ClosestRayResultCallback cb(from, to);
                cb.m_collisionFilterMask = static_cast<int>(mask.bits);
                raw.rayTest(from, to, cb);
                rawHits += cb.hasHit();
                benchmark::DoNotOptimize(cb.m_hitPointWorld);
            }
            rawTime += seconds(t0, Clock::now());
        };
        auto runOurs = [&] {
            auto t0 = Clock::now();
            for (const auto& r : rs) {
                RaycastHit hit;
                ourHits += w.physics.rayCast(r.origin, r.dir, hit, kRayLength, mask);
                benchmark::DoNotOptimize(hit.point);
            }
            ourTime += seconds(t0, Clock::now());
        };
        // Alternate which goes first so caches favour neither.
        if (rawFirst) runRaw(), runOurs();
        else runOurs(), runRaw();
        rawFirst = !rawFirst;
        count += rs.size();
    }
    state.counters["raw_ns"] = rawTime / static_cast<double>(count) * 1e9;
    state.counters["ours_ns"] = ourTime / static_cast<double>(count) * 1e9;
    state.counters["ratio"] = ourTime / rawTime;
    state.counters["hits_per_ray"] = static_cast<double>(ourHits) / static_cast<double>(count);
    if (rawHits != ourHits) state.SkipWithError("raw Bullet and our layer disagree on the hits");
}

void BM_Rays(benchmark::State& state) { rayRound(state, false); }

// Game code moves things between its casts (enemies, weapons, effects): each cast then first
// brings changed poses into the world. Here an object with no collider moves before every ray.
void BM_RaysBetweenMoves(benchmark::State& state) {
    BoxWorld w(1000);
    auto rs = rays(1000);
    auto& walker = w.world.createObject("Walker");
    double t = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const auto& r : rs) {
            walker.setPosition(r.origin);
            RaycastHit hit;
            benchmark::DoNotOptimize(w.physics.rayCast(r.origin, r.dir, hit, kRayLength));
        }
        t += seconds(t0, Clock::now());
        count += rs.size();
    }
    state.counters["ns_per_move_and_ray"] = t / static_cast<double>(count) * 1e9;
}
void BM_RaysMasked(benchmark::State& state) { rayRound(state, true); }

void BM_SphereOverlap(benchmark::State& state) {
    BoxWorld w(1000);
    auto rs = rays(1000);
    const float radius = 2.0f;
    btDiscreteDynamicsWorld& raw = w.physics.bullet();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    struct Count : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*> seen;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper* w1, int, int) override {
            if (cp.getDistance() <= 0.0f) {
                const btCollisionObject* o = w1->getCollisionObject();
                if (seen.empty() || seen.back() != o) seen.push_back(o);
            }
            return 0;
        }
    };
    std::vector<Collider*> found;
    double ourTime = 0, rawTime = 0;
    std::size_t ourFound = 0, rawFound = 0, count = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (const auto& r : rs) ourFound += w.physics.overlapSphere(r.origin, radius, found);
        auto t1 = Clock::now();
        for (const auto& r : rs) {
            probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(r.origin.x, r.origin.y, r.origin.z)));
            Count cb;
            raw.contactTest(&probe, cb);
            rawFound += cb.seen.size();
        }
        auto t2 = Clock::now();
        ourTime += seconds(t0, t1);
        rawTime += seconds(t1, t2);
        count += rs.size();
    }
    state.counters["ours_us"] = ourTime / static_cast<double>(count) * 1e6;
    state.counters["contactTest_us"] = rawTime / static_cast<double>(count) * 1e6;
    state.counters["found_per_query"] = static_cast<double>(ourFound) / static_cast<double>(count);
    state.counters["contactTest_found"] = static_cast<double>(rawFound) / static_cast<double>(count);
}

void BM_CapsuleMove(benchmark::State& state) {
    World world(WorldOptions{1, 0.02f, 0.02f});
    auto& physics = PhysicsWorld::of(world);
    auto box = [&](Vec3 p, Vec3 s, float yaw) {
        auto& o = world.createObject("Clutter");
        o.setPosition(p);
        o.setRotation(math::euler(0, yaw, 0));
        o.addComponent<BoxCollider>()->setSize(s);
    };
    box({0, -0.5f, 0}, {22, 1, 22}, 0);
    for (int i = 0; i < 4; ++i) {
        float a = static_cast<float>(i) * 90.0f;
        Vec3 d = math::euler(0, a, 0) * Vec3(0, 0, 10.5f);
        box(d + Vec3(0, 1.5f, 0), i % 2 ? Vec3(1, 3, 22) : Vec3(22, 3, 1), 0);
    }
    Random r(5);
    for (int i = 0; i < 120; ++i) {
        Vec3 p{r.range(-9.0f, 9.0f), 0, r.range(-9.0f, 9.0f)};
        if (math::length(p) < 1.5f) continue;  // leave the start clear
        bool pillar = i % 4 == 0;
        Vec3 s = pillar ? Vec3(0.4f, 3.0f, 0.4f) : Vec3(r.range(0.3f, 1.2f), r.range(0.1f, 0.6f), r.range(0.3f, 1.2f));
        p.y = s.y * 0.5f;
        box(p, s, r.range(0.0f, 90.0f));
    }
    auto& player = world.createObject("Player");
    player.setPosition({0, 1.05f, 0});
    auto* cc = player.addComponent<CharacterCapsule>();
    world.run(5);
    float heading = 0;
    std::uint64_t moves = 0, grounded = 0;
    double t = 0;
    for (auto _ : state) {
        if (moves % 25 == 0) heading += r.range(60.0f, 200.0f);
        Vec3 v = math::euler(0, heading, 0) * Vec3(0, 0, 6.0f);
        auto t0 = Clock::now();
        cc->move(Vec3(v.x, -4.5f, v.z) * 0.02f);
        t += seconds(t0, Clock::now());
        grounded += cc->isGrounded();
        ++moves;
        physics.physicsStep(0.02f);
    }
    state.counters["us_per_move"] = t / static_cast<double>(moves) * 1e6;
    state.counters["grounded"] = static_cast<double>(grounded) / static_cast<double>(moves);
}

void BM_CapsuleMoveOpen(benchmark::State& state) {
    const bool flying = state.range(0) != 0;
    World world(WorldOptions{1, 0.02f, 0.02f});
    auto& physics = PhysicsWorld::of(world);
    auto& ground = world.createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>()->setSize({200, 1, 200});
    auto& player = world.createObject("Player");
    player.setPosition({0, flying ? 6.0f : 1.05f, 0});
    auto* cc = player.addComponent<CharacterCapsule>();
    world.run(5);

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld raw(&dispatcher, &broadphase, &config);
    btBoxShape slabShape(btVector3(100, 0.5f, 100));
    btCollisionObject slab;
    slab.setCollisionShape(&slabShape);
    slab.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    raw.addCollisionObject(&slab);
    btCapsuleShape capsuleShape(cc->radius(), cc->height() - 2 * cc->radius());
    btCollisionObject capsule;
    capsule.setCollisionShape(&capsuleShape);
    raw.addCollisionObject(&capsule);
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        Sweep(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestConvexResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
        }
    };

    Random r(5);
    float heading = 0;
    std::uint64_t moves = 0, grounded = 0, rawHits = 0;
    double ours = 0, sweeps = 0;
    for (auto _ : state) {
        if (moves % 25 == 0) heading += r.range(60.0f, 200.0f);
        Vec3 v = math::euler(0, heading, 0) * Vec3(0, 0, 6.0f);
        Vec3 motion = Vec3(v.x, flying ? 0.0f : -4.5f, v.z) * 0.02f;
        // Back to the middle before the walk could reach the slab's edge.
        Vec3 at = player.position();
        if (math::length(Vec3(at.x, 0, at.z)) > 80.0f) player.setPosition({0, at.y, 0});
        // The raw sweep starts where the capsule is now, as it placed itself.
        Vec3 c = cc->worldCentre();
        btTransform from(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z));
        btTransform to(btQuaternion::getIdentity(), btVector3(c.x + motion.x, c.y + motion.y, c.z + motion.z));
        capsule.setWorldTransform(from);
        raw.updateSingleAabb(&capsule);
        auto t0 = Clock::now();
        Sweep cb(from.getOrigin(), to.getOrigin(), &capsule);
        raw.convexSweepTest(&capsuleShape, from, to, cb, 0.0f);
        auto t1 = Clock::now();
        cc->move(motion);
        auto t2 = Clock::now();
        sweeps += seconds(t0, t1);
        ours += seconds(t1, t2);
        rawHits += cb.hasHit();
        grounded += cc->isGrounded();
        ++moves;
        physics.physicsStep(0.02f);
    }
    double n = static_cast<double>(moves);
    state.counters["us_per_move"] = ours / n * 1e6;
    state.counters["us_per_sweep"] = sweeps / n * 1e6;
    state.counters["move/sweep"] = ours / sweeps;
    state.counters["grounded"] = static_cast<double>(grounded) / n;
    state.counters["sweep_hits"] = static_cast<double>(rawHits) / n;
}

struct Pile {
    std::vector<btTransform> poses;
    Vec3 half{0.4f, 0.3f, 0.5f};
    explicit Pile(int n) {
        Random r(3);
        int side = n >= 1000 ? 10 : 5;
        for (int i = 0; i < n; ++i) {
            int x = i % side, z = (i / side) % side, y = i / (side * side);
            Vec3 p{(static_cast<float>(x) - side * 0.5f) * 1.1f + r.range(-0.05f, 0.05f), 0.5f + static_cast<float>(y) * 0.7f,
                   (static_cast<float>(z) - side * 0.5f) * 1.1f + r.range(-0.05f, 0.05f)};
            Quat q = math::euler(r.range(0.0f, 10.0f), r.range(0.0f, 90.0f), 0);
            poses.emplace_back(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
        }
    }
};

// The same pile in a bare Bullet world.
struct RawPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape groundShape{btVector3(30, 0.5f, 30)};
    btBoxShape boxShape;
    std::vector<std::unique_ptr<btCompoundShape>> compounds;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    btRigidBody* ground;
    RawPile(const Pile& pile, bool compound) : boxShape(btVector3(pile.half.x, pile.half.y, pile.half.z)) {
        world.setGravity(btVector3(0, -9.81f, 0));
        btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &groundShape);
        gi.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
        bodies.push_back(std::make_unique<btRigidBody>(gi));
        ground = bodies.back().get();
        world.addRigidBody(ground);
        btVector3 inertia;
        boxShape.calculateLocalInertia(1, inertia);
        ground->setFriction(0.6f);
        // What our RigidBody and BoxCollider defaults mean in Bullet terms (friction 0.6, angular
        // drag 0.05, motion clamping for fast bodies), so both worlds run the same simulation.
        const float dt = 0.02f;
        const float angularDamping = 1.0f - std::pow(1.0f + 0.05f * dt, -1.0f / dt);
        const float smallest = std::min({pile.half.x, pile.half.y, pile.half.z});
        for (const auto& t : pile.poses) {
            btCollisionShape* shape = &boxShape;
            if (compound) {
                compounds.push_back(std::make_unique<btCompoundShape>());
                compounds.back()->addChildShape(btTransform::getIdentity(), &boxShape);
                shape = compounds.back().get();
            }
            btRigidBody::btRigidBodyConstructionInfo bi(1, nullptr, shape, inertia);
            bi.m_startWorldTransform = t;
            bodies.push_back(std::make_unique<btRigidBody>(bi));
            btRigidBody* b = bodies.back().get();
            b->setFriction(0.6f);
            b->setDamping(0, angularDamping);
            b->setCcdMotionThreshold(smallest);
            b->setCcdSweptSphereRadius(smallest * 0.9f);
            world.addRigidBody(b);
        }
    }
    float heightSum() const {
        float h = 0;
        for (std::size_t i = 1; i < bodies.size(); ++i) h += bodies[i]->getWorldTransform().getOrigin().y();
        return h;
    }
    ~RawPile() {
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
};

struct OurPile {
    World world{WorldOptions{1, 0.02f, 0.02f}};
    PhysicsWorld& physics = PhysicsWorld::of(world);
    explicit OurPile(const Pile& pile) {
        auto& g = world.createObject("Ground");
        g.setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>()->setSize({60, 1, 60});
        for (const auto& t : pile.poses) {
            auto& o = world.createObject("Box");
            const btVector3& p = t.getOrigin();
            btQuaternion q = t.getRotation();
            o.setPositionAndRotation({p.x(), p.y(), p.z()}, Quat(q.w(), q.x(), q.y(), q.z()));
            o.addComponent<BoxCollider>()->setSize(pile.half * 2.0f);
            o.addComponent<RigidBody>();
        }
        physics.syncTransforms();
    }
};

void BM_Step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    constexpr int kSteps = 200;
    Pile pile(n);
    double ours = 0, raw = 0, compound = 0;
    float ourHeight = 0, rawHeight = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto rawWorld = std::make_unique<RawPile>(pile, false);
        auto compoundWorld = std::make_unique<RawPile>(pile, true);
        auto ourWorld = std::make_unique<OurPile>(pile);
        state.ResumeTiming();
        auto t0 = Clock::now();
        for (int i = 0; i < kSteps; ++i) ourWorld->physics.physicsStep(0.02f);
        auto t1 = Clock::now();
        for (int i = 0; i < kSteps; ++i) rawWorld->world.stepSimulation(0.02f, 0, 0.02f);
        auto t2 = Clock::now();
        for (int i = 0; i < kSteps; ++i) compoundWorld->world.stepSimulation(0.02f, 0, 0.02f);
        auto t3 = Clock::now();
        ours += seconds(t0, t1);
        raw += seconds(t1, t2);
        compound += seconds(t2, t3);
        rawHeight = rawWorld->heightSum();
        ourHeight = 0;
        for (auto* o : ourWorld->world.roots())
            if (o->name() == "Box") ourHeight += o->position().y;
        state.PauseTiming();
        ourWorld.reset();
        rawWorld.reset();
        compoundWorld.reset();
        state.ResumeTiming();
    }
    double steps = static_cast<double>(state.iterations()) * kSteps;
    state.counters["ours_ms"] = ours / steps * 1e3;
    state.counters["raw_ms"] = raw / steps * 1e3;
    state.counters["raw_compound_ms"] = compound / steps * 1e3;
    state.counters["ratio"] = ours / raw;
    state.counters["ratio_to_compound"] = ours / compound;
    // Mean height of the boxes after the run in each world: the same pile should settle alike.
    state.counters["ours_mean_y"] = ourHeight / static_cast<float>(n);
    state.counters["raw_mean_y"] = rawHeight / static_cast<float>(n);
}

}  // namespace

BENCHMARK(BM_Rays)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysMasked)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysBetweenMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SphereOverlap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapsuleMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CapsuleMoveOpen)->ArgName("flying")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
