// One frame of a firefight: 100 firearms in automatic fire, each at its own enemy of a field of 100,
// driven by one "CheckFireSemi" post a frame as the fire button sends it. Every shot hits an enemy,
// so each frame carries 100 first rays with their damage and hit-marker routines, and the 100
// shots of the frame before resuming after the enemy pause (blood, second ray, one-shot sound,
// recoil). Reported: microseconds per shot, and the share of the frame that the rays alone take,
// both measured in this one run (the rays are replayed against the same world after each frame).
//
// The same field with 100 shotguns pulling every frame: ten pellets a pull, each a shot with its
// own rays, damage and blood. Reported: microseconds per pull and per pellet, and a pellet's cost
// against a firearm shot's, from frames of the two fields taken in turn in the same run.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/services/NotificationHub.h"
#include "game/enemies/ScoreManager.h"
#include "game/enemies/ZombieDamage.h"
#include "game/weapons/ShotGunScriptNEW.h"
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

// How each kind of weapon is set to fire every frame, never run dry and hit what is ahead.
void arm(WeaponScriptNEW& gun) {
    gun.firstMode = gun.secondMode = WeaponScriptNEW::fireMode::auto_;
    gun.fireRateFirstMode = 0.0f;  // a shot every frame
    gun.bulletsPerMag = 1 << 30;
}
void arm(ShotGunScriptNEW& gun) {
    gun.fireRate = 0.0f;  // a pull every frame
    gun.bulletsPerMag = 1 << 30;
}

template <class Gun>
struct Firefight {
    AudioClip fireSound{"fire", 0.1f};
    World world;
    std::vector<Gun*> guns;
    std::vector<std::pair<Vec3, Vec3>> rays;  // origin, direction of each weapon's line of fire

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
                auto& gunObj = world.createObject("Gun", &holder);
                gunObj.addComponent<AudioSource>()->playOnAwake = false;
                auto* gun = gunObj.addComponent<Gun>();
                arm(*gun);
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
    // Shots for the firearm, pulls for the shotgun: one round each.
    long long roundsSoFar() const {
        long long n = 0;
        for (auto* g : guns) n += (1 << 30) - g->bulletsLeft;
        return n;
    }
};

double secondsOfFrame(World& world) {
    auto t0 = std::chrono::steady_clock::now();
    world.step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

RM_DESCRIBE(BenchShortLived, "BenchShortLived") {}
RM_DESCRIBE(BenchFireButton, "BenchFireButton") {}

static void HundredFirearmsAtHundredEnemies(benchmark::State& state) {
    log().setStdout(false);
    Firefight<WeaponScriptNEW> f;
    auto& physics = PhysicsWorld::of(f.world);
    using Clock = std::chrono::steady_clock;
    double frameSeconds = 0, raySeconds = 0;
    long long shotsBefore = f.roundsSoFar();
    RaycastHit hit;
    for (auto _ : state) {
        frameSeconds += secondsOfFrame(f.world);
        state.PauseTiming();
        // The frame cast two rays per shot: the first one, and the second after the enemy pause.
        auto r0 = Clock::now();
        for (int pass = 0; pass < 2; ++pass)
            for (auto& [origin, direction] : f.rays) benchmark::DoNotOptimize(physics.rayCast(origin, direction, hit, 250.0f));
        raySeconds += std::chrono::duration<double>(Clock::now() - r0).count();
        state.ResumeTiming();
    }
    auto shots = static_cast<double>(f.roundsSoFar() - shotsBefore);
    state.counters["shots_per_frame"] = shots / static_cast<double>(state.iterations());
    state.counters["us_per_shot"] = frameSeconds * 1e6 / shots;
    state.counters["ray_share"] = raySeconds / frameSeconds;
}
BENCHMARK(HundredFirearmsAtHundredEnemies)->Unit(benchmark::kMicrosecond);

// A frame of each field in turn, so both see the same machine at the same moment.
static void HundredShotgunsAtHundredEnemies(benchmark::State& state) {
    log().setStdout(false);
    Firefight<ShotGunScriptNEW> shotguns;
    Firefight<WeaponScriptNEW> firearms;
    double shotgunSeconds = 0, firearmSeconds = 0;
    long long pullsBefore = shotguns.roundsSoFar(), shotsBefore = firearms.roundsSoFar();
    for (auto _ : state) {
        shotgunSeconds += secondsOfFrame(shotguns.world);
        state.PauseTiming();
        firearmSeconds += secondsOfFrame(firearms.world);
        state.ResumeTiming();
    }
    auto pulls = static_cast<double>(shotguns.roundsSoFar() - pullsBefore);
    auto pellets = pulls * shotguns.guns.front()->pelletsPerShot;
    auto shots = static_cast<double>(firearms.roundsSoFar() - shotsBefore);
    double perPellet = shotgunSeconds * 1e6 / pellets, perShot = firearmSeconds * 1e6 / shots;
    state.counters["pulls_per_frame"] = pulls / static_cast<double>(state.iterations());
    state.counters["us_per_pull"] = shotgunSeconds * 1e6 / pulls;
    state.counters["us_per_pellet"] = perPellet;
    state.counters["us_per_firearm_shot"] = perShot;
    state.counters["pellet_vs_shot"] = perPellet / perShot;
}
BENCHMARK(HundredShotgunsAtHundredEnemies)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
