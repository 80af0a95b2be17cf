/*
 * Turns the grenade a little each frame and ends it at its first contact, where the explosion is
 * spawned before the grenade is destroyed. There is no timer: without a contact nothing here
 * removes it.
 */
#include "game/weapons/RotateGrenade.h"

#include "engine/core/World.h"
#include "engine/physics/Collision.h"

using namespace rm;

RM_DESCRIBE(RotateGrenade, "RotateGrenade") {
    c.about("Spins a thrown grenade as it flies; where it first touches something an explosion takes its place.");
    c.field("explosionPrefab", &RotateGrenade::explosionPrefab).means("template spawned where the grenade first touches something");
    c.field("rotationSpeed", &RotateGrenade::rotationSpeed).means("spin about its own x axis, degrees per second");
}

// Scaled by the frame time: at 100 degrees per second a 0.02 s frame turns it 2 degrees.
void RotateGrenade::update() { object().rotate(Vec3(rotationSpeed * time().deltaTime, 0, 0)); }

void RotateGrenade::onCollisionEnter(const Collision& collision) {
    // Only the first contact counts; the object is already on its way out.
    if (object().pendingDestroy() || collision.contacts.empty()) return;
    const ContactPoint& first = collision.contacts.front();
    if (explosionPrefab) world().spawn(explosionPrefab, first.point, math::fromToRotation(math::up(), first.normal));
    world().destroy(object());
}
