/*
 * Leaves hit test, count, post and picture to pressRule(); a finger that begins elsewhere and
 * slides onto the button posts nothing, because only the beginning of a touch can be a press.
 */
#include "game/mobile/SwapPrevButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwapPrevButton, "SwapPrevButton") {
    c.about("The previous-weapon touch button: posts \"SwapPrevious\" for a tap.");
    c.base<TouchButton>();
    c.field("SwapTexture", &SwapPrevButton::SwapTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("SwapNot", &SwapPrevButton::SwapNot).means("idle picture, shown for every other touch; unset shows an empty image");
}

void SwapPrevButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwapPrevious");
    pressRule(touches, SwapTexture, SwapNot, kNotification);
}
