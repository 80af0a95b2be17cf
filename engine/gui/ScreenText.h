#pragma once
// A line of text placed on the screen by a viewport position: (0, 0) is the lower-left corner of
// the screen, (1, 1) the upper-right one. The anchor says which point of the text sits there.
#include "engine/core/Component.h"
#include "engine/gui/GUIStyle.h"

#include <string>

namespace rm {

class ScreenText : public Component {
    RM_COMPONENT_CLASS(ScreenText)
public:
    std::string text;
    TextAnchor anchor = TextAnchor::UpperLeft;
    Vec2 viewportPosition{0.0f, 0.0f};
    Vec2 pixelOffset{0.0f, 0.0f};
    int fontSize = 0;  // 0: the font's own size
    Color color{1, 1, 1, 1};

    // Where the anchor point lands, in screen pixels (origin bottom left).
    Vec2 screenPosition(int screenWidth, int screenHeight) const {
        return {viewportPosition.x * static_cast<float>(screenWidth) + pixelOffset.x,
                viewportPosition.y * static_cast<float>(screenHeight) + pixelOffset.y};
    }
};

}  // namespace rm
