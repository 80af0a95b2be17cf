#pragma once
// The weapon number carried by every weapon object under the holder and by every weapon lying in
// the level: its index in the weapon manager's weaponsInGame and worldModels.
#include "engine/core/Component.h"

class WeaponIndex : public rm::Component {
    RM_COMPONENT_CLASS(WeaponIndex)

    int setWeapon = 1;
};
