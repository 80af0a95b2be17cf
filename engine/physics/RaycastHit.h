#pragma once
// What a ray or line cast found. The references are handles: a hit kept across a wait reads as
// empty once the collider, body or object is gone, so test them before use.
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace rm {

class Collider;
class RigidBody;

struct RaycastHit {
    Vec3 point{0.0f};     // where the ray met the surface, world space
    Vec3 normal{0.0f};    // the surface's normal there, facing the ray's origin, unit length
    float distance = 0;   // metres from the ray's origin to `point`
    Ref<Collider> collider;    // the collider hit
    Ref<RigidBody> rigidBody;  // the rigid body that collider belongs to (its own or an ancestor's), if any
    // The hit object: the rigid body's object, or the collider's own object when it belongs to none.
    ObjectRef object;
};

}  // namespace rm
