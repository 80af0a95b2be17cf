#pragma once
// Timeline events by frame, for tests that drive the device and the services the way a timeline
// file does: at(frame, "ad", {"rewarded", "loaded"}).
#include "engine/core/World.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rmtest {

class EventTimeline : public rm::InputSource {
public:
    static std::shared_ptr<EventTimeline> on(rm::World& world) {
        auto t = std::make_shared<EventTimeline>();
        world.input().setSource(t);
        return t;
    }
    void at(std::uint64_t frame, std::string kind, std::vector<std::string> args) {
        events_.insert({frame, rm::ExternalEvent{std::move(kind), std::move(args)}});
    }
    void feed(rm::Input& input, std::uint64_t frame, double) override {
        auto [a, b] = events_.equal_range(frame);
        for (auto it = a; it != b; ++it) input.post(it->second);
    }

private:
    std::multimap<std::uint64_t, rm::ExternalEvent> events_;
};

}  // namespace rmtest
