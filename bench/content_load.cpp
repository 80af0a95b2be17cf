// Loading a scene of 10,000 objects against jsoncpp's bare parse of the same text: how much the
// loader adds on top of reading the JSON (checking every value, resolving references, creating the
// objects and components, running awake). Reported as the ratio of the two, measured in one run.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>
#include <json/json.h>

#include <chrono>
#include <string>

using namespace rm;

namespace {

enum class Kind { crate, barrel, lamp };

class BenchProp : public Component {
    RM_COMPONENT_CLASS(BenchProp)
    float mass = 1;
    int hitPoints = 100;
    bool breakable = false;
    Vec3 offset{0.0f};
    Kind kind = Kind::crate;
    std::string label;
    ObjectRef neighbour;
    LayerMask mask;
    int seen = 0;
    void awake() override { seen = neighbour ? 1 : 0; }
};

}  // namespace

RM_ENUM(Kind, "crate", "barrel", "lamp")

RM_DESCRIBE(BenchProp, "BenchProp") {
    c.field("mass", &BenchProp::mass);
    c.field("hitPoints", &BenchProp::hitPoints);
    c.field("breakable", &BenchProp::breakable);
    c.field("offset", &BenchProp::offset);
    c.field("kind", &BenchProp::kind);
    c.field("label", &BenchProp::label);
    c.field("neighbour", &BenchProp::neighbour);
    c.field("mask", &BenchProp::mask);
    c.state("seen", &BenchProp::seen);
}

namespace {

// 2,000 roots with four children each; every object has a pose, a tag and a component with eight
// fields, a reference to a neighbour by path among them.
std::string makeScene(int roots) {
    static const char* kinds[] = {"crate", "barrel", "lamp"};
    std::string s = "{\"name\": \"bench\", \"layers\": {\"Props\": 8}, \"objects\": [\n";
    for (int r = 0; r < roots; ++r) {
        std::string root = "Block " + std::to_string(r);
        s += r ? ",\n" : "";
        s += "{\"name\": \"" + root + "\", \"tag\": \"Concrete\", \"layer\": \"Props\", \"position\": [" + std::to_string(r % 50) +
             ", 0, " + std::to_string(r / 50) + "], \"rotation\": [0, " + std::to_string(r % 360) + ", 0], \"scale\": [1, 2, 1],\n";
        s += " \"components\": [{\"type\": \"BenchProp\", \"mass\": 12.5, \"hitPoints\": " + std::to_string(r) +
             ", \"breakable\": true, \"offset\": [0.5, 1, 0], \"kind\": \"" + kinds[r % 3] + "\", \"label\": \"" + root +
             "\", \"neighbour\": \"" + root + "/Part 3\", \"mask\": [0, \"Props\"]}],\n \"children\": [";
        for (int c = 0; c < 4; ++c) {
            s += c ? ",\n  " : "\n  ";
            s += "{\"name\": \"Part " + std::to_string(c) + "\", \"tag\": \"Wood\", \"position\": [0, " + std::to_string(c) +
                 ", 0], \"rotation\": [0, 0, " + std::to_string(c * 10) + "], \"components\": [{\"type\": \"BenchProp\", \"mass\": " +
                 std::to_string(c + 1) + ", \"kind\": \"" + kinds[c % 3] + "\", \"label\": \"part\", \"neighbour\": \"" + root +
                 (c ? "/Part " + std::to_string(c - 1) : std::string()) + "\"}]}";
        }
        s += "]}";
    }
    return s + "\n]}\n";
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_LoadAgainstBareParse(benchmark::State& state) {
    const std::string text = makeScene(2000);
    double parse = 0, load = 0;
    std::uint64_t objects = 0;
    for (auto _ : state) {
        // The bare parse, its document freed again as a reader's would be.
        auto t0 = std::chrono::steady_clock::now();
        {
            Json::CharReaderBuilder b;
            std::unique_ptr<Json::CharReader> reader(b.newCharReader());
            Json::Value v;
            std::string errs;
            bool ok = reader->parse(text.data(), text.data() + text.size(), &v, &errs);
            benchmark::DoNotOptimize(ok);
        }
        parse += seconds(std::chrono::steady_clock::now() - t0);
        World world;
        auto t2 = std::chrono::steady_clock::now();
        SceneLoadResult r = loadSceneText(world, text, "bench.json");
        auto t3 = std::chrono::steady_clock::now();
        if (!r.ok) {
            state.SkipWithError(r.diagnostics.text().c_str());
            return;
        }
        objects = r.objectCount;
        load += seconds(t3 - t2);
        state.SetIterationTime(seconds(t3 - t2));
    }
    double n = static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["parse_ms"] = parse / n * 1000;
    state.counters["load_ms"] = load / n * 1000;
    state.counters["load_over_parse"] = load / parse;
}
BENCHMARK(BM_LoadAgainstBareParse)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
