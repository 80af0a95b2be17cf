#pragma once
// The fire button. Unlike the others it answers to every touch on it, whatever the touch's phase:
// a finger held on it posts "CheckFireSemi" in every frame (automatic fire comes from this), and a
// finger that slides onto it starts posting.
#include "game/mobile/TouchButton.h"

class FireButton : public TouchButton {
    RM_COMPONENT_CLASS(FireButton)

    const rm::Texture* FireTexture = nullptr;  // pressed
    const rm::Texture* FireNot = nullptr;      // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
