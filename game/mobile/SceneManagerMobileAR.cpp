/*
 * Turns touches lying on the button into scene load requests without looking at their phase, so
 * two fingers resting on it make two requests in the same frame.
 */
#include "game/mobile/SceneManagerMobileAR.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

using namespace rm;

RM_DESCRIBE(SceneManagerMobileAR, "SceneManagerMobileAR") {
    c.about("The camera-feed scene's touch button to the weapon menu: any touch on it loads \"weaponmenu\".");
    c.base<TouchButton>();
}

void SceneManagerMobileAR::handleTouches(const std::vector<Touch>& touches) {
    for (const Touch& t : touches) {
        if (!liesOn(t)) continue;
        ++touchCount;
        world().system<Device>().requestLoad("weaponmenu");
    }
}
