#pragma once
// The use ray, on the player's camera: every frame it looks `maxRayDistance` metres straight
// ahead against `layerMask`; while something is in reach the hint "Tap To Use" shows, and in the
// frame "Fire" goes down `Action` is broadcast into the object of the collider hit (a receiver is
// required: something usable that does not answer gets the platform's log line). A surface exactly
// `maxRayDistance` away is in reach.
#include "engine/core/Component.h"

namespace rm {
class GUISkin;
}

class FPSCcameraScript : public rm::Component {
    RM_COMPONENT_CLASS(FPSCcameraScript)
public:
    float maxRayDistance = 2;
    rm::LayerMask layerMask;
    const rm::GUISkin* mySkin = nullptr;
    bool showGui = false;

    void update() override;
    void onGUI() override;
};

// No fields and no behaviour; scenes carry it on the player's head.
class HeadLookController : public rm::Component {
    RM_COMPONENT_CLASS(HeadLookController)
};
