#include "game/world/Teleport.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(Teleport, "Teleport") { c.field("destination", &Teleport::destination); }

void Teleport::onTriggerEnter(Collider& other) {
    if (!destination) return;
    // The collider's own object moves, not the body it may belong to.
    other.object().setPosition(destination->position());
}
