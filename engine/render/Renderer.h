#pragma once
// What makes an object visible: shown while the component is enabled, in its material's colour
// (alpha included: a dead body fades by it). Mesh renderers are renderers; code that hides "every
// renderer" of an object finds them all through this class.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <string>

namespace rm {

class Texture;

struct Material {
    std::string name;
    Color color;                      // white, opaque
    const Texture* texture = nullptr;  // drawn over the mesh's texture coordinates, tinted by the colour
};

class Renderer : public Component {
    RM_COMPONENT_CLASS(Renderer)

public:
    Material material;
    bool castShadows = true;

    // Shown: enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }
};

}  // namespace rm
