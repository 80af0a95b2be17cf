#pragma once
// A collider the character capsule touched during a move, handed to onControllerColliderHit of the
// components on the capsule's object once the move is done (one call per collider per move, in the
// order they were touched).
#include "engine/core/Math.h"

namespace rm {

class CharacterCapsule;
class Collider;
class RigidBody;
class SceneObject;

struct ControllerColliderHit {
    CharacterCapsule* controller = nullptr;
    Collider* collider = nullptr;     // what was touched
    RigidBody* rigidBody = nullptr;   // its rigid body, if any
    SceneObject* object = nullptr;    // the touched collider's own object
    Vec3 point{0.0f};                 // contact point on the touched surface
    Vec3 normal{0.0f};                // that surface's normal, facing the capsule
    Vec3 moveDirection{0.0f};         // unit direction of the motion that ran into it
    float moveLength = 0;             // length of the whole motion asked for in that pass
};

}  // namespace rm
