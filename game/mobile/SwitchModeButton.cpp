#include "game/mobile/SwitchModeButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwitchModeButton, "SwitchModeButton") {
    c.about("The fire-mode touch button: posts \"SwitchMode\" for a tap.");
    c.base<TouchButton>();
    c.field("SwitchTexture", &SwitchModeButton::SwitchTexture);
    c.field("SwitchNot", &SwitchModeButton::SwitchNot);
}

void SwitchModeButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwitchMode");
    pressRule(touches, SwitchTexture, SwitchNot, kNotification);
}
