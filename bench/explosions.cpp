// What one explosion costs: the frame in which the shipped hand-grenade blast starts (two sphere
// overlaps, a distance to every box in the radius, three messages per collider, a dead body for
// each zombie it kills, an explosion force on every body) against the frame just before it, in the
// same world.
//
// The yard: a 60 x 60 m floor, 1,000 crates of 0.6 m on a 32 x 32 grid 1.25 m apart (at rest on
// the floor) and 100 zombies of the shipped template (their AI off) in the gaps, all within 20 m of
// the centre; the shipped "GrenadeExplosion" (radius 6 m) goes off at the centre. A new yard for
// every iteration, built and settled outside the timing.
//
// Counters: microseconds of the blast's first frame and of the plain frame before it, their
// ratio, and how many colliders and enemies the blast reached. Times are this thread's processor
// time, so a busy machine does not inflate them.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/enemies/AIzombie.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kGrid = 32, kCrates = 1000, kZombies = 100;
constexpr float kStep = 1.25f;

struct Yard {
    rm::World world{rm::WorldOptions{7, 0.02f, 0.02f}};  // one physics step a frame

    Yard() {
        for (const char* file : {"/templates/zombie.json", "/templates/explosives.json"}) {
            auto r = rm::loadScene(world, std::string(RM_CONTENT_DIR) + file);
            if (!r.ok) throw std::runtime_error(r.diagnostics.text());
        }
        auto& floor = world.createObject("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<rm::BoxCollider>()->setSize({60, 1, 60});
        const float half = (kGrid - 1) * kStep / 2;
        for (int i = 0; i < kCrates; ++i) {
            auto& c = world.createObject("Crate");
            c.setPosition({(i % kGrid) * kStep - half, 0.3f, (i / kGrid) * kStep - half});
            c.addComponent<rm::BoxCollider>()->setSize(rm::Vec3(0.6f));
            c.addComponent<rm::RigidBody>()->setMass(15);
        }
        // Zombies in the gaps of the middle of the grid, ten by ten, three cells apart.
        for (int j = 0; j < kZombies; ++j) {
            const float x = ((j % 10) * 3 + 1.5f) * kStep - half, z = ((j / 10) * 3 + 1.5f) * kStep - half;
            rm::SceneObject* z0 = world.spawnTemplate("Zombie", {x, 0.82f, z}, rm::math::identity());
            z0->getComponent<AIzombie>()->setEnabled(false);
        }
        for (int k = 0; k < 150; ++k) world.step();  // three seconds: everything settles and falls asleep
    }

    // This thread's processor time, in microseconds: the machine may be shared.
    static double cpuMicros() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    }
    static double timed(rm::World& w) {
        const double t0 = cpuMicros();
        w.step();
        return cpuMicros() - t0;
    }
};

void BM_Explosion(benchmark::State& state) {
    double blast = 0, plain = 0, reached = 0, enemies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto yard = std::make_unique<Yard>();
        const auto zombiesBefore = yard->world.findAllWithTag("Enemy").size();
        plain += Yard::timed(yard->world);
        yard->world.spawnTemplate("GrenadeExplosion", {0.3f, 0.5f, 0.3f}, rm::math::identity());
        reached += static_cast<double>(rm::PhysicsWorld::of(yard->world).overlapSphere({0.3f, 0.5f, 0.3f}, 6).size());
        state.ResumeTiming();
        blast += Yard::timed(yard->world);
        state.PauseTiming();
        enemies += static_cast<double>(zombiesBefore - yard->world.findAllWithTag("Enemy").size());
        yard.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["blast_frame_us"] = blast / n;
    state.counters["plain_frame_us"] = plain / n;
    state.counters["blast/plain"] = blast / plain;
    state.counters["colliders_hit"] = reached / n;
    state.counters["enemy_colliders_gone"] = enemies / n;
}

}  // namespace

BENCHMARK(BM_Explosion)->Iterations(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
