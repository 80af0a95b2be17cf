/*
 * Turns a touch lying on the button into an unload request followed by a quit, both made to the
 * device.
 */
#include "game/mobile/ExitLevel.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

RM_DESCRIBE(ExitLevel, "ExitLevel") {
    c.about("A touch button that unloads \"mobileAR\" and quits the app at any touch on it.");
    c.base<TouchButton>();
}

void ExitLevel::handleTouches(const std::vector<rm::Touch>& touches) {
    rm::Device& device = world().system<rm::Device>();
    for (const rm::Touch& t : touches) {
        // Only the place is tested, not the phase, so a resting finger counts too.
        if (!liesOn(t)) continue;
        ++touchCount;
        device.requestUnload("mobileAR");
        device.quit();
    }
}
