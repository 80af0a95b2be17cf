/*
 * Hands the frame's touches to the shared pressRule together with this button's two pictures and
 * its notification name.
 */
#include "game/mobile/AimingButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(AimingButton, "AimingButton") {
    c.about("A touch button that toggles aiming: posts \"Aiming\" for each touch that begins on it.");
    c.base<TouchButton>();
    c.field("AimTexture", &AimingButton::AimTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("AimNot", &AimingButton::AimNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void AimingButton::handleTouches(const std::vector<rm::Touch>& touches) {
    // Static, so the string is built on the first call and reused afterwards.
    static const std::string kNotification("Aiming");
    pressRule(touches, AimTexture, AimNot, kNotification);
}
