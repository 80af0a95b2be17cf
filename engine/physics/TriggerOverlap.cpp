/*
 * Answers overlap questions by reducing each volume to a core and a margin in coreOf, measuring
 * the distance between the two cores, and comparing it with the margins' sum.
 * triggerVolumesOverlap picks the distance function by the pair of kinds; two boxes skip distances
 * and go through boxesOverlap with their full extents. segmentClearance uses the same cores but
 * returns signed distances. There is no shared state: each call builds its cores afresh on the
 * stack. Shapes must be a box, ball or capsule, which plainTriggerVolume tells the caller
 * beforehand.
 */
#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>

namespace rm {
namespace {

// A volume as its core (a point, a segment or a box) with a margin round it.
struct Core {
    // The kind decides which fields count: a and b for Point and Segment, pose and the two extents
    // for Box.
    enum Kind { Point, Segment, Box } kind;
    btVector3 a, b;      // the point, or the segment's ends (world)
    btTransform pose;    // the box's
    btVector3 half;      // the box's core half extents
    btVector3 fullHalf;  // the box's own half extents (margin included)
    btScalar margin;
};

// Any type that isn't a sphere or capsule is cast to a box unchecked, so callers must have ruled
// other shapes out.
Core coreOf(const btCollisionShape& s, const btTransform& t) {
    Core c{};
    c.pose = t;
    switch (s.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            c.kind = Core::Point;
            // Equal ends let a ball pass as a segment of zero length wherever a segment is
            // expected.
            c.a = c.b = t.getOrigin();
            c.margin = static_cast<const btSphereShape&>(s).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(s);
            btVector3 axis(0, 0, 0);
            // Bullet's half height leaves out the round caps, so the segment joins the cap
            // centres. With up axis 1 and half height 0.5 the local ends are (0, 0.5, 0) and (0,
            // -0.5, 0).
            axis[cap.getUpAxis()] = cap.getHalfHeight();
            c.kind = Core::Segment;
            c.a = t * axis;
            c.b = t * -axis;
            c.margin = cap.getRadius();
            break;
        }
        default: {
            const auto& box = static_cast<const btBoxShape&>(s);
            c.kind = Core::Box;
            // A half extent of 0.5 with margin 0.04 gives a core of 0.46; the margin comes back
            // through the reach in triggerVolumesOverlap.
            c.half = box.getHalfExtentsWithoutMargin();
            c.fullHalf = box.getHalfExtentsWithMargin();
            c.margin = box.getMargin();
            break;
        }
    }
    return c;
}

btScalar pointSegmentDistance(const btVector3& p, const btVector3& a, const btVector3& b) {
    btVector3 ab = b - a;
    btScalar len2 = ab.length2();
    // Clamping keeps the closest point on the segment, and a zero length falls back to a. For p
    // (5, 4, 0) and the segment (0, 0, 0) to (2, 0, 0), t is 10 / 4, clamped to 1, and the
    // distance is 5.
    btScalar t = len2 > 0 ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : btScalar(0);
    return (a + ab * t - p).length();
}

// The closest points of two segments (Ericson, Real-Time Collision Detection, 5.1.9).
btScalar segmentSegmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2, const btVector3& q2) {
    const btScalar eps = btScalar(1e-12);
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (a <= eps && e <= eps) return r.length();
    // A degenerate first segment keeps s at 0, and only t is solved; this also avoids dividing by
    // a.
    if (a <= eps) {
        t = btClamped(f / e, btScalar(0), btScalar(1));
    } else {
        btScalar c = d1.dot(r);
        if (e <= eps) {
            s = btClamped(-c / a, btScalar(0), btScalar(1));
        } else {
            btScalar b = d1.dot(d2), denom = a * e - b * b;
            // Parallel segments have a zero denominator and no single best s, so s starts at 0 and
            // t is fitted to it.
            s = denom > eps ? btClamped((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            t = (b * s + f) / e;
            // Once t is clamped, the old s no longer fits and is solved again for that end.
            // Segments (0, 0, 0) to (4, 0, 0) and (3, 1, 0) to (3, 5, 0) give t = -0.25, so t
            // becomes 0, s is 0.75 and the distance 1.
            if (t < 0) {
                t = 0;
                s = btClamped(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = btClamped((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length();
}

// The distance from the segment a..b to the box [-h, h], all in the box's frame. The squared
// distance is a quadratic between the points where the segment crosses a face plane: each piece
// is minimised exactly.
btScalar segmentBoxDistance(const btVector3& a, const btVector3& b, const btVector3& h) {
    btVector3 d = b - a;
    // Room for both ends and at most two crossings on each of three axes.
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        // An axis the segment doesn't move along crosses no plane, and would divide by zero.
        if (d[i] == 0) continue;
        for (btScalar bound : {-h[i], h[i]}) {
            btScalar t = (bound - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    std::sort(cuts, cuts + n);
    btScalar best = SIMD_INFINITY;
    for (int k = 0; k + 1 < n; ++k) {
        btScalar t0 = cuts[k], t1 = cuts[k + 1];
        // No face plane is crossed inside a piece, so its midpoint tells the side for the whole
        // piece.
        btScalar mid = (t0 + t1) * btScalar(0.5);
        // On this piece each axis stays below, within or above the box: the outside ones count.
        btScalar num = 0, den = 0;
        btVector3 bound(0, 0, 0);
        bool outside[3];
        for (int i = 0; i < 3; ++i) {
            btScalar x = a[i] + d[i] * mid;
            outside[i] = x < -h[i] || x > h[i];
            if (!outside[i]) continue;
            bound[i] = x < -h[i] ? -h[i] : h[i];
            num += d[i] * (a[i] - bound[i]);
            den += d[i] * d[i];
        }
        // This is the zero of the quadratic's derivative, held to the piece. With den at 0 the
        // distance is constant along the piece, so its start will do. For h (1, 1, 1) and (-3, 2,
        // 0) to (3, 2, 0), the cuts are 0, 1/3, 2/3 and 1, and the middle piece gives 1.
        btScalar t = den > 0 ? btClamped(-num / den, t0, t1) : t0;
        btScalar dist2 = 0;
        for (int i = 0; i < 3; ++i) {
            btScalar x = a[i] + d[i] * t;
            btScalar gap = x < -h[i] ? -h[i] - x : x > h[i] ? x - h[i] : btScalar(0);
            dist2 += gap * gap;
        }
        best = std::min(best, dist2);
        if (best == 0) break;
    }
    return std::sqrt(best);
}

// Two sharp boxes by separating axes (Gottschalk's test), touching counted as overlapping.
bool boxesOverlap(const Core& A, const Core& B) {
    const btMatrix3x3& ba = A.pose.getBasis();
    const btMatrix3x3& bb = B.pose.getBasis();
    btVector3 ax[3] = {ba.getColumn(0), ba.getColumn(1), ba.getColumn(2)};
    btVector3 bx[3] = {bb.getColumn(0), bb.getColumn(1), bb.getColumn(2)};
    const btVector3& ea = A.fullHalf;
    const btVector3& eb = B.fullHalf;
    btScalar R[3][3], AbsR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // R holds B's axes in A's frame, so the tests below need no further world vectors.
            R[i][j] = ax[i].dot(bx[j]);
            AbsR[i][j] = std::fabs(R[i][j]) + btScalar(1e-6);  // parallel edges: no false cross axis
        }
    btVector3 T = B.pose.getOrigin() - A.pose.getOrigin();
    btScalar t[3] = {T.dot(ax[0]), T.dot(ax[1]), T.dot(ax[2])};
    // A's face axes: a gap shows when the centres lie further apart than both projected half
    // sizes. Aligned cubes of half size 0.5 are separated at 1.1 but not at 1.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(t[i]) > ea[i] + eb[0] * AbsR[i][0] + eb[1] * AbsR[i][1] + eb[2] * AbsR[i][2]) return false;
    // B's face axes, with the centre offset projected through R.
    for (int j = 0; j < 3; ++j)
        if (std::fabs(t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j]) >
            ea[0] * AbsR[0][j] + ea[1] * AbsR[1][j] + ea[2] * AbsR[2][j] + eb[j])
            return false;
    // The nine cross products of an edge of each box. The edges that form the axis project to
    // nothing on it, so only the other two extents of each box count.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            btScalar ra = ea[i1] * AbsR[i2][j] + ea[i2] * AbsR[i1][j];
            btScalar rb = eb[j1] * AbsR[i][j2] + eb[j2] * AbsR[i][j1];
            if (std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

// The distance between the cores of a point or segment and a box.
btScalar toBox(const Core& s, const Core& box) {
    btVector3 a = box.pose.invXform(s.a), b = box.pose.invXform(s.b);
    return segmentBoxDistance(a, b, box.half);
}

}  // namespace

bool plainTriggerVolume(const btCollisionShape& shape) {
    int type = shape.getShapeType();
    return type == BOX_SHAPE_PROXYTYPE || type == SPHERE_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool triggerVolumesOverlap(const btCollisionShape& sa, const btTransform& ta, const btCollisionShape& sb,
                           const btTransform& tb) {
    Core a = coreOf(sa, ta), b = coreOf(sb, tb);
    // This comes first because it uses full extents; below it at most one core is a box.
    if (a.kind == Core::Box && b.kind == Core::Box) return boxesOverlap(a, b);
    btScalar reach = a.margin + b.margin;
    btScalar d;
    if (a.kind == Core::Box) d = toBox(b, a);
    else if (b.kind == Core::Box) d = toBox(a, b);
    else if (a.kind == Core::Point) d = pointSegmentDistance(a.a, b.a, b.b);
    else if (b.kind == Core::Point) d = pointSegmentDistance(b.a, a.a, a.b);
    else d = segmentSegmentDistance(a.a, a.b, b.a, b.b);
    // A ball of radius 0.5 and a capsule of radius 0.3 overlap up to a core distance of 0.8.
    return d <= reach;
}

// On false both outputs are left untouched. A ball of radius 1 at the origin and a path from (-3,
// 2, 0) to (3, 2, 0) give a clearance of 1 and a start clearance of about 2.61; a negative
// clearance means the path cuts the surface or lies inside.
bool segmentClearance(const btCollisionShape& s, const btTransform& t, const btVector3& from, const btVector3& to,
                      btScalar& clearance, btScalar& fromClearance) {
    int type = s.getShapeType();
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return false;
    Core c = coreOf(s, t);
    btScalar d = c.kind == Core::Point ? pointSegmentDistance(c.a, from, to) : segmentSegmentDistance(from, to, c.a, c.b);
    clearance = d - c.margin;
    fromClearance = pointSegmentDistance(from, c.a, c.b) - c.margin;
    return true;
}

}  // namespace rm
