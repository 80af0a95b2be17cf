/*
 * Hands the frame's touches to the shared pressRule() with this button's two pictures and its
 * notification, so two fingers that begin on it in one frame post "Reload" twice.
 */
#include "game/mobile/ReloadButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(ReloadButton, "ReloadButton") {
    c.about("The reload touch button: posts \"Reload\" for a tap.");
    c.base<TouchButton>();
    c.field("ReloadTexture", &ReloadButton::ReloadTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("ReloadNot", &ReloadButton::ReloadNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void ReloadButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("Reload");
    pressRule(touches, ReloadTexture, ReloadNot, kNotification);
}
