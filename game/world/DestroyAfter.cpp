/*
 * Schedules the object's removal once, at start, by passing the delay to the world; no update
 * counts it down.
 */
#include "game/world/DestroyAfter.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(DestroyAfter, "DestroyAfter") {
    c.about("Destroys its object a set time after it starts.");
    c.field("destroyAfter", &DestroyAfter::destroyAfter).means("seconds after its start");
}

void DestroyAfter::start() { world().destroy(object(), destroyAfter); }
