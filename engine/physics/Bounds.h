#pragma once
// An axis-aligned box in world space: what a collider's bounds() returns.
#include "engine/core/Math.h"

#include <algorithm>

namespace rm {

struct Bounds {
    Vec3 min{0.0f};
    Vec3 max{0.0f};

    static Bounds fromCentreExtents(Vec3 centre, Vec3 extents) { return {centre - extents, centre + extents}; }

    Vec3 centre() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return (max - min) * 0.5f; }
    bool contains(Vec3 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
    }
    bool intersects(const Bounds& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
    // The point of the box nearest to p: p itself when it lies inside.
    Vec3 closestPoint(Vec3 p) const {
        return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
    }
    float distance(Vec3 p) const { return math::distance(p, closestPoint(p)); }
    void encapsulate(const Bounds& o) {
        min = glm::min(min, o.min);
        max = glm::max(max, o.max);
    }
};

}  // namespace rm
