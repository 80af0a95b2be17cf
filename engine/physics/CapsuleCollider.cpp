/*
 * Describes a capsule collider's radius, height and direction, and turns them into a scaled radius
 * and half segment. The setters store values unchecked and announce a change only when the value
 * differs; the validator reports bad ones, and dims() copes with some of them itself.
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

RM_DESCRIBE(CapsuleCollider, "CapsuleCollider") {
    c.about("A capsule-shaped collider along one of its object's axes; a trigger volume when isTrigger.");
    c.base<Collider>();
    c.property<float>("radius", [](const CapsuleCollider& x) { return x.radius(); },
                      [](CapsuleCollider& x, float v) { x.setRadius(v); }).means("metres, before the object's scale");
    c.property<float>("height", [](const CapsuleCollider& x) { return x.height(); },
                      [](CapsuleCollider& x, float v) { x.setHeight(v); }).means("the whole length, caps included");
    c.property<int>("direction", [](const CapsuleCollider& x) { return x.direction(); },
                    [](CapsuleCollider& x, int v) { x.setDirection(v); }).means("the axis it lies along: 0 x, 1 y, 2 z");
    c.validate([](const CapsuleCollider& x, std::vector<FieldProblem>& out) {
        // The negation makes NaN fail as well as zero and negatives.
        if (!(x.radius() > 0) || !std::isfinite(x.radius()))
            out.push_back({"radius", "a capsule's radius must be more than zero, not " + std::to_string(x.radius())});
        if (!(x.height() > 0) || !std::isfinite(x.height()))
            out.push_back({"height", "a capsule's height must be more than zero, not " + std::to_string(x.height())});
        if (x.direction() < 0 || x.direction() > 2)
            out.push_back({"direction", "direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(x.direction())});
    });
}

void CapsuleCollider::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (h == height_) return;
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

ShapeDims CapsuleCollider::dims(Vec3 s) const {
    ShapeDims d;
    d.kind = ShapeDims::Capsule;
    // The setter accepts any int, so a direction of 5 is treated here as 2.
    d.axis = std::clamp(direction_, 0, 2);
    float along = d.axis == 0 ? s.x : d.axis == 1 ? s.y : s.z;
    // The larger of the two cross scales is used, since the caps and cylinder must stay round.
    float across = d.axis == 0 ? std::max(s.y, s.z) : d.axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    d.radius = radius_ * across;
    // Half the straight part between the cap centres. The default capsule at scale (1, 2, 3) has
    // radius 1.5 and half segment 2 * 2 * 0.5 - 1.5 = 0.5; at zero it is a sphere.
    d.halfSegment = std::max(height_ * along * 0.5f - d.radius, 0.0f);
    return d;
}

}  // namespace rm
