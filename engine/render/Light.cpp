#include "engine/render/Light.h"

namespace rm {

RM_DESCRIBE(Light, "Light") {
    c.about("A light: point, spot or directional, with intensity, range and colour; switched by enabling it.");
    c.field("lightType", &Light::lightType);
    c.field("intensity", &Light::intensity);
    c.field("range", &Light::range);
    c.field("spotAngle", &Light::spotAngle);
    c.field("color", &Light::color);
    c.validate([](const Light& l, std::vector<FieldProblem>& out) {
        if (!(l.intensity >= 0)) out.push_back({"intensity", "expected an intensity of 0 or more"});
        if (!(l.range >= 0)) out.push_back({"range", "expected a range in metres, 0 or more"});
        if (!(l.spotAngle > 0 && l.spotAngle < 180)) out.push_back({"spotAngle", "expected degrees between 0 and 180"});
    });
}

}  // namespace rm
