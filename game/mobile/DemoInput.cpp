/*
 * Replays the queued events in their order after the wrapped source has fed, then posts the
 * external ones. Both queues end empty, so no event is fed twice.
 */
#include "game/mobile/DemoInput.h"

void DemoInput::feed(rm::Input& input, std::uint64_t frame, double time) {
    if (inner_) inner_->feed(input, frame, time);
    for (const Event& e : queue_) {
        switch (e.kind) {
        case Kind::Down: input.touchDown(e.finger, e.position); break;
        case Kind::Move: input.touchMove(e.finger, e.position); break;
        case Kind::Up: input.touchUp(e.finger); break;
        case Kind::Axis: input.setAxis(e.axis, e.value); break;
        case Kind::ButtonDown: input.buttonDown(e.axis); break;
        case Kind::ButtonUp: input.buttonUp(e.axis); break;
        case Kind::KeyDown: input.keyDown(e.axis); break;
        case Kind::KeyUp: input.keyUp(e.axis); break;
        }
    }
    queue_.clear();
    for (auto& e : external_) input.post(std::move(e));
    external_.clear();
}

std::shared_ptr<DemoInput> DemoInput::over(rm::Input& input) {
    // Reusing an installed DemoInput keeps repeated calls on one queue instead of stacking layers.
    // With no source at all the cast gives null too, and the new layer wraps nothing.
    auto mine = std::dynamic_pointer_cast<DemoInput>(input.sharedSource());
    if (!mine) {
        mine = std::make_shared<DemoInput>(input.sharedSource());
        input.setSource(mine);
    }
    return mine;
}
