/*
 * Leaves the throw itself to the inherited launch, reached by the key, by the Throw message or by
 * the fire override.
 */
#include "game/weapons/GrenadeThrow.h"

#include "engine/audio/AudioClip.h"
#include "engine/gui/ScreenText.h"
#include "engine/core/World.h"

using namespace rm;

RM_DESCRIBE(GrenadeThrow, "GrenadeThrow") {
    c.about("Throws grenades on the key Q, from its launch point along the thrower's forward axis.");
    c.base<ProjectileLauncher>();
    c.field("soundFire", &GrenadeThrow::soundFire).means("not used: a throw plays no sound");
    c.field("grenadeGUI", &GrenadeThrow::grenadeGUI).means("screen text that shows the grenades left");
    c.method<&GrenadeThrow::Throw>("Throw");
}

void GrenadeThrow::update() {
    // True only in the frame the key is let go, so holding it neither throws nor repeats.
    if (input().getKeyUp("q")) Throw();
}

ScreenText* GrenadeThrow::counter() const { return grenadeGUI.get(); }
