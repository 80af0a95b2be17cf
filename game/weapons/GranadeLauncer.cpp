#include "game/weapons/GranadeLauncer.h"

#include "engine/audio/AudioClip.h"
#include "engine/gui/ScreenText.h"

using namespace rm;

RM_DESCRIBE(GranadeLauncer, "GranadeLauncer") {
    c.about("A grenade launcher: fires grenade projectiles with its own magazine and reload.");
    c.base<ProjectileLauncher>();
    c.field("animGL", &GranadeLauncer::animGL);
    c.field("soundFire", &GranadeLauncer::soundFire);
    c.field("grenadeGUI", &GranadeLauncer::grenadeGUI);
    c.method<&GranadeLauncer::Fire>("Fire");
}

void GranadeLauncer::onLaunch() {
    playOn(animGL, "FireGL");
    playOnOwnSource(soundFire);
}

ScreenText* GranadeLauncer::counter() const { return grenadeGUI.get(); }
