#pragma once
// Asks the weapon manager for the next weapon. Posts "SwapNext" once for every touch that begins on it.
#include "game/mobile/TouchButton.h"

class SwapNextButton : public TouchButton {
    RM_COMPONENT_CLASS(SwapNextButton)

    const rm::Texture* SwapTexture = nullptr;  // pressed
    const rm::Texture* SwapNot = nullptr;  // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
