/*
 * Builds a bounding-volume tree over static colliders and tests single entries against rays. build
 * takes over the entries and buildNode splits them recursively; the walks in the header then use
 * slab to skip nodes and rayEntry to test what the leaves hold. rayEntry moves the ray into the
 * entry's frame, sends meshes through Bullet's triangle tree to segmentTriangle and other shapes
 * to rayConvex, and turns the normal back to world axes. Hits point into entries_, so they must
 * not be used after the next build.
 */
#include "engine/physics/StaticTree.h"

#include "engine/physics/BulletMath.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>

namespace rm {

using D3 = glm::dvec3;

namespace geom {

namespace {

// The primitives work on a unit direction d and distances t along it, in double: at a glancing
// hit the entry point moves a long way along the ray for a small change across it, and float
// rounding (in the shape's frame as well) put it up to half a millimetre off at 30 m.
bool rayBall(D3 o, D3 d, D3 centre, double radius, double& t, D3& n) {
    // With d of unit length, b is minus the distance along the ray to the point nearest the
    // centre, and h is the squared half chord. From (-5, 0, 0) along +x at a unit ball on the
    // origin, b = -5 and h = 1, so t = 5 - 1 = 4.
    D3 oc = o - centre;
    double c = glm::dot(oc, oc) - radius * radius;
    double b = glm::dot(d, oc);
    if (c <= 0 || b >= 0) return false;  // starts inside, or moves away
    // r^2 - (distance of the line from the centre)^2: no cancellation for far-off rays.
    D3 across = oc - d * b;
    double h = radius * radius - glm::dot(across, across);
    if (h < 0) return false;
    t = -b - std::sqrt(h);
    n = glm::normalize(oc + d * t);
    return true;
}

bool rayCapsule(D3 o, D3 r, D3 p0, D3 p1, double radius, double& f, D3& n) {
    D3 axis = p1 - p0, op = o - p0;
    double aa = glm::dot(axis, axis);
    // q is the point of the core segment nearest to the origin of the ray. Testing it first
    // matters because the cylinder and ball tests below each see only a part of the capsule.
    D3 q = p0 + axis * (aa > 0 ? std::clamp(glm::dot(op, axis) / aa, 0.0, 1.0) : 0.0);
    if (glm::dot(o - q, o - q) <= radius * radius) return false;  // starts inside
    bool found = false;
    double best = 1e300;
    // Coincident cap centres have no side, so a sphere passes straight to the ball tests.
    if (aa > 1e-12) {
        // The side: the infinite cylinder, kept between the cap centres.
        double ar = glm::dot(axis, r), ao = glm::dot(axis, op);
        double qa = aa * glm::dot(r, r) - ar * ar;
        double qb = aa * glm::dot(r, op) - ao * ar;
        double qc = aa * glm::dot(op, op) - ao * ao - radius * radius * aa;
        double h = qb * qb - qa * qc;
        // qa is zero for a ray parallel to the axis, which can enter only through a cap.
        if (qa > 0 && h >= 0) {
            double t = (-qb - std::sqrt(h)) / qa;
            double y = ao + t * ar;
            // y is measured in units where aa is the full segment, so 0 < y < aa means between the
            // cap centres. An origin inside the endless cylinder but beyond a cap gives t < 0 and
            // is left to the balls.
            if (t >= 0 && y > 0 && y < aa) {
                n = glm::normalize(o + r * t - (p0 + axis * (y / aa)));
                best = t;
                found = true;
            }
        }
    }
    double t;
    D3 m;
    // The capsule is the union of its parts, so the smallest entry distance is its entry.
    if (rayBall(o, r, p0, radius, t, m) && t < best) best = t, n = m, found = true;
    if (rayBall(o, r, p1, radius, t, m) && t < best) best = t, n = m, found = true;
    if (found) f = best;
    return found;
}

bool rayBox(D3 o, D3 r, D3 half, double& f, D3& n) {
    if (std::fabs(o.x) < half.x && std::fabs(o.y) < half.y && std::fabs(o.z) < half.z) return false;  // starts inside
    // Clips the ray against the three pairs of faces and remembers the axis entered last. With
    // half sizes of 1, a ray from (-3, 0.5, 0) along +x enters x at 2 and leaves at 4, giving f =
    // 2 and normal (-1, 0, 0).
    double enter = 0, leave = 1e300;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to a pair of faces never crosses them: it misses if it lies outside them,
        // otherwise this axis sets no limit.
        if (r[i] == 0) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        double t1 = (-half[i] - o[i]) / r[i], t2 = (half[i] - o[i]) / r[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter || axis < 0) {
            if (t1 >= enter) enter = t1, axis = i;
        }
        leave = std::min(leave, t2);
        if (enter > leave) return false;
    }
    // No face was entered at or ahead of the origin, as when a ray starts on a face and slides
    // along it or leaves.
    if (axis < 0) return false;
    f = enter;
    n = D3(0.0);
    n[axis] = r[axis] > 0 ? -1.0 : 1.0;
    return true;
}

}  // namespace

bool rayConvex(const ShapeDims& dims, glm::dvec3 from, glm::dvec3 ray, float maxFraction, float& fraction, Vec3& n) {
    double length = glm::length(ray);
    // Turns away a zero ray, and NaN as well, before the division.
    if (!(length > 0)) return false;
    D3 d = ray / length, nd;
    double t = 0;
    bool hit = false;
    switch (dims.kind) {
        case ShapeDims::Box: hit = rayBox(from, d, D3(dims.halfExtents), t, nd); break;
        case ShapeDims::Sphere:
        case ShapeDims::Capsule: {
            // A sphere is a capsule whose two cap centres coincide.
            D3 a = D3(axisVector(dims.axis)) * static_cast<double>(dims.kind == ShapeDims::Capsule ? dims.halfSegment : 0.0f);
            hit = rayCapsule(from, d, -a, a, dims.radius, t, nd);
            break;
        }
        case ShapeDims::Mesh: break;
    }
    // Back from distance to a share of the ray: an entry 4 along a ray of length 10 gives 0.4.
    double f = t / length;
    if (!hit || f < 0 || !(f <= 1) || !(f < maxFraction)) return false;
    fraction = static_cast<float>(f);
    n = Vec3(nd);
    return true;
}

bool segmentTriangle(Vec3 from, Vec3 to, Vec3 a, Vec3 b, Vec3 c, float maxFraction, float& fraction, Vec3& n) {
    // Bullet's btTriangleRaycastCallback, step for step, so both answer alike at the edges.
    btVector3 f = bt::toBt(from), e = bt::toBt(to), v0 = bt::toBt(a), v1 = bt::toBt(b), v2 = bt::toBt(c);
    btVector3 normal = (v1 - v0).cross(v2 - v0);
    btScalar dist = v0.dot(normal);
    btScalar da = normal.dot(f) - dist;
    btScalar db = normal.dot(e) - dist;
    // Both ends on one side, or an end on the plane, is a miss. A triangle without area has a zero
    // normal and stops here too, before normalize.
    if (da * db >= 0) return false;
    // The plane distances share the same scale, so it cancels: da = 3 and db = -1 give 0.75.
    btScalar frac = da / (da - db);
    if (!(frac < maxFraction)) return false;
    btScalar tolerance = normal.length2() * btScalar(-0.0001);
    btVector3 p;
    p.setInterpolate3(f, e, frac);
    btVector3 v0p = v0 - p, v1p = v1 - p, v2p = v2 - p;
    if (v0p.cross(v1p).dot(normal) < tolerance) return false;
    if (v1p.cross(v2p).dot(normal) < tolerance) return false;
    if (v2p.cross(v0p).dot(normal) < tolerance) return false;
    normal.normalize();
    // Makes the normal face the side the segment comes from.
    if (da <= 0) normal = -normal;
    fraction = frac;
    n = bt::fromBt(normal);
    return true;
}

}  // namespace geom

