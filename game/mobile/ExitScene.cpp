/*
 * Asks the device to quit for a touch that lies on the button; touches elsewhere are skipped and
 * leave touchCount as it was.
 */
#include "game/mobile/ExitScene.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

RM_DESCRIBE(ExitScene, "ExitScene") {
    c.about("A touch button that quits the app at any touch on it.");
    c.base<TouchButton>();
}

void ExitScene::handleTouches(const std::vector<rm::Touch>& touches) {
    for (const rm::Touch& t : touches) {
        if (!liesOn(t)) continue;
        ++touchCount;
        world().system<rm::Device>().quit();
    }
}
