/*
 * Passes its pictures and notification to pressRule(), which posts only in the frame a touch
 * begins on the button, so holding a finger there moves on by one request and not one per frame.
 */
#include "game/mobile/SwapNextButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwapNextButton, "SwapNextButton") {
    c.about("The next-weapon touch button: posts \"SwapNext\" for a tap.");
    c.base<TouchButton>();
    c.field("SwapTexture", &SwapNextButton::SwapTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("SwapNot", &SwapNextButton::SwapNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void SwapNextButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwapNext");
    pressRule(touches, SwapTexture, SwapNot, kNotification);
}
