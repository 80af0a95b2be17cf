#pragma once
// The flashlight button: posts "Lights" for every touch that begins on it and flips its picture
// with each such press. The picture is not tied to the light, so both must start in the off look.
#include "game/mobile/TouchButton.h"

class FlashlightButton : public TouchButton {
    RM_COMPONENT_CLASS(FlashlightButton)

    const rm::Texture* LightTexture = nullptr;  // on
    const rm::Texture* LightNot = nullptr;      // off

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
