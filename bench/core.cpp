// Costs of the engine core: a named message against direct virtual calls, a routine's life on an
// object, and one frame of a world full of idle components.
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

using namespace rm;

namespace {

class Receiver : public Component {
    RM_COMPONENT_CLASS(Receiver)
    float total = 0;
    void ApplyDamage(float d) { total += d; }
};

class Ticker : public Component {
    RM_COMPONENT_CLASS(Ticker)
    int frames = 0;
    void update() override { ++frames; }
    Routine Once() {
        co_await waitFrame();
        ++frames;
    }
};

class Quiet : public Component {
    RM_COMPONENT_CLASS(Quiet)
    int value = 0;
};

// The same work behind a plain virtual call, for the comparison. Two implementations and an
// out-of-line body keep the compiler from turning the calls into inlined direct ones, which no
// message receiver could ever be.
struct Damageable {
    virtual ~Damageable() = default;
    virtual void apply(float d) = 0;
};
struct Direct : Damageable {
    float total = 0;
    [[gnu::noinline]] void apply(float d) override { total += d; }
};
struct Other : Damageable {
    float total = 0;
    [[gnu::noinline]] void apply(float d) override { total -= d; }
};

}  // namespace

RM_DESCRIBE(Receiver, "BenchReceiver") { c.method<&Receiver::ApplyDamage>("ApplyDamage"); }
RM_DESCRIBE(Ticker, "BenchTicker") {}
RM_DESCRIBE(Quiet, "BenchQuiet") {}

static void NamedMessageTo3Receivers(benchmark::State& state) {
    log().setStdout(false);
    World world;
    auto& o = world.createObject("Target");
    for (int i = 0; i < 3; ++i) o.addComponent<Receiver>();
    static const MessageName kApply("ApplyDamage");
    const MessageArg arg(1.0f);
    for (auto _ : state) world.sendMessage(o, kApply, arg, SendOptions::DontRequireReceiver);
    benchmark::DoNotOptimize(o.getComponent<Receiver>()->total);
}
BENCHMARK(NamedMessageTo3Receivers);

static void ThreeDirectVirtualCalls(benchmark::State& state) {
    std::vector<std::unique_ptr<Damageable>> v;
    for (int i = 0; i < 3; ++i) v.push_back(std::make_unique<Direct>());
    benchmark::DoNotOptimize(Other().total);
    for (auto _ : state) {
        for (auto& d : v) d->apply(1.0f);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ThreeDirectVirtualCalls);

static void RoutineStartWaitResumeEnd(benchmark::State& state) {
    World world;
    auto* t = world.createObject("T").addComponent<Ticker>();
    for (auto _ : state) {
        t->startRoutine(t->Once());
        world.routines().resumeFrame();
    }
    benchmark::DoNotOptimize(t->frames);
}
BENCHMARK(RoutineStartWaitResumeEnd);

// One frame of a world of 10,000 components on 10,000 objects. With no entries a component costs
// nothing per frame; with a per-frame entry it costs one virtual call.
template <class C>
static void FrameOf10000(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) world.createObject("O").addComponent<C>();
    world.step();
    for (auto _ : state) world.step();
    // Time is per frame; divide by 10,000 for the cost per component.
    state.counters["components"] = 10000;
}
BENCHMARK_TEMPLATE(FrameOf10000, Quiet)->Name("FrameOf10000IdleComponents");
BENCHMARK_TEMPLATE(FrameOf10000, Ticker)->Name("FrameOf10000ComponentsWithUpdate");

BENCHMARK_MAIN();
