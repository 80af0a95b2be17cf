/*
 * Describes the fields of a tinted retained-UI picture; its place comes from the object's UIRect,
 * not from here.
 */
#include "engine/gui/UIImage.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(UIImage, "UIImage") {
    c.about("A retained-UI picture drawn from a sprite texture.");
    c.field("sprite", &UIImage::sprite).means("the picture; unset draws a plain rectangle in the colour");
    c.field("color", &UIImage::color).means("tint: red, green, blue, alpha from 0 to 1");
}

}  // namespace rm
