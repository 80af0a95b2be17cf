#include "engine/physics/CharacterCapsule.h"

#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

namespace rm {

using bt::fromBt;
using bt::toBt;

namespace {

constexpr int kMaxSlides = 5;
constexpr float kTiny = 1e-5f;
// A contact whose normal points up by more than this (about 0.06 degrees) is on the lower cap, not
// on the straight side.
constexpr float kLowerCap = 1e-3f;
const Vec3 kUp(0.0f, 1.0f, 0.0f);

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// How far from everything a path must stay to be called clear. Bullet's sweep reports a hit once
// the distance falls to a millimetre and its contact distances are good to well under that, so at
// five millimetres neither can find anything and leaving them out changes no result.
constexpr float kClearance = 0.005f;

// The convex hull of one upright capsule placed at a few centres, projected on an axis.
struct CapsuleHull {
    const Vec3* centres;
    int count;
    float halfSegment, radius;
    void project(Vec3 axis, float& lo, float& hi) const {
        lo = hi = glm::dot(centres[0], axis);
        for (int i = 1; i < count; ++i) {
            float d = glm::dot(centres[i], axis);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        float r = std::fabs(axis.y) * halfSegment + radius;
        lo -= r;
        hi += r;
    }
};

// The box (centre, axes, half extents) projected on an axis: its middle and half its length there.
void boxAlong(Vec3 centre, const Vec3 (&axes)[3], Vec3 half, Vec3 l, float& c, float& r) {
    c = glm::dot(centre, l);
    r = half.x * std::fabs(glm::dot(axes[0], l)) + half.y * std::fabs(glm::dot(axes[1], l)) +
        half.z * std::fabs(glm::dot(axes[2], l));
}

const Vec3 kWorldAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A box as the clearance test meets it: its own axes, and its extent along the world's worked out
// once, since one move holds it against many hulls.
struct ClearanceBox {
    Vec3 centre{0.0f};
    Vec3 axes[3];
    Vec3 half{0.0f};
    Vec3 worldLo{0.0f}, worldHi{0.0f};
    bool level = false;  // its axes are the world's: the world's axes are all the test needs
    void finish() {
        for (int k = 0; k < 3; ++k) {
            float c, r;
            boxAlong(centre, axes, half, kWorldAxes[k], c, r);
            worldLo[k] = c - r;
            worldHi[k] = c + r;
        }
        level = axes[0] == kWorldAxes[0] && axes[1] == kWorldAxes[1];
    }
};

// The hull's extent along the world's axes, worked out once for all the boxes held against it.
struct HullBounds {
    Vec3 lo{0.0f}, hi{0.0f};
    explicit HullBounds(const CapsuleHull& hull) {
        for (int k = 0; k < 3; ++k) hull.project(kWorldAxes[k], lo[k], hi[k]);
    }
};

// Whether the hull and the box lie more than kClearance apart along one of the world's axes or the
// box's: a gap along any axis is a lower bound of their distance.
bool apart(const CapsuleHull& hull, const HullBounds& bounds, const ClearanceBox& b) {
    for (int k = 0; k < 3; ++k)
        if (std::max(bounds.lo[k] - b.worldHi[k], b.worldLo[k] - bounds.hi[k]) > kClearance) return true;
    if (b.level) return false;
    for (const Vec3& l : b.axes) {
        float lo, hi, c, r;
        hull.project(l, lo, hi);
        boxAlong(b.centre, b.axes, b.half, l, c, r);
        if (std::max(lo - (c + r), (c - r) - hi) > kClearance) return true;
    }
    return false;
}

// A box that holds everything of the object's shape that Bullet's sweeps and contacts can touch:
// boxes, balls and capsules as oriented boxes (a box's margin lies inside its extents), anything
// else as its world bounding box.
void shapeBox(const btCollisionObject& o, Vec3& centre, Vec3 (&axes)[3], Vec3& half) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& t = o.getWorldTransform();
    auto oriented = [&](Vec3 h) {
        centre = fromBt(t.getOrigin());
        for (int i = 0; i < 3; ++i) axes[i] = fromBt(t.getBasis().getColumn(i));
        half = h;
    };
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return oriented(fromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin()));
        case SPHERE_SHAPE_PROXYTYPE:
            return oriented(Vec3(static_cast<const btSphereShape*>(shape)->getRadius()));
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            Vec3 h(c->getRadius());
            h[c->getUpAxis()] += c->getHalfHeight();
            return oriented(h);
        }
        default: {
            btVector3 lo, hi;
            shape->getAabb(t, lo, hi);
            centre = fromBt((lo + hi) * 0.5f);
            axes[0] = {1, 0, 0};
            axes[1] = {0, 1, 0};
            axes[2] = {0, 0, 1};
            half = fromBt((hi - lo) * 0.5f);
        }
    }
}

}  // namespace

struct CharacterCapsule::NearBox : ClearanceBox {
    btCollisionObject* object = nullptr;
    Vec3 volumeLo{0.0f}, volumeHi{0.0f};  // its broadphase volume
};

