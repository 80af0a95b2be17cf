#pragma once
// Asks the weapon manager for the previous weapon. Posts "SwapPrevious" once for every touch that begins on it.
#include "game/mobile/TouchButton.h"

class SwapPrevButton : public TouchButton {
    RM_COMPONENT_CLASS(SwapPrevButton)

    const rm::Texture* SwapTexture = nullptr;  // pressed
    const rm::Texture* SwapNot = nullptr;  // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
