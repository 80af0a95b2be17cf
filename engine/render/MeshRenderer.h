#pragma once
// A renderer that draws a mesh; the mesh itself is the window build's business.
#include "engine/render/Renderer.h"

namespace rm {

class MeshRenderer : public Renderer {
    RM_COMPONENT_CLASS(MeshRenderer)

public:
    std::string mesh;  // the model's name; empty draws nothing in particular
};

}  // namespace rm
