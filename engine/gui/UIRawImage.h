#pragma once
// A retained UI image showing any texture (a camera picture, for one), with the part of the
// texture shown given as a UV rectangle: (0, 0, 1, 1) is the whole texture.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

class Texture;

class UIRawImage : public Component {
    RM_COMPONENT_CLASS(UIRawImage)
public:
    const Texture* texture = nullptr;
    Rect uvRect{0, 0, 1, 1};
    Color color{1, 1, 1, 1};
};

}  // namespace rm
