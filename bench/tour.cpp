// Two figures of the whole game, pinned to one core (run it under `taskset -c N`):
//
// BM_TourWallPerGameMinute — the README's main command: the demo pilot's tour of the game
// (content/scenes/tour.json, seed 6, a fresh data folder) run by the ravenmoor executable as a
// person runs it, process start and every scene load included. Counters: the game seconds the
// tour plays, wall seconds per game minute, and game seconds per wall second.
//
// BM_ArenaFrameThousandEnemies — the shipped arena's frame (content/scenes/arena.json: its player,
// touch HUD, score, spawner, pick-ups and world objects) with 1,000 more enemies in its yard, a
// third each of zombies, beasts and chasers from the shipped templates; the same arena without
// them steps interleaved, frame by frame, so the ratio of the two comes from one run. The player
// cannot die (a death would reload the level). Counters: microseconds per frame of each, and the
// ratio crowd/arena.
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/player/PlayerDamageNew.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Scratch {
    fs::path dir;
    Scratch() {
        std::string t = (fs::temp_directory_path() / "rm-bench-tour-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("cannot make a scratch folder");
        dir = t;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Runs the tour once; returns the game seconds from the runner's closing line (-1 on failure).
double runTour() {
    Scratch s;
    fs::path err = s.dir / "err.txt";
    std::vector<std::string> argv{RM_RAVENMOOR_EXE, "run", std::string(RM_CONTENT_DIR) + "/scenes/tour.json", "--seed", "6",
                                  "--seconds", "200", "--data-dir", (s.dir / "data").string()};
    fs::create_directories(s.dir / "data");
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, cargv[0], &fa, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    std::ifstream in(err);
    for (std::string line; std::getline(in, line);) {
        auto at = line.find(" game s");
        if (at == std::string::npos) continue;
        auto from = line.rfind(", ", at);
        return std::stod(line.substr(from + 2, at - from - 2));
    }
    return -1;
}

void BM_TourWallPerGameMinute(benchmark::State& state) {
    double game = 0, wall = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        double g = runTour();
        double w = std::chrono::duration<double>(Clock::now() - t0).count();
        if (g <= 0) {
            state.SkipWithError("the tour did not run to its end");
            return;
        }
        state.SetIterationTime(w);
        game += g;
        wall += w;
    }
    state.counters["game_s"] = game / static_cast<double>(state.iterations());
    state.counters["wall_s_per_game_min"] = wall / (game / 60.0);
    state.counters["game_s_per_wall_s"] = game / wall;
}

struct Arena {
    rm::World world{rm::WorldOptions{2026, 1.0f / 60.0f, 0.02f}};

    explicit Arena(int extra) {
        rm::log().setStdout(false);
        world.system<rm::Device>().setScreenSize(1280, 720);
        // The arena brings the enemies' templates with it: its spawner makes all three kinds.
        auto loaded = rm::loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/arena.json");
        if (!loaded.ok) throw std::runtime_error(loaded.diagnostics.text());
        for (const char* kind : {"Zombie", "Beast", "Chaser"})
            if (!world.findTemplate(kind)) throw std::runtime_error(std::string("the arena has no template ") + kind);
        for (PlayerDamageNew* p : world.objectsOfType<PlayerDamageNew>()) p->hitPoints = 1e9f;
        rm::Random r(2026);
        static const char* const kinds[] = {"Zombie", "Beast", "Chaser"};
        // The yard inside the walls, clear of the player's start in the south.
        for (int i = 0; i < extra; ++i) {
            const char* kind = kinds[i % 3];
            float y = kind[0] == 'B' ? 0.5f : 0.85f;
            world.spawnTemplate(kind, {r.range(-19.0f, 19.0f), y, r.range(-10.0f, 19.0f)}, rm::math::euler(0, r.range(0.0f, 360.0f), 0));
        }
        world.step();
    }
    double frame() {
        auto t0 = Clock::now();
        world.step();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
};

void BM_ArenaFrameThousandEnemies(benchmark::State& state) {
    Arena crowd(1000), plain(0);
    double crowdUs = 0, plainUs = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        crowdUs += crowd.frame();
        plainUs += plain.frame();
        ++frames;
    }
    state.counters["crowd_us_per_frame"] = crowdUs / static_cast<double>(frames);
    state.counters["arena_us_per_frame"] = plainUs / static_cast<double>(frames);
    state.counters["crowd_over_arena"] = crowdUs / plainUs;
}

}  // namespace

BENCHMARK(BM_TourWallPerGameMinute)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);
BENCHMARK(BM_ArenaFrameThousandEnemies)->Iterations(600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
