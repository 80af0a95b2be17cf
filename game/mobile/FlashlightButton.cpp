#include "game/mobile/FlashlightButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(FlashlightButton, "FlashlightButton") {
    c.about("The flashlight touch button: posts \"Lights\" for a tap.");
    c.base<TouchButton>();
    c.field("LightTexture", &FlashlightButton::LightTexture).means("the light-on picture: a tap shows it while LightNot is shown");
    c.field("LightNot", &FlashlightButton::LightNot).means("the light-off picture: a tap shows it otherwise; start the screen texture on it");
}

void FlashlightButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kLights("Lights");
    for (const rm::Touch& t : touches) {
        if (!begins(t) || !liesOn(t)) continue;
        ++touchCount;
        post(kLights);
        // An unset picture counts as "not off", so the first press of an unset button shows off.
        show(shown() == LightNot ? LightTexture : LightNot);
    }
}
