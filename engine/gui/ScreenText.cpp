/*
 * Describes the fields of a screen-placed text to the class registry, each with its name and
 * meaning.
 */
#include "engine/gui/ScreenText.h"

namespace rm {

RM_DESCRIBE(ScreenText, "ScreenText") {
    c.about("A text placed on the screen in screen fractions.");
    c.field("text", &ScreenText::text).means("the text shown");
    c.field("anchor", &ScreenText::anchor).means("which point of the text sits at the position");
    c.field("viewportPosition", &ScreenText::viewportPosition).means("where, in screen fractions: 0, 0 lower left, 1, 1 upper right");
    // Added after scaling: on a screen 800 pixels wide, viewport x 0.5 with offset 10 lands at
    // 410.
    c.field("pixelOffset", &ScreenText::pixelOffset).means("pixels added to that position, right and up");
    c.field("fontSize", &ScreenText::fontSize).means("pixels; 0 the font's own size");
    c.field("color", &ScreenText::color).means("red, green, blue, alpha from 0 to 1");
}

}  // namespace rm
