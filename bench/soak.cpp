// An hour of game time with a spawner that never runs out: does the world's memory stay flat?
//
// The level: a floor, a 3 x 3 grid of waypoints, the score manager, and the player (a capsule that
// never dies) standing in a spawner's trigger volume. The spawner (the game's EnemySpawner, with
// the shipped zombie template) sends one zombie a second from one of four points; the zombies hunt
// and strike the player. Each zombie is killed six seconds after it came (its dead body spawned,
// the score and the hit marker's sound as in a fight) and each dead body is taken away four
// seconds later, so the number of objects stays steady and whatever grows is kept by the engine.
// A radio plays a one-shot every tenth of a second, the rate at which footsteps, shots and impacts
// start sounds in a fight.
//
// Counters: resident memory (from /proc/self/statm) when the level has started, after the first
// game minute and at the end of the hour, in MB; the growth from start to end (about 1 MB, all of
// it in the first minute, while the object and component pools and the ring of sound starts
// fill: from the minute to the end it must be none); and how many zombies came, sounds started
// and objects are alive at the end.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/services/Waypoint.h"
#include "game/enemies/EnemySpawner.h"
#include "game/player/PlayerDamageNew.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerHour = 60 * 60 * 60;
constexpr double kZombieLife = 6.0, kBodyLife = 4.0;

double residentMB() {
    long pages = 0, resident = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Level {
    rm::World world{rm::WorldOptions{2026, kFrame, 0.02f}};
    rm::AudioClip tick{"tick", 0.05f};
    rm::AudioSource* radio = nullptr;
    std::unordered_map<std::uint64_t, double> seen;  // object id -> game time it was first seen
    std::uint64_t zombies = 0;

    Level() {
        rm::log().setStdout(false);
        auto r = rm::loadScene(world, std::string(RM_CONTENT_DIR) + "/templates/zombie.json");
        if (!r.ok) throw std::runtime_error(r.diagnostics.text());
        auto& ground = world.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.addComponent<rm::BoxCollider>()->setSize({80, 1, 80});
        std::vector<rm::Waypoint*> grid;
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) {
                auto& o = world.createObject("Waypoint");
                o.setPosition({(i - 1) * 10.0f, 0.82f, (k - 1) * 10.0f});
                grid.push_back(o.addComponent<rm::Waypoint>());
            }
        for (int i = 0; i < 9; ++i) {
            std::vector<rm::Ref<rm::Waypoint>> links;
            if (i % 3 < 2) links.emplace_back(grid[static_cast<std::size_t>(i + 1)]);
            if (i < 6) links.emplace_back(grid[static_cast<std::size_t>(i + 3)]);
            grid[static_cast<std::size_t>(i)]->changeConnections(std::move(links));
        }
        world.spawnTemplate("ScoreManager", {0, 0, 0}, rm::math::identity())->setName("ScoreManager");

        auto& player = world.createObject("Player");
        player.setTag("Player");
        player.setPosition({0, 1.02f, 0});
        player.addComponent<rm::CharacterCapsule>()->setRadius(0.4f);
        player.addComponent<PlayerDamageNew>()->hitPoints = 1e30f;  // takes every strike, never dies

        auto& spawner = world.createObject("Spawner");
        spawner.setPosition({0, 1, 0});
        auto* volume = spawner.addComponent<rm::BoxCollider>();
        volume->setSize({30, 4, 30});
        volume->setTrigger(true);
        auto* s = spawner.addComponent<EnemySpawner>();
        for (float x : {-8.0f, 8.0f})
            for (float z : {-8.0f, 8.0f}) {
                auto& point = world.createObject("SpawnPoint");
                point.setPosition({x, 0.82f, z});
                s->spawnPoints.emplace_back(&point);
            }
        s->enemyPrefabs.emplace_back(world.findTemplate("Zombie"));
        s->amountEnemies = 1 << 30;
        s->yieldTimeMin = 1;
        s->yieldTimeMax = 2;  // exclusive: one second between batches

        radio = world.createObject("Radio").addComponent<rm::AudioSource>();
        world.step();
    }

    void frame(int n) {
        world.step();
        if (n % 6 == 0) radio->playOneShot(&tick, 1.0f);
        if (n % 30 != 0) return;
        double now = world.time().time;
        std::vector<rm::SceneObject*> roots(world.roots().begin(), world.roots().end());
        for (rm::SceneObject* o : roots) {
            bool zombie = o->name() == "Zombie", body = o->name() == "ZombieDead";
            if (!zombie && !body) continue;
            auto [it, fresh] = seen.emplace(o->id(), now);
            if (fresh && zombie) ++zombies;
            double age = now - it->second;
            if (zombie && age > kZombieLife) {
                world.sendMessage(*o, rm::MessageName("ApplyDamage"), rm::MessageArg(1000.0f),
                                  rm::SendOptions::DontRequireReceiver);
            } else if (body && age > kBodyLife) {
                world.destroy(*o);
            }
            if (o->pendingDestroy()) seen.erase(o->id());
        }
    }
};

void BM_SoakHourOfRespawns(benchmark::State& state) {
    double start = 0, minute = 0, end = 0;
    std::uint64_t zombies = 0, sounds = 0, objects = 0;
    for (auto _ : state) {
        Level level;
        start = residentMB();
        for (int n = 1; n <= kFramesPerHour; ++n) {
            level.frame(n);
            if (n == 60 * 60) minute = residentMB();
        }
        end = residentMB();
        zombies = level.zombies;
        sounds = level.world.system<rm::AudioSystem>().startCount();
        objects = level.world.allObjects().size();
    }
    state.counters["rss_start_MB"] = start;
    state.counters["rss_minute_MB"] = minute;
    state.counters["rss_end_MB"] = end;
    state.counters["growth_MB"] = end - start;
    state.counters["zombies"] = static_cast<double>(zombies);
    state.counters["sounds"] = static_cast<double>(sounds);
    state.counters["objects_end"] = static_cast<double>(objects);
}

}  // namespace

BENCHMARK(BM_SoakHourOfRespawns)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
