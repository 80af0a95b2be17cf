#pragma once
// An ammunition or health pick-up lying in the level; the weapon manager's ammunition ray reads it
// and hands it to the held weapon or the player.
#include "engine/core/Component.h"

#include <cstdint>
#include <string>

enum class PickupType : std::int32_t {
    Health = 0,
    Rockets = 1,
    RifleMagazines = 2,
    PistolMagazines = 3,
    SniperMagazines = 4,
    Shells = 5,
    Projectiles = 6,
    StickGrenades = 7,
};
RM_ENUM(PickupType, "Health", "Rockets", "RifleMagazines", "PistolMagazines", "SniperMagazines", "Shells",
        "Projectiles", "StickGrenades")

class Pickup : public rm::Component {
    RM_COMPONENT_CLASS(Pickup)

    PickupType pickupType = PickupType::Health;
    int amount = 3;          // hit points, magazines, bullets or projectiles, as the type says
    std::string AmmoInfo;    // shown while the player looks at the pick-up
};
