/*
 * Describes a box collider's one property, checks it, and turns it into scaled dimensions. The
 * setter stores what it is given; only the validator reports bad sides.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>
#include <string>

namespace rm {

RM_DESCRIBE(BoxCollider, "BoxCollider") {
    c.about("A box-shaped collider of `size` along its object's axes; a trigger volume when isTrigger.");
    c.base<Collider>();
    c.property<Vec3>("size", [](const BoxCollider& x) { return x.size(); }, [](BoxCollider& x, Vec3 v) { x.setSize(v); }).means("the sides in metres along the object's axes, before its scale");
    c.validate([](const BoxCollider& x, std::vector<FieldProblem>& out) {
        Vec3 s = x.size();
        // Written as a negated test so that a NaN side fails too; the sum catches an infinite one.
        if (!(s.x > 0 && s.y > 0 && s.z > 0) || !std::isfinite(s.x + s.y + s.z))
            out.push_back({"size", "every side of a box must be longer than zero, not " + math::toString(s)});
    });
}

void BoxCollider::setSize(Vec3 s) {
    if (s == size_) return;
    size_ = s;
    shapeChanged();
}

ShapeDims BoxCollider::dims(Vec3 scale) const {
    ShapeDims d;
    d.kind = ShapeDims::Box;
    // Size (2, 1, 4) at scale (1, 3, 0.5) gives half extents (1, 1.5, 1).
    d.halfExtents = size_ * scale * 0.5f;
    return d;
}

}  // namespace rm
