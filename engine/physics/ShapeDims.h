#pragma once
// The size of a collider's volume in its own axes (object scale applied), and the exact
// closest-point maths the queries use. Internal to engine/physics.
#include "engine/core/Math.h"

namespace rm {

struct ShapeDims {
    enum Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Box;
    Vec3 halfExtents{0.5f};  // Box; Mesh: half size of the vertices' local box
    Vec3 meshCentre{0.0f};   // Mesh: centre of the vertices' local box
    float radius = 0.5f;     // Sphere, Capsule
    float halfSegment = 0;   // Capsule: half the distance between the two cap centres
    int axis = 1;            // Capsule: 0 x, 1 y, 2 z

    // Half size of the axis-aligned box around the volume once rotated by q.
    Vec3 worldExtents(Quat q) const;
};

namespace geom {

// Closest point to p (in the shape's own frame) of a solid primitive: p itself when inside.
Vec3 closestOnBox(Vec3 p, Vec3 half);
Vec3 closestOnSegment(Vec3 p, Vec3 a, Vec3 b);
Vec3 closestOnPrimitive(const ShapeDims& d, Vec3 p);  // Box, Sphere, Capsule
Vec3 closestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c);
Vec3 axisVector(int axis);

}  // namespace geom
}  // namespace rm