namespace {

// Keeps the nearest triangle whatever order they arrive in: fraction is the current limit, and
// each hit lowers it for the triangles that follow.
struct TriangleRay : btTriangleCallback {
    Vec3 from, to;
    float fraction = 1;
    Vec3 normal{0.0f};
    bool found = false;
    void processTriangle(btVector3* t, int, int) override {
        float f;
        Vec3 n;
        if (geom::segmentTriangle(from, to, bt::fromBt(t[0]), bt::fromBt(t[1]), bt::fromBt(t[2]), fraction, f, n)) {
            fraction = f;
            normal = n;
            found = true;
        }
    }
};

}  // namespace

bool StaticTree::rayEntry(const Entry& e, Vec3 origin, Vec3 ray, float maxFraction, float& fraction, Vec3& normal) {
    Vec3 n;
    if (e.dims.kind == ShapeDims::Mesh) {
        Vec3 o = bt::fromBt(e.toLocal * bt::toBt(origin));
        // A direction takes the rotation only, without the translation.
        Vec3 r = bt::fromBt(e.toLocal.getBasis() * bt::toBt(ray));
        if (!e.mesh) return false;
        TriangleRay cb;
        cb.from = o;
        cb.to = o + r;
        cb.fraction = maxFraction;
        const_cast<btBvhTriangleMeshShape*>(e.mesh)->performRaycast(&cb, bt::toBt(cb.from), bt::toBt(cb.to));
        if (!cb.found) return false;
        fraction = cb.fraction;
        n = cb.normal;
    } else {
        // Into the shape's frame in double, from the pose itself (its float inverse is a rounding
        // step more): a glancing ray's entry is sensitive to where it is across the face.
        const btMatrix3x3& basis = e.pose.getBasis();
        D3 rel = D3(origin) - D3(bt::fromBt(e.pose.getOrigin())), ray3 = D3(ray);
        D3 o, r;
        // Dotting with the basis columns applies the transpose, which is the inverse only for a
        // pure rotation; object scale must already be in dims.
        for (int i = 0; i < 3; ++i) {
            D3 axis(bt::fromBt(basis.getColumn(i)));
            o[i] = glm::dot(axis, rel);
            r[i] = glm::dot(axis, ray3);
        }
        if (!geom::rayConvex(e.dims, o, r, maxFraction, fraction, n)) return false;
    }
    normal = bt::fromBt(e.pose.getBasis() * bt::toBt(n));
    return true;
}

