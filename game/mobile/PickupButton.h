#pragma once
// The pick-up button. A touch that begins on it posts "Pickupz"; every other touch posts
// "Pickupzn". The posts follow the touch order, so the last touch of a frame decides whether the
// weapon manager's pick-up request ends the frame raised; a finger held on the button clears it
// from its second frame on.
#include "game/mobile/TouchButton.h"

class PickupButton : public TouchButton {
    RM_COMPONENT_CLASS(PickupButton)

    const rm::Texture* PickupTexture = nullptr;  // pressed
    const rm::Texture* PickupNot = nullptr;      // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
