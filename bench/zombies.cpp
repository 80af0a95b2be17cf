// What hunting zombies cost a frame, against the physics they lean on.
//
// The arena: a 200 x 200 m floor, 100 walls from a seeded generator, a 10 x 10 grid of waypoints
// 20 m apart linked to their neighbours, N zombies from the shipped template at seeded places,
// and a player circling the centre at 30 m (4 m/s). Each frame every zombie looks for the player
// with one line cast and walks on its capsule (one simple move): the ones that see the player
// chase and strike, the others patrol. The world runs at 60 frames and 50 physics steps a second.
//
// Three workloads run interleaved, frame by frame, in one benchmark run:
//   game  — world.step() of the arena: routines, AI, capsule moves, animation, the physics step;
//   layer — the same zombies with their AI switched off, and a loop making the same line casts
//           and simple moves through our physics layer (what the zombies ask of the physics, at
//           the price our layer charges);
//   raw   — N raw Bullet closest-hit ray tests and N raw capsule convex sweeps per frame in a
//           Bullet world of the same walls and capsules.
// Counters: microseconds per frame of each, and the ratios game/raw and game/layer. The goals are
// game/layer <= 1.5 (the game logic adds no more than half again to the physics it calls) and
// game/raw <= 1.3 at 100 and 1,000 zombies (the whole game frame, AI and all, near what the bare
// physics of the same moves costs). Run it pinned to one core: taskset -c 4 bench_zombies.
#include "engine/content/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/Waypoint.h"
#include "game/enemies/AIzombie.h"
#include "game/player/PlayerDamageNew.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWalls = 100;
constexpr int kGrid = 10;
constexpr float kGridStep = 20.0f;
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kZombieRadius = 0.4f, kZombieHeight = 1.6f, kZombieSpeed = 3.0f;

struct Wall {
    float x, z, hx, hz, yaw;
};

struct Layout {
    std::vector<Wall> walls;
    std::vector<rm::Vec3> zombies;  // capsule centres
};

Layout makeLayout(int n) {
    rm::Random r(2026);
    Layout l;
    for (int i = 0; i < kWalls; ++i) {
        Wall w;
        w.x = r.range(-95.0f, 95.0f);
        w.z = r.range(-95.0f, 95.0f);
        w.hx = r.range(0.5f, 4.0f);
        w.hz = r.range(0.5f, 4.0f);
        w.yaw = r.range(0.0f, 180.0f);
        l.walls.push_back(w);
    }
    for (int j = 0; j < n; ++j) {
        float x = r.range(-95.0f, 95.0f);
        float z = r.range(-95.0f, 95.0f);
        l.zombies.emplace_back(x, 0.82f, z);
    }
    return l;
}

rm::Vec3 playerAt(double t) {
    double a = t * 4.0 / 30.0;  // 4 m/s on a 30 m circle
    return {static_cast<float>(30 * std::sin(a)), 1.02f, static_cast<float>(30 * std::cos(a))};
}

// ---- the game and the layer: our world ------------------------------------------------------

struct Arena {
    rm::World world{rm::WorldOptions{2026, kFrame, 0.02f}};
    rm::SceneObject* player = nullptr;
    std::vector<rm::SceneObject*> zombies;

    Arena(const Layout& l, bool withAI) {
        rm::log().setStdout(false);
        auto& ground = world.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<rm::BoxCollider>()->setSize({200, 1, 200});
        for (const Wall& w : l.walls) {
            auto& o = world.createObject("Wall");
            o.setPosition({w.x, 1.5f, w.z});
            o.setRotation(rm::math::euler(0, w.yaw, 0));
            o.addComponent<rm::BoxCollider>()->setSize({w.hx * 2, 3, w.hz * 2});
        }
        std::vector<rm::Waypoint*> grid;
        for (int i = 0; i < kGrid; ++i)
            for (int k = 0; k < kGrid; ++k) {
                auto& o = world.createObject("Waypoint");
                o.setPosition({(i - 4.5f) * kGridStep, 0.82f, (k - 4.5f) * kGridStep});
                grid.push_back(o.addComponent<rm::Waypoint>());
            }
        for (int i = 0; i < kGrid; ++i)
            for (int k = 0; k < kGrid; ++k) {
                std::vector<rm::Ref<rm::Waypoint>> links;
                if (i + 1 < kGrid) links.emplace_back(grid[static_cast<std::size_t>((i + 1) * kGrid + k)]);
                if (k + 1 < kGrid) links.emplace_back(grid[static_cast<std::size_t>(i * kGrid + k + 1)]);
                grid[static_cast<std::size_t>(i * kGrid + k)]->changeConnections(std::move(links));
            }
        player = &world.createObject("Player");
        player->setTag("Player");
        player->setPosition(playerAt(0));
        player->addComponent<rm::CharacterCapsule>()->setRadius(0.4f);
        player->addComponent<PlayerDamageNew>()->hitPoints = 1e9f;  // takes every strike, never dies
        // Both arenas hold the same zombies (capsule, head collider, model); without AI their brains
        // are switched off before they start.
        auto r = rm::loadScene(world, std::string(RM_CONTENT_DIR) + "/templates/zombie.json");
        if (!r.ok) throw std::runtime_error(r.diagnostics.text());
        for (rm::Vec3 p : l.zombies) {
            rm::SceneObject* z = world.spawnTemplate("Zombie", p, rm::math::identity());
            if (!withAI) z->getComponent<AIzombie>()->setEnabled(false);
            zombies.push_back(z);
        }
        world.step();
    }

