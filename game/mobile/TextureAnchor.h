#pragma once
// The same as Location, under the names the anchored pictures use.
#include "game/mobile/Point.h"

struct TextureAnchor {
    Point anchorPoint = Point::TopLeft;
    rm::Vec2 offset{0.0f, 0.0f};

    void update(int screenWidth, int screenHeight) { offset = screenPointOf(anchorPoint, screenWidth, screenHeight); }
};