// What the capsule may touch: solid colliders on layers its own layer meets, not its own parts,
// not colliders it was told to ignore.
struct CapsuleFilter {
    const btCollisionObject* self = nullptr;
    int owner = 0;
    int group = 0, mask = 0;
    bool operator()(const btBroadphaseProxy* p) const {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        if (!(p->m_collisionFilterGroup & mask) || !(group & p->m_collisionFilterMask)) return false;
        if (o->getUserIndex2() == owner) return false;
        return self->checkCollideWith(o);
    }
};

namespace {

// Visits every object that passes the filter and whose broadphase volume meets the box lo..hi:
// what Bullet's own sweeps and contact tests start from, as they walk the same tree with a box no
// larger. Returns false when the tree is too deep to follow (nothing is then known).
template <class Visit>
bool forEachNear(btCollisionWorld& world, const CapsuleFilter& filter, Vec3 lo, Vec3 hi, Visit&& visit) {
    btDbvtVolume query = btDbvtVolume::FromMM(toBt(lo), toBt(hi));
    auto& broadphase = static_cast<btDbvtBroadphase&>(*world.getBroadphase());
    constexpr int kStack = 128;
    const btDbvtNode* stack[kStack];
    for (const btDbvt& set : broadphase.m_sets) {
        if (!set.m_root) continue;
        int top = 0;
        stack[top++] = set.m_root;
        while (top > 0) {
            const btDbvtNode* n = stack[--top];
            if (!Intersect(n->volume, query)) continue;
            if (n->isinternal()) {
                if (top + 2 > kStack) return false;
                stack[top++] = n->childs[0];
                stack[top++] = n->childs[1];
                continue;
            }
            auto* proxy = static_cast<const btBroadphaseProxy*>(n->data);
            if (filter(proxy) && !visit(*static_cast<btCollisionObject*>(proxy->m_clientObject), n->volume)) return false;
        }
    }
    return true;
}

// A capsule moving straight down (or up) onto a box lying level, with the centre of its lower
// (upper) end sphere over the flat of the box's top (bottom) face: the first touch is the face right
// under that centre, at a distance we know exactly. Bullet's box is its faces rounded by the margin
// at the edges, flat inside. A walker on a floor sweeps down onto it every move (the fall, the snap
// to the ground), and Bullet's general sweep spends most of the move's time there, stopping up to a
// millimetre short at a place that wavers by micrometres with where on the floor the capsule stands.
// Anything else (a tilted box, another shape, a sphere over the rounded edge, a start inside the
// box) is Bullet's to answer.
enum class LevelSweep { AskBullet, Miss, Hit };

LevelSweep levelBoxSweep(const btCapsuleShape& capsule, const btVector3& from, btScalar move, const btCollisionObject& o,
                         btScalar& fraction, btVector3& normal, btVector3& point) {
    if (move == 0 || o.getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE || capsule.getUpAxis() != 1)
        return LevelSweep::AskBullet;
    const btTransform& t = o.getWorldTransform();
    const btMatrix3x3& m = t.getBasis();
    btVector3 a0 = m.getColumn(0), a1 = m.getColumn(1), a2 = m.getColumn(2);
    if (a1.x() != 0 || a1.z() != 0 || a0.y() != 0 || a2.y() != 0) return LevelSweep::AskBullet;
    auto* box = static_cast<const btBoxShape*>(o.getCollisionShape());
    btVector3 half = box->getHalfExtentsWithMargin();
    btScalar margin = box->getMargin();
    btScalar down = move < 0 ? 1 : -1;
    btVector3 end = from - btVector3(0, down * capsule.getHalfHeight(), 0);
    btVector3 rel = end - t.getOrigin();
    if (std::fabs(rel.dot(a0)) > half.x() - margin || std::fabs(rel.dot(a2)) > half.z() - margin)
        return LevelSweep::AskBullet;
    btScalar face = t.getOrigin().y() + down * half.y();
    btScalar gap = down * (end.y() - face) - capsule.getRadius();
    if (gap < 0) return LevelSweep::AskBullet;  // starts in it: Bullet's to sort out
    btScalar length = std::fabs(move);
    if (gap > length) return LevelSweep::Miss;
    fraction = gap / length;
    normal = btVector3(0, down, 0);
    point = btVector3(end.x(), face, end.z());
    return LevelSweep::Hit;
}

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    CapsuleFilter filter;
    btVector3 dir;
    const btCollisionObject* hitObject = nullptr;
    int child = -1;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    // A straight up or down sweep: the capsule, where it starts and how far it goes (signed).
    const btCapsuleShape* capsule = nullptr;
    btVector3 from{0, 0, 0};
    btScalar vertical = 0;
    // Whether the object was answered here rather than by Bullet's sweep (a hit it holds is taken
    // as Bullet takes one, when nearer than the nearest so far).
    bool answered(const btCollisionObject& o) {
        if (!capsule) return false;
        btScalar f;
        btVector3 n, p;
        LevelSweep r = levelBoxSweep(*capsule, from, vertical, o, f, n, p);
        if (r == LevelSweep::AskBullet) return false;
        if (r == LevelSweep::Hit && f < m_closestHitFraction) {
            btCollisionWorld::LocalConvexResult hit(&o, nullptr, n, p, f);
            addSingleResult(hit, true);
        }
        return true;
    }
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter(p) && !const_cast<SweepCallback*>(this)->answered(*static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces we move away from or along do not stop us: that is what lets a capsule that
        // starts touching the ground or a wall slide off it.
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hitObject = r.m_hitCollisionObject;
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};

// The deepest overlap of a capsule with what it may touch.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    CapsuleFilter filter;
    const btCollisionObject* probe = nullptr;
    float deepest = 0.0f;
    btVector3 push{0, 0, 0};
    bool needsCollision(btBroadphaseProxy* p) const override { return filter(p); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        if (d >= deepest) return 0;
        deepest = d;
        // m_normalWorldOnB points from B to A: away from the other object when we are A.
        push = w0->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        return 0;
    }
};

}  // namespace

