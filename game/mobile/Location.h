#pragma once
// A place on the screen given by a corner or the centre. The records of this kind take the
// screen size from the caller: they are plain values with no object to ask the device.
#include "game/mobile/Point.h"

struct Location {
    Point pointLocation = Point::TopLeft;
    rm::Vec2 offset{0.0f, 0.0f};

    void updateLocation(int screenWidth, int screenHeight) { offset = screenPointOf(pointLocation, screenWidth, screenHeight); }
};
