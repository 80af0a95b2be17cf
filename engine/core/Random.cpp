#include "engine/core/Random.h"

namespace rm {

void Random::reseed(std::uint64_t seed) {
    state_ = seed;
    next();
}

// splitmix64: small, fast, and the same everywhere.
std::uint64_t Random::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
    // Rejection keeps the draw unbiased for any span.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(r % span));
}

float Random::value() {
    // 24 bits over [0, 2^24] inclusive so both ends can be drawn.
    std::uint64_t r = next() % ((1u << 24) + 1);
    return static_cast<float>(r) / static_cast<float>(1u << 24);
}

float Random::range(float lo, float hi) {
    if (hi < lo) return hi + (lo - hi) * value();  // keep the result between the bounds either way
    float v = lo + (hi - lo) * value();
    return v > hi ? hi : v;
}

}  // namespace rm
