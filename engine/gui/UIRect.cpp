#include "engine/gui/UIRect.h"

namespace rm {

RM_DESCRIBE(UIRect, "UIRect") { c.field("rect", &UIRect::rect); }

}  // namespace rm
