#pragma once
// Ray casts, line casts and sphere overlaps against the static level geometry, answered without
// Bullet: a bounding-volume tree over the static colliders and exact tests per shape. Internal to
// engine/physics; PhysicsWorld asks it first and hands Bullet only what is not in it (bodies,
// capsules, colliders that have moved, convex hulls).
//
// Each test answers as Bullet's own ray test does for the same shape, only exactly: Bullet's cast
// of a ray at a box, ball or capsule (the sub-simplex cast) stops once it is within about a
// centimetre of the surface (and now and then takes a ray that passes a box by decimetres for a
// hit); ours finds the surface itself, worked out in double from the shape's pose.
//   - a box is a sharp box (Bullet's ray cast does not round it by the margin as contacts do);
//   - a ray that starts inside a box, ball or capsule does not hit it;
//   - a triangle is hit from either side by a segment that crosses its plane strictly, with
//     Bullet's small allowance at the edges (the same steps as Bullet's triangle ray test).
#include "engine/core/Math.h"
#include "engine/physics/ShapeDims.h"

#include <LinearMath/btTransform.h>

#include <cstdint>
#include <vector>

class btBvhTriangleMeshShape;

namespace rm {

class Collider;

namespace geom {
// The exact entry of the ray from `from` along the whole ray vector `ray` into a box, ball or
// capsule, in the shape's frame (in double: see rayEntry): the fraction of the ray at the hit,
// below maxFraction, and the outward normal. A ray that starts inside does not hit.
bool rayConvex(const ShapeDims& dims, glm::dvec3 from, glm::dvec3 ray, float maxFraction, float& fraction, Vec3& n);
// Bullet's triangle ray rule, for the segment from `from` to `to`: the fraction along it.
bool segmentTriangle(Vec3 from, Vec3 to, Vec3 a, Vec3 b, Vec3 c, float maxFraction, float& fraction, Vec3& n);
}  // namespace geom

// One static collider as the tree holds it.
struct StaticTreeEntry {
    Collider* collider = nullptr;
    btTransform pose;     // the collider's Bullet pose
    btTransform toLocal;  // its inverse
    ShapeDims dims;
    const btBvhTriangleMeshShape* mesh = nullptr;  // triangle meshes
    Vec3 lo, hi;                                  // world box
};

struct StaticTreeHit {
    const StaticTreeEntry* entry = nullptr;
    float fraction = 0;  // of the ray
    Vec3 normal{0.0f};   // world
};

class StaticTree {
public:
    using Entry = StaticTreeEntry;
    using Hit = StaticTreeHit;

