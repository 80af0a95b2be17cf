#pragma once
// A retained UI picture: a sprite tinted by a colour, in its object's UIRect.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {

class Texture;

class UIImage : public Component {
    RM_COMPONENT_CLASS(UIImage)
public:
    const Texture* sprite = nullptr;  // unset: an empty image
    Color color{1, 1, 1, 1};
};

}  // namespace rm
