#pragma once
// A triangle mesh collider for level geometry ("MeshCollider"): `vertices` in the object's local
// axes and `triangles`, three vertex indices each. Both sides of a triangle are solid for contacts
// and rays; a mesh has no inside, so the "ray starting inside" rule does not apply to it.
//
// A mesh is static (no RigidBody above it) or part of a kinematic body. Under a dynamic body it
// must be `convex` (the hull of its vertices is used), or the scene is refused.
#include "engine/physics/Collider.h"

#include <vector>

namespace rm {

class MeshCollider : public Collider {
    RM_COMPONENT_CLASS(MeshCollider)
public:
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    bool convex() const { return convex_; }
    void setConvex(bool on);
    // A problem with the mesh data, or empty when it is usable.
    std::string meshProblem() const;

    ShapeDims dims(Vec3 scale) const override;
    std::unique_ptr<btCollisionShape> makeShape(const ShapeDims& d) const override;
    Vec3 closestPointLocal(const ShapeDims& d, Vec3 p) const override;
    // Whether any triangle comes within r of p (frame of the collider, scale applied).
    bool touchesSphereLocal(Vec3 p, float r) const;

private:
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
    // The vertices with the object's scale applied, for the last scale asked for.
    const std::vector<Vec3>& scaledVertices(Vec3 scale) const;
    mutable Vec3 scaledFor_{1.0f};
    mutable std::vector<Vec3> scaled_;
    mutable bool scaledValid_ = false;
};

}  // namespace rm
