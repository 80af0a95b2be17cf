/*
 * Describes the fields of a retained-UI picture that can show just part of its texture.
 */
#include "engine/gui/UIRawImage.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(UIRawImage, "UIRawImage") {
    c.about("A retained-UI picture drawn from a texture as it is.");
    c.field("texture", &UIRawImage::texture).means("the picture; unset draws a plain rectangle in the colour");
    // For example, 0.5, 0, 0.5, 1 selects the right half.
    c.field("uvRect", &UIRawImage::uvRect).means("the part of the picture shown, in its fractions from the lower left: 0, 0, 1, 1 is all of it");
    c.field("color", &UIRawImage::color).means("tint: red, green, blue, alpha from 0 to 1");
}

}  // namespace rm
