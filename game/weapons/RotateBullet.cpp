/*
 * Turns the object once at its start, by anything from -180 to 180 degrees.
 */
#include "game/weapons/RotateBullet.h"

#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(RotateBullet, "RotateBullet") {
    c.about("Gives a spawned object a random turn about its own vertical axis.");
}

void RotateBullet::start() { object().rotate(Vec3(0.0f, random().range(-180.0f, 180.0f), 0.0f)); }