    // Replaces the contents (storage is reused).
    void build(std::vector<Entry>& entries);
    std::size_t size() const { return entries_.size(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // The nearest hit along the ray from `origin` to `origin + ray` whose entry `accept` lets
    // through. Distances in the hits are fractions of the ray.
    template <class Accept>
    bool closest(Vec3 origin, Vec3 ray, Accept&& accept, Hit& out) const;
    // Every accepted entry along the ray, its nearest hit each, in no order.
    template <class Accept>
    void all(Vec3 origin, Vec3 ray, Accept&& accept, std::vector<Hit>& out) const;
    // Every entry whose world box meets the given box.
    template <class Visit>
    void boxQuery(Vec3 lo, Vec3 hi, Visit&& visit) const;

    // The test of one entry (a fraction of the ray below maxFraction, world normal).
    static bool rayEntry(const Entry& e, Vec3 origin, Vec3 ray, float maxFraction, float& fraction, Vec3& normal);

private:
    struct Node {
        Vec3 lo, hi;
        std::int32_t left = -1;  // inner node: children left and left + 1... see build
        std::int32_t right = -1;
        std::int32_t first = 0, count = 0;  // leaf: range in order_
    };
    int buildNode(int first, int count);
    static bool slab(const Node& n, Vec3 o, Vec3 inv, float maxT, float& tEnter);
    // Walks the nodes the ray's part below maxT passes.
    template <class Leaf>
    void walkRay(Vec3 o, Vec3 ray, float& maxT, Leaf&& leaf) const;

    std::vector<Entry> entries_;
    std::vector<Node> nodes_;
    std::vector<std::int32_t> order_;
    std::vector<Vec3> centres_;
};

// ---- templates ----

inline Vec3 safeInverse(Vec3 d) {
    auto inv = [](float v) { return std::fabs(v) < 1e-20f ? (std::signbit(v) ? -1e30f : 1e30f) : 1.0f / v; };
    return {inv(d.x), inv(d.y), inv(d.z)};
}

template <class Leaf>
void StaticTree::walkRay(Vec3 o, Vec3 ray, float& maxT, Leaf&& leaf) const {
    if (nodes_.empty()) return;
    Vec3 inv = safeInverse(ray);
    std::int32_t stack[64];
    int top = 0;
    float t0;
    if (!slab(nodes_[0], o, inv, maxT, t0)) return;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        if (n.left < 0) {
            for (std::int32_t i = 0; i < n.count; ++i)
                leaf(entries_[static_cast<std::size_t>(order_[static_cast<std::size_t>(n.first + i)])], maxT);
            continue;
        }
        float ta, tb;
        bool ha = slab(nodes_[static_cast<std::size_t>(n.left)], o, inv, maxT, ta);
        bool hb = slab(nodes_[static_cast<std::size_t>(n.right)], o, inv, maxT, tb);
        // Nearer child last on the stack, so it is looked at first and shortens the ray for the other.
        if (ha && hb) {
            if (ta <= tb) {
                stack[top++] = n.right;
                stack[top++] = n.left;
            } else {
                stack[top++] = n.left;
                stack[top++] = n.right;
            }
        } else if (ha) {
            stack[top++] = n.left;
        } else if (hb) {
            stack[top++] = n.right;
        }
    }
}

template <class Accept>
bool StaticTree::closest(Vec3 origin, Vec3 ray, Accept&& accept, Hit& out) const {
    bool found = false;
    float limit = 1.0f;
    walkRay(origin, ray, limit, [&](const Entry& e, float& maxFraction) {
        if (!accept(e)) return;
        float f;
        Vec3 n;
        // Strictly nearer, as Bullet's closest-hit rule: the first of two equal hits stays.
        if (!rayEntry(e, origin, ray, maxFraction, f, n)) return;
        found = true;
        out.entry = &e;
        out.fraction = f;
        out.normal = n;
        maxFraction = f;
    });
    return found;
}

template <class Accept>
void StaticTree::all(Vec3 origin, Vec3 ray, Accept&& accept, std::vector<Hit>& out) const {
    float limit = 1.0f;
    walkRay(origin, ray, limit, [&](const Entry& e, float&) {
        if (!accept(e)) return;
        Hit h;
        if (rayEntry(e, origin, ray, 1.0f, h.fraction, h.normal)) {
            h.entry = &e;
            out.push_back(h);
        }
    });
}

template <class Visit>
void StaticTree::boxQuery(Vec3 lo, Vec3 hi, Visit&& visit) const {
    if (nodes_.empty()) return;
    std::int32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& n = nodes_[static_cast<std::size_t>(stack[--top])];
        if (n.lo.x > hi.x || n.hi.x < lo.x || n.lo.y > hi.y || n.hi.y < lo.y || n.lo.z > hi.z || n.hi.z < lo.z) continue;
        if (n.left < 0) {
            for (std::int32_t i = 0; i < n.count; ++i) {
                const Entry& e = entries_[static_cast<std::size_t>(order_[static_cast<std::size_t>(n.first + i)])];
                if (e.lo.x > hi.x || e.hi.x < lo.x || e.lo.y > hi.y || e.hi.y < lo.y || e.lo.z > hi.z || e.hi.z < lo.z) continue;
                visit(e);
            }
            continue;
        }
        stack[top++] = n.right;
        stack[top++] = n.left;
    }
}

}  // namespace rm
