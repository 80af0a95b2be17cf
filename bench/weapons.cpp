// One frame of a firefight: 100 firearms in automatic fire, each at its own enemy of a field of 100,
// driven by one "CheckFireSemi" post a frame as the fire button sends it. Every shot hits an enemy,
// so each frame carries 100 first rays with their damage and hit-marker routines, and the 100
// shots of the frame before resuming after the enemy pause (blood, second ray, one-shot sound,
// recoil). Reported: microseconds per shot, and the share of the frame that the rays alone take,
// both measured in this one run (the rays are replayed against the same world after each frame).
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/NotificationHub.h"
#include "game/enemies/ScoreManager.h"
#include "game/enemies/ZombieDamage.h"
#include "game/weapons/WeaponScriptNEW.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

using namespace rm;

namespace {

// Blood that lasts as long as a real effect would, so the scene stays the same size frame after
// frame.
class BenchShortLived : public Component {
    RM_COMPONENT_CLASS(BenchShortLived)
public:
    void awake() override {
        if (!object().isTemplate()) world().destroy(object(), 0.1f);
    }
};

class BenchFireButton : public Component {
    RM_COMPONENT_CLASS(BenchFireButton)
public:
    void update() override { NotificationHub::DefaultCenter(world()).PostNotification(this, "CheckFireSemi"); }
};

constexpr int kSide = 10;  // 10 x 10 firearms and enemies

struct Firefight {
    AudioClip fireSound{"fire", 0.1f};
    World world;
    std::vector<WeaponScriptNEW*> guns;
    std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction of each firearm's line of fire

    Firefight() {
        world.createObject("Player").setTag("Player");
        auto& sm = world.createObject("ScoreManager");
        sm.addComponent<ScoreManager>();
        auto& blood = world.createTemplateObject("Blood");
        blood.addComponent<BenchShortLived>();
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                Vec3 at(2.0f * static_cast<float>(i) - 9.0f, 2.0f * static_cast<float>(j) + 1.0f, 0.0f);
                auto& enemy = world.createObject("Enemy");
                enemy.setTag("Enemy");
                enemy.setPosition(at + Vec3(0, 0, 10));
                enemy.addComponent<BoxCollider>()->setSize({1.8f, 1.8f, 1.8f});
                enemy.addComponent<ZombieDamage>()->hitPoints = 1e12f;  // the field never thins out
                auto& holder = world.createObject("WeaponHolder");
                holder.setPosition(at);
                auto* gun = world.createObject("Rifle", &holder).addComponent<WeaponScriptNEW>();
                gun->firstMode = gun->secondMode = WeaponScriptNEW::fireMode::auto_;
                gun->fireRateFirstMode = 0.0f;  // a shot every frame
                gun->bulletsPerMag = 1 << 30;
                gun->layerMask = LayerMask::all();
                gun->Blood = ObjectRef(blood);
                gun->soundFire = &fireSound;
                guns.push_back(gun);
                rays.emplace_back(at, Vec3(0, 0, 1));
            }
        world.createObject("FireButton").addComponent<BenchFireButton>();
        world.step();
        for (auto* g : guns) g->object().sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
        world.runSeconds(2.0);  // drawn, and the fire settled into its steady state
    }
    int shotsSoFar() const {
        long long n = 0;
        for (auto* g : guns) n += (1 << 30) - g->bulletsLeft;
        return static_cast<int>(n);
    }
};

}  // namespace

RM_DESCRIBE(BenchShortLived, "BenchShortLived") {}
RM_DESCRIBE(BenchFireButton, "BenchFireButton") {}

static void HundredFirearmsAtHundredEnemies(benchmark::State& state) {
    log().setStdout(false);
    Firefight f;
    auto& physics = PhysicsWorld::of(f.world);
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, raySeconds = 0;
    int shotsBefore = f.shotsSoFar();
    RaycastHit hit;
    for (auto _ : state) {
        auto t0 = Clock::now();
        f.world.step();
        auto t1 = Clock::now();
        frameSeconds += std::chrono::duration<double>(t1 - t0).count();
        state.PauseTiming();
        // The frame cast two rays per shot: the first one, and the second after the enemy pause.
        auto r0 = Clock::now();
        for (int pass = 0; pass < 2; ++pass)
            for (auto& [origin, direction] : f.rays) benchmark::DoNotOptimize(physics.rayCast(origin, direction, hit, 250.0f));
        raySeconds += std::chrono::duration<double>(Clock::now() - r0).count();
        state.ResumeTiming();
    }
    int shots = f.shotsSoFar() - shotsBefore;
    state.counters["shots_per_frame"] = static_cast<double>(shots) / static_cast<double>(state.iterations());
    state.counters["us_per_shot"] = frameSeconds * 1e6 / shots;
    state.counters["ray_share"] = raySeconds / frameSeconds;
}
BENCHMARK(HundredFirearmsAtHundredEnemies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
