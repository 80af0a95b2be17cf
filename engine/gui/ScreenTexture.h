#pragma once
// A picture drawn in a pixel rectangle of the screen (origin bottom left, as touches), the look of
// the touch buttons, the health bar and full-screen overlays. Switching the component off hides
// the picture.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

class Texture;

class ScreenTexture : public Component {
    RM_COMPONENT_CLASS(ScreenTexture)
public:
    const Texture* texture = nullptr;
    Rect pixelInset;  // the drawn rectangle: x, y of its lower-left corner, width, height
    Color color{1, 1, 1, 1};

    // True when the screen point (pixels, origin bottom left) lies on the drawn rectangle. The
    // test is inclusive at all four edges: a touch exactly on the border line is on the picture,
    // so two textures that share an edge both claim a point on it. A rectangle of zero or
    // negative width or height is hit by nothing. Only the geometry counts: the picture being
    // unset or the component switched off does not change the answer.
    bool hitTest(Vec2 screenPoint) const;
};

}  // namespace rm
