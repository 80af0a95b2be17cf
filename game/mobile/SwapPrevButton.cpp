#include "game/mobile/SwapPrevButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwapPrevButton, "SwapPrevButton") {
    c.about("The previous-weapon touch button: posts \"SwapPrevious\" for a tap.");
    c.base<TouchButton>();
    c.field("SwapTexture", &SwapPrevButton::SwapTexture);
    c.field("SwapNot", &SwapPrevButton::SwapNot);
}

void SwapPrevButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwapPrevious");
    pressRule(touches, SwapTexture, SwapNot, kNotification);
}
