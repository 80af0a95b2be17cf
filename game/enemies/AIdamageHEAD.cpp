/*
 * Counts damage to the head and, once its points are used up, sends Replace upwards after a short
 * wait.
 */
#include "game/enemies/AIdamageHEAD.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(AIdamageHEAD, "AIdamageHEAD") {
    c.about("An enemy's head with hit points of its own: when they run out the enemy is replaced.");
    c.field("hitPoints", &AIdamageHEAD::hitPoints).means("the head's own hit points; at 0 or less the enemy is replaced 0.2 s later");
    c.method<&AIdamageHEAD::ApplyDamage>("ApplyDamage");
}

Routine AIdamageHEAD::ApplyDamage(float damage) {
    // A used-up head does not ask again: with 100 points and hits of 60, the second leaves -20 and
    // starts the wait, and a third ends here.
    if (hitPoints <= 0.0f) co_return;
    hitPoints -= damage;
    if (hitPoints > 0.0f) co_return;
    co_await waitSeconds(0.2f);
    // Destroying the enemy meanwhile ends this routine with the head.
    static const MessageName kReplace("Replace");
    object().sendMessageUpwards(kReplace, {}, SendOptions::RequireReceiver);
}
