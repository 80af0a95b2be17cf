/*
 * Turns a request that carries no number into one that does: it reads the number from the weapon's
 * own WeaponIndex, finds a manager and sends it the message. If either is missing it logs a
 * warning and the weapon stays.
 */
#include "game/weapons/DropWeaponRelay.h"

#include "engine/core/World.h"
#include "game/weapons/WeaponIndex.h"
#include "game/weapons/WeaponManager.h"

using namespace rm;

RM_DESCRIBE(DropWeaponRelay, "DropWeaponRelay") {
    c.about("Passes a launcher's drop request to the weapon manager with the launcher's weapon number.");
    c.method<&DropWeaponRelay::DropWeapon>("DropWeapon");
}

void DropWeaponRelay::DropWeapon() {
    static const MessageName kDropWeapon("DropWeapon");
    const auto* index = getComponent<WeaponIndex>();
    if (!index) {
        log().warning("DropWeaponRelay on '" + object().path() + "': the weapon carries no WeaponIndex; nothing is dropped");
        return;
    }
    // The search starts at the parent, above the weapon; a weapon without a parent goes straight
    // to the scene-wide search.
    SceneObject* above = object().parent();
    WeaponManager* manager = above ? above->getComponentInParent<WeaponManager>() : nullptr;
    if (!manager) manager = world().findObjectOfType<WeaponManager>();
    if (!manager) {
        log().warning("DropWeaponRelay on '" + object().path() + "': no weapon manager to drop the weapon; nothing is dropped");
        return;
    }
    manager->object().sendMessage(kDropWeapon, index->setWeapon, SendOptions::RequireReceiver);
}
