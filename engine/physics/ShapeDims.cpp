/*
 * Computes the world-aligned half size of a collider's volume and the nearest points on boxes,
 * segments, balls and triangles. closestOnPrimitive picks the routine by the shape's kind, and a
 * capsule takes two steps: nearest point on its core segment, then a ball around that point.
 * Nothing here keeps state. Points go in and come out in one frame, so a world point must be
 * brought into the shape's frame first.
 */
#include "engine/physics/ShapeDims.h"

#include <algorithm>
#include <cmath>

namespace rm {

Vec3 ShapeDims::worldExtents(Quat q) const {
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    // Each world axis sums the absolute shares of the three rotated half edges. Half sizes (1, 2,
    // 3) turned 90 degrees about z give (2, 1, 3). For a mesh this leaves out meshCentre.
    auto boxExtents = [&](Vec3 h) {
        Vec3 out(0.0f);
        for (int r = 0; r < 3; ++r)
            out[r] = std::fabs(m[0][r]) * h.x + std::fabs(m[1][r]) * h.y + std::fabs(m[2][r]) * h.z;
        return out;
    };
    switch (kind) {
        case Box: return boxExtents(halfExtents);
        case Mesh: return boxExtents(halfExtents);
        case Sphere: return Vec3(radius);
        case Capsule: {
            Vec3 a = m * geom::axisVector(axis);
            return glm::abs(a) * halfSegment + Vec3(radius);
        }
    }
    return Vec3(0.0f);
}

namespace geom {

Vec3 axisVector(int axis) { return axis == 0 ? Vec3(1, 0, 0) : axis == 2 ? Vec3(0, 0, 1) : Vec3(0, 1, 0); }

Vec3 closestOnBox(Vec3 p, Vec3 h) {
    return {std::clamp(p.x, -h.x, h.x), std::clamp(p.y, -h.y, h.y), std::clamp(p.z, -h.z, h.z)};
}

Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // A capsule with no straight part arrives here with a == b; returning early avoids 0 / 0.
    if (len2 <= 0.0f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

static Vec3 closestOnBall(Vec3 p, Vec3 centre, float r) {
    Vec3 d = p - centre;
    float l = glm::length(d);
    // This also keeps l = 0 out of the division below.
    if (l <= r) return p;
    return centre + d * (r / l);
}

Vec3 closestOnPrimitive(const ShapeDims& d, Vec3 p) {
    switch (d.kind) {
        case ShapeDims::Box: return closestOnBox(p, d.halfExtents);
        case ShapeDims::Sphere: return closestOnBall(p, Vec3(0.0f), d.radius);
        case ShapeDims::Capsule: {
            Vec3 a = axisVector(d.axis) * d.halfSegment;
            return closestOnBall(p, closestOnSegment(p, -a, a), d.radius);
        }
        // A mesh is answered by its local box, not by its triangles.
        case ShapeDims::Mesh: return closestOnBox(p - d.meshCentre, d.halfExtents) + d.meshCentre;
    }
    return p;
}

// Ericson, Real-Time Collision Detection, 5.1.5.
Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    // d1 - d3 is |ab|^2, so the ratio is the position along the edge: with |ab| = 4 and p
    // projecting 1 along it, 4 / (4 + 12) = 0.25.
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace geom
}  // namespace rm