RM_DESCRIBE(CharacterCapsule, "CharacterCapsule") {
    c.about("The capsule a walker moves on: slides along walls, climbs steps and slopes, knows when it is grounded.");
    c.base<Collider>();
    c.validateAttached([](const CharacterCapsule& x, std::vector<FieldProblem>& out) {
        if (x.object().getComponent<RigidBody>())
            out.push_back({"", "a CharacterCapsule and a RigidBody on one object fight over its pose; keep one"});
    });
    c.property<float>("radius", [](const CharacterCapsule& x) { return x.radius(); },
                      [](CharacterCapsule& x, float v) { x.setRadius(v); }).means("metres");
    c.property<float>("height", [](const CharacterCapsule& x) { return x.height(); },
                      [](CharacterCapsule& x, float v) { x.setHeight(v); }).means("the whole length, caps included");
    c.property<Vec3>("centre", [](const CharacterCapsule& x) { return x.centre(); },
                     [](CharacterCapsule& x, Vec3 v) { x.setCentre(v); }).means("offset of the capsule from the object's origin");
    c.property<float>("slopeLimit", [](const CharacterCapsule& x) { return x.slopeLimit(); },
                      [](CharacterCapsule& x, float v) { x.setSlopeLimit(v); }).means("steepest walkable ground, degrees from level");
    c.property<float>("stepOffset", [](const CharacterCapsule& x) { return x.stepOffset(); },
                      [](CharacterCapsule& x, float v) { x.setStepOffset(v); }).means("highest step climbed without a jump, metres");
    c.property<float>("skinWidth", [](const CharacterCapsule& x) { return x.skinWidth(); },
                      [](CharacterCapsule& x, float v) { x.setSkinWidth(v); }).means("gap kept from surfaces, metres");
    c.property<bool>(
        "isGrounded", [](const CharacterCapsule& x) { return x.isGrounded(); }, [](CharacterCapsule&, bool) {}, false).means("the last move touched ground below");
    c.property<int>(
        "collisionFlags", [](const CharacterCapsule& x) { return static_cast<int>(x.collisionFlags()); },
        [](CharacterCapsule&, int) {}, false).means("the last move's contacts: 1 sides, 2 above, 4 below");
    c.property<Vec3>(
        "velocity", [](const CharacterCapsule& x) { return x.velocity(); }, [](CharacterCapsule&, Vec3) {}, false).means("the last move's displacement over its time, m/s");
    c.validate([](const CharacterCapsule& x, std::vector<FieldProblem>& out) {
        auto positive = [&](const char* field, float v, const char* what) {
            if (!(v > 0) || !std::isfinite(v))
                out.push_back({field, std::string(what) + " must be more than zero, not " + std::to_string(v)});
        };
        positive("radius", x.radius(), "the capsule's radius");
        positive("height", x.height(), "the capsule's height");
        positive("skinWidth", x.skinWidth(), "skinWidth");
        if (!(x.slopeLimit() >= 0 && x.slopeLimit() <= 90))
            out.push_back({"slopeLimit", "slopeLimit must lie in 0..90 degrees, not " + std::to_string(x.slopeLimit())});
        if (!(x.stepOffset() >= 0) || !std::isfinite(x.stepOffset()))
            out.push_back({"stepOffset", "stepOffset must be zero or more, not " + std::to_string(x.stepOffset())});
        else if (x.stepOffset() > x.height())
            out.push_back({"stepOffset", "stepOffset " + std::to_string(x.stepOffset()) + " is more than the height " +
                                             std::to_string(x.height())});
        if (x.isTrigger()) out.push_back({"isTrigger", "a CharacterCapsule cannot be a trigger"});
    });
}

// ---------------------------------------------------------------------------------------------
// size

