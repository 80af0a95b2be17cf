/*
 * Heals the player who enters the trigger, plays the sound and destroys the pick-up, whose pending
 * removal blocks a second use.
 */
#include "game/player/Medic.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(Medic, "Medic") {
    c.about("A first-aid pick-up on a trigger: the player walking in is healed and it is gone.");
    c.field("hitPoints", &Medic::hitPoints).means("hit points given");
    c.field("sound", &Medic::sound).means("played where the pick-up was");
}

void Medic::onTriggerEnter(Collider& other) {
    static const MessageName kMedic("Medic");
    // Once taken, the pick-up is gone; a second collider entering in the same step takes nothing.
    if (object().pendingDestroy()) return;
    if (!other.object().compareTag("Player")) return;
    // Sent upwards because the collider may sit on a child of the object that holds the health; a
    // player without a receiver still uses up the pick-up.
    other.object().sendMessageUpwards(kMedic, hitPoints, SendOptions::DontRequireReceiver);
    if (sound) AudioSource::playClipAtPoint(world(), sound, object().position());
    world().destroy(object());
}
