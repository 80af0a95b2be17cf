#include "game/world/Teleport.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(Teleport, "Teleport") {
    c.about("A trigger volume that moves whatever enters it to a destination, keeping its rotation.");
    c.field("destination", &Teleport::destination).means("where to: its position; empty: nothing moves");
}

void Teleport::onTriggerEnter(Collider& other) {
    if (!destination) return;
    // The collider's own object moves, not the body it may belong to.
    other.object().setPosition(destination->position());
}
