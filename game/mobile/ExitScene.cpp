#include "game/mobile/ExitScene.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

RM_DESCRIBE(ExitScene, "ExitScene") { c.base<TouchButton>(); }

void ExitScene::handleTouches(const std::vector<rm::Touch>& touches) {
    for (const rm::Touch& t : touches) {
        if (!liesOn(t)) continue;
        ++touchCount;
        world().system<rm::Device>().quit();
    }
}
