#pragma once
// Toggles aiming of the weapon in hand. Posts "Aiming" once for every touch that begins on it.
#include "game/mobile/TouchButton.h"

class AimingButton : public TouchButton {
    RM_COMPONENT_CLASS(AimingButton)

    const rm::Texture* AimTexture = nullptr;  // pressed
    const rm::Texture* AimNot = nullptr;  // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
