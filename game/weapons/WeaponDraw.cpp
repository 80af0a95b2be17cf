/*
 * Runs a weapon's draw as a timed routine and looks up the tagged objects a gun works with.
 */
#include "game/weapons/WeaponDraw.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "game/weapons/WeaponClips.h"

using namespace rm;

Routine WeaponDraw::run(Component* weapon, Flags f, ObjectRef model, const AudioClip* sound, float seconds) {
    *f.draw = true;
    WeaponClips::playOnSource(*weapon, sound);
    WeaponClips::playAlone(model, "Draw");
    // The flags are written through the caller's pointers again after this wait, so the weapon
    // that owns them must outlive it.
    co_await waitSeconds(seconds);
    *f.draw = false;
    *f.reloading = false;
    *f.selected = true;
}

void WeaponDraw::findView(Component& weapon, ObjectRef& weaponCamera, ObjectRef& mainCamera, ObjectRef* player) {
    World& world = weapon.world();
    weaponCamera = ObjectRef(world.findWithTag("WeaponCamera"));
    mainCamera = ObjectRef(world.findWithTag("MainCamera"));
    if (player) *player = ObjectRef(world.findWithTag("Player"));
}
