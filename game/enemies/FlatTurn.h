#pragma once
// The chasers' turn: spherical interpolation from the present rotation towards looking at `at`, by
// `fraction` (held to 0..1), keeping only the turn about the vertical. A point straight above or
// below gives no heading, and the turn is skipped rather than made of a zero direction.
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <cmath>

inline bool turnTowardsFlat(rm::SceneObject& self, rm::Vec3 at, float fraction) {
    rm::Vec3 direction = at - self.position();
    if (std::abs(direction.x) < 1e-6f && std::abs(direction.z) < 1e-6f) return false;
    rm::Quat turned = rm::math::slerp(self.rotation(), rm::math::lookRotation(direction), std::clamp(fraction, 0.0f, 1.0f));
    self.setRotation(rm::math::euler(0, rm::math::eulerAngles(turned).y, 0));
    return true;
}
