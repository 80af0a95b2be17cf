/*
 * Supplies the step an Explosion takes for one collider: two damage messages in turn, both
 * carrying the same amount.
 */
#include "game/weapons/explosions/ExplosionScript.h"

#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(ExplosionScript, "ExplosionScript") {
    c.about("A blast that damages and pushes everything in its radius in its first frame.");
    c.base<Explosion>();
}

void ExplosionScript::hit(Collider& collider, float amount) {
    static const MessageName kApplyDamage("ApplyDamage"), kPlayerDamage("PlayerDamage");
    sendUpwards(collider, kApplyDamage, amount);
    // Handling ApplyDamage may destroy the collider, so it is checked before the second send.
    if (collider.destroyed()) return;
    sendUpwards(collider, kPlayerDamage, amount);
}
