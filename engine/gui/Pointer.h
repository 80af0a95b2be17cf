#pragma once
// The one pointer that GUI controls and UI buttons answer to in a frame: the first finger that
// came down while no press was going on, or, with no touch on the screen, mouse button 0. A press
// follows its own finger until that finger lifts, whatever other fingers do meanwhile.
#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace rm {

class Input;

// Who a press belongs to. The first taker keeps it until the press ends.
enum class PointerOwner { Nobody, Gui, RetainedUi };

class Pointer {
public:
    // Room for every finger a screen takes, so a new hand on the screen needs no heap mid-play.
    Pointer() {
        lastFingers_.reserve(10);
        seenFingers_.reserve(10);
    }
    // Called once per frame after input is sampled.
    void update(const Input& input);

    bool pressActive() const { return active_; }   // a press is going on (or ended in this frame)
    bool pressedNow() const { return pressed_; }   // the press began in this frame
    bool releasedNow() const { return released_; } // the press ended in this frame (lifted or cancelled)
    bool canceled() const { return canceled_; }    // it ended by cancellation: no click
    bool held() const { return active_ && !released_; }
    Vec2 position() const { return position_; }    // screen pixels, origin bottom left
    Vec2 pressPosition() const { return pressPosition_; }
    std::uint64_t pressId() const { return pressId_; }  // changes with every new press
    bool isTouch() const { return finger_ >= 0; }

    PointerOwner owner() const { return owner_; }
    // Takes the current press for `who` unless someone already has it; true when `who` owns it.
    bool take(PointerOwner who) {
        if (!active_) return false;
        if (owner_ == PointerOwner::Nobody) owner_ = who;
        return owner_ == who;
    }

private:
    static constexpr int kMouse = -1;
    bool active_ = false, pressed_ = false, released_ = false, canceled_ = false;
    int finger_ = kMouse;
    Vec2 position_{0.0f}, pressPosition_{0.0f};
    std::uint64_t pressId_ = 0;
    PointerOwner owner_ = PointerOwner::Nobody;
    std::vector<int> lastFingers_;  // fingers on the screen last frame
    std::vector<int> seenFingers_;  // last frame's, while this frame's are taken (kept for its storage)
};

// Screen-space hit tests share one rule: inclusive at all four edges, so a point on the border
// line belongs to the rectangle; a rectangle without area is hit by nothing.
inline bool hitsRect(const Rect& r, Vec2 p) {
    return r.width > 0 && r.height > 0 && p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace rm
