#include "game/mobile/ReloadButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(ReloadButton, "ReloadButton") {
    c.base<TouchButton>();
    c.field("ReloadTexture", &ReloadButton::ReloadTexture);
    c.field("ReloadNot", &ReloadButton::ReloadNot);
}

void ReloadButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("Reload");
    pressRule(touches, ReloadTexture, ReloadNot, kNotification);
}
