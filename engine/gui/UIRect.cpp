/*
 * Describes the one rectangle that layout code writes and button hit tests read.
 */
#include "engine/gui/UIRect.h"

namespace rm {

RM_DESCRIBE(UIRect, "UIRect") {
    c.about("A retained-UI rectangle: where a picture, button or grid sits inside its parent.");
    c.field("rect", &UIRect::rect).means("x, y of the lower-left corner, width, height, screen pixels; a grid or fitter may rewrite it");
}

}  // namespace rm
