#pragma once
// The launchers (and the sniper rifle) ask to be dropped by broadcasting DropWeapon into their own
// object, with no weapon number; the weapon manager that can drop them sits above them, on the
// weapon holder, and wants the number. This component, on the weapon's object, takes that
// broadcast and sends the manager DropWeapon with the number of the weapon's own WeaponIndex: the
// weapon in hand, whose model the manager then drops at its drop position. The manager is the one
// nearest above the weapon, or else the first in the scene.
#include "engine/core/Component.h"

class DropWeaponRelay : public rm::Component {
    RM_COMPONENT_CLASS(DropWeaponRelay)
public:
    void DropWeapon();
};
