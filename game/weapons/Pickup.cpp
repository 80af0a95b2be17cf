#include "game/weapons/Pickup.h"

RM_DESCRIBE(Pickup, "Pickup") {
    c.about("An ammunition or health pick-up lying in the level, read by the weapon manager's pick-up ray.");
    c.field("pickupType", &Pickup::pickupType);
    c.field("amount", &Pickup::amount);
    c.field("AmmoInfo", &Pickup::AmmoInfo);
}
