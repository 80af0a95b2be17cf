#pragma once
// Text that stands in the world at its object's pose, such as a floating distance read-out.
#include "engine/core/Component.h"
#include "engine/gui/GUIStyle.h"

#include <string>

namespace rm {

class TextMesh : public Component {
    RM_COMPONENT_CLASS(TextMesh)
public:
    std::string text;
    Color color{1, 1, 1, 1};
    int fontSize = 0;            // 0: the font's own size
    float characterSize = 1;     // metres per font unit
    TextAnchor anchor = TextAnchor::UpperLeft;
};

}  // namespace rm
