#pragma once
// In every level: when the level starts, hands the weapon manager the stored list of unlocked
// weapons; on a fresh device it stores the starting set instead and sends nothing, so the manager
// keeps its own weapons for that first level.
#include "engine/core/Component.h"

class UnlockWeapons : public rm::Component {
    RM_COMPONENT_CLASS(UnlockWeapons)

    rm::ObjectRef weaponManager;
    int weaponAvailableAtStart = 0;

    void start() override;
};
