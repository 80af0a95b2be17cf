#include "game/weapons/DelayEffect.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

#include <algorithm>

using namespace rm;

RM_DESCRIBE(DelayEffect, "Delay effect") {
    c.field("amount", &DelayEffect::amount);
    c.field("maxAmount", &DelayEffect::maxAmount);
    c.field("smooth", &DelayEffect::smooth);
    c.state("def", &DelayEffect::def);
}

void DelayEffect::start() { def = object().localPosition(); }

void DelayEffect::update() {
    float x = std::clamp(-input().getAxis("Mouse X") * amount, -maxAmount, maxAmount);
    float y = std::clamp(-input().getAxis("Mouse Y") * amount, -maxAmount, maxAmount);
    Vec3 target(def.x + x, def.y + y, def.z);
    // The blend is capped at the whole way: a long frame snaps to the target instead of overshooting.
    object().setLocalPosition(math::lerp(object().localPosition(), target, time().deltaTime * smooth));
}
