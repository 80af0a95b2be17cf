// What a car costs a physics step, against the rigid body it is built on.
//
// Two worlds run interleaved, step by step, in one benchmark run, one physics step per frame:
//   cars   — N cars of the shipped template (a 1200 kg box on four wheels with a drivetrain and the
//            car controller), spread 25 m apart on a 200 m ground slab, all driven in circles at
//            half throttle and half lock: per step every wheel casts its ray, pushes its chassis and
//            solves its spin, every drivetrain works out its torque and shifts;
//   bodies — N boxes of the same size and mass, moving at 10 m/s through the air without gravity
//            (awake, never sleeping, touching nothing): the chassis alone.
// Each world first runs 2 s so the cars are on their springs and moving. Counters: microseconds
// per car per step in each world (this thread's processor time), and cars / bodies.
//
// Run: build/bench/bench_vehicles (add --benchmark_repetitions=3 for spread).
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Drivetrain.h"
#include "engine/vehicles/VehicleSystem.h"
#include "engine/vehicles/Wheel.h"
#include "game/vehicles/CarController.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <memory>
#include <string>

using namespace rm;

namespace {

constexpr float kStep = 0.02f;

// This thread's processor time: on a shared machine wall time counts other programs' turns too.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

std::unique_ptr<World> carWorld(int n) {
    auto world = std::make_unique<World>(WorldOptions{1, kStep, kStep});
    auto r = loadScene(*world, std::string(RM_CONTENT_DIR) + "/templates/vehicles.json");
    if (!r.ok) return nullptr;
    auto& ground = world->createObject("Ground");
    ground.setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>()->setSize({200, 1, 200});
    for (int i = 0; i < n; ++i) {
        Vec3 at{-87.5f + 25.0f * static_cast<float>(i % 8), 0.56f, -75.0f + 25.0f * static_cast<float>(i / 8)};
        SceneObject* car = world->spawnTemplate("car", at, math::euler(0, 37.0f * static_cast<float>(i), 0));
        if (!car) return nullptr;
        car->getComponent<CarController>()->setEnabled(false);  // the benchmark holds the pedals
        for (auto* w : car->getComponentsInChildren<Wheel>()) w->steering = 0.5f;
        car->getComponent<Drivetrain>()->throttle = 0.5f;
    }
    return world;
}

std::unique_ptr<World> bodyWorld(int n) {
    auto world = std::make_unique<World>(WorldOptions{1, kStep, kStep});
    for (int i = 0; i < n; ++i) {
        auto& o = world->createObject("Body");
        o.setPosition({-87.5f + 25.0f * static_cast<float>(i % 8), 5, -75.0f + 25.0f * static_cast<float>(i / 8)});
        o.addComponent<BoxCollider>()->setSize({1.7f, 0.5f, 4.2f});
        auto* b = o.addComponent<RigidBody>();
        b->setMass(1200);
        b->setUseGravity(false);
        b->setVelocity({0, 0, 10});
    }
    return world;
}

void BM_CarStep(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto cars = carWorld(n);
    auto bodies = bodyWorld(n);
    if (!cars) {
        state.SkipWithError("the car template did not load");
        return;
    }
    cars->run(100);
    bodies->run(100);
    double carSeconds = 0, bodySeconds = 0;
    std::int64_t steps = 0;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        cars->step();
        double t1 = cpuSeconds();
        bodies->step();
        double t2 = cpuSeconds();
        carSeconds += t1 - t0;
        bodySeconds += t2 - t1;
        ++steps;
    }
    double c = carSeconds / static_cast<double>(steps * n) * 1e6;
    double b = bodySeconds / static_cast<double>(steps * n) * 1e6;
    state.counters["car_us"] = c;
    state.counters["body_us"] = b;
    state.counters["car/body"] = c / b;
    state.counters["wheels"] = static_cast<double>(VehicleSystem::of(*cars).wheelCount());
}

}  // namespace

BENCHMARK(BM_CarStep)->Arg(1)->Arg(50)->Iterations(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