ShapeDims CharacterCapsule::dims(Vec3 s) const {
    ShapeDims d;
    d.kind = ShapeDims::Capsule;
    d.axis = 1;
    d.radius = radius_ * std::max(s.x, s.z);
    d.halfSegment = std::max(height_ * s.y * 0.5f - d.radius, 0.0f);
    return d;
}

Quat CharacterCapsule::worldRotation() const { return math::identity(); }

void CharacterCapsule::requestSize(float r, float h, Vec3 c) {
    if (!physics()) {
        // Not in the world yet (a scene being loaded): nothing can be in the way.
        bool changed = r != radius_ || h != height_ || c != centre_;
        radius_ = r;
        height_ = h;
        centre_ = c;
        if (changed) shapeChanged();
        return;
    }
    pending_ = true;
    pendingRadius_ = r;
    pendingHeight_ = h;
    pendingCentre_ = c;
}

void CharacterCapsule::setRadius(float r) {
    requestSize(r, pending_ ? pendingHeight_ : height_, pending_ ? pendingCentre_ : centre_);
}
void CharacterCapsule::setHeight(float h) {
    requestSize(pending_ ? pendingRadius_ : radius_, h, pending_ ? pendingCentre_ : centre_);
}
void CharacterCapsule::setCentre(Vec3 c) {
    requestSize(pending_ ? pendingRadius_ : radius_, pending_ ? pendingHeight_ : height_, c);
}

void CharacterCapsule::setSlopeLimit(float degrees) { slopeLimit_ = degrees; }
void CharacterCapsule::setStepOffset(float metres) { stepOffset_ = metres; }
void CharacterCapsule::setSkinWidth(float metres) { skinWidth_ = metres; }

static bool validSize(float h, float r, Vec3 c) { return h > 0 && r > 0 && std::isfinite(h) && std::isfinite(r) && finite(c); }

bool CharacterCapsule::fits(float h, float r, Vec3 c) const {
    PhysicsWorld* pw = physics();
    if (!pw || !slot().object) return true;
    Vec3 s = glm::abs(object().lossyScale());
    float rs = r * std::max(s.x, s.z);
    float hs = std::max(h * s.y * 0.5f - rs, 0.0f);
    Vec3 centreNow = worldCentre();
    Vec3 centreNew = object().transformPoint(c);
    // Shrinking inside the present capsule always fits.
    const ShapeDims& d = slot().dims;
    float horiz = math::length(Vec3(centreNew.x - centreNow.x, 0, centreNew.z - centreNow.z));
    if (horiz + rs <= d.radius + kTiny && centreNew.y + hs + rs <= centreNow.y + d.halfSegment + d.radius + kTiny &&
        centreNew.y - hs - rs >= centreNow.y - d.halfSegment - d.radius - kTiny)
        return true;
    btCapsuleShape shape(rs, hs * 2.0f);
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(bt::translation(centreNew));
    OverlapCallback cb;
    cb.filter = filterFor(slot().object.get());
    cb.probe = &probe;
    // The probe is not in the world; only the filter's self test needs the capsule's own object.
    pw->bullet().contactTest(&probe, cb);
    return cb.deepest > -1e-3f;
}

bool CharacterCapsule::resize(float h, float r, Vec3 c) {
    if (!validSize(h, r, c)) {
        physicsError(*this, "a resize to height " + std::to_string(h) + ", radius " + std::to_string(r) + " was refused");
        return false;
    }
    pending_ = false;
    if (physics()) physics()->prepareQuery();
    if (!fits(h, r, c)) return false;
    if (h == height_ && r == radius_ && c == centre_) return true;
    height_ = h;
    radius_ = r;
    centre_ = c;
    shapeChanged();
    if (physics()) physics()->prepareQuery();
    return true;
}

void CharacterCapsule::applyPendingResize() {
    if (!pending_) return;
    if (pendingHeight_ == height_ && pendingRadius_ == radius_ && pendingCentre_ == centre_) {
        pending_ = false;
        return;
    }
    if (!validSize(pendingHeight_, pendingRadius_, pendingCentre_)) {
        pending_ = false;
        physicsError(*this, "a resize to height " + std::to_string(pendingHeight_) + ", radius " +
                                std::to_string(pendingRadius_) + " was refused");
        return;
    }
    if (!fits(pendingHeight_, pendingRadius_, pendingCentre_)) return;  // still in the way: try again later
    float h = pendingHeight_, r = pendingRadius_;
    Vec3 c = pendingCentre_;
    pending_ = false;
    height_ = h;
    radius_ = r;
    centre_ = c;
    shapeChanged();
    if (physics()) physics()->prepareQuery();
}

// ---------------------------------------------------------------------------------------------
// the move

CapsuleFilter CharacterCapsule::filterFor(const btCollisionObject* self) const {
    return {self, slot().ownerId, static_cast<int>(1u << object().layer()),
            static_cast<int>(physics()->collisionMask(object().layer()).bits)};
}

bool CharacterCapsule::walkable(Vec3 n) const { return n.y >= std::cos(slopeLimit_ * math::kDeg2Rad) - 1e-4f; }

