#include "engine/gui/UIImage.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(UIImage, "UIImage") {
    c.field("sprite", &UIImage::sprite);
    c.field("color", &UIImage::color);
}

}  // namespace rm
