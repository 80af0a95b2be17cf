/*
 * Adds the draw, the sounds and the hidden tube model to the shared launch step. The base class
 * calls back into onLaunch for every shot and into `counter` for the text, so nothing here touches
 * the rate or the ammunition.
 */
#include "game/weapons/RocketLauncher.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"
#include "engine/gui/ScreenText.h"
#include "engine/render/Renderer.h"
#include "game/weapons/RunningFlag.h"

using namespace rm;

RM_DESCRIBE(RocketLauncher, "RocketLauncher") {
    c.about("A rocket launcher: fires rockets with its own magazine and reload.");
    c.base<ProjectileLauncher>();
    c.field("animGL", &RocketLauncher::animGL).means("animated model with the clips Draw and FireRL");
    c.field("soundFire", &RocketLauncher::soundFire).means("played on the launcher's sound source for every shot");
    c.field("rocketGUI", &RocketLauncher::rocketGUI).means("screen text that shows the rockets left");
    c.field("rocket", &RocketLauncher::rocket).means("the rocket model in the launcher, hidden for waitTime after each shot");
    c.field("soundDraw", &RocketLauncher::soundDraw).means("played when the launcher starts");
    c.field("waitTime", &RocketLauncher::waitTime).means("seconds the rocket model stays hidden after a shot");
    c.method<&RocketLauncher::Fire>("Fire");
    c.method<&RocketLauncher::turnOffRender>("turnOffRender");
}

// Also writes the count, so the text is right before the first shot.
void RocketLauncher::start() {
    playOn(animGL, "Draw");
    playOnOwnSource(soundDraw);
    Gui();
}

void RocketLauncher::onLaunch() {
    startRoutine(turnOffRender());
    playOn(animGL, "FireRL");
    // Replaces the clip on the same source the draw sound uses, so the two do not overlap.
    playOnOwnSource(soundFire);
}

void RocketLauncher::showRocket(bool on) {
    if (SceneObject* r = rocket.get())
        if (auto* renderer = r->getComponent<Renderer>()) renderer->setEnabled(on);
}

Routine RocketLauncher::turnOffRender() {
    // Shown again however the wait ends: a launcher put away before its rocket is back (deactivated,
    // which ends this wait) must not come out of the next draw with an empty tube.
    AtRoutineEnd showAgain([this] { showRocket(true); });
    showRocket(false);
    // With a waitTime of 3 and shots at 0 and 2 s, the first wait shows the model at 3 s although
    // the second runs until 5.
    co_await waitSeconds(waitTime);
}

ScreenText* RocketLauncher::counter() const { return rocketGUI.get(); }
