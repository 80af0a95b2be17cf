#include "engine/gui/UIRawImage.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(UIRawImage, "UIRawImage") {
    c.about("A retained-UI picture drawn from a texture as it is.");
    c.field("texture", &UIRawImage::texture);
    c.field("uvRect", &UIRawImage::uvRect);
    c.field("color", &UIRawImage::color);
}

}  // namespace rm
