#include "engine/gui/UIImage.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(UIImage, "UIImage") {
    c.about("A retained-UI picture drawn from a sprite texture.");
    c.field("sprite", &UIImage::sprite);
    c.field("color", &UIImage::color);
}

}  // namespace rm
