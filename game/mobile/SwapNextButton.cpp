#include "game/mobile/SwapNextButton.h"

#include "engine/gui/Texture.h"

RM_DESCRIBE(SwapNextButton, "SwapNextButton") {
    c.about("The next-weapon touch button: posts \"SwapNext\" for a tap.");
    c.base<TouchButton>();
    c.field("SwapTexture", &SwapNextButton::SwapTexture);
    c.field("SwapNot", &SwapNextButton::SwapNot);
}

void SwapNextButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kNotification("SwapNext");
    pressRule(touches, SwapTexture, SwapNot, kNotification);
}
