/*
 * Describes the light's fields and checks their ranges; nothing here draws or lights anything.
 */
#include "engine/render/Light.h"

namespace rm {

RM_DESCRIBE(Light, "Light") {
    c.about("A light: point, spot or directional, with intensity, range and colour; switched by enabling it.");
    c.field("lightType", &Light::lightType).means("Point, Spot or Directional");
    c.field("intensity", &Light::intensity).means("0 or more");
    c.field("range", &Light::range).means("metres, for point and spot lights");
    c.field("spotAngle", &Light::spotAngle).means("the spot's cone, degrees");
    c.field("color", &Light::color).means("red, green, blue, alpha from 0 to 1");
    // Each check is negated so that NaN is reported as well. Range and spotAngle are checked
    // whatever the lightType, so a point light also needs a spot angle between 0 and 180.
    c.validate([](const Light& l, std::vector<FieldProblem>& out) {
        if (!(l.intensity >= 0)) out.push_back({"intensity", "expected an intensity of 0 or more"});
        if (!(l.range >= 0)) out.push_back({"range", "expected a range in metres, 0 or more"});
        if (!(l.spotAngle > 0 && l.spotAngle < 180)) out.push_back({"spotAngle", "expected degrees between 0 and 180"});
    });
}

}  // namespace rm