unsigned CharacterCapsule::classify(Vec3 n) const {
    // Anything the lower cap rests on is ground below, however steep: a walker on a slope too steep
    // to stand on is on that slope, sliding, not falling past it. Whether it can stand there is
    // walkable()'s business.
    if (n.y > kLowerCap) return CollisionFlags::Below;
    if (n.y < -0.5f) return CollisionFlags::Above;
    return CollisionFlags::Sides;
}

bool CharacterCapsule::sweep(Vec3 from, Vec3 to, Hit& hit) const {
    PhysicsWorld* pw = physics();
    Vec3 d = to - from;
    float len = math::length(d);
    if (len < kTiny) return false;
    Vec3 ends[2] = {from, to};
    if (pathClear_ || clearOf(ends, 2)) return false;
    SweepCallback cb;
    cb.filter = filterFor(slot().object.get());
    cb.dir = toBt(d / len);
    auto* shape = static_cast<btConvexShape*>(slot().shape.get());
    if (d.x == 0 && d.z == 0) {
        cb.capsule = static_cast<const btCapsuleShape*>(shape);
        cb.from = toBt(from);
        cb.vertical = d.y;
    }
    btTransform a = bt::translation(from), b = bt::translation(to);
    // The capsule never turns, so the box Bullet's sweep looks through is its own box at rest
    // carried along the way.
    btVector3 castLo, castHi;
    shape->getAabb(btTransform::getIdentity(), castLo, castHi);
    const Vec3 slack(1e-3f);
    if (nearCovers(glm::min(from, to) + fromBt(castLo) - slack, glm::max(from, to) + fromBt(castHi) + slack)) {
        // What convexSweepTest does, over the colliders gathered for this move instead of the whole
        // broadphase: the same ray through the same volumes, in the tree's own order, the same test
        // per collider, and the same stop once a hit at the start is found; colliders shown to be
        // apart from the path are passed over, as they can hold no hit.
        CapsuleHull hull{ends, 2, static_cast<const btCapsuleShape*>(shape)->getHalfHeight(),
                         static_cast<const btCapsuleShape*>(shape)->getRadius()};
        HullBounds bounds(hull);
        btVector3 rayFrom = a.getOrigin(), ray = b.getOrigin() - a.getOrigin();
        btVector3 rayDir = ray.fuzzyZero() ? btVector3(0, 0, 0) : ray.normalized();
        btVector3 inverse;
        unsigned signs[3];
        for (int i = 0; i < 3; ++i) {
            inverse[i] = rayDir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / rayDir[i];
            signs[i] = inverse[i] < 0.0f;
        }
        btScalar lambdaMax = rayDir.dot(ray);
        for (const NearBox& n : nearScratch()) {
            if (cb.m_closestHitFraction == 0.0f) break;
            if (apart(hull, bounds, n)) continue;
            btVector3 bounds[2] = {toBt(n.volumeLo) - castHi, toBt(n.volumeHi) - castLo};
            btScalar tmin = 1.0f;
            if (!btRayAabb2(rayFrom, inverse, signs, bounds, tmin, 0.0f, lambdaMax) || cb.answered(*n.object)) continue;
            btCollisionWorld::objectQuerySingle(shape, a, b, n.object, n.object->getCollisionShape(),
                                                n.object->getWorldTransform(), cb, 0.0f);
        }
    } else {
        pw->bullet().convexSweepTest(shape, a, b, cb, 0.0f);
    }
    if (!cb.hitObject) return false;
    Collider* c = pw->colliderOf(cb.hitObject, cb.child);
    if (!c) return false;
    hit.collider = c;
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = math::normalized(fromBt(cb.normal));
    hit.point = fromBt(cb.point);
    return true;
}

bool CharacterCapsule::clearOf(const Vec3* centres, int count) const {
    if (!physics()->capsuleShortcutsOn()) return false;
    auto* shape = static_cast<const btCapsuleShape*>(slot().shape.get());
    CapsuleHull hull{centres, count, shape->getHalfHeight(), shape->getRadius()};
    HullBounds bounds(hull);
    Vec3 lo = centres[0], hi = centres[0];
    for (int i = 1; i < count; ++i) {
        lo = glm::min(lo, centres[i]);
        hi = glm::max(hi, centres[i]);
    }
    Vec3 reach = Vec3(hull.radius, hull.halfSegment + hull.radius, hull.radius) + kClearance;
    lo -= reach;
    hi += reach;
    if (nearCovers(lo, hi)) {
        for (const NearBox& b : nearScratch())
            if (!apart(hull, bounds, b)) return false;
        return true;
    }
    return forEachNear(physics()->bullet(), filterFor(slot().object.get()), lo, hi, [&](btCollisionObject& o, const btDbvtVolume&) {
        ClearanceBox b;
        shapeBox(o, b.centre, b.axes, b.half);
        b.finish();
        return apart(hull, bounds, b);
    });
}

const CharacterCapsule* CharacterCapsule::nearOwner_ = nullptr;

