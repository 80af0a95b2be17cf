#include "game/weapons/WeaponIndex.h"

RM_DESCRIBE(WeaponIndex, "WeaponIndex") {
    c.field("setWeapon", &WeaponIndex::setWeapon);
}
