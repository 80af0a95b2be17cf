// Stored settings: what one durable write (its own transaction, WAL, synchronous FULL) costs
// against one read, in the same run. The folder is RM_BENCH_DATA_DIR, or the system's temporary
// folder; put it on the disk you care about (a memory file system makes fsync free).
#include "engine/core/World.h"
#include "engine/storage/StoredSettings.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct BenchDir {
    fs::path path;
    BenchDir() {
        const char* base = std::getenv("RM_BENCH_DATA_DIR");
        path = fs::path(base && *base ? base : fs::temp_directory_path().string()) /
               ("ravenmoor-bench-" + std::to_string(::getpid()));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~BenchDir() { fs::remove_all(path); }
};

struct Store {
    BenchDir dir;
    rm::World world;
    rm::StoredSettings& settings = world.system<rm::StoredSettings>();
    Store() {
        settings.setDataDirectory(dir.path);
        for (int i = 0; i < 100; ++i) settings.setInt("key" + std::to_string(i), i);  // a realistic handful of keys
    }
};

void BM_StoredWriteInt(benchmark::State& state) {
    Store s;
    int n = 0;
    for (auto _ : state) s.settings.setInt("rate_game", ++n);
}
BENCHMARK(BM_StoredWriteInt)->Unit(benchmark::kMicrosecond);

void BM_StoredWriteString(benchmark::State& state) {
    Store s;
    int n = 0;
    for (auto _ : state) s.settings.setString("unlockedIds", "AQAAAAABAAAAAgAAAA==" + std::to_string(++n % 10));
}
BENCHMARK(BM_StoredWriteString)->Unit(benchmark::kMicrosecond);

void BM_StoredReadInt(benchmark::State& state) {
    Store s;
    s.settings.setInt("rate_game", 7);
    for (auto _ : state) benchmark::DoNotOptimize(s.settings.getInt("rate_game"));
}
BENCHMARK(BM_StoredReadInt)->Unit(benchmark::kMicrosecond);

void BM_StoredReadString(benchmark::State& state) {
    Store s;
    s.settings.setString("unlockedIds", "AQAAAAABAAAAAgAAAA==");
    for (auto _ : state) benchmark::DoNotOptimize(s.settings.getString("unlockedIds"));
}
BENCHMARK(BM_StoredReadString)->Unit(benchmark::kMicrosecond);

// Both in one loop, timed apart, so the ratio comes from one run on one machine state.
void BM_StoredWriteAgainstRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Store s;
    double writeSeconds = 0, readSeconds = 0;
    int n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.settings.setInt("rate_game", ++n);
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(s.settings.getInt("rate_game"));
        auto t2 = Clock::now();
        writeSeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    double it = static_cast<double>(state.iterations());
    state.counters["write_us"] = writeSeconds / it * 1e6;
    state.counters["read_us"] = readSeconds / it * 1e6;
    state.counters["write_per_read"] = readSeconds > 0 ? writeSeconds / readSeconds : 0;
}
BENCHMARK(BM_StoredWriteAgainstRead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
