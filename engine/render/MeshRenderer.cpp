#include "engine/render/MeshRenderer.h"

namespace rm {

RM_DESCRIBE(MeshRenderer, "MeshRenderer") {
    c.base<Renderer>();
    c.field("mesh", &MeshRenderer::mesh);
}

}  // namespace rm
