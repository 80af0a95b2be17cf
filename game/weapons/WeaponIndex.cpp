/*
 * Publishes one integer, which WeaponManager reads when it draws or sights a weapon.
 */
#include "game/weapons/WeaponIndex.h"

RM_DESCRIBE(WeaponIndex, "WeaponIndex") {
    c.about("The weapon number of a weapon object, for the weapon manager and the unlock list.");
    c.field("setWeapon", &WeaponIndex::setWeapon).means("the weapon number: its index in the manager's weaponsInGame and worldModels");
}
