/*
 * Supplies two pictures and a notification to pressRule(); as that rule sets the picture for every
 * touch in turn, the last touch of the frame decides which of the two stays visible.
 */
#include "game/mobile/SwitchModeButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwitchModeButton, "SwitchModeButton") {
    c.about("The fire-mode touch button: posts \"SwitchMode\" for a tap.");
    c.base<TouchButton>();
    c.field("SwitchTexture", &SwitchModeButton::SwitchTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("SwitchNot", &SwitchModeButton::SwitchNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void SwitchModeButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwitchMode");
    pressRule(touches, SwitchTexture, SwitchNot, kNotification);
}
