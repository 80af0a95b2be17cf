/*
 * Flips the time scale on a press and derives the physics step from it, so both change together.
 */
#include "game/mobile/SlowmoButton.h"

#include "engine/core/World.h"
#include "engine/gui/Texture.h"

RM_DESCRIBE(SlowmoButton, "SlowmoButton") {
    c.about("The slow-motion touch button: toggles the game between normal speed and 0.7 of it.");
    c.base<TouchButton>();
    c.field("SlowTexture", &SlowmoButton::SlowTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("SlowNot", &SlowmoButton::SlowNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void SlowmoButton::handleTouches(const std::vector<rm::Touch>& touches) {
    for (const rm::Touch& t : touches) {
        if (begins(t) && liesOn(t)) {
            ++touchCount;
            rm::World& w = world();
            // Any scale other than exactly 1 goes back to 1, including one set elsewhere.
            w.setTimeScale(w.time().timeScale == 1.0f ? 0.7f : 1.0f);
            // Reads the scale just set, so this must come second: 0.7 gives a step of 0.014, and 1
            // gives 0.02.
            w.setFixedDeltaTime(w.time().timeScale * 0.02f);
            show(SlowTexture);
        } else {
            show(SlowNot);
        }
    }
}
