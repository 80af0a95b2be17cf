#pragma once
// Switches the fire mode of the firearm in hand. Posts "SwitchMode" once for every touch that begins on it.
#include "game/mobile/TouchButton.h"

class SwitchModeButton : public TouchButton {
    RM_COMPONENT_CLASS(SwitchModeButton)

    const rm::Texture* SwitchTexture = nullptr;  // pressed
    const rm::Texture* SwitchNot = nullptr;  // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
