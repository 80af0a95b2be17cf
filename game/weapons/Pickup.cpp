#include "game/weapons/Pickup.h"

RM_DESCRIBE(Pickup, "Pickup") {
    c.field("pickupType", &Pickup::pickupType);
    c.field("amount", &Pickup::amount);
    c.field("AmmoInfo", &Pickup::AmmoInfo);
}
