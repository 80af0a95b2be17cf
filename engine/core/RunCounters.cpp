/*
 * Keeps named tallies in a vector searched from the front, and builds the closing lines of a run
 * by calling the registered phrase functions in ascending order, then appending each counter if
 * the world has a RunCounters system.
 */
#include "engine/core/RunCounters.h"

#include "engine/core/World.h"

#include <algorithm>
#include <map>

namespace rm {

void RunCounters::count(const std::string& name, std::int64_t by) {
    for (auto& [n, v] : counters_)
        if (n == name) {
            v += by;
            return;
        }
    counters_.emplace_back(name, by);
}

std::int64_t RunCounters::value(const std::string& name) const {
    for (const auto& [n, v] : counters_)
        if (n == name) return v;
    return 0;
}

namespace {
std::multimap<int, SummaryLine>& lines() {
    // Being local to the function, the map is built on first use, so registrars that run during
    // static initialization in other source files find it ready.
    static std::multimap<int, SummaryLine> l;
    return l;
}
}  // namespace

void addSummaryLine(int order, SummaryLine line) { lines().emplace(order, std::move(line)); }

std::vector<std::string> runSummary(World& world) {
    std::vector<std::string> out;
    for (auto& [order, line] : lines()) {
        std::string s = line(world);
        if (!s.empty()) out.push_back(std::move(s));
    }
    if (const RunCounters* c = world.findSystem<RunCounters>())
        for (const auto& [name, value] : c->all()) out.push_back(name + " " + std::to_string(value));
    return out;
}

}  // namespace rm
