#include "engine/render/Renderer.h"

namespace rm {

RM_DESCRIBE(Renderer, "Renderer") {
    c.about("Makes its object visible in its material's colour.");
    c.property<std::string>("material", [](const Renderer& r) { return r.material.name; },
                            [](Renderer& r, const std::string& n) { r.material.name = n; });
    c.property<Color>("color", [](const Renderer& r) { return r.material.color; },
                      [](Renderer& r, Color col) { r.material.color = col; });
    c.field("castShadows", &Renderer::castShadows);
}

}  // namespace rm
