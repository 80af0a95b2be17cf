#pragma once
// The aim button that keeps its place relative to the centre of the screen (registered as "123"):
// every frame its rectangle's lower-left corner is put varrealx pixels left of and varrealy pixels
// below the centre, so it follows the screen through rotations. Otherwise it is the plain aiming
// button, posting "Aiming".
#include "game/mobile/TouchButton.h"

class CentredAimButton : public TouchButton {
    RM_COMPONENT_CLASS(CentredAimButton)

    const rm::Texture* AimTexture = nullptr;  // pressed
    const rm::Texture* AimNot = nullptr;      // idle
    float varrealx = 0;
    float varrealy = 0;

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
