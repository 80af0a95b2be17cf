// The arena's whole frame in a window on Mesa's llvmpipe: 1280 x 720, two rasteriser threads
// (LP_NUM_THREADS=2, as on a two-core machine), the demo pilot playing. Each iteration is one
// frame, timed in three parts:
//   game   — world.step(): input, physics, every component, the GUI pass;
//   submit — the renderer walking the scene and issuing its GL calls;
//   gpu    — glFinish(): llvmpipe rasterising what was submitted.
// Counters: milliseconds of each per frame, the frame and the frames per second it allows (the
// goal is 30 or more), and the share of the frame spent rasterising.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/window/GameView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void ArenaFrame(benchmark::State& state) {
    rm::WindowOptions wo;
    wo.width = 1280;
    wo.height = 720;
    wo.offscreen = true;
    std::string error;
    auto view = rm::GameView::open(wo, error);
    if (!view) {
        state.SkipWithError(error.c_str());
        return;
    }
    rm::World world;
    world.system<rm::Device>().setScreenSize(1280, 720);
    if (!rm::loadScene(world, std::string(RM_CONTENT_DIR) + "/scenes/arena-demo.json").ok) {
        state.SkipWithError("the arena does not load");
        return;
    }
    // Into the fight: the pilot has found the zombies by ten seconds.
    for (int i = 0; i < 600; ++i) world.step();
    for (int i = 0; i < 10; ++i) view->draw(world);
    view->window().gl().Finish();

    double game = 0, submit = 0, gpu = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        world.step();
        auto t1 = Clock::now();
        view->draw(world);
        auto t2 = Clock::now();
        view->window().gl().Finish();
        auto t3 = Clock::now();
        view->window().swap();
        game += ms(t1 - t0);
        submit += ms(t2 - t1);
        gpu += ms(t3 - t2);
    }
    double n = static_cast<double>(state.iterations());
    double frame = (game + submit + gpu) / n;
    state.counters["game_ms"] = game / n;
    state.counters["submit_ms"] = submit / n;
    state.counters["gpu_ms"] = gpu / n;
    state.counters["frame_ms"] = frame;
    state.counters["fps"] = frame > 0 ? 1000.0 / frame : 0;
    state.counters["gpu_share"] = frame > 0 ? gpu / n / frame : 0;
    state.counters["meshes"] = view->renderer().lastFrame().meshes;
    state.counters["particles"] = view->renderer().lastFrame().particles;
    state.SetLabel(view->window().glRenderer());
}
BENCHMARK(ArenaFrame)->Iterations(240)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Before Mesa starts: its rasteriser threads are fixed when the context is made.
    setenv("LP_NUM_THREADS", "2", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
