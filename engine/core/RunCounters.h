#pragma once
// What happened during a run, counted by the game and read at its end: named whole-number counters
// ("kills", "deaths", "restarts", ...) that live as long as the world, across scene loads, and lines
// that parts of the game add to the run's closing summary (the score, the player's health).
//
// Counters keep the order in which they were first counted, so a summary reads the same every run.
// They are not part of a dump or the state hash: they describe the run, not the scene.
#include "engine/core/System.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace rm {

class World;

class RunCounters : public System {
public:
    explicit RunCounters(World& w) : System(w) {}
    void count(const std::string& name, std::int64_t by = 1);
    std::int64_t value(const std::string& name) const;
    const std::vector<std::pair<std::string, std::int64_t>>& all() const { return counters_; }

private:
    std::vector<std::pair<std::string, std::int64_t>> counters_;
};

// A part of the closing summary: returns a short phrase ("score 380, rank 3"), or empty when the
// scene has nothing of the kind. Registered once with RM_SUMMARY_LINE.
using SummaryLine = std::function<std::string(World&)>;
void addSummaryLine(int order, SummaryLine line);
// Every registered phrase that is not empty, in order, then every counter ("kills 19").
std::vector<std::string> runSummary(World& world);

struct SummaryLineRegistrar {
    SummaryLineRegistrar(int order, SummaryLine line) { addSummaryLine(order, std::move(line)); }
};
#define RM_SUMMARY_CONCAT2(a, b) a##b
#define RM_SUMMARY_CONCAT(a, b) RM_SUMMARY_CONCAT2(a, b)
#define RM_SUMMARY_LINE(order, fn) \
    [[maybe_unused]] static const ::rm::SummaryLineRegistrar RM_SUMMARY_CONCAT(rmSummaryLine_, __LINE__)(order, fn)

}  // namespace rm
