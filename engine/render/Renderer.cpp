/*
 * Exposes the parts of a renderer's material as properties of the renderer itself.
 */
#include "engine/render/Renderer.h"

#include "engine/gui/Texture.h"

namespace rm {

RM_DESCRIBE(Renderer, "Renderer") {
    c.about("Makes its object visible in its material's colour.");
    // These values sit inside the nested material, so they go through getters and setters, while
    // castShadows is a direct member. Setting the name changes only the string; colour and texture
    // stay as they were.
    c.property<std::string>("material", [](const Renderer& r) { return r.material.name; },
                            [](Renderer& r, const std::string& n) { r.material.name = n; })
        .means("the material's name");
    c.property<Color>("color", [](const Renderer& r) { return r.material.color; },
                      [](Renderer& r, Color col) { r.material.color = col; })
        .means("red, green, blue, alpha from 0 to 1; a dead body fades by its alpha");
    c.property<const Texture*>("texture", [](const Renderer& r) { return r.material.texture; },
                               [](Renderer& r, const Texture* t) { r.material.texture = t; })
        .means("a picture over the mesh's texture coordinates, tinted by the colour");
    c.field("castShadows", &Renderer::castShadows).means("casts shadows where shadows are drawn");
}

}  // namespace rm