std::vector<CharacterCapsule::NearBox>& CharacterCapsule::nearScratch() {
    static std::vector<NearBox> boxes;
    return boxes;
}

std::vector<ControllerColliderHit>& CharacterCapsule::moveHits() {
    static std::vector<ControllerColliderHit> hits;
    return hits;
}

bool CharacterCapsule::nearCovers(Vec3 lo, Vec3 hi) const {
    return nearKnown_ && nearOwner_ == this && glm::all(glm::greaterThanEqual(lo, nearLo_)) && glm::all(glm::lessThanEqual(hi, nearHi_));
}

void CharacterCapsule::gatherNear(Vec3 lo, Vec3 hi) {
    std::vector<NearBox>& near = nearScratch();
    near.clear();
    nearOwner_ = this;
    nearKnown_ = false;
    if (!physics()->capsuleShortcutsOn()) return;
    nearKnown_ = forEachNear(physics()->bullet(), filterFor(slot().object.get()), lo, hi, [&](btCollisionObject& o, const btDbvtVolume& v) {
        NearBox& b = near.emplace_back();
        shapeBox(o, b.centre, b.axes, b.half);
        b.finish();
        b.object = &o;
        b.volumeLo = fromBt(v.Mins());
        b.volumeHi = fromBt(v.Maxs());
        return true;
    });
    nearLo_ = lo;
    nearHi_ = hi;
}

Vec3 CharacterCapsule::depenetrate(Vec3 pos) const {
    PhysicsWorld* pw = physics();
    btCollisionObject* self = slot().object.get();
    for (int i = 0; i < 4; ++i) {
        self->setWorldTransform(bt::translation(pos));
        if (pathClear_ || clearOf(&pos, 1)) break;
        OverlapCallback cb;
        cb.filter = filterFor(self);
        cb.probe = self;
        pw->bullet().contactTest(self, cb);
        if (cb.deepest > -1e-4f) break;
        pos += fromBt(cb.push) * (-cb.deepest + skinWidth_ * 0.5f);
    }
    return pos;
}

void CharacterCapsule::record(const Hit& h, Vec3 dir, float length) {
    std::vector<ControllerColliderHit>& hits = moveHits();
    for (std::size_t i = hitsFrom_; i < hits.size(); ++i)
        if (hits[i].collider == h.collider) return;
    ControllerColliderHit c;
    c.controller = this;
    c.collider = h.collider;
    c.rigidBody = h.collider->slot().body;
    c.object = &h.collider->object();
    c.point = h.point;
    c.normal = h.normal;
    c.moveDirection = dir;
    c.moveLength = length;
    hits.push_back(c);
}

bool CharacterCapsule::groundRay(Vec3 from, float length, Vec3& normal, Vec3& point) const {
    struct Ray : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        CapsuleFilter filter;
        bool needsCollision(btBroadphaseProxy* p) const override { return filter(p); }
    } cb(toBt(from), toBt(from - kUp * length));
    cb.filter = filterFor(slot().object.get());
    physics()->bullet().rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return false;
    normal = math::normalized(fromBt(cb.m_hitNormalWorld));
    point = fromBt(cb.m_hitPointWorld);
    return true;
}

bool CharacterCapsule::standsOn(const Hit& h) const {
    if (walkable(h.normal)) return true;
    if (h.normal.y < 0.05f) return false;
    // The capsule's round bottom on the edge of a step meets it at a slant, yet the step's top is
    // flat: judge by the surface just under the contact point, not by the contact's normal; but
    // an edge higher than a step above where the move began is not a step.
    Vec3 inward(-h.normal.x, 0.0f, -h.normal.z);
    inward = math::normalized(inward) * 0.02f;
    Vec3 n, p;
    return groundRay(h.point + inward + kUp * 0.1f, 0.2f, n, p) && walkable(n) &&
           p.y <= moveBase_ + stepOffset_ + skinWidth_;
}

