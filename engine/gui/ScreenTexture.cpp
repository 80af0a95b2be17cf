/*
 * Describes a screen picture's fields and answers whether a point falls on its rectangle.
 */
#include "engine/gui/ScreenTexture.h"

#include "engine/gui/Pointer.h"
#include "engine/gui/Texture.h"

namespace rm {

// Shares hitsRect with UIButton::contains, so touch pictures and retained buttons follow the same
// edge rule.
bool ScreenTexture::hitTest(Vec2 screenPoint) const { return hitsRect(pixelInset, screenPoint); }

RM_DESCRIBE(ScreenTexture, "ScreenTexture") {
    c.about("A picture placed in screen pixels (origin bottom left) that touches are tested against.");
    c.field("texture", &ScreenTexture::texture).means("the picture drawn");
    c.field("pixelInset", &ScreenTexture::pixelInset).means("x, y of the lower-left corner, width, height, in pixels");
    c.field("color", &ScreenTexture::color).means("the colour it is drawn with: red, green, blue, alpha from 0 to 1");
}

}  // namespace rm
