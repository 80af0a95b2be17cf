#include "engine/gui/ScreenText.h"

namespace rm {

RM_DESCRIBE(ScreenText, "ScreenText") {
    c.about("A text placed on the screen in screen fractions.");
    c.field("text", &ScreenText::text);
    c.field("anchor", &ScreenText::anchor);
    c.field("viewportPosition", &ScreenText::viewportPosition);
    c.field("pixelOffset", &ScreenText::pixelOffset);
    c.field("fontSize", &ScreenText::fontSize);
    c.field("color", &ScreenText::color);
}

}  // namespace rm
