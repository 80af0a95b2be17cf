/*
 * Answers the start of a contact by playing the AudioSource on the same object; without one the
 * contact is silent.
 */
#include "game/weapons/explosions/HitSounds.h"

#include "engine/audio/AudioSource.h"

using namespace rm;

RM_DESCRIBE(HitSounds, "HitSounds") {
    c.about("Plays its object's sound source whenever a collision begins.");
}

void HitSounds::onCollisionEnter(const Collision&) {
    if (auto* source = getComponent<AudioSource>()) source->play();
}
