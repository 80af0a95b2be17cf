/*
 * Fills in what sets this launcher apart from its base: the shot's clip and sound, and the text
 * for the count. The Fire message and the fire override both end in the inherited launch, so
 * either way in gives the same shot.
 */
#include "game/weapons/GranadeLauncer.h"

#include "engine/audio/AudioClip.h"
#include "engine/gui/ScreenText.h"

using namespace rm;

RM_DESCRIBE(GranadeLauncer, "GranadeLauncer") {
    c.about("A grenade launcher: fires grenade projectiles with its own magazine and reload.");
    c.base<ProjectileLauncher>();
    c.field("animGL", &GranadeLauncer::animGL).means("animated model with the clip FireGL");
    c.field("soundFire", &GranadeLauncer::soundFire).means("played on the launcher's sound source for every shot");
    c.field("grenadeGUI", &GranadeLauncer::grenadeGUI).means("screen text that shows the grenades left");
    c.method<&GranadeLauncer::Fire>("Fire");
}

void GranadeLauncer::onLaunch() {
    playOn(animGL, "FireGL");
    playOnOwnSource(soundFire);
}

ScreenText* GranadeLauncer::counter() const { return grenadeGUI.get(); }
