/*
 * Spawns the hit effect for both kinds of touch, a trigger overlap and a solid collision.
 */
#include "game/vehicles/RotorHit.h"

#include "engine/core/World.h"
#include "engine/physics/Collision.h"

using namespace rm;

RM_DESCRIBE(RotorHit, "RotorHit") {
    c.about("Spawns a hit effect wherever the rotor touches something.");
    c.field("hitPrefab", &RotorHit::hitPrefab).means("template of the hit effect; unset: none");
}

void RotorHit::onTriggerEnter(Collider&) {
    if (hitPrefab) world().spawn(hitPrefab, object().position(), object().rotation());
}

// Unlike a trigger, a collision reports contacts, so the effect sits at the first one with its
// forward axis along the contact normal.
void RotorHit::onCollisionEnter(const Collision& collision) {
    if (!hitPrefab || collision.contacts.empty()) return;
    const ContactPoint& first = collision.contacts.front();
    world().spawn(hitPrefab, first.point, math::fromToRotation(math::forward(), first.normal));
}
