#include "game/mobile/ReloadButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(ReloadButton, "ReloadButton") {
    c.about("The reload touch button: posts \"Reload\" for a tap.");
    c.base<TouchButton>();
    c.field("ReloadTexture", &ReloadButton::ReloadTexture);
    c.field("ReloadNot", &ReloadButton::ReloadNot);
}

void ReloadButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("Reload");
    pressRule(touches, ReloadTexture, ReloadNot, kNotification);
}
