#pragma once
// A corner or the centre of the screen, for anchoring screen pictures.
#include "engine/core/Math.h"
#include "engine/core/Value.h"

enum class Point { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3, Center = 4 };

RM_ENUM(Point, "TopLeft", "TopRight", "BottomLeft", "BottomRight", "Center")

// Where `point` lies on a screen of that size, in GUI pixels (origin top left); the centre in
// whole pixels.
inline rm::Vec2 screenPointOf(Point point, int screenWidth, int screenHeight) {
    const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    switch (point) {
        case Point::TopLeft: return {0, 0};
        case Point::TopRight: return {w, 0};
        case Point::BottomLeft: return {0, h};
        case Point::BottomRight: return {w, h};
        case Point::Center: return {static_cast<float>(screenWidth / 2), static_cast<float>(screenHeight / 2)};
    }
    return {0, 0};
}
