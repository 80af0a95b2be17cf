#pragma once
// The one seeded random source of a world. Our own generator and our own range mapping, so the same
// seed draws the same numbers with either compiler and standard library.
#include <cstdint>

namespace rm {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    // A whole number from lo up to but not including hi; hi <= lo gives lo.
    int range(int lo, int hiExclusive);
    // A fractional number between lo and hi, both included.
    float range(float lo, float hi);
    // In [0, 1], both included.
    float value();

    std::uint64_t next();  // raw 64 bits

private:
    std::uint64_t state_ = 0;
};

}  // namespace rm
