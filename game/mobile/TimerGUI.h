#pragma once
// A bar of three pictures (left end, middle, right end) whose filled share is `timerPerct` of
// `desiredWidth` pixels.
#include "game/mobile/TextureGUI.h"

struct TimerGUI : TextureGUI {
    const rm::Texture* textureLEnd = nullptr;
    const rm::Texture* textureCenter = nullptr;
    const rm::Texture* textureREnd = nullptr;
    rm::Vec2 offsetLEnd{0.0f, 0.0f}, offsetCenter{0.0f, 0.0f}, offsetREnd{0.0f, 0.0f};
    float timerPerct = 1;
    float desiredWidth = 403;

    void setTime(float newTime) { timerPerct = newTime; }
};
