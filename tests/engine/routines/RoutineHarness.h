#pragma once
// A scheduler driven the way the frame loop drives it: frame n starts at game time n * dt (or
// at the sum of n steps of dt, which drifts in the last bits), then resumes routines.
#include "engine/routines/RoutineScheduler.h"

#include <string>
#include <utility>
#include <vector>

namespace rm::test {

struct RoutineHarness {
    std::vector<std::string> log;  // outlives the routines, whose locals note into it
    RoutineScheduler scheduler;    // outlives the owners
    RoutineOwner owner;
    RoutineOwner other;
    int frame = 0;
    double dt = 1.0 / 60.0;
    bool accumulate = false;
    double accumulated = 0;

    void beginNextFrame() {
        ++frame;
        accumulated += dt;
        scheduler.beginFrame(accumulate ? accumulated : frame * dt);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            beginNextFrame();
            scheduler.resumeFrame();
        }
    }
    void note(const std::string& line) { log.push_back(line); }
    void noteAtFrame(const std::string& what) { log.push_back(what + "@" + std::to_string(frame)); }
};

// Notes its own destruction: shows that a killed routine's locals were released. Moving hands the
// note over, so a routine parameter notes once, when the frame holding it goes.
class Sentinel {
public:
    Sentinel(RoutineHarness* h, std::string name) : h_(h), name_(std::move(name)) {}
    Sentinel(Sentinel&& other) noexcept : h_(std::exchange(other.h_, nullptr)), name_(std::move(other.name_)) {}
    Sentinel& operator=(Sentinel&&) = delete;
    ~Sentinel() {
        if (h_) h_->note("~" + name_);
    }

private:
    RoutineHarness* h_;
    std::string name_;
};

}  // namespace rm::test
