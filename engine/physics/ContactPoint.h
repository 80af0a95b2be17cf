#pragma once
#include "engine/core/Math.h"

namespace rm {

class Collider;

// One point of a contact between two colliders, as seen from one of them ("this").
struct ContactPoint {
    Vec3 point{0.0f};      // world space, midway between the two surfaces
    Vec3 normal{0.0f};     // unit, pointing from the other collider towards this one
    float separation = 0;  // distance between the surfaces; negative while they overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace rm