// Intersects the ray's part from 0 to maxT with the node's box, where touching counts. inv must be
// finite, as safeInverse makes it, because 0 times infinity would give NaN. Faces at 2 and 4 with
// a ray component of 10 from 0 give 0.2 to 0.4.
bool StaticTree::slab(const Node& n, Vec3 o, Vec3 inv, float maxT, float& tEnter) {
    float t0 = 0, t1 = maxT;
    for (int i = 0; i < 3; ++i) {
        float a = (n.lo[i] - o[i]) * inv[i], b = (n.hi[i] - o[i]) * inv[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    tEnter = t0;
    return t0 <= t1;
}

void StaticTree::build(std::vector<Entry>& entries) {
    // The caller gets the previous storage back, emptied, for its next fill.
    entries_.swap(entries);
    entries.clear();
    nodes_.clear();
    order_.resize(entries_.size());
    centres_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        order_[i] = static_cast<std::int32_t>(i);
        centres_[i] = (entries_[i].lo + entries_[i].hi) * 0.5f;
    }
    if (entries_.empty()) return;
    nodes_.reserve(entries_.size() * 2);
    buildNode(0, static_cast<int>(entries_.size()));
}

int StaticTree::buildNode(int first, int count) {
    // Held as an index because the recursive calls append to nodes_ and may move it. The first
    // call takes index 0, where the walks start.
    int index = static_cast<int>(nodes_.size());
    nodes_.emplace_back();
    Vec3 lo(1e30f), hi(-1e30f), clo(1e30f), chi(-1e30f);
    for (int i = first; i < first + count; ++i) {
        const Entry& e = entries_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])];
        lo = glm::min(lo, e.lo);
        hi = glm::max(hi, e.hi);
        clo = glm::min(clo, centres_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])]);
        chi = glm::max(chi, centres_[static_cast<std::size_t>(order_[static_cast<std::size_t>(i)])]);
    }
    nodes_[static_cast<std::size_t>(index)].lo = lo;
    nodes_[static_cast<std::size_t>(index)].hi = hi;
    // A leaf keeps left at -1, which is how the walks recognise it.
    if (count <= 2) {
        nodes_[static_cast<std::size_t>(index)].first = first;
        nodes_[static_cast<std::size_t>(index)].count = count;
        return index;
    }
    // Split at the median along the widest spread of centres; ties by index keep builds repeatable.
    Vec3 spread = chi - clo;
    int axis = spread.x >= spread.y && spread.x >= spread.z ? 0 : spread.y >= spread.z ? 1 : 2;
    // Halving by count leaves neither side empty and keeps the depth logarithmic even when all
    // centres coincide, so the walks' fixed stacks of 64 suffice. Five entries split into 2 and 3,
    // then the 3 into 1 and 2.
    int half = count / 2;
    auto begin = order_.begin() + first;
    // Only the division around the median is needed, not a full sort. It reorders just this node's
    // range of order_, so ranges of finished leaves stay valid.
    std::nth_element(begin, begin + half, begin + count, [&](std::int32_t x, std::int32_t y) {
        float cx = centres_[static_cast<std::size_t>(x)][axis], cy = centres_[static_cast<std::size_t>(y)][axis];
        return cx != cy ? cx < cy : x < y;
    });
    int left = buildNode(first, half);
    int right = buildNode(first + half, count - half);
    nodes_[static_cast<std::size_t>(index)].left = left;
    nodes_[static_cast<std::size_t>(index)].right = right;
    return index;
}

}  // namespace rm
