/*
 * Turns the frame's mouse movement into a limited offset from the rest position and blends the
 * object toward it. start has to run first, because every target is built on def.
 */
#include "game/weapons/DelayEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <algorithm>

using namespace rm;

RM_DESCRIBE(DelayEffect, "Delay effect") {
    c.about("Makes the held weapon lag behind the view's turning and settle back.");
    c.field("amount", &DelayEffect::amount).means("offset per unit of mouse movement, metres");
    c.field("maxAmount", &DelayEffect::maxAmount).means("largest offset on each axis, metres");
    c.field("smooth", &DelayEffect::smooth).means("how fast the object settles toward its target, per second");
    c.state("def", &DelayEffect::def).means("rest position: the local position when it started");
}

void DelayEffect::start() { def = object().localPosition(); }

void DelayEffect::update() {
    // With the default values a movement of 1 gives -0.02, while 2 gives -0.04 and is held at
    // -0.03.
    float x = std::clamp(-input().getAxis("Mouse X") * amount, -maxAmount, maxAmount);
    float y = std::clamp(-input().getAxis("Mouse Y") * amount, -maxAmount, maxAmount);
    // Built on def and not on the current position, so offsets cannot add up; with the mouse still
    // the target is def itself.
    Vec3 target(def.x + x, def.y + y, def.z);
    // The blend is capped at the whole way: a long frame snaps to the target instead of overshooting.
    object().setLocalPosition(math::lerp(object().localPosition(), target, time().deltaTime * smooth));
}
