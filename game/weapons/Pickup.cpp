/*
 * Describes the pick-up's three fields to the engine; there is no behaviour here, as the component
 * only holds data that others read.
 */
#include "game/weapons/Pickup.h"

RM_DESCRIBE(Pickup, "Pickup") {
    c.about("An ammunition or health pick-up lying in the level, read by the weapon manager's pick-up ray.");
    c.field("pickupType", &Pickup::pickupType).means("what it gives: health or one kind of ammunition");
    c.field("amount", &Pickup::amount).means("how much: hit points, magazines or projectiles, as the type says");
    c.field("AmmoInfo", &Pickup::AmmoInfo).means("text shown while the player looks at the pick-up");
}
