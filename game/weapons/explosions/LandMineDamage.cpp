/*
 * Two paths lead to one blast: a tagged object entering the trigger starts Explosion directly,
 * while an ApplyDamage message gets there after a wait. Both run as routines and share
 * callFunction as a latch, so the first Explosion to run goes through and later ones end at once.
 */
#include "game/weapons/explosions/LandMineDamage.h"

#include "engine/core/World.h"
#include "engine/physics/Collider.h"

using namespace rm;

RM_DESCRIBE(LandMineDamage, "LandMineDamage") {
    c.about("A land mine: stepped on by the player or an enemy, it hurts and explodes; blasts set off nearby mines.");
    c.field("hitPoints", &LandMineDamage::hitPoints).means("damage given to the enemy or player who steps on the mine");
    c.field("explosion", &LandMineDamage::explosion).means("template spawned where the mine goes off");
    c.field("callFunction", &LandMineDamage::callFunction).means("the mine is going off; a second trigger spawns nothing more");
    c.method<&LandMineDamage::ApplyDamage>("ApplyDamage");
    c.method<&LandMineDamage::Explosion>("Explosion");
}

void LandMineDamage::onTriggerEnter(Collider& other) {
    static const MessageName kApplyDamage("ApplyDamage"), kPlayerDamage("PlayerDamage");
    // The tag is read from the collider's own object, though the damage message also climbs to its
    // parents.
    SceneObject& stepper = other.object();
    // A second trigger while the mine is going off still hurts; Explosion refuses the second blast.
    if (stepper.compareTag("Enemy")) {
        stepper.sendMessageUpwards(kApplyDamage, hitPoints, SendOptions::DontRequireReceiver);
        startRoutine(Explosion());
    } else if (stepper.compareTag("Player")) {
        stepper.sendMessageUpwards(kPlayerDamage, hitPoints, SendOptions::DontRequireReceiver);
        startRoutine(Explosion());
    }
}

Routine LandMineDamage::ApplyDamage() {
    // This 0.5 seconds and the 0.1 in Explosion add up to the 0.6 between a hit and the blast.
    co_await waitSeconds(0.5f);
    // A mine already going off would refuse anyway; one gone this frame takes no new routine.
    if (callFunction || object().pendingDestroy()) co_return;
    startRoutine(Explosion());
}

Routine LandMineDamage::Explosion() {
    if (callFunction) co_return;
    // Set before the wait, so a trigger or hit that arrives during the 0.1 seconds finds the latch
    // closed.
    callFunction = true;
    co_await waitSeconds(0.1f);
    // The spawn reads the mine's position and rotation, so it comes before the destroy. With no
    // template the mine still goes.
    if (explosion) world().spawn(explosion, object().position(), object().rotation());
    world().destroy(object());
}
