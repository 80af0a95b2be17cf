#pragma once
// The input the demo pilot gives: touches and walking axes queued during one frame and fed at the
// start of the next, exactly where a person's touches arrive. It sits on top of whatever source
// was installed before it (a timeline), which still feeds first, so scripted events and the
// pilot's own can share a run. Besides touches, axes, buttons and keys it carries the device's
// own events a person causes (turning the phone, pressing a dialog's button) and, headless, the
// simulated ad network's answers, as ExternalEvents posted exactly as a timeline posts them.
#include "engine/input/Input.h"

#include <memory>
#include <string>
#include <vector>

class DemoInput : public rm::InputSource {
public:
    explicit DemoInput(std::shared_ptr<rm::InputSource> inner) : inner_(std::move(inner)) {}

    void feed(rm::Input& input, std::uint64_t frame, double time) override;

    void touchDown(int finger, rm::Vec2 at) { queue_.push_back({Kind::Down, finger, at, {}, 0}); }
    void touchMove(int finger, rm::Vec2 to) { queue_.push_back({Kind::Move, finger, to, {}, 0}); }
    void touchUp(int finger) { queue_.push_back({Kind::Up, finger, {}, {}, 0}); }
    void axis(std::string name, float value) { queue_.push_back({Kind::Axis, 0, {}, std::move(name), value}); }
    void buttonDown(std::string name) { queue_.push_back({Kind::ButtonDown, 0, {}, std::move(name), 0}); }
    void buttonUp(std::string name) { queue_.push_back({Kind::ButtonUp, 0, {}, std::move(name), 0}); }
    void keyDown(std::string name) { queue_.push_back({Kind::KeyDown, 0, {}, std::move(name), 0}); }
    void keyUp(std::string name) { queue_.push_back({Kind::KeyUp, 0, {}, std::move(name), 0}); }
    void post(rm::ExternalEvent e) { external_.push_back(std::move(e)); }

    // The pilot's input over the world's: the one already installed, or a new one over whatever
    // source was there.
    static std::shared_ptr<DemoInput> over(rm::Input& input);

    const std::shared_ptr<rm::InputSource>& inner() const { return inner_; }
    bool pending() const { return !queue_.empty() || !external_.empty(); }

private:
    enum class Kind { Down, Move, Up, Axis, ButtonDown, ButtonUp, KeyDown, KeyUp };
    struct Event {
        Kind kind;
        int finger;
        rm::Vec2 position;
        std::string axis;
        float value;
    };
    std::shared_ptr<rm::InputSource> inner_;
    std::vector<Event> queue_;
    std::vector<rm::ExternalEvent> external_;
};
