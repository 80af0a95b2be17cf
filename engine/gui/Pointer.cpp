#include "engine/gui/Pointer.h"

#include "engine/input/Input.h"

namespace rm {

void Pointer::update(const Input& input) {
    std::vector<int>& seen = seenFingers_;
    seen.swap(lastFingers_);
    lastFingers_.clear();
    for (const auto& touch : input.touches()) lastFingers_.push_back(touch.fingerId);
    auto wasDown = [&seen](int finger) {
        for (int f : seen)
            if (f == finger) return true;
        return false;
    };
    pressed_ = false;
    if (released_) {  // the press that ended last frame is over now
        active_ = false;
        released_ = canceled_ = false;
        owner_ = PointerOwner::Nobody;
    }

    if (active_) {
        if (finger_ >= 0) {
            const Touch* t = nullptr;
            for (const auto& touch : input.touches())
                if (touch.fingerId == finger_) t = &touch;
            if (!t) {  // the finger vanished without a last frame: treat it as cancelled
                released_ = canceled_ = true;
            } else {
                position_ = t->position;
                released_ = t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled;
                canceled_ = t->phase == TouchPhase::Canceled;
            }
        } else if (input.mouseWithheld()) {  // taken by a screen in front of the game: no click
            released_ = canceled_ = true;
        } else {
            position_ = input.mousePosition();
            released_ = input.getMouseButtonUp(0) || !input.getMouseButton(0);
        }
        return;
    }

    for (const auto& touch : input.touches()) {
        // A tap that came down and lifted within one frame shows only its last phase.
        bool tapInOneFrame = (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) && !wasDown(touch.fingerId);
        if (touch.phase != TouchPhase::Began && !tapInOneFrame) continue;
        active_ = pressed_ = true;
        finger_ = touch.fingerId;
        position_ = pressPosition_ = touch.position;
        released_ = tapInOneFrame;
        canceled_ = touch.phase == TouchPhase::Canceled;
        ++pressId_;
        return;
    }
    if (input.touchCount() == 0 && input.getMouseButtonDown(0)) {
        active_ = pressed_ = true;
        finger_ = kMouse;
        position_ = pressPosition_ = input.mousePosition();
        // A click that went down and up within one frame still ends in this frame.
        released_ = input.getMouseButtonUp(0) || !input.getMouseButton(0);
        ++pressId_;
        return;
    }
    position_ = input.touchCount() > 0 ? input.getTouch(0).position : input.mousePosition();
}

}  // namespace rm