void CharacterCapsule::slide(PassResult& r, Vec3 motion, Pass pass, float totalLength) {
    Vec3 remaining = motion;
    Vec3 planes[2];
    int planeCount = 0;
    Vec3 first = math::normalized(motion);
    for (int i = 0; i < kMaxSlides; ++i) {
        float len = math::length(remaining);
        if (len < kTiny) break;
        Vec3 dir = remaining / len;
        // Look a skin width further than we go: a surface that close is touched.
        Hit h;
        float reach = len + skinWidth_;
        if (!sweep(r.pos, r.pos + dir * reach, h)) {
            r.pos += remaining;
            break;
        }
        // Stop short so the gap to the surface, along its normal, is the skin width.
        float facing = std::max(-glm::dot(dir, h.normal), 0.1f);
        float advance = std::clamp(h.fraction * reach - skinWidth_ / facing, 0.0f, len);
        r.pos += dir * advance;
        // Sideways, gentle ground is climbed only where it meets the capsule no higher than a
        // step: an edge above that is a wall even when the round bottom meets it at a slant.
        bool ground = pass == Pass::Side ? walkable(h.normal) && h.point.y <= moveBase_ + stepOffset_ + skinWidth_
                                         : standsOn(h);
        r.flags |= ground ? unsigned(CollisionFlags::Below) : classify(h.normal);
        // What the move could not climb or stand on, other than a ceiling, may be a step.
        if (!ground && h.normal.y >= -0.5f) r.blocked = true;
        record(h, first, totalLength);
        if (ground) r.ground = h.collider;
        if (pass == Pass::Up) break;
        if (pass == Pass::Down && ground) {
            r.landed = true;
            break;
        }
        Vec3 n = h.normal;
        if (pass == Pass::Side && !ground) {
            // Too steep to climb: treat it as a wall, so sliding along it never lifts us.
            Vec3 flat(n.x, 0.0f, n.z);
            float l = math::length(flat);
            if (l > 1e-3f) n = flat / l;
        }
        Vec3 rest = remaining - dir * advance;
        rest -= n * glm::dot(rest, n);
        for (int p = 0; p < planeCount; ++p) {
            if (glm::dot(rest, planes[p]) >= -kTiny) continue;
            // Into an earlier plane as well: follow the crease of the two.
            Vec3 crease = glm::cross(planes[p], n);
            float cl = math::length(crease);
            rest = cl > 1e-4f ? crease / cl * glm::dot(rest, crease / cl) : Vec3(0.0f);
        }
        if (glm::dot(rest, motion) <= kTiny * kTiny) break;  // never turn back
        planes[planeCount < 2 ? planeCount++ : 1] = n;
        remaining = rest;
    }
}

CharacterCapsule::PassResult CharacterCapsule::runPasses(Vec3 start, Vec3 horizontal, float vertical, float step) {
    PassResult r;
    r.pos = start;
    float rise = std::max(vertical, 0.0f);
    float up = rise + step;
    if (pathClear_ && step == 0.0f) {
        // Nothing near the whole path: each pass goes all the way, as its sweep would let it.
        if (up > kTiny) r.pos += kUp * up;
        if (math::length(horizontal) > kTiny) r.pos += horizontal;
        float down = 0.0f + std::max(-vertical, 0.0f);
        if (down > kTiny) r.pos += -kUp * down;
        return r;
    }
    float raised = 0.0f;
    if (up > kTiny) {
        Hit h;
        if (sweep(r.pos, r.pos + kUp * up, h)) {
            raised = std::max(h.fraction * up - skinWidth_, 0.0f);
            // Only the motion asked for counts as a hit above; the step's room is our own business.
            if (rise > kTiny && raised < rise) {
                r.flags |= classify(h.normal);
                record(h, kUp, up);
            }
        } else {
            raised = up;
        }
        r.pos += kUp * raised;
    }
    float stepUsed = std::clamp(raised - rise, 0.0f, step);
    float side = math::length(horizontal);
    if (side > kTiny) slide(r, horizontal, Pass::Side, side);
    float down = stepUsed + std::max(-vertical, 0.0f);
    if (down > kTiny) slide(r, -kUp * down, Pass::Down, down);
    return r;
}

void CharacterCapsule::placeBulletObject(Vec3 capsuleCentre) {
    btCollisionObject* o = slot().object.get();
    if (!o) return;
    o->setWorldTransform(bt::translation(capsuleCentre));
    physics()->bullet().updateSingleAabb(o);
}

void CharacterCapsule::carryByGround() {
    Collider* g = ground_.get();
    if (!g || !g->inPhysics()) return;
    btCollisionObject* o = physics()->bulletObject(*g);
    if (!o) return;
    const btTransform& now = o->getWorldTransform();
    if (now == groundPose_) return;
    btTransform delta = now * groundPose_.inverse();
    Vec3 c = worldCentre();
    Vec3 moved = fromBt(delta * toBt(c));
    if (finite(moved)) object().setPosition(object().position() + (moved - c));
    groundPose_ = now;
}

void CharacterCapsule::rememberGround(Collider* g) {
    ground_ = Ref<Collider>(g);
    if (!g) return;
    if (btCollisionObject* o = physics()->bulletObject(*g)) groundPose_ = o->getWorldTransform();
    else ground_ = Ref<Collider>();
}

