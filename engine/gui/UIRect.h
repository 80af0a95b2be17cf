#pragma once
// The screen rectangle of a retained UI object (pixels, origin bottom left, as touches and screen
// textures). Grid layouts and aspect-ratio fitters write it; images draw in it; UI buttons are hit
// in it (inclusive at the edges, as screen textures).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

class UIRect : public Component {
    RM_COMPONENT_CLASS(UIRect)
public:
    Rect rect;
};

}  // namespace rm
