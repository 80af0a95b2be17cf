// What the rigid-body walker's postures cost a frame. The walker re-applies its posture's collider
// values (direction, height, centre) every frame; a collider that already has them must rebuild
// nothing, so a standing player costs no more than the walker's own steering.
//
// N rigid-body players crouch on a wide floor, 3 m apart, in three worlds run interleaved, frame
// by frame, in one benchmark run (60 frames and 50 physics steps a second):
//   still   — the walkers stay crouched: the crouched posture is re-applied unchanged every frame;
//   reshape — the same walkers, each frame told to crouch or lie prone in turn, so every frame
//             gives each collider new values and its shape is rebuilt (what "unchanged" would cost
//             if the values were written through). Neither posture casts the standing posture's
//             slope ray, so the two differ only in the rebuild;
//   bare    — the same bodies and colliders without walkers, kept awake as the walkers keep theirs.
// Counters: microseconds per frame of each, and the ratios still/bare (the walker's whole cost on
// top of its body) and reshape/still (what the skipped rebuild saves).
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/player/RigidController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <vector>

namespace {

// Thread CPU time: the machine is shared, and a wall clock counts the other programs' turns too.
struct Clock {
    using duration = std::chrono::nanoseconds;
    static duration now() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

struct Yard {
    rm::World world{rm::WorldOptions{1, 1.0f / 60.0f, 0.02f}};
    std::vector<RigidController*> walkers;
    std::vector<rm::RigidBody*> bodies;

    Yard(int n, bool withWalkers) {
        auto& floor = world.createObject("Floor");
        floor.setPosition({0, -0.5f, 0});
        floor.addComponent<rm::BoxCollider>()->setSize({400, 1, 400});
        auto& cam = world.createObject("Main Camera");
        cam.setTag("MainCamera");
        auto& wcam = world.createObject("Weapon Camera");
        wcam.setTag("WeaponCamera");
        for (int i = 0; i < n; ++i) {
            auto& p = world.createObject("Player");
            p.setPosition({static_cast<float>(i % 30) * 3 - 45, 1.01f, static_cast<float>(i / 30) * 3 - 45});
            p.addComponent<rm::RigidBody>()->setMass(80);
            p.addComponent<rm::CapsuleCollider>();
            if (withWalkers) {
                walkers.push_back(p.addComponent<RigidController>());
                walkers.back()->state = 1;
            } else {
                bodies.push_back(p.getComponent<rm::RigidBody>());
            }
        }
    }
    void frame(bool reshape) {
        if (reshape)
            for (auto* w : walkers) w->state = w->state == 1 ? 2 : 1;
        for (auto* b : bodies) b->wakeUp();
        world.step();
    }
};

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

void BM_Postures(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Yard still(n, true), reshape(n, true), bare(n, false);
    for (int i = 0; i < 60; ++i) {  // a second to settle on the floor
        still.frame(false);
        reshape.frame(false);
        bare.frame(false);
    }
    Clock::duration tStill{0}, tReshape{0}, tBare{0};
    for (auto _ : state) {
        auto a = Clock::now();
        still.frame(false);
        auto b = Clock::now();
        reshape.frame(true);
        auto c = Clock::now();
        bare.frame(false);
        auto d = Clock::now();
        tStill += b - a;
        tReshape += c - b;
        tBare += d - c;
    }
    double frames = static_cast<double>(state.iterations());
    double s = microseconds(tStill) / frames, r = microseconds(tReshape) / frames, b = microseconds(tBare) / frames;
    state.counters["still_us"] = s;
    state.counters["reshape_us"] = r;
    state.counters["bare_us"] = b;
    state.counters["still/bare"] = s / b;
    state.counters["reshape/still"] = r / s;
}

}  // namespace

BENCHMARK(BM_Postures)->Arg(10)->Arg(100)->Iterations(600)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
