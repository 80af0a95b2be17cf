#pragma once
// Starts a reload of the weapon in hand. Posts "Reload" once for every touch that begins on it.
#include "game/mobile/TouchButton.h"

class ReloadButton : public TouchButton {
    RM_COMPONENT_CLASS(ReloadButton)

    const rm::Texture* ReloadTexture = nullptr;  // pressed
    const rm::Texture* ReloadNot = nullptr;  // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
