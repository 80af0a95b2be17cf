#include "engine/gui/ScreenTexture.h"

#include "engine/gui/Pointer.h"
#include "engine/gui/Texture.h"

namespace rm {

bool ScreenTexture::hitTest(Vec2 screenPoint) const { return hitsRect(pixelInset, screenPoint); }

RM_DESCRIBE(ScreenTexture, "ScreenTexture") {
    c.about("A picture placed in screen pixels (origin bottom left) that touches are tested against.");
    c.field("texture", &ScreenTexture::texture);
    c.field("pixelInset", &ScreenTexture::pixelInset);
    c.field("color", &ScreenTexture::color);
}

}  // namespace rm
