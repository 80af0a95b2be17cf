#pragma once
// The part of a closest-hit ray that Bullet answers: the collision objects the static tree does not
// hold (bodies, character capsules, triggers, moved statics). Bullet's own rayTest walks its whole
// broadphase for them, the tree's colliders included (they stay in it for contacts) only for the
// filter to turn each down: most of a ray's time in a level went there.
//
// Here every object is looked at in turn instead. An object is tested exactly as Bullet's walk
// tests it (the same filter, then btCollisionWorld::rayTestSingle with the same transforms) when
// the segment passes its broadphase box, taken a millimetre wider than Bullet takes it: no object
// Bullet would test is left out, and one it would not test lies more than its contact margin (2 cm)
// from the ray, beyond the centimetre within which Bullet's convex ray test reports a hit.
//
// Balls and capsules on their own are passed by without Bullet's test where its answer is sure to
// be no hit (two thirds of the objects a ray in the demo came near were capsules it did not hit):
// - a segment that starts inside one: Bullet's convex ray test takes a hit normal only from a
//   separating plane it advances to, and from a point inside there is none, so it reports nothing
//   (an eye inside its walker's capsule, a zombie looking out of its own);
// - a segment that stays more than kSureMiss clear of one: the test reports a hit only within its
//   centimetre of the surface (it advances along the ray to each separating plane and gives up
//   once the ray moves away from one); ten centimetres leave that and float round-off far behind.
// Inside means deeper than kSureInside, far beyond round-off of the measure.
//
// Bullet keeps the first of equally near hits in the order of its broadphase tree, which this walk
// does not know: when the nearest hit is shared by two objects, closestPastTree says so and the
// caller asks Bullet itself. Otherwise the answer is Bullet's, collider, fraction and normal.
#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rm::detail {

// The segment from + t·d, t in [0, 1], with what a box test needs worked out once.
struct Segment {
    btVector3 from, d, inv, grow;
    bool flat[3];
    Segment(const btVector3& a, const btVector3& b) : from(a), d(b - a) {
        for (int i = 0; i < 3; ++i) {
            flat[i] = std::fabs(d[i]) < btScalar(1e-12);
            inv[i] = flat[i] ? btScalar(0) : btScalar(1) / d[i];
            // A millimetre, and a relative margin far beyond float round-off where the segment is.
            grow[i] = btScalar(1e-3) + btScalar(1e-5) * (std::fabs(a[i]) + std::fabs(b[i]));
        }
    }
    // Whether it meets the box grown by `grow`.
    bool nearBox(const btVector3& lo, const btVector3& hi) const {
        btScalar t0 = 0, t1 = 1;
        for (int a = 0; a < 3; ++a) {
            btScalar l = lo[a] - grow[a], h = hi[a] + grow[a];
            if (flat[a]) {
                if (from[a] < l || from[a] > h) return false;
                continue;
            }
            btScalar ta = (l - from[a]) * inv[a], tb = (h - from[a]) * inv[a];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            if (t0 > t1) return false;
        }
        return true;
    }
};

enum class PastTree { Answered, Tied };

constexpr btScalar kSureMiss = btScalar(0.1);
constexpr btScalar kSureInside = btScalar(1e-3);

// `objects` are those Bullet holds and the tree does not (any order). `cb` comes in with its filter
// and the fraction to beat (the tree's hit, or 1) and, when Answered, goes out as Bullet's rayTest
// would leave it. Callback is a RayResultCallback that may be copied.
template <class Objects, class Callback>
PastTree closestPastTree(const Objects& objects, const btVector3& from, const btVector3& to, Callback& cb) {
    btTransform fromT, toT;
    fromT.setIdentity();
    fromT.setOrigin(from);
    toT.setIdentity();
    toT.setOrigin(to);
    const Segment seg(from, to);
    const Callback start = cb;
    bool tied = false;
    for (btCollisionObject* o : objects) {
        btBroadphaseProxy* p = o->getBroadphaseHandle();
        if (!p) continue;
        const btDbvtAabbMm& box = static_cast<const btDbvtProxy*>(p)->leaf->volume;
        if (!seg.nearBox(box.Mins(), box.Maxs()) || !start.needsCollision(p)) continue;
        btScalar clearance, fromClearance;
        if (segmentClearance(*o->getCollisionShape(), o->getWorldTransform(), from, to, clearance, fromClearance) &&
            (clearance > kSureMiss || fromClearance < -kSureInside))
            continue;
        Callback one = start;
        btCollisionWorld::rayTestSingle(fromT, toT, o, o->getCollisionShape(), o->getWorldTransform(), one);
        if (!one.hasHit()) continue;
        if (cb.hasHit() && one.m_closestHitFraction == cb.m_closestHitFraction) tied = true;
        else if (!cb.hasHit() || one.m_closestHitFraction < cb.m_closestHitFraction) {
            cb = one;
            tied = false;
        }
    }
    return tied ? PastTree::Tied : PastTree::Answered;
}

}  // namespace rm::detail
