/*
 * Plugs a single-message hit into the base blast and keeps the base push and timed removal.
 */
#include "game/weapons/explosions/ExplosionDirect.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(ExplosionDirect, "explosion-advanced") {
    c.about("A blast that sends its messages to each collider's own object only, not its ancestors.");
    c.base<Explosion>();
}

void ExplosionDirect::hit(Collider& collider, float amount) {
    static const MessageName kApplyDamage("ApplyDamage");
    // Sent once per collider, so an object with two colliders in the radius gets two amounts.
    collider.object().sendMessage(kApplyDamage, amount, SendOptions::DontRequireReceiver);
}
