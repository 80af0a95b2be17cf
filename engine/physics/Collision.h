#pragma once
// A contact between two colliders, handed to onCollisionEnter/Stay/Exit of the components on each
// side. Everything is seen from the receiving side: `collider` is the other one. The pointers stay
// valid for the rest of the frame (check destroyed() if you keep them longer than the callback).
#include "engine/core/Math.h"
#include "engine/physics/ContactPoint.h"

#include <vector>

namespace rm {

class Collider;
class RigidBody;
class SceneObject;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    RigidBody* rigidBody = nullptr;    // the other collider's rigid body, if it has one
    SceneObject* object = nullptr;     // the other side's object: its rigid body's, or the collider's own
    Collider* thisCollider = nullptr;  // the receiving side's collider
    // The other side's velocity minus this side's, both taken before the step that found the
    // contact: the speed of impact, not what the solver left.
    Vec3 relativeVelocity{0.0f};
    Vec3 impulse{0.0f};  // total impulse the solver applied to this side in the step (N s)
    std::vector<ContactPoint> contacts;  // empty for an exit

    float relativeSpeed() const { return math::length(relativeVelocity); }
};

}  // namespace rm
