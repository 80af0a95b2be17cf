#include "game/mobile/AimingButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(AimingButton, "AimingButton") {
    c.about("A touch button that toggles aiming: posts \"Aiming\" for each touch that begins on it.");
    c.base<TouchButton>();
    c.field("AimTexture", &AimingButton::AimTexture);
    c.field("AimNot", &AimingButton::AimNot);
}

void AimingButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("Aiming");
    pressRule(touches, AimTexture, AimNot, kNotification);
}
