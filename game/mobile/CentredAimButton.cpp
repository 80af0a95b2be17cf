/*
 * Places the button from the current screen size, then hands the touches to the shared pressRule.
 * Placing comes first, so the rule runs with the inset already up to date.
 */
#include "game/mobile/CentredAimButton.h"

#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"

RM_DESCRIBE(CentredAimButton, "123") {
    c.about("The aim button that keeps its place relative to the screen's centre (registered as \"123\"); posts \"Aiming\".");
    c.base<TouchButton>();
    c.field("AimTexture", &CentredAimButton::AimTexture).means("pressed picture, shown in the frame a touch begins on the button");
    c.field("AimNot", &CentredAimButton::AimNot).means("idle picture, shown for every other touch; unset shows an empty image");
    c.field("varrealx", &CentredAimButton::varrealx).means("pixels from the screen centre leftwards to the button's lower-left corner");
    c.field("varrealy", &CentredAimButton::varrealy).means("pixels from the screen centre downwards to the button's lower-left corner");
}

void CentredAimButton::handleTouches(const std::vector<rm::Touch>& touches) {
    static const std::string kAiming("Aiming");
    // Without a ScreenTexture only the placement is skipped; the press rule below still runs.
    if (rm::ScreenTexture* s = screen()) {
        const auto& gui = world().system<rm::Gui>();
        // Whole-pixel halves: an odd screen puts the centre on the lower pixel.
        s->pixelInset.x = static_cast<float>(gui.screenWidth() / 2) - varrealx;
        // Subtracting moves the corner down, as y grows upwards here: a height of 601 halves to
        // 300, and a varrealy of 100 gives 200.
        s->pixelInset.y = static_cast<float>(gui.screenHeight() / 2) - varrealy;
    }
    pressRule(touches, AimTexture, AimNot, kAiming);
}