    void gameFrame() {
        player->setPosition(playerAt(world.time().time));
        world.step();
    }

    // What the zombies ask of the physics, without the AI: a line cast to the player and a simple
    // move towards it, each frame, and the world's own step.
    void layerFrame() {
        player->setPosition(playerAt(world.time().time));
        rm::PhysicsWorld& physics = rm::PhysicsWorld::of(world);
        rm::Vec3 target = player->position();
        for (rm::SceneObject* z : zombies) {
            rm::RaycastHit hit;
            bool seen = physics.lineCast(z->position(), target, hit) && hit.object.get() == player;
            rm::Vec3 d = target - z->position();
            d.y = 0;
            rm::Vec3 dir = seen ? rm::math::normalized(d) : z->forward();
            z->getComponent<rm::CharacterCapsule>()->simpleMove(dir * kZombieSpeed);
        }
        world.step();
    }
};

// ---- raw Bullet ------------------------------------------------------------------------------

struct RawArena {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btCapsuleShape zombieShape{kZombieRadius, kZombieHeight - 2 * kZombieRadius};
    std::vector<btCollisionObject*> zombies;
    btCollisionObject* player = nullptr;
    double time = 0;

    btCollisionObject* add(btCollisionShape* shape, const btTransform& t) {
        auto o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(shape);
        o->setWorldTransform(t);
        world.addCollisionObject(o.get());
        objects.push_back(std::move(o));
        return objects.back().get();
    }

    explicit RawArena(const Layout& l) {
        btTransform t;
        t.setIdentity();
        t.setOrigin({0, -0.5f, 0});
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(100, 0.5f, 100)));
        add(shapes.back().get(), t);
        for (const Wall& w : l.walls) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(w.hx, 1.5f, w.hz)));
            t.setIdentity();
            t.setOrigin({w.x, 1.5f, w.z});
            t.setRotation(btQuaternion(btVector3(0, 1, 0), w.yaw * 3.14159265f / 180.0f));
            add(shapes.back().get(), t);
        }
        for (rm::Vec3 p : l.zombies) {
            t.setIdentity();
            t.setOrigin({p.x, p.y, p.z});
            zombies.push_back(add(&zombieShape, t));
        }
        shapes.push_back(std::make_unique<btCapsuleShape>(0.4f, 1.2f));
        rm::Vec3 p = playerAt(0);
        t.setIdentity();
        t.setOrigin({p.x, p.y, p.z});
        player = add(shapes.back().get(), t);
    }

    // The ray test skips the caster's own capsule, as a ray starting inside a shape does in ours.
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        const btCollisionObject* self;
        Ray(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestRayResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && ClosestRayResultCallback::needsCollision(proxy);
        }
    };
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        Sweep(const btVector3& a, const btVector3& b, const btCollisionObject* s) : ClosestConvexResultCallback(a, b), self(s) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return proxy->m_clientObject != self && ClosestConvexResultCallback::needsCollision(proxy);
        }
    };

    void frame() {
        rm::Vec3 pp = playerAt(time);
        btVector3 target(pp.x, pp.y, pp.z);
        btTransform pt;
        pt.setIdentity();
        pt.setOrigin(target);
        player->setWorldTransform(pt);
        world.updateSingleAabb(player);
        for (btCollisionObject* z : zombies) {
            btVector3 from = z->getWorldTransform().getOrigin();
            Ray ray(from, target, z);
            world.rayTest(from, target, ray);
            btVector3 d = target - from;
            d.setY(0);
            btVector3 step = d.length() > 1e-4f ? d.normalized() * (kZombieSpeed * kFrame) : btVector3(0, 0, 0);
            btTransform a = z->getWorldTransform(), b = a;
            b.setOrigin(from + step);
            Sweep sweep(from, from + step, z);
            world.convexSweepTest(&zombieShape, a, b, sweep, 0.0f);
            b.setOrigin(from + step * sweep.m_closestHitFraction);
            z->setWorldTransform(b);
            world.updateSingleAabb(z);
        }
        time += kFrame;
    }
};

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_Zombies(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Layout layout = makeLayout(n);
    Arena game(layout, true);
    Arena layer(layout, false);
    RawArena raw(layout);
    for (int i = 0; i < 60; ++i) {  // a second to settle on the floor and pick their ways
        game.gameFrame();
        layer.layerFrame();
        raw.frame();
    }
    Clock::duration tGame{}, tLayer{}, tRaw{};
    for (auto _ : state) {
        auto a = Clock::now();
        game.gameFrame();
        auto b = Clock::now();
        layer.layerFrame();
        auto c = Clock::now();
        raw.frame();
        auto d = Clock::now();
        tGame += b - a;
        tLayer += c - b;
        tRaw += d - c;
    }
    double frames = static_cast<double>(state.iterations());
    double g = microseconds(tGame) / frames, l = microseconds(tLayer) / frames, r = microseconds(tRaw) / frames;
    state.counters["game_us"] = g;
    state.counters["layer_us"] = l;
    state.counters["raw_us"] = r;
    state.counters["game/raw"] = g / r;
    state.counters["game/layer"] = g / l;
    int chasing = 0;
    for (rm::SceneObject* z : game.zombies)
        if (z && rm::math::distance(z->position(), game.player->position()) < 30.0f) ++chasing;
    state.counters["near_player"] = chasing;
}

}  // namespace

BENCHMARK(BM_Zombies)->Arg(10)->Arg(100)->Arg(1000)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
