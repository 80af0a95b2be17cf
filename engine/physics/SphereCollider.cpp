/*
 * Describes the sphere collider's radius to the component system and turns it into the ShapeDims
 * that physics works with.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

RM_DESCRIBE(SphereCollider, "SphereCollider") {
    c.about("A sphere-shaped collider; a trigger volume when isTrigger.");
    c.base<Collider>();
    c.property<float>("radius", [](const SphereCollider& x) { return x.radius(); },
                      [](SphereCollider& x, float v) { x.setRadius(v); }).means("metres, before the object's scale");
    c.validate([](const SphereCollider& x, std::vector<FieldProblem>& out) {
        // Written as a negated test so that NaN is reported too; infinity needs the second check.
        if (!(x.radius() > 0) || !std::isfinite(x.radius()))
            out.push_back({"radius", "a sphere's radius must be more than zero, not " + std::to_string(x.radius())});
    });
}

void SphereCollider::setRadius(float r) {
    // An unchanged radius returns before shapeChanged is called.
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

ShapeDims SphereCollider::dims(Vec3 scale) const {
    ShapeDims d;
    d.kind = ShapeDims::Sphere;
    // The volume stays a ball under uneven scale: radius 0.5 with scale (1, 2, 3) gives 1.5.
    d.radius = radius_ * std::max({scale.x, scale.y, scale.z});
    return d;
}

}  // namespace rm
