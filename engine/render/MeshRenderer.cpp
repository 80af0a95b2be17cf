/*
 * Describes MeshRenderer as a Renderer with one field more, the mesh name.
 */
#include "engine/render/MeshRenderer.h"

namespace rm {

RM_DESCRIBE(MeshRenderer, "MeshRenderer") {
    c.about("Draws its object as the named mesh in its material's colour.");
    c.base<Renderer>();
    c.field("mesh", &MeshRenderer::mesh).means("the model's name");
}

}  // namespace rm
