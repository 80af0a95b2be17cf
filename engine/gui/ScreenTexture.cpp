#include "engine/gui/ScreenTexture.h"

#include "engine/gui/Pointer.h"
#include "engine/gui/Texture.h"

namespace rm {

bool ScreenTexture::hitTest(Vec2 screenPoint) const { return hitsRect(pixelInset, screenPoint); }

RM_DESCRIBE(ScreenTexture, "ScreenTexture") {
    c.field("texture", &ScreenTexture::texture);
    c.field("pixelInset", &ScreenTexture::pixelInset);
    c.field("color", &ScreenTexture::color);
}

}  // namespace rm
