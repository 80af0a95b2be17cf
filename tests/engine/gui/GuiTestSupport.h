#pragma once
// Small pieces the GUI tests share: a component whose GUI entry runs a test's lambda, and an input
// source that plays one list of events per frame.
#include "engine/core/World.h"
#include "engine/gui/Gui.h"

#include <functional>
#include <map>
#include <memory>

namespace rmtest {

class GuiProbe : public rm::Component {
    RM_COMPONENT_CLASS(GuiProbe)
public:
    std::function<void(rm::Gui&)> draw;
    void onGUI() override {
        if (draw) draw(world().system<rm::Gui>());
    }
};

// Events by frame number (the frame counter before the frame runs: the first step is frame 0).
class FrameScript : public rm::InputSource {
public:
    std::map<std::uint64_t, std::function<void(rm::Input&)>> frames;
    void feed(rm::Input& input, std::uint64_t frame, double) override {
        if (auto it = frames.find(frame); it != frames.end()) it->second(input);
    }
};

inline std::shared_ptr<FrameScript> script(rm::World& world) {
    auto s = std::make_shared<FrameScript>();
    world.input().setSource(s);
    return s;
}

}  // namespace rmtest
