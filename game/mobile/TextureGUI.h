#pragma once
// A screen picture placed by its offset and the point of the picture that sits there.
#include "game/mobile/Point.h"

namespace rm {
class Texture;
}

struct TextureGUI {
    const rm::Texture* texture = nullptr;
    rm::Vec2 offset{0.0f, 0.0f};
    rm::Vec2 originalOffset{0.0f, 0.0f};
    Point anchorPoint = Point::TopLeft;

    // Keeps the offset as given in `originalOffset`, then moves `offset` so that the picture's
    // anchor point, not its top-left corner, lands on it.
    void setAnchor();
};
