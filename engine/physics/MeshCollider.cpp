/*
 * Turns vertex and index lists into a Bullet shape: a triangle mesh with a search tree, or a
 * convex hull. Both work from a copy of the vertices multiplied by the object's scale, cached for
 * one scale at a time. `dims` fills that cache, and `makeShape` and `closestPointLocal` then reuse
 * the scale it left behind, so `dims` has to be called first with the current scale. Bad mesh data
 * is described by `meshProblem`, which the load-time check and the shape builder both consult.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <limits>
#include <string>

namespace rm {

namespace {

// Bullet's mesh shape only points at its triangles; this one keeps them.
struct MeshHolder {
    std::unique_ptr<btTriangleMesh> mesh;
};
// The holder is the first base, so the triangles exist before Bullet's constructor builds its tree
// from them and are freed only after Bullet's part is destroyed.
struct OwnedMeshShape : MeshHolder, btBvhTriangleMeshShape {
    explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
        : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(MeshHolder::mesh.get(), true) {}
};

// Receives the triangles near a sphere and notes whether one comes within its radius. Bullet goes
// on calling after a hit, so the flag also cuts the remaining calls short.
struct SphereTouch : btTriangleCallback {
    btVector3 centre;
    float radius2;
    bool touched = false;
    void processTriangle(btVector3* t, int, int) override {
        if (touched) return;
        Vec3 p(centre.x(), centre.y(), centre.z());
        Vec3 q = geom::closestOnTriangle(p, {t[0].x(), t[0].y(), t[0].z()}, {t[1].x(), t[1].y(), t[1].z()},
                                         {t[2].x(), t[2].y(), t[2].z()});
        Vec3 d = q - p;
        if (glm::dot(d, d) <= radius2) touched = true;
    }
};

}  // namespace

RM_DESCRIBE(MeshCollider, "MeshCollider") {
    c.about("A collider of triangles for level geometry; convex to ride on a moving body.");
    c.base<Collider>();
    // Vertices and triangles arrive one property at a time, so between the two setters the indices
    // may not fit the vertices. That is why the data is checked by `validate` and again in
    // `makeShape`, not in `setMesh`.
    c.property<std::vector<Vec3>>(
        "vertices", [](const MeshCollider& x) { return x.vertices(); },
        [](MeshCollider& x, std::vector<Vec3> v) { x.setMesh(std::move(v), x.triangles()); }).means("the mesh's points in the object's local axes");
    c.property<std::vector<int>>(
        "triangles", [](const MeshCollider& x) { return x.triangles(); },
        [](MeshCollider& x, std::vector<int> t) { x.setMesh(x.vertices(), std::move(t)); }).means("three vertex indices a triangle");
    c.property<bool>("convex", [](const MeshCollider& x) { return x.convex(); }, [](MeshCollider& x, bool v) { x.setConvex(v); }).means("collide as the hull of the vertices (needed on a moving body)");
    c.validate([](const MeshCollider& x, std::vector<FieldProblem>& out) {
        std::string problem = x.meshProblem();
        if (!problem.empty()) out.push_back({x.vertices().empty() ? "vertices" : "triangles", problem});
    });
    c.validateAttached([](const MeshCollider& x, std::vector<FieldProblem>& out) {
        // Triggers are exempt because they follow a body as objects of their own and do not become
        // part of its solid shape.
        if (x.convex() || x.isTrigger()) return;
        RigidBody* body = x.object().getComponentInParent<RigidBody>();
        if (body && !body->isKinematic())
            out.push_back({"convex", "a mesh that is not convex cannot move with the dynamic RigidBody of \"" +
                                         body->object().path() + "\"; make it convex or the body kinematic"});
    });
}

// Replaces both lists together and drops the scaled copy; the Bullet shape is rebuilt at the next
// structural sync.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
    vertices_ = std::move(vertices);
    triangles_ = std::move(triangles);
    scaledValid_ = false;
    shapeChanged();
}

void MeshCollider::setConvex(bool on) {
    if (on == convex_) return;
    convex_ = on;
    shapeChanged();
}

// The order of checks matters: once the vertices are known not to be empty, `size() - 1` in the
// last message cannot wrap round. With 4 vertices, index 4 is refused as outside 0..3.
std::string MeshCollider::meshProblem() const {
    if (vertices_.empty()) return "a mesh needs vertices";
    for (std::size_t i = 0; i < vertices_.size(); ++i) {
        Vec3 v = vertices_[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return "vertex " + std::to_string(i) + " is not a finite vector";
    }
    if (triangles_.empty()) return "a mesh needs at least one triangle";
    if (triangles_.size() % 3 != 0)
        return "triangles holds " + std::to_string(triangles_.size()) + " indices, not a multiple of three";
    for (std::size_t i = 0; i < triangles_.size(); ++i)
        if (triangles_[i] < 0 || triangles_[i] >= static_cast<int>(vertices_.size()))
            return "triangle index " + std::to_string(triangles_[i]) + " (entry " + std::to_string(i) +
                   ") is outside 0.." + std::to_string(vertices_.size() - 1);
    return {};
}

// The result is a reference to the single cached copy, so a later call with another scale
// overwrites what an earlier caller still holds.
const std::vector<Vec3>& MeshCollider::scaledVertices(Vec3 scale) const {
    if (!scaledValid_ || scale != scaledFor_) {
        scaled_.resize(vertices_.size());
        for (std::size_t i = 0; i < vertices_.size(); ++i) scaled_[i] = vertices_[i] * scale;
        scaledFor_ = scale;
        scaledValid_ = true;
    }
    return scaled_;
}

ShapeDims MeshCollider::dims(Vec3 scale) const {
    ShapeDims d;
    d.kind = ShapeDims::Mesh;
    const auto& v = scaledVertices(scale);
    // With no vertices the limits below would keep their starting values and give a half extent of
    // minus infinity.
    if (v.empty()) {
        d.halfExtents = Vec3(0.0f);
        return d;
    }
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (Vec3 p : v) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Vertices with x from 1 to 5 give centre 3 and half extent 2.
    d.meshCentre = (lo + hi) * 0.5f;
    d.halfExtents = (hi - lo) * 0.5f;
    return d;
}

// The passed sizes are unused: the mesh is built at the scale of the last `dims` call, which
// `rebuildShape` makes just before this one.
std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const ShapeDims&) const {
    if (!meshProblem().empty()) return nullptr;
    const auto& v = scaledVertices(scaledFor_);
    if (convex_) {
        auto hull = std::make_unique<btConvexHullShape>();
        // `false` puts off the bounding box update, which would otherwise run for each point; it
        // is done once after the loop.
        for (Vec3 p : v) hull->addPoint(btVector3(p.x, p.y, p.z), false);
        hull->recalcLocalAabb();
        return hull;
    }
    auto mesh = std::make_unique<btTriangleMesh>();
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        Vec3 a = v[static_cast<std::size_t>(triangles_[i])], b = v[static_cast<std::size_t>(triangles_[i + 1])],
             c = v[static_cast<std::size_t>(triangles_[i + 2])];
        // `false` skips Bullet's search for duplicate vertices, which would compare each new
        // corner with those already stored.
        mesh->addTriangle(btVector3(a.x, a.y, a.z), btVector3(b.x, b.y, b.z), btVector3(c.x, c.y, c.z), false);
    }
    return std::make_unique<OwnedMeshShape>(std::move(mesh));
}

// Tries the triangles one by one, for convex meshes as well. For a point inside a closed mesh the
// answer is therefore on its surface, not the point itself.
Vec3 MeshCollider::closestPointLocal(const ShapeDims&, Vec3 p) const {
    const auto& v = scaledVertices(scaledFor_);
    if (!meshProblem().empty()) return p;
    Vec3 best = p;
    float bestD = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i + 2 < triangles_.size(); i += 3) {
        Vec3 q = geom::closestOnTriangle(p, v[static_cast<std::size_t>(triangles_[i])],
                                         v[static_cast<std::size_t>(triangles_[i + 1])],
                                         v[static_cast<std::size_t>(triangles_[i + 2])]);
        float d = glm::dot(q - p, q - p);
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

// A triangle mesh asks Bullet's tree for the triangles whose boxes meet the sphere's box, which
// spares the full scan. The built shape is used, so the slot must be up to date; `overlapSphere`
// syncs before it gets here.
bool MeshCollider::touchesSphereLocal(Vec3 p, float r) const {
    const btCollisionShape* shape = slot().shape.get();
    if (auto* tri = dynamic_cast<const btBvhTriangleMeshShape*>(shape)) {
        SphereTouch cb;
        cb.centre = btVector3(p.x, p.y, p.z);
        cb.radius2 = r * r;
        btVector3 lo(p.x - r, p.y - r, p.z - r), hi(p.x + r, p.y + r, p.z + r);
        tri->processAllTriangles(&cb, lo, hi);
        return cb.touched;
    }
    // A hull has no triangle tree to ask, so the full scan serves it.
    Vec3 q = closestPointLocal(slot().dims, p);
    return glm::dot(q - p, q - p) <= r * r;
}

}  // namespace rm
