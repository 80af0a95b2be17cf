/*
 * Logs the exit and asks the device to load the camera-feed scene; the method is registered by
 * name for the scene's button binding.
 */
#include "game/mobile/SceneManagerWeaponMenu.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

using namespace rm;

RM_DESCRIBE(SceneManagerWeaponMenu, "SceneManagerWeaponMenu") {
    c.about("The weapon menu's way back: OnExitWeaponMenu, bound to its exit button, loads \"mobileAR\".");
    c.method<&SceneManagerWeaponMenu::OnExitWeaponMenu>("OnExitWeaponMenu");
}

void SceneManagerWeaponMenu::OnExitWeaponMenu() {
    log().info("Exit Weaponmenu fired");
    world().system<Device>().requestLoad("mobileAR");
}
