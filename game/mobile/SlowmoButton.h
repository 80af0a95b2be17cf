#pragma once
// The slow-motion button: a touch that begins on it toggles the game between normal speed and 0.7
// of it, and keeps the physics step at 0.02 s of real time either way. It posts nothing.
#include "game/mobile/TouchButton.h"

class SlowmoButton : public TouchButton {
    RM_COMPONENT_CLASS(SlowmoButton)

    const rm::Texture* SlowTexture = nullptr;  // pressed
    const rm::Texture* SlowNot = nullptr;      // idle

protected:
    void handleTouches(const std::vector<rm::Touch>& touches) override;
};
