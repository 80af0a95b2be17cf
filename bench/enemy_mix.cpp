// What a mixed crowd of enemies costs a frame: zombies (capsule walkers with waypoint-free watch and
// chase), beasts (rigid bodies steered each physics step) and chasers (frame-driven movers on
// kinematic bodies), a third of each, from the shipped templates, on a 200 x 200 m floor around a
// player circling the centre at 30 m. The same number of zombies alone runs interleaved, frame by
// frame, so the counters compare the two in one run: microseconds per frame of each, and the ratio
// mix/zombies.
#include "engine/content/SceneLoader.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "game/player/PlayerDamageNew.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

rm::Vec3 playerAt(double t) {
    double a = t * 4.0 / 30.0;
    return {static_cast<float>(30 * std::sin(a)), 1.02f, static_cast<float>(30 * std::cos(a))};
}

struct Crowd {
    rm::World world{rm::WorldOptions{2026, kFrame, 0.02f}};
    rm::SceneObject* player = nullptr;

    Crowd(int n, bool mixed) {
        rm::log().setStdout(false);
        auto& ground = world.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<rm::BoxCollider>()->setSize({200, 1, 200});
        rm::Random r(2026);
        for (int i = 0; i < 100; ++i) {
            auto& o = world.createObject("Wall");
            o.setPosition({r.range(-95.0f, 95.0f), 1.5f, r.range(-95.0f, 95.0f)});
            o.setRotation(rm::math::euler(0, r.range(0.0f, 180.0f), 0));
            o.addComponent<rm::BoxCollider>()->setSize({r.range(1.0f, 8.0f), 3, r.range(1.0f, 8.0f)});
        }
        player = &world.createObject("Player");
        player->setTag("Player");
        player->setPosition(playerAt(0));
        player->addComponent<rm::CharacterCapsule>()->setRadius(0.4f);
        player->addComponent<PlayerDamageNew>()->hitPoints = 1e9f;
        for (const char* file : {"/templates/zombie.json", "/templates/beasts.json"}) {
            auto loaded = rm::loadScene(world, std::string(RM_CONTENT_DIR) + file);
            if (!loaded.ok) throw std::runtime_error(loaded.diagnostics.text());
        }
        static const char* const kinds[] = {"Zombie", "Beast", "Chaser"};
        for (int i = 0; i < n; ++i) {
            const char* kind = mixed ? kinds[i % 3] : "Zombie";
            float y = kind[0] == 'B' ? 0.5f : 0.85f;
            world.spawnTemplate(kind, {r.range(-95.0f, 95.0f), y, r.range(-95.0f, 95.0f)}, rm::math::euler(0, r.range(0.0f, 360.0f), 0));
        }
        world.step();
    }
    double frame() {
        auto t0 = Clock::now();
        player->setPosition(playerAt(world.time().time));
        world.step();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
};

void BM_EnemyMix(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Crowd mix(n, true), zombies(n, false);
    double mixUs = 0, zombieUs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        mixUs += mix.frame();
        zombieUs += zombies.frame();
        ++frames;
    }
    state.counters["mix_us_per_frame"] = mixUs / static_cast<double>(frames);
    state.counters["zombies_us_per_frame"] = zombieUs / static_cast<double>(frames);
    state.counters["mix_over_zombies"] = mixUs / zombieUs;
}

}  // namespace

BENCHMARK(BM_EnemyMix)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Iterations(600);

BENCHMARK_MAIN();