unsigned CharacterCapsule::move(Vec3 motion) {
    PhysicsWorld* pw = physics();
    if (!pw || !slot().object) return flags_ = 0;
    if (!finite(motion)) {
        physicsError(*this, "a move by a vector that is not finite was ignored");
        return flags_;
    }
    if (moving_) {
        physicsError(*this, "move() was called again from inside a move's own callback; ignored");
        return flags_;
    }
    moving_ = true;
    pw->prepareQuery();
    std::uint64_t epochBefore = world().poseEpoch();
    carryByGround();
    applyPendingResize();

    Vec3 objectStart = object().position();
    Vec3 start = worldCentre();
    float vertical = motion.y;
    Vec3 horizontal(motion.x, 0.0f, motion.z);
    // One look at the whole path first: up, sideways a skin further than asked, down a skin further
    // or as far as the ground probe reaches. When nothing lies near it the passes below meet
    // nothing, and their sweeps need not ask Bullet.
    {
        float side = math::length(horizontal);
        Vec3 raised = start + kUp * std::max(vertical, 0.0f);
        Vec3 across = raised + (side > kTiny ? horizontal + horizontal / side * skinWidth_ : Vec3(0.0f));
        float probe = grounded_ ? stepOffset_ + skinWidth_ * 2.0f : skinWidth_ * 2.0f;
        Vec3 path[4] = {start, raised, across, raised + horizontal - kUp * (std::max(-vertical, 0.0f) + std::max(skinWidth_, probe))};
        // What lies near, once for the whole move: the path, room for a step up, a skin or two
        // about it, and the capsule's own size.
        Vec3 lo = glm::min(glm::min(path[0], path[1]), glm::min(path[2], path[3]));
        Vec3 hi = glm::max(glm::max(path[0], path[1]), glm::max(path[2], path[3]));
        const ShapeDims& d = slot().dims;
        Vec3 room = Vec3(d.radius, d.halfSegment + d.radius, d.radius) + stepOffset_ + skinWidth_ * 4.0f + 0.05f;
        gatherNear(lo - room, hi + room);
        pathClear_ = clearOf(path, 4);
    }
    Vec3 pos = depenetrate(start);
    moveBase_ = pos.y - slot().dims.halfSegment - slot().dims.radius;
    std::vector<ControllerColliderHit>& hits = moveHits();
    hits.clear();
    hitsFrom_ = 0;

    bool tryStep = grounded_ && stepOffset_ > 0 && math::length(horizontal) > kTiny && vertical <= 0;
    PassResult r = runPasses(pos, horizontal, vertical, 0.0f);
    if (tryStep && r.blocked) {
        // Blocked sideways: try again stepping up first, and keep that if it lands on something to
        // stand on and gets further.
        std::size_t plain = hits.size();
        hitsFrom_ = plain;
        PassResult stepped = runPasses(pos, horizontal, vertical, stepOffset_);
        auto progress = [&](const PassResult& x) { return glm::dot(x.pos - pos, horizontal); };
        if (stepped.landed && progress(stepped) > progress(r) + 1e-5f) {
            hits.erase(hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(plain));
            r = stepped;
        } else {
            hits.resize(plain);
        }
        hitsFrom_ = 0;
    }
    if (!r.ground && vertical <= 0) {
        // Keep to the ground when walking down stairs and slopes; otherwise just notice ground we
        // already touch. Resting on something too steep to stand on is no reason not to.
        float touching = skinWidth_ * 2.0f;
        float probe = grounded_ ? stepOffset_ + touching : touching;
        Hit h;
        if (probe > kTiny && sweep(r.pos, r.pos - kUp * probe, h)) {
            float gap = h.fraction * probe;
            bool stands = standsOn(h);
            // A slope too steep to stand on that the lower cap already touches is ground below
            // too (the down pass stops a skin short of it, and must not count that as a fall).
            if (stands || (gap <= touching && classify(h.normal) == CollisionFlags::Below)) {
                r.pos.y -= std::max(gap - skinWidth_, 0.0f);
                r.flags |= CollisionFlags::Below;
                if (stands) r.ground = h.collider;
                record(h, -kUp, probe);
            }
        }
    }

    object().setPosition(objectStart + (r.pos - start));
    float dt = world().time().deltaTime;
    velocity_ = dt > 0 ? (r.pos - start) / dt : Vec3(0.0f);
    flags_ = r.flags;
    grounded_ = (flags_ & CollisionFlags::Below) != 0;
    placeBulletObject(worldCentre());
    pw->ownPoseWritten(*this, epochBefore);
    rememberGround(grounded_ ? r.ground : nullptr);
    pathClear_ = false;
    nearKnown_ = false;
    moving_ = false;
    if (!hits.empty()) {
        // A callback may move a capsule, which starts a new list of hits and delivers it in turn:
        // each delivery under way has a list of its own, kept for the next at that depth.
        static std::deque<std::vector<ControllerColliderHit>> deliveries;
        static std::size_t depth = 0;
        if (deliveries.size() <= depth) deliveries.emplace_back();
        std::vector<ControllerColliderHit>& delivery = deliveries[depth];
        delivery.assign(hits.begin(), hits.end());
        ++depth;
        pw->deliverControllerHits(*this, delivery);
        --depth;
    }
    return flags_;
}

bool CharacterCapsule::simpleMove(Vec3 v) {
    PhysicsWorld* pw = physics();
    if (!pw) return grounded_ = false;
    float dt = world().time().deltaTime;
    if (grounded_) verticalSpeed_ = 0.0f;
    verticalSpeed_ += pw->gravity().y * dt;
    move(Vec3(v.x * dt, verticalSpeed_ * dt, v.z * dt));
    return grounded_;
}

}  // namespace rm
