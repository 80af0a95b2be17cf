/*
 * Keeps a Bullet world in step with the scene, steps it, reports contacts and answers queries.
 * Colliders and bodies register here, and changes to them mostly just set dirty flags.
 * `structuralSync` turns those flags into Bullet objects, and `poseSync` copies the poses that
 * moved. A step runs both, simulates, writes body poses back, gathers contacts and then sends
 * events; a query runs both, refreshes the static tree, asks the tree and then asks Bullet for the
 * rest. Callbacks may change the scene, so structural work they cause waits until the events are
 * sent.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/MousePicker.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/StaticTree.h"
#include "engine/physics/TriggerOverlap.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace rm {

using bt::fromBt;
using bt::toBt;

namespace {

// What a Bullet object stands for: user index 1 a RigidBody (compound of colliders), 2 one collider.
constexpr int kBodyObject = 1;
constexpr int kColliderObject = 2;
// The floor for radii and box half extents, and the half size of the box that stands in for an
// unusable mesh.
constexpr float kMinSize = 1e-4f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether two rotations differ by more than about a hundredth of a degree. (acos near 1, as in
// math::angle, loses that much to float round-off alone.)
bool rotationDiffers(Quat a, Quat b) {
    // The vector part of the difference has length sin(angle / 2), so 1e-4 means about 2e-4
    // radians, or 0.0115 degrees. Taking the length also makes q and -q, the same rotation,
    // compare as equal.
    Quat d = math::inverse(a) * b;
    return glm::length(Vec3(d.x, d.y, d.z)) > 1e-4f;
}

// Pairs that can never matter are dropped before Bullet spends time on them: layers the matrix
// keeps apart, parts of one owner, and two immovable solids.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both sides must accept the other. The layer rows are kept symmetric, but a group or mask
        // is set per proxy.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        // User index 2 holds the owner id: a body shares it with its followers, and a capsule with
        // the standalone colliders below it.
        if (a->getUserIndex2() == b->getUserIndex2()) return false;
        if (a->isStaticObject() && b->isStaticObject()) return false;
        // Neither side can be pushed, so contacts between two such solids would change nothing. If
        // one is a trigger the pair stays, so that a static trigger still senses a kinematic body.
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject() && a->hasContactResponse() && b->hasContactResponse())
            return false;
        return true;
    }
};

// A trigger pair of plain volumes is told only whether the two overlap (TriggerOverlap.h): its
// contact is one point, 1 m deep when they do, none when they do not. Bullet still makes the pair's
// contact algorithm and contact store the first time, so every other pair's store sits where it
// would, and the solver takes the same contacts in the same order.
struct PhysicsDispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    btManifoldArray manifolds;  // kept: Bullet's array frees its memory on clear()
};

// Bullet calls this for each pair whose boxes overlap. Pairs of two solids, shapes that are not
// plain volumes and pairs Bullet would reject take Bullet's own path; the rest get a yes-or-no
// overlap test.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if ((a->hasContactResponse() && b->hasContactResponse()) || !plainTriggerVolume(*a->getCollisionShape()) ||
        !plainTriggerVolume(*b->getCollisionShape()) || !dispatcher.needsCollision(a, b)) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // On the first meeting Bullet's own callback creates the algorithm and, with it, the contact
    // store that is reused below. If Bullet made none, there is nothing to fill.
    if (!pair.m_algorithm) btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm) return;
    btManifoldArray& found = static_cast<PhysicsDispatcher&>(dispatcher).manifolds;
    found.resize(0);
    pair.m_algorithm->getAllContactManifolds(found);
    // The shortcut writes into exactly one store; with none or several, Bullet's full test
    // decides.
    if (found.size() != 1) {
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        return;
    }
    btPersistentManifold* m = found[0];
    // Clears last step's answer first, so a pair that has separated is left with no point and
    // `gatherContacts` no longer sees it.
    m->clearManifold();
    const btCollisionObject* m0 = m->getBody0();
    const btCollisionObject* m1 = m->getBody1();
    if (!triggerVolumesOverlap(*m0->getCollisionShape(), m0->getWorldTransform(), *m1->getCollisionShape(),
                               m1->getWorldTransform()))
        return;
    // The point is halfway between the two origins and the normal is a fixed up vector: they mark
    // the overlap and do not describe the surfaces. What counts is the distance of -1, since
    // `gatherContacts` drops trigger points with a positive distance.
    btVector3 mid = (m0->getWorldTransform().getOrigin() + m1->getWorldTransform().getOrigin()) * btScalar(0.5);
    btManifoldPoint pt(m0->getWorldTransform().invXform(mid), m1->getWorldTransform().invXform(mid), btVector3(0, 1, 0),
                       btScalar(-1));
    pt.m_positionWorldOnA = pt.m_positionWorldOnB = mid;
    m->addManifoldPoint(pt);
}

// Collision and trigger callbacks go to the enabled components of the collider's object and, for a
// part of a rigid body on another object, of the body's object.
template <class F>
void callOn(SceneObject& obj, F&& f) {
    // Callbacks can add, remove or destroy components. The count taken at the start keeps newly
    // added ones out of this round, the second bound guards against a shrunken list, and the check
    // after each call stops once the object is gone or inactive.
    if (obj.destroyed() || !obj.activeInHierarchy()) return;
    const auto& comps = obj.components();
    std::size_t n = comps.size();
    for (std::size_t i = 0; i < n && i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (c->destroyed() || !c->enabled()) continue;
        f(*c);
        if (obj.destroyed() || !obj.activeInHierarchy()) return;
    }
}

template <class F>
void callReceivers(Collider& c, F&& f) {
    SceneObject& own = c.object();
    callOn(own, f);
    // The body is read after the first round of callbacks, because these may have detached the
    // collider or switched it off.
    RigidBody* rb = c.slot().body;
    if (rb && &rb->object() != &own && c.inPhysics()) callOn(rb->object(), f);
}

// Whether callReceivers would reach a component whose class takes the callback: a pair's points
// are only put together for someone who reads them.
bool takesOn(const SceneObject& obj, bool EntryFlags::*entry) {
    if (obj.destroyed() || !obj.activeInHierarchy()) return false;
    for (const auto& comp : obj.components())
        if (!comp->destroyed() && comp->enabled() && comp->classInfo().entries.*entry) return true;
    return false;
}

// Mirrors the walk of `callReceivers`; if one changes which objects are told, the other must
// follow.
bool receiverTakes(const Collider& c, bool EntryFlags::*entry) {
    const SceneObject& own = c.object();
    if (takesOn(own, entry)) return true;
    const RigidBody* rb = c.slot().body;
    return rb && &rb->object() != &own && c.inPhysics() && takesOn(rb->object(), entry);
}

// A sort key that does not depend on memory addresses, so that events and results come in a
// repeatable order. The serial is new at each registration, so a collider switched off and on
// again counts as a new one.
struct OrderKey {
    std::uint64_t id;
    std::uint32_t serial;
    bool operator<(const OrderKey& o) const { return id != o.id ? id < o.id : serial < o.serial; }
    bool operator==(const OrderKey& o) const = default;
};
OrderKey keyOf(const Collider& c) { return {c.object().id(), c.slot().serial}; }

// Used to share a body's mass among its colliders. A sphere of radius 0.5 gives about 0.524; a
// capsule with that radius and half segment 0.5 adds a cylinder of 0.785 for 1.309. A mesh counts
// as its bounding box.
float volumeOf(const ShapeDims& d) {
    switch (d.kind) {
        case ShapeDims::Box:
        case ShapeDims::Mesh: return 8.0f * d.halfExtents.x * d.halfExtents.y * d.halfExtents.z;
        case ShapeDims::Sphere: return 4.18879f * d.radius * d.radius * d.radius;
        case ShapeDims::Capsule:
            return 3.14159265f * d.radius * d.radius * (2.0f * d.halfSegment) + 4.18879f * d.radius * d.radius * d.radius;
    }
    return 0.0f;
}

// Makes sizes usable for Bullet: zero, negative, NaN or infinite values become `kMinSize`. A bad
// half segment becomes 0, which leaves a sphere. Mesh sizes pass untouched, since `makeShape`
// checks mesh data itself.
void sanitiseDims(Collider& c, ShapeDims& d) {
    bool bad = false;
    auto fix = [&](float& v) {
        if (!(v >= kMinSize) || !std::isfinite(v)) {
            bad = true;
            v = kMinSize;
        }
    };
    if (d.kind == ShapeDims::Box) {
        fix(d.halfExtents.x);
        fix(d.halfExtents.y);
        fix(d.halfExtents.z);
    } else if (d.kind == ShapeDims::Sphere || d.kind == ShapeDims::Capsule) {
        fix(d.radius);
        if (!(d.halfSegment >= 0) || !std::isfinite(d.halfSegment)) d.halfSegment = 0;
    }
    // One message per registration; `ColliderSlot::reset` allows the next.
    if (bad && !c.slot().reported) {
        c.slot().reported = true;
        physicsError(c, "its size (after the object's scale) is not more than zero; a tiny shape is used instead");
    }
}

}  // namespace

// The pair as asked for, plus the two Bullet objects on which the ignore flag is set at present.
// Both pointers are null while it is not applied, for example when one collider is disabled.
struct PhysicsWorld::IgnoredPair {
    Ref<Collider> a, b;
    const btCollisionObject* appliedA = nullptr;
    const btCollisionObject* appliedB = nullptr;
};

// One contact point between two colliders, first < second by OrderKey; normal from second to first.
struct PhysicsWorld::Contact {
    Collider* first;
    Collider* second;
    OrderKey ka, kb;
    Vec3 point, normal;
    float separation;
    float impulse;
};

// This step's points of one pair that were found one after the other.
struct PhysicsWorld::Run {
    OrderKey ka, kb;
    std::size_t begin, count;  // in found_
};

// Two colliders in contact, with `first` ordered before `second`. The keys are copies, so lists
// can be sorted and compared without touching the colliders. The pointers are plain, so a collider
// that leaves must be purged with `forgetPairs`.
struct PhysicsWorld::Pair {
    Collider* first;
    Collider* second;
    OrderKey ka, kb;
    bool trigger;
    std::size_t begin = 0, count = 0;  // range of this step's contacts in scratch_
    bool before(const Pair& o) const { return ka != o.ka ? ka < o.ka : kb < o.kb; }
    bool same(const Pair& o) const { return ka == o.ka && kb == o.kb; }
};

struct PhysicsWorld::Event {
    enum Kind { Enter, Stay, Exit } kind;
    Pair pair;
};

// ---------------------------------------------------------------------------------------------
// the world

PhysicsWorld::PhysicsWorld(World& world) : System(world) {
    // Bullet's world keeps plain pointers to the four helpers made before it, so they must exist
    // first and outlive it.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<PhysicsDispatcher>(config_.get());
    dispatcher_->setNearCallback(nearCallback);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    filter_ = std::make_unique<PairFilter>();
    tree_ = std::make_unique<StaticTree>();
    dynamics_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static objects sleep; we update their boxes ourselves when they move.
    dynamics_->setForceUpdateAllAabbs(false);
    dynamics_->setGravity(toBt(gravity_));
    // Each row has one bit per layer; with all bits set, every layer collides with every other at
    // the start.
    layerRows_.fill(0xFFFFFFFFu);
    // The contact lists reach their size in a level's first crowded moments, mid-play: room for a
    // crowd from the start (a few tens of KB), so those moments need no heap.
    constexpr std::size_t kContacts = 512, kPairs = 256;
    found_.reserve(kContacts);
    scratch_.reserve(kContacts);
    runs_.reserve(kPairs);
    pairs_.reserve(kPairs);
    nextPairs_.reserve(kPairs);
    events_.reserve(kPairs);
    contactScratch_.reserve(kContacts / 8);
    // Clicks on colliders come with the colliders.
    world.system<MousePicker>();
}

PhysicsWorld::~PhysicsWorld() {
    // Bullet objects are taken out of the world before they are freed. Clearing `physics_` keeps
    // colliders and bodies that outlive this system from calling back into it.
    for (Collider* c : colliders_) {
        destroyOwnObject(*c);
        c->slot().shape.reset();
        c->slot().body = nullptr;
        c->slot().placement = detail::ColliderSlot::None;
        c->setPhysics(nullptr);
    }
    for (RigidBody* b : bodies_) {
        if (b->slot_.inWorld) dynamics_->removeRigidBody(b->slot_.body.get());
        b->slot_.body.reset();
        b->slot_.compound.reset();
        b->slot_.children.clear();
        b->slot_.followers.clear();
        b->slot_.inWorld = false;
        b->setPhysics(nullptr);
    }
    // Freed by hand so that it goes before the dispatcher, broadphase and solver it points to.
    dynamics_.reset();
}

PhysicsWorld& PhysicsWorld::of(World& world) { return world.system<PhysicsWorld>(); }

void PhysicsWorld::setGravity(Vec3 g) {
    if (!finite(g)) {
        log().error("PhysicsWorld: a gravity that is not finite was ignored");
        return;
    }
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
    // Bullet only tells awake bodies about a new gravity: do it for every body.
    for (RigidBody* b : bodies_)
        if (b->slot_.body) {
            // Bodies carry `BT_DISABLE_WORLD_GRAVITY`, so the world's value does not reach them
            // and each must be given its own.
            b->slot_.body->setGravity(b->useGravity() ? toBt(g) : btVector3(0, 0, 0));
            b->slot_.body->activate(true);
        }
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log().error("PhysicsWorld: layer collision between " + std::to_string(a) + " and " + std::to_string(b) +
                    ": layers are 0..31");
        return;
    }
    // Rows stay symmetric: separating layers 2 and 5 clears bit 5 in row 2 and bit 2 in row 5.
    // That is why comparing row `a` alone is enough to tell whether something changed.
    std::uint32_t before = layerRows_[a];
    if (collide) {
        layerRows_[a] |= 1u << b;
        layerRows_[b] |= 1u << a;
    } else {
        layerRows_[a] &= ~(1u << b);
        layerRows_[b] &= ~(1u << a);
    }
    if (before == layerRows_[a]) return;
    // Refilter every object: existing pairs between the two layers must go.
    auto& objs = dynamics_->getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        btBroadphaseProxy* p = objs[i]->getBroadphaseHandle();
        if (!p) continue;
        // The group holds a single bit, and its position is the layer: group 8 is layer 3.
        int layer = 0;
        while (layer < 31 && !(static_cast<std::uint32_t>(p->m_collisionFilterGroup) & (1u << layer))) ++layer;
        p->m_collisionFilterMask = static_cast<int>(layerRows_[layer]);
        // Bullet makes the proxy anew here, which drops its old pairs and lets the filter judge
        // them again.
        dynamics_->refreshBroadphaseProxy(objs[i]);
    }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerRows_[a] & (1u << b)) != 0;
}

LayerMask PhysicsWorld::collisionMask(int layer) const {
    if (layer < 0 || layer > 31) return {0};
    return {layerRows_[layer]};
}

bool PhysicsWorld::layerPairCollides(std::uint32_t groupA, std::uint32_t groupB) const {
    // The lowest set bit of `groupA` picks the row: group 4 reads row 2 and tests it against
    // `groupB`.
    for (int l = 0; l < 32; ++l)
        if (groupA & (1u << l)) return (layerRows_[l] & groupB) != 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// membership

void PhysicsWorld::addCollider(Collider& c) {
    // Registers the collider without making a Bullet object. Its placement is `None` after the
    // reset, which is what makes `resolveAttachments` pick it up at the next sync.
    if (c.physics() == this) return;
    c.setPhysics(this);
    auto& s = c.slot();
    s.reset();
    s.serial = nextSerial_++;
    // An id of its own, so that nothing counts as the same owner until an attachment says
    // otherwise.
    s.ownerId = newOwnerId();
    s.isCapsule = dynamic_cast<CharacterCapsule*>(&c) != nullptr;
    if (s.isCapsule) capsules_.push_back(static_cast<CharacterCapsule*>(&c));
    colliders_.push_back(&c);
    structureDirty_ = true;
}

void PhysicsWorld::removeCollider(Collider& c) {
    if (c.physics() != this) return;
    // Pairs go first, so events still waiting in this round will not reach a collider that has
    // left; no exit is sent for them. `detach` then releases the Bullet object, and only after
    // that may the shape it points to be freed.
    forgetPairs(c);
    detach(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    if (c.slot().isCapsule) capsules_.erase(std::remove(capsules_.begin(), capsules_.end(), &c), capsules_.end());
    c.slot().shape.reset();
    c.slot().placement = detail::ColliderSlot::None;
    c.setPhysics(nullptr);
    ignoresDirty_ = true;
    structureDirty_ = true;
}

void PhysicsWorld::colliderShapeChanged(Collider& c) {
    auto& s = c.slot();
    s.shapeDirty = true;
    s.attachDirty = true;  // a mesh may have stopped (or started) being convex
    // A child has no Bullet object of its own: its size changes the body's shape and, through its
    // volume, the mass distribution.
    if (s.placement == detail::ColliderSlot::Child && s.body) s.body->slot_.compoundDirty = s.body->slot_.massDirty = true;
    // Back to `None`, so that a mesh left out earlier is judged again, and reported again if it
    // still does not fit.
    if (s.placement == detail::ColliderSlot::Excluded) s.placement = detail::ColliderSlot::None;
    structureDirty_ = true;
}

void PhysicsWorld::colliderFlagsChanged(Collider& c) {
    // A trigger and a solid collider live in different kinds of Bullet object: place it anew.
    forgetPairs(c);
    // `detach` leaves the placement at `None`, so the next sync builds the right kind of object.
    detach(c);
    structureDirty_ = true;
}

void PhysicsWorld::colliderMaterialChanged(Collider& c) {
    auto& s = c.slot();
    // An object of its own takes the values at once. A body takes its material from its first
    // child in `rebuildBody`, so a child's change goes through the mass flag.
    if (s.object) {
        s.object->setFriction(c.friction());
        s.object->setRestitution(c.bounciness());
    } else if (s.placement == detail::ColliderSlot::Child && s.body) {
        s.body->slot_.massDirty = true;
        structureDirty_ = true;
    }
}

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.physics() == this) return;
    b.setPhysics(this);
    auto& s = b.slot_;
    s.serial = nextSerial_++;
    s.ownerId = newOwnerId();
    // The compound lives as long as the body does. It is the body's shape when there are several
    // colliders or none, and is swapped for the child's own shape in the direct case.
    s.compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(b.mass(), nullptr, s.compound.get(), btVector3(1, 1, 1));
    s.body = std::make_unique<btRigidBody>(info);
    s.body->setUserPointer(&b);
    s.body->setUserIndex(kBodyObject);
    s.body->setUserIndex2(s.ownerId);
    s.compoundDirty = s.massDirty = s.flagsDirty = true;
    s.inWorld = false;
    s.poseStamp = ~0ull;
    bodies_.push_back(&b);
    // Colliders below this object that were static or belonged to a body further up may now belong
    // to this one.
    attachAll_ = true;
    // In the world at once (a point mass until its colliders join), so forces and velocities set
    // right after a spawn are not lost.
    rebuildBody(b);
    // This is the call that puts the body into Bullet's world and gives it the velocities stored
    // on the component.
    updateBodyFlags(b);
    structureDirty_ = true;
}

void PhysicsWorld::removeBody(RigidBody& b) {
    if (b.physics() != this) return;
    auto& s = b.slot_;
    // Detaching edits the body's lists: walk copies, in storage kept between removals (a removal
    // nested in this one finds it taken and uses its own).
    std::vector<Collider*> list = std::move(removalScratch_);
    for (const detail::BodySlot::ColliderList* from : {&s.children, &s.followers}) {
        list.assign(from->begin(), from->end());
        for (Collider* c : list) {
            // Pairs are forgotten before the detach, so each collider starts with a fresh enter if
            // it touches the same thing again in its new place.
            forgetPairs(*c);
            detach(*c);
        }
    }
    list.clear();
    removalScratch_ = std::move(list);
    if (s.inWorld) {
        // Velocities are saved on the component, and `updateBodyFlags` reads them when the body
        // enters the world again.
        b.velocity_ = fromBt(s.body->getLinearVelocity());
        b.angularVelocity_ = fromBt(s.body->getAngularVelocity());
        btVector3 lo, hi;
        // The box must be read while the body still exists, but neighbours are woken after it has
        // gone, so that they find nothing to rest on.
        s.body->getAabb(lo, hi);
        unlinkIgnores(s.body.get());
        dynamics_->removeRigidBody(s.body.get());
        wakeAround(lo, hi);
    }
    s.body.reset();
    s.compound.reset();
    s.children.clear();
    s.followers.clear();
    s.inWorld = false;
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &b), bodies_.end());
    b.setPhysics(nullptr);
    // The colliders just detached look for another body further up and become static if there is
    // none.
    attachAll_ = true;
    ignoresDirty_ = true;
    structureDirty_ = true;
}

void PhysicsWorld::bodyChanged(RigidBody& b, bool mass, bool flags) {
    auto& s = b.slot_;
    // Flags are added to those already set, so a call that changes one thing does not cancel work
    // another call asked for.
    s.massDirty |= mass;
    s.flagsDirty |= flags;
    if (flags) attachAll_ = true;  // a mesh under a body that turns dynamic must leave
    structureDirty_ = true;
    // Apply at once: an impulse given right after making a body dynamic must not be lost.
    if (!dispatchingStep_) structuralSync();
}

// ---------------------------------------------------------------------------------------------
// structure

RigidBody* PhysicsWorld::bodyAbove(const Collider& c) const {
    // The nearest registered body wins. Testing `physics()` rather than the mere presence of a
    // component passes over bodies that are disabled.
    for (const SceneObject* o = &c.object(); o; o = o->parent()) {
        for (const auto& comp : o->components()) {
            if (comp->destroyed()) continue;
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->physics() == this) return rb;
        }
    }
    return nullptr;
}

int PhysicsWorld::ownerAbove(const Collider& c) const {
    // Colliders below a character capsule belong to it: the capsule never collides with them.
    for (const SceneObject* o = c.object().parent(); o; o = o->parent())
        for (const auto& comp : o->components())
            if (auto* cc = dynamic_cast<CharacterCapsule*>(comp.get()); cc && cc->physics() == this && !comp->destroyed())
                return cc->slot().ownerId;
    return c.slot().ownerId;
}

void PhysicsWorld::resolveAttachments() {
    using P = detail::ColliderSlot;
    // The flag is cleared before the loop, so a request made while attachments are being worked
    // out is kept for the next round.
    bool all = attachAll_;
    attachAll_ = false;
    for (Collider* c : colliders_) {
        auto& s = c->slot();
        // Normally only new, detached or marked colliders are examined; those already placed are
        // skipped.
        if (!all && !s.attachDirty && s.placement != P::None) continue;
        s.attachDirty = false;
        RigidBody* body = nullptr;
        P::Placement want = P::Static;
        bool isCapsule = s.isCapsule;
        // A capsule moves itself and takes no body, even with one above it.
        if (!isCapsule) body = bodyAbove(*c);
        if (isCapsule && !s.reported)
            if (RigidBody* rb = bodyAbove(*c); rb && &rb->object() == &c->object()) {
                s.reported = true;
                physicsError(*c, "a CharacterCapsule and a RigidBody on one object fight over its pose; the RigidBody does not "
                                 "move the capsule");
            }
        auto* mesh = dynamic_cast<MeshCollider*>(c);
        if (body) {
            bool concave = mesh && !mesh->convex();
            // Trigger or solid is a setting of the whole Bullet object, so a trigger cannot sit in
            // a body's solid compound and follows as its own object. A triangle mesh can follow a
            // kinematic body but cannot be simulated as a dynamic one. What is left becomes a
            // child.
            if (c->isTrigger()) want = P::Follower;
            else if (concave) want = body->isKinematic() ? P::Follower : P::Excluded;
            else want = P::Child;
        }
        // Nothing changed, so the Bullet object and its contacts are kept.
        if (s.placement == want && s.body == body) continue;
        if (s.placement == P::Excluded && want == P::Excluded) continue;
        forgetPairs(*c);
        detach(*c);
        s.body = body;
        if (want == P::Excluded) {
            s.placement = P::Excluded;
            physicsError(*c, "a MeshCollider under the dynamic RigidBody of '" + body->object().path() +
                                 "' must be convex; it is left out of the physics world");
            continue;
        }
        if (want == P::Child) {
            // A child's shape is built later, by `rebuildBody`; the other placements get their own
            // Bullet object right away.
            s.placement = P::Child;
            body->slot_.children.push_back(c);
            body->slot_.compoundDirty = body->slot_.massDirty = true;
        } else {
            s.placement = want;
            if (want == P::Follower) body->slot_.followers.push_back(c);
            makeOwnObject(*c);
        }
    }
}

// Undoes a placement and leaves the collider at `None`. The shape itself stays in the slot, so
// callers that free it must do so after this call.
void PhysicsWorld::detach(Collider& c) {
    using P = detail::ColliderSlot;
    auto& s = c.slot();
    if (s.body) {
        auto& bs = s.body->slot_;
        if (s.placement == P::Child) {
            bs.children.erase(std::remove(bs.children.begin(), bs.children.end(), &c), bs.children.end());
            bs.compoundDirty = bs.massDirty = true;
            structureDirty_ = true;
            // Bullet must let go of the shape now: the collider may be on its way out.
            if (bs.direct) {
                // In the direct case the body points straight at this collider's shape; the body's
                // own compound takes its place, so no pointer to the shape remains.
                bs.body->setCollisionShape(bs.compound.get());
                bs.direct = false;
            } else if (s.shape) {
                bs.compound->removeChildShape(s.shape.get());
            }
        }
        bs.followers.erase(std::remove(bs.followers.begin(), bs.followers.end(), &c), bs.followers.end());
    }
    destroyOwnObject(c);
    s.body = nullptr;
    s.child = -1;
    s.placement = P::None;
}

void PhysicsWorld::rebuildShape(Collider& c) {
    auto& s = c.slot();
    Vec3 scale = glm::abs(c.object().lossyScale());
    // `dims` must come before `makeShape`: a mesh builds its shape at the scale that this call
    // stored.
    ShapeDims d = c.dims(scale);
    sanitiseDims(c, d);
    auto shape = c.makeShape(d);
    if (!shape) {
        // Only a mesh with bad data gets here (a scene would have been refused): stand in a tiny box.
        if (!s.reported) {
            s.reported = true;
            auto* mesh = dynamic_cast<MeshCollider*>(&c);
            physicsError(c, (mesh ? mesh->meshProblem() : std::string("no shape")) + "; a tiny box stands in");
        }
        d = ShapeDims{};
        d.halfExtents = Vec3(kMinSize);
        shape = std::make_unique<btBoxShape>(btVector3(kMinSize, kMinSize, kMinSize));
        // Bullet's default margin of 0.04 is far larger than this box, whose half size is 0.0001.
        shape->setMargin(0);
    }
    shape->setUserPointer(&c);
    s.dims = d;
    s.builtScale = scale;
    s.shapeDirty = false;
    // The old shape may still sit in a compound or an object; the callers swap it out next.
    s.shape = std::move(shape);
}

btTransform PhysicsWorld::colliderPose(const Collider& c) const { return bt::transform(c.worldCentre(), c.worldRotation()); }

// Builds the Bullet object for a collider that is not a compound child: static, follower or
// capsule. The caller must have set `placement` and `body` in the slot, since both decide which
// kind is made.
void PhysicsWorld::makeOwnObject(Collider& c) {
    using P = detail::ColliderSlot;
    auto& s = c.slot();
    destroyOwnObject(c);
    treeDirty_ = true;
    rebuildShape(c);
    bool capsule = s.isCapsule;
    bool follower = s.placement == P::Follower;
    bool rigid = capsule || (follower && !c.isTrigger());  // kinematic: moves push bodies with the right speed
    std::unique_ptr<btCollisionObject> o;
    if (rigid) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s.shape.get());
        o = std::make_unique<btRigidBody>(info);
    } else {
        o = std::make_unique<btCollisionObject>();
        o->setCollisionShape(s.shape.get());
    }
    // Bullet starts a plain object, and a rigid body of mass 0, as static. Both bits are cleared
    // so that exactly one is set below.
    int flags = o->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (capsule || follower) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else flags |= btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger() && !capsule) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setUserPointer(&c);
    o->setUserIndex(kColliderObject);
    // A follower shares its body's id, so the two are not paired; a static collider below a
    // capsule takes the capsule's.
    o->setUserIndex2(capsule ? s.ownerId : (s.body ? s.body->slot_.ownerId : ownerAbove(c)));
    o->setFriction(c.friction());
    o->setRestitution(c.bounciness());
    btTransform t = colliderPose(c);
    o->setWorldTransform(t);
    // Starting with both transforms equal keeps Bullet from reading the first placement as
    // movement and giving a kinematic object a false speed.
    o->setInterpolationWorldTransform(t);
    s.layer = c.object().layer();
    s.poseStamp = c.object().poseStamp();
    s.object = std::move(o);
    addObjectToWorld(s.object.get(), s.layer);
    // Followers and capsules are watched from the start; a static collider becomes a mover when it
    // is first seen to move.
    if (!(flags & btCollisionObject::CF_STATIC_OBJECT) && !s.mover) becomeMover(c);  // capsules and followers move all the time
    // `forceActivationState` sets the state whatever it was before, which the plain setter does
    // not. Kinematic objects must stay awake to be handled in each step.
    if (flags & btCollisionObject::CF_STATIC_OBJECT) s.object->forceActivationState(ISLAND_SLEEPING);
    else s.object->forceActivationState(DISABLE_DEACTIVATION);
    // A static shape that appears may touch sleeping bodies; waking them lets the solver respond.
    if (flags & btCollisionObject::CF_STATIC_OBJECT) {
        btVector3 lo, hi;
        s.object->getCollisionShape()->getAabb(t, lo, hi);
        wakeAround(lo, hi);
    }
    ignoresDirty_ = true;
}

void PhysicsWorld::destroyOwnObject(Collider& c) {
    auto& s = c.slot();
    if (s.inTree) treeDirty_ = true;
    // Cleared even when there is no object, so a collider that becomes a child is not treated as a
    // mover.
    s.mover = false;
    if (!s.object) return;
    // Where the object was is noted before it goes; the wake-up comes last, when Bullet no longer
    // finds it there.
    btVector3 lo, hi;
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo, hi);
    // Other objects may hold this one in their ignore lists, and those pointers would dangle after
    // the reset.
    unlinkIgnores(s.object.get());
    removeObjectFromWorld(s.object.get());
    s.object.reset();
    wakeAround(lo, hi);
}

void PhysicsWorld::addObjectToWorld(btCollisionObject* o, int layer) {
    int group = static_cast<int>(1u << layer);
    int mask = static_cast<int>(layerRows_[static_cast<std::size_t>(layer)]);
    // Rigid bodies and plain objects are registered differently in Bullet; `removeObjectFromWorld`
    // makes the same choice.
    if (auto* rb = btRigidBody::upcast(o)) dynamics_->addRigidBody(rb, group, mask);
    else dynamics_->addCollisionObject(o, group, mask);
}

void PhysicsWorld::removeObjectFromWorld(btCollisionObject* o) {
    if (auto* rb = btRigidBody::upcast(o)) dynamics_->removeRigidBody(rb);
    else dynamics_->removeCollisionObject(o);
}

void PhysicsWorld::refreshLayer(btCollisionObject* o, int layer) {
    btBroadphaseProxy* p = o->getBroadphaseHandle();
    if (!p) return;
    p->m_collisionFilterGroup = static_cast<int>(1u << layer);
    // Group and mask must change together: the mask is the row of the new layer. The refresh then
    // makes Bullet search for pairs again.
    p->m_collisionFilterMask = static_cast<int>(layerRows_[static_cast<std::size_t>(layer)]);
    dynamics_->refreshBroadphaseProxy(o);
    o->activate(true);
}

void PhysicsWorld::wakeAround(const btVector3& lo, const btVector3& hi) {
    // Bodies resting on something that moved or went away must not stay asleep in the air. Only
    // rigid bodies ever sleep: with none in the world there is nothing to wake.
    if (bodies_.empty()) return;
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            if (!o->isStaticOrKinematicObject() && o->getActivationState() == ISLAND_SLEEPING) o->activate(true);
            return true;
        }
    } waker;
    // A resting body may sit slightly off the surface, so the box is widened by 0.05 on each side
    // to reach it.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase_->aabbTest(lo - pad, hi + pad, waker);
}

// Works out shape, centre of mass, mass, inertia, material and sweep settings from the body's
// children, then places the body at its object's pose. The shape part runs only when the children
// or the centre of mass changed; the rest runs on each call. Bullet's body origin is the centre of
// mass, while the scene uses the object's origin, and `comLocal` links the two.
void PhysicsWorld::rebuildBody(RigidBody& b) {
    auto& s = b.slot_;
    SceneObject& obj = b.object();
    if (s.compoundDirty) {
        // Registration order decides the child indices and which collider's material the body
        // takes, whatever order they were attached in.
        std::sort(s.children.begin(), s.children.end(),
                  [](const Collider* x, const Collider* y) { return x->slot().serial < y->slot().serial; });
        for (Collider* c : s.children)
            if (c->slot().shapeDirty || !c->slot().shape) rebuildShape(*c);
    }
    Vec3 bodyPos = obj.position();
    Quat bodyRot = obj.rotation();
    Quat invRot = math::inverse(bodyRot);
    // Each child's frame in the body object's frame.
    // Kept for their storage: bodies are rebuilt as spawned colliders join them.
    static std::vector<btTransform> local;
    static std::vector<float> volume;
    local.resize(s.children.size());
    volume.resize(s.children.size());
    Vec3 comSum(0.0f);
    float volSum = 0;
    for (std::size_t i = 0; i < s.children.size(); ++i) {
        Collider* c = s.children[i];
        // The frame relative to the body is stored as well, so that `poseSync` can tell a part
        // that moved within the body from one that was carried along.
        Vec3 p = invRot * (c->worldCentre() - bodyPos);
        Quat q = glm::normalize(invRot * c->worldRotation());
        c->slot().layoutPos = p;
        c->slot().layoutRot = q;
        local[i] = bt::transform(p, q);
        // The floor gives a flat mesh, whose box has no volume, a small share, and keeps `volSum`
        // above zero for the division below.
        volume[i] = std::max(volumeOf(c->slot().dims), 1e-9f);
        Vec3 centre = p + q * (c->slot().dims.kind == ShapeDims::Mesh ? c->slot().dims.meshCentre : Vec3(0.0f));
        comSum += centre * volume[i];
        volSum += volume[i];
    }
    // A volume-weighted average: volume 1 at x = 0 and volume 3 at x = 4 put the centre at x = 3.
    Vec3 autoCom = volSum > 0 ? comSum / volSum : Vec3(0.0f);
    b.setAutoComValue(autoCom);
    Vec3 com = b.automaticCentreOfMass() ? autoCom : b.centreOfMass();
    if (!finite(com)) com = autoCom;
    btTransform comT = bt::translation(com);
    btTransform invCom = comT.inverse();

    // Children are stored relative to the centre of mass, so a moved centre means laying them all
    // out again, even when no shape changed.
    if (s.compoundDirty || com != s.comLocal) {
        // One collider sitting square at the centre of mass is the body's shape itself: Bullet's
        // compound costs a good part of a step, and most bodies are one box or sphere.
        bool direct = s.children.size() == 1 && !rotationDiffers(s.children[0]->slot().layoutRot, math::identity()) &&
                      math::distance(s.children[0]->slot().layoutPos, com) < 1e-6f;
        auto* compound = s.compound.get();
        while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
        for (std::size_t i = 0; i < s.children.size(); ++i) {
            // In the direct case the compound stays empty, which `overlapSphere` has to respect
            // when it asks for child transforms.
            if (!direct) compound->addChildShape(invCom * local[i], s.children[i]->slot().shape.get());
            // The index matches the position in the compound; `colliderOf` uses it to turn a
            // Bullet child index back into a collider.
            s.children[i]->slot().child = static_cast<int>(i);
            s.children[i]->slot().poseStamp = s.children[i]->object().poseStamp();
            s.children[i]->slot().layer = s.children[i]->object().layer();
        }
        btCollisionShape* shape = direct ? s.children[0]->slot().shape.get() : static_cast<btCollisionShape*>(compound);
        if (s.body->getCollisionShape() != shape) s.body->setCollisionShape(shape);
        // `detach` reads this to know whether the body or the compound holds a child's shape.
        s.direct = direct;
        s.compoundDirty = false;
        s.massDirty = true;
        // Contact points name compound children by index: old ones are stale now.
        if (s.inWorld && s.body->getBroadphaseHandle())
            dynamics_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(s.body->getBroadphaseHandle(),
                                                                                         dispatcher_.get());
    }
    s.comLocal = com;

    // Mass and inertia: each child carries mass in proportion to its volume; its own inertia is
    // turned into the body's axes (diagonal kept) and moved to the centre of mass.
    float mass = b.mass();
    if (!(mass > 0) || !std::isfinite(mass)) {
        if (!s.reported) physicsError(b, "mass " + std::to_string(mass) + " is not more than zero; 1 is used");
        s.reported = true;
        mass = 1.0f;
    }
    btVector3 inertia(0, 0, 0);
    // With no colliders the body gets the inertia of a solid cube of side 1, which is mass / 6
    // about each axis.
    if (s.children.empty()) {
        inertia = btVector3(mass / 6.0f, mass / 6.0f, mass / 6.0f);
    } else {
        for (std::size_t i = 0; i < s.children.size(); ++i) {
            // Mass 10 over volumes 1 and 3 gives shares of 2.5 and 7.5.
            float mi = mass * volume[i] / volSum;
            btVector3 own(0, 0, 0);
            s.children[i]->slot().shape->calculateLocalInertia(mi, own);
            btMatrix3x3 r(local[i].getRotation());
            btVector3 d = local[i].getOrigin() - toBt(com);
            for (int k = 0; k < 3; ++k) {
                float v = 0;
                // Only the diagonal of the rotated inertia is computed, which squares the
                // rotation's entries; `setMassProps` takes just three values.
                for (int j = 0; j < 3; ++j) v += r[k][j] * r[k][j] * own[j];
                // The parallel axis rule: a share of 2 that lies 3 along x adds nothing about x
                // and 2 * 9 = 18 about y and about z.
                v += mi * (d.length2() - d[k] * d[k]);
                inertia[k] += v;
            }
        }
        // Bullet takes an inertia of exactly zero to mean that the body cannot turn about that
        // axis; the floor prevents this for flat or thin shapes.
        for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], mass * 1e-6f);
    }
    Vec3 k = b.inertiaTensorScale();
    if (finite(k) && k.x > 0 && k.y > 0 && k.z > 0) inertia *= toBt(k);
    btRigidBody& body = *s.body;
    if (b.isKinematic()) {
        body.setMassProps(0, btVector3(0, 0, 0));
        // Bullet marks every body of mass 0 as static; a kinematic one moves, and two static objects
        // are never paired, so it would pass through triggers unnoticed.
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT);
    } else {
        body.setMassProps(mass, inertia);
    }
    body.updateInertiaTensor();
    body.setGravity(b.useGravity() && !b.isKinematic() ? toBt(gravity_) : btVector3(0, 0, 0));
    // A factor of 0 cancels movement along an axis and 1 leaves it free; the angular factor does
    // the same for turning.
    btVector3 lin(b.freezePosition(0) ? 0.f : 1.f, b.freezePosition(1) ? 0.f : 1.f, b.freezePosition(2) ? 0.f : 1.f);
    btVector3 ang = b.freezeRotation() ? btVector3(0, 0, 0)
                                       : btVector3(b.freezeRotationAxis(0) ? 0.f : 1.f, b.freezeRotationAxis(1) ? 0.f : 1.f,
                                                   b.freezeRotationAxis(2) ? 0.f : 1.f);
    body.setLinearFactor(lin);
    body.setAngularFactor(ang);
    if (!s.children.empty()) {
        body.setFriction(s.children.front()->friction());
        body.setRestitution(s.children.front()->bounciness());
    }
    // Fast small bodies (grenades, rockets) must not pass through walls between two steps.
    btVector3 lo, hi;
    s.body->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    btVector3 ext = (hi - lo) * 0.5f;
    // The sweep starts once a step moves the body further than its smallest half size. Half
    // extents of 0.5, 0.05 and 0.5 give a threshold of 0.05 and a swept radius of 0.045. With no
    // colliders the threshold is 0, which switches the sweep off.
    float smallest = s.children.empty() ? 0.0f : std::max(std::min({ext.x(), ext.y(), ext.z()}), 0.01f);
    body.setCcdMotionThreshold(smallest);
    body.setCcdSweptSphereRadius(smallest * 0.9f);

    // The object's pose times the offset to the centre of mass gives Bullet's pose; `writeBack`
    // applies the opposite offset.
    btTransform t = bt::transform(bodyPos, bodyRot) * comT;
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    s.poseStamp = obj.poseStamp();
    s.layer = obj.layer();
    s.massDirty = false;
    // Steps have a `dt` above zero, so 0 never matches and `updateDamping` must compute again,
    // which picks up a changed drag.
    s.dampingDt = 0;
    if (s.inWorld) {
        dynamics_->updateSingleAabb(&body);
        if (!b.isKinematic()) body.activate(true);
    }
}

// Bullet sorts a body by its flags when it is added, so the body is taken out, changed and added
// again. It also serves as the first entry into the world.
void PhysicsWorld::updateBodyFlags(RigidBody& b) {
    auto& s = b.slot_;
    btRigidBody& body = *s.body;
    bool wasInWorld = s.inWorld;
    if (wasInWorld) dynamics_->removeRigidBody(&body);
    // Cleared before `rebuildBody`, which would otherwise update the box and pairs of a body that
    // Bullet has just let go.
    s.inWorld = false;
    int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    // Adding a body would overwrite its gravity with the world's; this flag keeps the value
    // `rebuildBody` sets, including zero for bodies without gravity.
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Mass props depend on the kinematic flag.
    rebuildBody(b);
    // A body that was already in the world keeps its current Bullet velocity; the component's
    // stored values are for one that enters.
    if (!wasInWorld) {
        body.setLinearVelocity(toBt(b.velocity_));
        body.setAngularVelocity(toBt(b.angularVelocity_));
    }
    addObjectToWorld(&body, s.layer);
    s.inWorld = true;
    if (b.isKinematic()) body.forceActivationState(DISABLE_DEACTIVATION);
    else {
        // A kinematic body has `DISABLE_DEACTIVATION`, which the ordinary setter refuses to
        // replace; forcing it lets a body that turned dynamic sleep again.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    s.flagsDirty = false;
    ignoresDirty_ = true;
}

void PhysicsWorld::structuralSync() {
    if (!structureDirty_) return;
    // Cleared first, so that work which marks the structure again is noticed at the end and
    // handled by another pass.
    structureDirty_ = false;
    // Attachments come first: bodies can only be built once their lists of children are settled.
    resolveAttachments();
    for (RigidBody* b : bodies_) {
        auto& s = b->slot_;
        // `updateBodyFlags` includes a rebuild, so a body needs one of the two, not both.
        if (s.flagsDirty || !s.inWorld) updateBodyFlags(*b);
        else if (s.compoundDirty || s.massDirty) rebuildBody(*b);
    }
    for (Collider* c : colliders_) {
        auto& s = c->slot();
        // Colliders with their own object only; children had their shapes built with their body in
        // the loop above.
        if (!s.object || !s.shapeDirty) continue;
        rebuildShape(*c);
        // `rebuildShape` has just freed the shape this object pointed to, so the new one must be
        // set before Bullet looks at the object again.
        s.object->setCollisionShape(s.shape.get());
        placeOwnObject(*c);
        // Cached contacts and algorithms belong to the old shape; dropping them makes Bullet start
        // afresh for these pairs.
        dynamics_->getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(s.object->getBroadphaseHandle(),
                                                                                     dispatcher_.get());
    }
    if (ignoresDirty_) applyIgnores();
    // Structure work above may itself have left work (a child detached while placing another).
    if (structureDirty_) structuralSync();
}

// ---------------------------------------------------------------------------------------------
// poses

void PhysicsWorld::becomeMover(Collider& c) {
    c.slot().mover = true;
    c.slot().moverOrder = ++moversSoFar_;
    // From here on the world lists this object when it moves, which is how the quick form of
    // `poseSync` finds it.
    world_.watchPose(c.object());
}

void PhysicsWorld::placeOwnObject(Collider& c) {
    auto& s = c.slot();
    // Static geometry that moves is Bullet's to answer for from now on: the tree is built for
    // what stays put.
    if (s.inTree) treeDirty_ = true;
    btTransform t = colliderPose(c);
    // A static collider that moves may leave bodies asleep in the air; only bodies sleep.
    bool wake = s.object->isStaticObject() && !bodies_.empty();
    btVector3 lo0, hi0;
    // The box at the old place is taken before the move and joined with the new one further down,
    // so bodies near either place are woken.
    if (wake) s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo0, hi0);
    if (!(t == s.object->getWorldTransform())) s.treeMoved = true;
    else if (s.inTree) treeDirty_ = true;  // the same place, a new shape
    s.object->setWorldTransform(t);
    // A kinematic rigid object keeps its previous interpolation transform on purpose: Bullet
    // derives its speed from the distance between the two, and with it the push it gives to
    // bodies.
    if (!btRigidBody::upcast(s.object.get())) s.object->setInterpolationWorldTransform(t);
    dynamics_->updateSingleAabb(s.object.get());
    // The stamp is recorded with the placement, so the same movement is not handled twice.
    s.poseStamp = c.object().poseStamp();
    if (wake) {
        btVector3 lo1, hi1;
        s.object->getCollisionShape()->getAabb(t, lo1, hi1);
        lo0.setMin(lo1);
        hi0.setMax(hi1);
        wakeAround(lo0, hi0);
    }
}

// Copies poses that changed since the last look from the scene to Bullet. The full form, used
// before a step, checks all colliders and their layers. The quick form, used before queries,
// returns at once if nothing moved and otherwise checks bodies and known movers.
void PhysicsWorld::poseSync(bool full) {
    std::uint64_t epoch = world_.poseEpoch();
    if (!full && epoch == syncedEpoch_) return;
    using P = detail::ColliderSlot;
    for (RigidBody* b : bodies_) {
        auto& s = b->slot_;
        if (!s.inWorld) continue;
        SceneObject& o = b->object();
        // Differing stamps mean that something other than `writeBack` moved the object, since
        // `writeBack` records the stamp after its own writes.
        if (o.poseStamp() != s.poseStamp) {
            s.poseStamp = o.poseStamp();
            btTransform t = bt::transform(o.position(), o.rotation()) * bt::translation(s.comLocal);
            btRigidBody& body = *s.body;
            body.setWorldTransform(t);
            // A kinematic body keeps its old interpolation transform, so the move is read as
            // speed; for a dynamic one it is a jump and must not be.
            if (!b->isKinematic()) {
                // Moved by game code: it jumps there and keeps its velocity.
                body.setInterpolationWorldTransform(t);
                body.activate(true);
            }
            dynamics_->updateSingleAabb(&body);
        }
        // A part on a child object may have moved within the body (or been re-parented away).
        bool relaidOut = false;
        Quat invRot;
        bool haveInv = false;
        for (Collider* c : s.children) {
            auto& cs = c->slot();
            if (c->object().poseStamp() == cs.poseStamp) continue;
            cs.poseStamp = c->object().poseStamp();
            // A new scale changes the size of the shape, which moving alone does not.
            if (glm::abs(c->object().lossyScale()) != cs.builtScale) {
                cs.shapeDirty = true;
                relaidOut = true;
            }
            if (&c->object() == &o) continue;  // on the body's own object: moves with it
            // The part now answers to another body, or to none. It is marked here and moved over
            // by the structural sync at the end.
            if (bodyAbove(*c) != b) structureDirty_ = cs.attachDirty = true;
            if (!haveInv) invRot = math::inverse(o.rotation()), haveInv = true;
            Vec3 p = invRot * (c->worldCentre() - o.position());
            Quat q = glm::normalize(invRot * c->worldRotation());
            // The relative frame is worked out from world poses and so picks up rounding as the
            // body moves; the tolerances keep that from causing a rebuild each step.
            if (math::distance(p, cs.layoutPos) > 1e-5f || rotationDiffers(q, cs.layoutRot)) relaidOut = true;
        }
        if (relaidOut) {
            s.compoundDirty = true;
            rebuildBody(*b);
        }
        if (full && o.layer() != s.layer) {
            s.layer = o.layer();
            refreshLayer(s.body.get(), s.layer);
        }
        if (full)
            for (Collider* c : s.children) c->slot().layer = c->object().layer();
    }
    // Between steps only colliders known to move are looked at: a level's static geometry can run
    // to thousands, and game code moves something before nearly every query.
    auto placeIfMoved = [&](Collider* c) {
        auto& s = c->slot();
        // Body children and left-out meshes have no object of their own and are passed over.
        if (!s.object || c->object().poseStamp() == s.poseStamp) return;
        // A static collider is first noticed in a full pass; afterwards the quick pass sees it
        // too.
        if (!s.mover) becomeMover(*c);
        // Re-parented under a body, or away from one.
        if ((s.placement == P::Static && !s.isCapsule && bodyAbove(*c)) || (s.placement == P::Follower && bodyAbove(*c) != s.body))
            structureDirty_ = s.attachDirty = true;
        // The old shape is placed for now, and the structural sync at the end builds the new one.
        if (glm::abs(c->object().lossyScale()) != s.builtScale) {
            s.shapeDirty = true;
            structureDirty_ = true;
        }
        placeOwnObject(*c);
    };
    // Movers' objects are watched: the world lists those that moved, and only their movers are
    // placed, in the order they became movers (the order the broadphase has always seen them in).
    world_.takeMovedPoses(movedScratch_);
    // The full pass also catches layer changes, which the quick pass does not look for.
    if (full) {
        for (Collider* c : colliders_) {
            placeIfMoved(c);
            auto& s = c->slot();
            if (s.object && c->object().layer() != s.layer) {
                s.layer = c->object().layer();
                refreshLayer(s.object.get(), s.layer);
            }
        }
    } else {
        moversScratch_.clear();
        for (SceneObject* o : movedScratch_)
            for (const auto& comp : o->components())
                if (auto* c = detail::componentAs<Collider>(comp.get()); c && c->slot().mover && c->physics() == this)
                    moversScratch_.push_back(c);
        if (moversScratch_.size() > 1)
            std::sort(moversScratch_.begin(), moversScratch_.end(),
                      [](const Collider* a, const Collider* b) { return a->slot().moverOrder < b->slot().moverOrder; });
        for (Collider* c : moversScratch_) placeIfMoved(c);
    }
    // Read again because placing things may have happened since the start; a query with no
    // movement in between can then return early.
    syncedEpoch_ = world_.poseEpoch();
    if (structureDirty_) structuralSync();
}

void PhysicsWorld::syncTransforms() {
    structuralSync();
    poseSync(true);
}

void PhysicsWorld::prepareQuery() {
    structuralSync();
    poseSync(false);
    // Last, because the tree copies the poses and placements that the two syncs have just settled.
    updateStaticTree();
}

void PhysicsWorld::setStaticTree(bool on) {
    treeOn_ = on;
    treeDirty_ = true;
}

std::size_t PhysicsWorld::staticTreeSize() {
    prepareQuery();
    return tree_->size();
}

// Collects the static colliders that have not moved into a tree of our own and rebuilds it whole
// whenever it is marked dirty. `inTree` is set exactly for those entered, and Bullet's query
// filters skip them by that flag, so no collider answers twice.
void PhysicsWorld::updateStaticTree() {
    if (!treeDirty_) return;
    treeDirty_ = false;
    using P = detail::ColliderSlot;
    treeScratch_.clear();
    for (Collider* c : colliders_) {
        auto& s = c->slot();
        s.inTree = false;
        if (!treeOn_ || !s.object || s.placement != P::Static || s.isCapsule || s.mover || s.treeMoved || s.shapeDirty) continue;
        const btCollisionShape* shape = s.object->getCollisionShape();
        StaticTreeEntry e;
        e.dims = s.dims;
        if (s.dims.kind == ShapeDims::Mesh) {
            // Convex hulls stay with Bullet; triangle meshes are ours.
            e.mesh = dynamic_cast<const btBvhTriangleMeshShape*>(shape);
            if (!e.mesh) continue;
        } else if (s.dims.kind == ShapeDims::Box) {
            if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
            // Takes the size from the shape Bullet holds, so the tree and Bullet's contacts agree
            // on where the faces are.
            e.dims.halfExtents = fromBt(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
        }
        e.collider = c;
        e.pose = s.object->getWorldTransform();
        e.toLocal = e.pose.inverse();
        btVector3 lo, hi;
        shape->getAabb(e.pose, lo, hi);
        e.lo = fromBt(lo);
        e.hi = fromBt(hi);
        s.inTree = true;
        treeScratch_.push_back(e);
    }
    tree_->build(treeScratch_);
}

bool PhysicsWorld::bulletHasMore() const {
    // Tree entries also exist in Bullet's world, one object each. With 300 objects and 300 entries
    // the tree has answered for everything and Bullet's query can be skipped; one more object
    // makes it necessary.
    return static_cast<std::size_t>(dynamics_->getNumCollisionObjects()) > tree_->size();
}

// For a capsule that has just moved its own object and Bullet object. It brings what the capsule
// carries up to date as well, so that its many queries during a move need no `poseSync`.
void PhysicsWorld::ownPoseWritten(Collider& c, std::uint64_t epochBefore) {
    c.slot().poseStamp = c.object().poseStamp();
    // Something else had moved before this write. The synced epoch stays old, so the next query
    // does the full comparison.
    if (epochBefore != syncedEpoch_) return;
    // Colliders on the capsule's descendants (a zombie's head, a player's pick-up volume) moved
    // with it: place them now, so the next query need not look at everything that might have
    // moved. Anything less plain than standalone colliders falls back to the full look.
    auto& stack = carriedStack_;
    auto& carried = carriedScratch_;
    stack.assign(c.object().children().begin(), c.object().children().end());
    carried.clear();
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        for (const auto& comp : o->components()) {
            if (comp->destroyed()) continue;
            // Leaving here, or at the checks below, also keeps the epoch old. Nothing has been
            // placed yet, so `poseSync` starts from a consistent state.
            if (detail::componentAs<RigidBody>(comp.get())) return;
            auto* d = detail::componentAs<Collider>(comp.get());
            if (!d) continue;
            auto& ds = d->slot();
            if (!ds.object) continue;
            if (ds.placement != detail::ColliderSlot::Static || ds.isCapsule || ds.shapeDirty || ds.attachDirty) return;
            if (glm::abs(o->lossyScale()) != ds.builtScale) return;
            carried.push_back(d);
        }
        for (SceneObject* ch : o->children()) stack.push_back(ch);
    }
    // Placed only after the whole subtree has proved plain; then the epoch can be declared synced.
    for (Collider* d : carried) placeOwnObject(*d);
    syncedEpoch_ = world_.poseEpoch();
}

// Copies the simulated poses to the scene. Kinematic bodies are left out because the scene drives
// them, and sleeping ones because they have not moved.
void PhysicsWorld::writeBack() {
    bool inSync = syncedEpoch_ == world_.poseEpoch();
    for (RigidBody* b : bodies_) {
        auto& s = b->slot_;
        if (!s.inWorld || b->isKinematic() || !s.body->isActive()) continue;
        // Takes off the centre of mass offset, since Bullet's origin is the centre of mass and the
        // object's is not.
        btTransform t = s.body->getWorldTransform() * bt::translation(-s.comLocal);
        SceneObject& o = b->object();
        o.setPosition(fromBt(t.getOrigin()));
        o.setRotation(fromBt(t.getRotation()));
        s.poseStamp = o.poseStamp();
        // Children moved along with the body. Recording their stamps keeps `poseSync` from
        // checking them for a move of their own.
        for (Collider* c : s.children) c->slot().poseStamp = c->object().poseStamp();
        for (Collider* c : s.followers) placeOwnObject(*c);
    }
    // These writes raised the epoch themselves. If nothing was pending before, Bullet already
    // agrees with them; otherwise the old epoch stays and the pending moves are still found.
    if (inSync) syncedEpoch_ = world_.poseEpoch();
}

// ---------------------------------------------------------------------------------------------
// ignored pairs

btCollisionObject* PhysicsWorld::bulletObject(const Collider& c) const {
    // A child is represented by its body's object, so what is set on the result, such as an ignore
    // flag, holds for the whole body.
    const auto& s = c.slot();
    if (s.object) return s.object.get();
    if (s.placement == detail::ColliderSlot::Child && s.body && s.body->slot_.inWorld) return s.body->slot_.body.get();
    return nullptr;
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int child) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kColliderObject) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<RigidBody*>(o->getUserPointer());
    const auto& ch = b->slot_.children;
    if (ch.empty()) return nullptr;
    // A body whose single collider is its shape gets no child index from Bullet (-1), and the
    // first child is then the right answer.
    if (child < 0 || child >= static_cast<int>(ch.size())) return ch.front();
    return ch[static_cast<std::size_t>(child)];
}

void PhysicsWorld::ignoreCollision(Collider& a, Collider& b, bool ignore) {
    if (&a == &b) return;
    auto it = std::find_if(ignored_.begin(), ignored_.end(), [&](const IgnoredPair& p) {
        return (p.a.get() == &a && p.b.get() == &b) || (p.a.get() == &b && p.b.get() == &a);
    });
    if (ignore) {
        // Only noted here; `applyIgnores` sets the flags in Bullet once both colliders have an
        // object there.
        if (it == ignored_.end()) ignored_.push_back({Ref<Collider>(&a), Ref<Collider>(&b)});
    } else if (it != ignored_.end()) {
        // The flags come off before the entry is erased, since it is the only record of which
        // objects carry them. Waking both lets them collide again if they already overlap.
        auto* oa = const_cast<btCollisionObject*>(it->appliedA);
        auto* ob = const_cast<btCollisionObject*>(it->appliedB);
        if (oa && ob) {
            oa->setIgnoreCollisionCheck(ob, false);
            ob->setIgnoreCollisionCheck(oa, false);
            oa->activate(true);
            ob->activate(true);
        }
        ignored_.erase(it);
    }
    ignoresDirty_ = true;
    structureDirty_ = true;
    if (!dispatchingStep_) structuralSync();
}

bool PhysicsWorld::isCollisionIgnored(const Collider& a, const Collider& b) const {
    return std::any_of(ignored_.begin(), ignored_.end(), [&](const IgnoredPair& p) {
        return (p.a.get() == &a && p.b.get() == &b) || (p.a.get() == &b && p.b.get() == &a);
    });
}

// Brings the Bullet flags in line with the wanted pairs. It runs after objects have been made or
// replaced, as a new object starts without flags.
void PhysicsWorld::applyIgnores() {
    ignoresDirty_ = false;
    std::erase_if(ignored_, [](const IgnoredPair& p) { return !p.a || !p.b; });
    for (auto& p : ignored_) {
        btCollisionObject* oa = bulletObject(*p.a);
        btCollisionObject* ob = bulletObject(*p.b);
        // Both still have the same Bullet objects, or still have none, so there is nothing to do.
        if (oa == p.appliedA && ob == p.appliedB) continue;
        if (p.appliedA && p.appliedB) {
            const_cast<btCollisionObject*>(p.appliedA)->setIgnoreCollisionCheck(p.appliedB, false);
            const_cast<btCollisionObject*>(p.appliedB)->setIgnoreCollisionCheck(p.appliedA, false);
        }
        p.appliedA = p.appliedB = nullptr;
        // One side has no object yet, or both are parts of one body. The entry stays and is tried
        // again when the ignores are next marked dirty.
        if (!oa || !ob || oa == ob) continue;
        oa->setIgnoreCollisionCheck(ob, true);
        ob->setIgnoreCollisionCheck(oa, true);
        p.appliedA = oa;
        p.appliedB = ob;
        // A contact they already have would go on being solved: drop it.
        auto* cache = dynamics_->getBroadphase()->getOverlappingPairCache();
        if (oa->getBroadphaseHandle()) cache->cleanProxyFromPairs(oa->getBroadphaseHandle(), dispatcher_.get());
        if (ob->getBroadphaseHandle()) cache->cleanProxyFromPairs(ob->getBroadphaseHandle(), dispatcher_.get());
        oa->activate(true);
        ob->activate(true);
    }
}

// Must run before a Bullet object is freed. It clears the flags on both sides and forgets the
// pointers but keeps the entry, so the pair is applied again if the collider comes back.
void PhysicsWorld::unlinkIgnores(btCollisionObject* o) {
    for (auto& p : ignored_) {
        if (p.appliedA != o && p.appliedB != o) continue;
        auto* other = const_cast<btCollisionObject*>(p.appliedA == o ? p.appliedB : p.appliedA);
        if (other) other->setIgnoreCollisionCheck(o, false);
        o->setIgnoreCollisionCheck(other, false);
        p.appliedA = p.appliedB = nullptr;
        ignoresDirty_ = true;
    }
}

// ---------------------------------------------------------------------------------------------
// the step

void PhysicsWorld::updateDamping(RigidBody& b, float dt) {
    auto& s = b.slot_;
    // The conversion needs a power, so it is redone only when the step length changes or
    // `rebuildBody` has reset the stored one.
    if (s.dampingDt == dt) return;
    s.dampingDt = dt;
    // Bullet damps by (1 - c)^dt per step; we want 1 / (1 + drag * dt).
    auto factor = [dt](float drag) {
        if (!(drag > 0) || !std::isfinite(drag)) return 0.0f;
        // Drag 1 at dt 0.02 gives 1 - 1.02^-50, about 0.628; Bullet then keeps 0.372^0.02 = 0.980
        // of the speed per step, which is 1 / 1.02.
        return 1.0f - std::pow(1.0f + drag * dt, -1.0f / dt);
    };
    s.body->setDamping(factor(b.drag()), factor(b.angularDrag()));
}

// One fixed step. The order matters: Bullet must see the current scene before it simulates, and
// callbacks must see the new poses, so events are sent last.
void PhysicsWorld::physicsStep(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    // The first sync gives the capsules their Bullet objects before a pending resize is tried; the
    // second carries out the shape changes the resizes caused.
    structuralSync();
    for (CharacterCapsule* cc : capsules_)
        if (cc->resizePending()) cc->applyPendingResize();
    structuralSync();
    poseSync(true);
    for (RigidBody* b : bodies_) {
        if (!b->slot_.inWorld) continue;
        // Kept for `Collision::relativeVelocity`, because after the step the solver has already
        // changed the speed.
        b->slot_.preStepVelocity = fromBt(b->slot_.body->getLinearVelocity());
        updateDamping(*b, dt);
    }
    lastDt_ = dt;
    // With 0 substeps Bullet advances once by exactly `dt`, without saving up or interpolating
    // time.
    dynamics_->stepSimulation(dt, 0, dt);
    writeBack();
    gatherContacts();
    dispatchEvents();
}

// A collider's body speaks for it, then a capsule's own velocity; static colliders count as
// standing still.
Vec3 PhysicsWorld::velocityOf(const Collider& c) const {
    if (RigidBody* rb = c.slot().body) return rb->slot_.preStepVelocity;
    if (c.slot().isCapsule) return static_cast<const CharacterCapsule&>(c).velocity();
    return Vec3(0.0f);
}

// Turns Bullet's contact points into a sorted list of touching pairs and compares it with the
// previous step's list to decide on enter, stay and exit.
void PhysicsWorld::gatherContacts() {
    // Points are found manifold by manifold, and a manifold's points nearly always belong to one
    // pair: the points go into runs of one pair each, and the runs are sorted, not the points. Runs
    // of one pair hold disjoint stretches of the order found, so sorting runs by where they start
    // orders the points exactly as sorting every point by (pair, order found) would.
    found_.clear();
    runs_.clear();
    int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool someDynamic = !o0->isStaticOrKinematicObject() || !o1->isStaticOrKinematicObject();
        for (int j = 0; j < np; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = colliderOf(o0, pt.m_index0);
            Collider* c1 = colliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool trigger = c0->isTrigger() || c1->isTrigger();
            // A trigger point counts once the shapes touch or overlap. A solid point also counts
            // across a small gap, but only if one side is dynamic.
            if (trigger ? pt.getDistance() > 0.0f : !someDynamic) continue;
            OrderKey k0 = keyOf(*c0), k1 = keyOf(*c1);
            Vec3 normal = fromBt(pt.m_normalWorldOnB);  // from c1 towards c0
            Contact k;
            // Puts the collider with the smaller key first. When that swaps the sides the normal
            // is turned round, so it still points from second to first.
            if (k0 < k1) k = {c0, c1, k0, k1, {}, normal, 0, 0};
            else k = {c1, c0, k1, k0, {}, -normal, 0, 0};
            k.point = fromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            k.separation = pt.getDistance();
            k.impulse = pt.m_appliedImpulse;
            // A new run starts when the pair differs from that of the point before it; a pair may
            // therefore own several runs.
            if (runs_.empty() || !(runs_.back().ka == k.ka && runs_.back().kb == k.kb))
                runs_.push_back({k.ka, k.kb, found_.size(), 0});
            ++runs_.back().count;
            found_.push_back(k);
        }
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        return a.ka != b.ka ? a.ka < b.ka : a.kb != b.kb ? a.kb < b.kb : a.begin < b.begin;
    });
    scratch_.clear();
    // Copies the runs in sorted order, which puts the points of each pair side by side in
    // `scratch_`.
    for (const Run& r : runs_) scratch_.insert(scratch_.end(), found_.begin() + r.begin, found_.begin() + r.begin + r.count);
    std::vector<Pair>& now = nextPairs_;  // kept between steps with pairs_, so neither reallocates
    now.clear();
    for (std::size_t i = 0; i < scratch_.size();) {
        std::size_t j = i;
        while (j < scratch_.size() && scratch_[j].ka == scratch_[i].ka && scratch_[j].kb == scratch_[i].kb) ++j;
        const Contact& c = scratch_[i];
        // Each pair records the range of its points in `scratch_`. The list comes out sorted by
        // key, as the merge below needs.
        now.push_back({c.first, c.second, c.ka, c.kb, c.first->isTrigger() || c.second->isTrigger(), i, j - i});
        i = j;
    }
    events_.clear();
    // Walks both sorted lists together. If A and B touched last step and B and C touch now, the
    // events are exit A, stay B, enter C.
    std::size_t a = 0, b = 0;
    while (a < pairs_.size() || b < now.size()) {
        if (b == now.size() || (a < pairs_.size() && pairs_[a].before(now[b]))) {
            events_.push_back({Event::Exit, pairs_[a++]});
        } else if (a == pairs_.size() || now[b].before(pairs_[a])) {
            events_.push_back({Event::Enter, now[b++]});
        } else {
            // Takes the new entry, because its range refers to this step's points. An exit carries
            // an old range, which the dispatch does not read.
            events_.push_back({Event::Stay, now[b]});
            ++a;
            ++b;
        }
    }
    pairs_.swap(now);
}

// Removes the collider from the remembered pairs, so no exit is sent for it later. Waiting events
// are blanked and not erased, because `dispatchEvents` may be walking that list by index.
void PhysicsWorld::forgetPairs(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.first == &c || p.second == &c; });
    for (auto& e : events_)
        if (e.pair.first == &c || e.pair.second == &c) e.pair.first = e.pair.second = nullptr;
}

void PhysicsWorld::dispatchEvents() {
    dispatchingStep_ = true;
    Collision col;
    col.contacts.swap(contactScratch_);  // the points' storage lives on between steps
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // A copy, since `forgetPairs` can blank the entry while a callback runs; `alive` reads the
        // original to notice exactly that.
        const Event e = events_[i];
        Collider* a = e.pair.first;
        Collider* b = e.pair.second;
        // The list entry is tested before the colliders are touched: a blanked one means they may
        // no longer be there to ask.
        auto alive = [&] { return events_[i].pair.first && a->inPhysics() && b->inPhysics(); };
        if (!a || !alive()) continue;
        if (e.pair.trigger) {
            bool EntryFlags::*entry = e.kind == Event::Enter  ? &EntryFlags::onTriggerEnter
                                      : e.kind == Event::Stay ? &EntryFlags::onTriggerStay
                                                              : &EntryFlags::onTriggerExit;
            auto send = [&](Collider& self, Collider& other) {
                if (!receiverTakes(self, entry)) return;
                callReceivers(self, [&](Component& comp) {
                    if (!alive()) return;
                    if (e.kind == Event::Enter) comp.onTriggerEnter(other);
                    else if (e.kind == Event::Stay) comp.onTriggerStay(other);
                    else comp.onTriggerExit(other);
                });
            };
            send(*a, *b);
            // The first side's callbacks may have removed either collider, so this is asked again
            // before the other side is told.
            if (alive()) send(*b, *a);
            continue;
        }
        bool EntryFlags::*entry = e.kind == Event::Enter  ? &EntryFlags::onCollisionEnter
                                  : e.kind == Event::Stay ? &EntryFlags::onCollisionStay
                                                          : &EntryFlags::onCollisionExit;
        auto send = [&](Collider& self, Collider& other, float sign) {
            if (!receiverTakes(self, entry)) return;
            col.collider = &other;
            col.rigidBody = other.slot().body;
            col.object = &other.hitObject();
            col.thisCollider = &self;
            col.relativeVelocity = velocityOf(other) - velocityOf(self);
            col.impulse = Vec3(0.0f);
            col.contacts.clear();
            if (e.kind != Event::Exit)
                for (std::size_t k = e.pair.begin; k < e.pair.begin + e.pair.count; ++k) {
                    const Contact& ct = scratch_[k];
                    // Stored normals point from second to first, which is right for the first
                    // collider; the second gets them with the sign turned, so each side sees the
                    // normal pointing towards itself.
                    col.contacts.push_back({ct.point, ct.normal * sign, ct.separation, &self, &other});
                    // Adds the impulses along the normals; a normal impulse of 4 straight up gives
                    // one side +4 and the other -4.
                    col.impulse += ct.normal * (sign * ct.impulse);
                }
            callReceivers(self, [&](Component& comp) {
                if (!alive()) return;
                if (e.kind == Event::Enter) comp.onCollisionEnter(col);
                else if (e.kind == Event::Stay) comp.onCollisionStay(col);
                else comp.onCollisionExit(col);
            });
        };
        send(*a, *b, 1.0f);
        if (alive()) send(*b, *a, -1.0f);
    }
    // Hands the vector back with its capacity, so the next step need not allocate.
    contactScratch_.swap(col.contacts);
    dispatchingStep_ = false;
    // Changes made by callbacks were held back until here, so Bullet objects were not rebuilt
    // while events still referred to the step.
    if (structureDirty_) structuralSync();
}

void PhysicsWorld::deliverControllerHits(CharacterCapsule& capsule, const std::vector<ControllerColliderHit>& hits) {
    for (const auto& h : hits) {
        // An earlier callback in this loop may have destroyed the collider.
        if (h.collider->destroyed()) continue;
        callOn(capsule.object(), [&](Component& comp) { comp.onControllerColliderHit(h); });
    }
}

// Mixes the raw bits of each body's pose and velocities, so two runs can be compared for exact
// agreement. Values that compare equal but differ in bits, such as 0 and -0, give different
// hashes, and so does another order of the same bodies.
std::uint64_t PhysicsWorld::stateHash() const {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        h = (h ^ u) * 1099511628211ull;
    };
    for (const RigidBody* b : bodies_) {
        if (!b->slot_.inWorld) continue;
        const btTransform& t = b->slot_.body->getWorldTransform();
        for (int i = 0; i < 3; ++i) {
            mix(t.getOrigin()[i]);
            for (int j = 0; j < 3; ++j) mix(t.getBasis()[i][j]);
            mix(b->slot_.body->getLinearVelocity()[i]);
            mix(b->slot_.body->getAngularVelocity()[i]);
        }
    }
    return h;
}

// ---------------------------------------------------------------------------------------------
// queries

namespace {

struct RayFilter {
    std::uint32_t mask;
    bool triggers;
    const btCollisionObject* skip = nullptr;
    bool accepts(const btBroadphaseProxy* p) const {
        auto* co = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (co == skip) return false;
        if (!triggers && !co->hasContactResponse()) return false;
        // The static tree has answered for these already.
        if (co->getUserIndex() == kColliderObject && static_cast<const Collider*>(co->getUserPointer())->slot().inTree)
            return false;
        // A body's parts may sit on other layers than the body: those are tested per part.
        if (co->getUserIndex() == kBodyObject) return true;
        return (static_cast<std::uint32_t>(p->m_collisionFilterGroup) & mask) != 0;
    }
};

// What both ray callbacks share: the filter, and turning a Bullet hit into our collider.
struct RayCallbackBase : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world = nullptr;
    RayFilter filter{};
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.accepts(p); }
    // The collider hit, or nullptr when it is a body part on a masked-out layer.
    Collider* resolve(const btCollisionWorld::LocalRayResult& r, bool normalInWorld, btVector3& normal) const {
        // For a compound, Bullet reports the child's index in the triangle field. For a mesh the
        // value is a real triangle index, which `colliderOf` ignores because the object stands for
        // one collider.
        int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = world->colliderOf(r.m_collisionObject, idx);
        if (!c) return nullptr;
        if (r.m_collisionObject->getUserIndex() == kBodyObject && !(filter.mask & (1u << c->slot().layer))) return nullptr;
        // Bullet gives some normals in the object's own axes; these are turned into world axes.
        normal = normalInWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return c;
    }
};

struct ClosestRay : RayCallbackBase {
    btVector3 normal;
    Collider* collider = nullptr;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        btVector3 n;
        Collider* c = resolve(r, normalInWorld, n);
        // Returning the old fraction leaves the ray at full length, so a part on an excluded layer
        // does not hide what lies behind it.
        if (!c) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = n;
        collider = c;
        return r.m_hitFraction;
    }
};

struct AllRays : RayCallbackBase {
    struct Found {
        float fraction;
        Collider* collider;
        btVector3 normal;
    };
    std::vector<Found> found;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        btVector3 n;
        if (Collider* c = resolve(r, normalInWorld, n)) found.push_back({r.m_hitFraction, c, n});
        return m_closestHitFraction;  // stays 1: every hit along the whole ray
    }
};

}  // namespace

bool PhysicsWorld::rayInput(Vec3 origin, Vec3& dir, float& length, float maxDistance) const {
    // The negated test refuses zero and negative distances. An infinite distance is accepted and
    // cut to `kMaxRayLength` below.
    if (!finite(origin) || !finite(dir) || std::isnan(maxDistance) || !(maxDistance > 0)) return false;
    float l = math::length(dir);
    // A direction this short cannot be normalised reliably, so the ray counts as a miss.
    if (!(l > 1e-12f)) return false;
    dir /= l;
    length = std::min(maxDistance, kMaxRayLength);
    return true;
}

void PhysicsWorld::fillHit(RaycastHit& hit, Collider* c, Vec3 origin, Vec3 dir, float distance, const btVector3& n) const {
    hit.distance = distance;
    hit.point = origin + dir * distance;
    hit.normal = math::normalized(fromBt(n));
    hit.collider = Ref<Collider>(c);
    RigidBody* rb = c->slot().body;
    hit.rigidBody = Ref<RigidBody>(rb);
    // `object` is the body's object for a part of a body, while `collider` names the part itself.
    hit.object = ObjectRef(rb ? &rb->object() : &c->object());
}

namespace {
// What the Bullet filter asks of a collider, asked of a tree entry.
struct TreeFilter {
    std::uint32_t mask;
    bool triggers;
    bool operator()(const StaticTreeEntry& e) const {
        const auto& s = e.collider->slot();
        // Uses the layer stored in the slot, the same one the Bullet object was filed under.
        return (mask & (1u << s.layer)) && (triggers || s.object->hasContactResponse());
    }
};
}  // namespace

bool PhysicsWorld::closestRay(Vec3 origin, Vec3 dir, float length, Vec3 end, RaycastHit& hit, LayerMask mask,
                              bool hitTriggers, const btCollisionObject* skip) {
    // Has to come before the tree and Bullet are asked; it is what makes changes made since the
    // last step visible to the ray.
    prepareQuery();
    StaticTree::Hit th;
    bool treeHit = tree_->closest(origin, end - origin, TreeFilter{mask.bits, hitTriggers}, th);
    if (bulletHasMore()) {
        ClosestRay cb;
        cb.world = this;
        cb.filter = {mask.bits, hitTriggers, skip};
        // Bullet's default ray test against convex shapes (the sub-simplex cast) is off by
        // millimetres to decimetres, or misses, on a large box (a 400 m ground slab): a wheel's
        // suspension reads that as bumps. The GJK cast is exact to a fraction of a millimetre there.
        // Only the wheels' rays take it for what Bullet answers (static geometry that never moved is
        // answered exactly by the tree for every ray).
        if (skip) cb.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        // Bullet only reports what is nearer than the tree's hit.
        if (treeHit) cb.m_closestHitFraction = th.fraction;
        dynamics_->rayTest(toBt(origin), toBt(end), cb);
        if (cb.collider) {
            // The fraction counts along the whole ray: 0.25 of a ray of length 40 is a distance of
            // 10.
            fillHit(hit, cb.collider, origin, dir, cb.m_closestHitFraction * length, cb.normal);
            return true;
        }
    }
    // Reached when Bullet found nothing nearer, so the tree's hit, if there is one, is the
    // closest.
    if (!treeHit) return false;
    fillHit(hit, th.entry->collider, origin, dir, th.fraction * length, toBt(th.normal));
    return true;
}

bool PhysicsWorld::rayCast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask, bool hitTriggers) {
    float length;
    if (!rayInput(origin, direction, length, maxDistance)) return false;
    return closestRay(origin, direction, length, origin + direction * length, hit, mask, hitTriggers);
}

bool PhysicsWorld::rayCastPast(const RigidBody& skip, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                               LayerMask mask) {
    float length;
    if (!rayInput(origin, direction, length, maxDistance)) return false;
    prepareQuery();  // the body may join the world only now
    // A body that is not in Bullet's world cannot be hit, so there is nothing to skip.
    const btCollisionObject* own = skip.slot_.inWorld ? skip.slot_.body.get() : nullptr;
    return closestRay(origin, direction, length, origin + direction * length, hit, mask, false, own);
}

bool PhysicsWorld::rayCast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, bool hitTriggers) {
    RaycastHit unused;
    return rayCast(origin, direction, unused, maxDistance, mask, hitTriggers);
}

std::vector<RaycastHit> PhysicsWorld::rayCastAll(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                                 bool hitTriggers) {
    std::vector<RaycastHit> out;
    float length;
    if (!rayInput(origin, direction, length, maxDistance)) return out;
    prepareQuery();
    AllRays cb;
    cb.world = this;
    cb.filter = {mask.bits, hitTriggers};
    if (bulletHasMore()) dynamics_->rayTest(toBt(origin), toBt(origin + direction * length), cb);
    treeHits_.clear();
    tree_->all(origin, direction * length, TreeFilter{mask.bits, hitTriggers}, treeHits_);
    // Both sources give fractions of the same ray, so their hits can be sorted together.
    for (const StaticTree::Hit& h : treeHits_) cb.found.push_back({h.fraction, h.entry->collider, toBt(h.normal)});
    // A mesh reports every triangle it crosses: keep each collider's nearest.
    std::sort(cb.found.begin(), cb.found.end(), [](const AllRays::Found& x, const AllRays::Found& y) {
        // Hits at the same distance are ordered by key, which keeps the result repeatable.
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return keyOf(*x.collider) < keyOf(*y.collider);
    });
    for (const auto& f : cb.found) {
        // The hits are sorted by distance, so the first one found for a collider is its nearest
        // and later ones are dropped.
        bool seen = std::any_of(out.begin(), out.end(), [&](const RaycastHit& h) { return h.collider.get() == f.collider; });
        if (seen) continue;
        RaycastHit h;
        fillHit(h, f.collider, origin, direction, f.fraction * length, f.normal);
        out.push_back(h);
    }
    return out;
}

bool PhysicsWorld::lineCast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask mask, bool hitTriggers) {
    if (!finite(end)) return false;
    // A line whose ends coincide has length 0, which `rayInput` refuses, so it hits nothing.
    float d = math::distance(start, end);
    Vec3 dir = end - start;
    float length;
    if (!rayInput(start, dir, length, d)) return false;
    // The line ends exactly at its end point, as the caller gave it, unless it is longer than any ray.
    return closestRay(start, dir, length, length < d ? start + dir * length : end, hit, mask, hitTriggers);
}

bool PhysicsWorld::lineCast(Vec3 start, Vec3 end, LayerMask mask, bool hitTriggers) {
    RaycastHit unused;
    return lineCast(start, end, unused, mask, hitTriggers);
}

bool PhysicsWorld::overlapsSphere(const Collider& c, const btTransform& t, Vec3 centre, float radius) const {
    // The sphere's centre is moved into the collider's own frame, where the stored sizes apply
    // without a rotation.
    btVector3 local = t.invXform(toBt(centre));
    Vec3 p = fromBt(local);
    const ShapeDims& d = c.slot().dims;
    if (d.kind == ShapeDims::Mesh) return static_cast<const MeshCollider&>(c).touchesSphereLocal(p, radius);
    Vec3 q = geom::closestOnPrimitive(d, p);
    // Compares squares to avoid a root; a point inside the shape is its own closest point, so the
    // distance is 0 and even a radius of 0 overlaps.
    return glm::dot(q - p, q - p) <= radius * radius;
}

std::size_t PhysicsWorld::overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out, LayerMask mask,
                                        bool includeTriggers) {
    out.clear();
    // A radius of zero is allowed and tests a single point; negative, NaN and infinite ones give
    // an empty result.
    if (!finite(centre) || !(radius >= 0) || !std::isfinite(radius)) return 0;
    prepareQuery();
    struct Collect : btBroadphaseAabbCallback {
        std::vector<const btCollisionObject*>* list;
        bool process(const btBroadphaseProxy* p) override {
            list->push_back(static_cast<const btCollisionObject*>(p->m_clientObject));
            return true;
        }
    } collect;
    Vec3 r3(radius);
    // The tree and Bullet's broadphase compare boxes only, so each candidate still gets the exact
    // test.
    tree_->boxQuery(centre - r3, centre + r3, [&](const StaticTreeEntry& e) {
        Collider* c = e.collider;
        if (!includeTriggers && !c->slot().object->hasContactResponse()) return;
        if ((mask.bits & (1u << c->slot().layer)) && overlapsSphere(*c, e.pose, centre, radius)) out.push_back(c);
    });
    queryObjects_.clear();
    collect.list = &queryObjects_;
    btVector3 r(radius, radius, radius);
    if (bulletHasMore()) broadphase_->aabbTest(toBt(centre) - r, toBt(centre) + r, collect);
    for (const btCollisionObject* o : queryObjects_) {
        if (!includeTriggers && !o->hasContactResponse()) continue;
        if (o->getUserIndex() == kColliderObject) {
            auto* c = static_cast<Collider*>(o->getUserPointer());
            // The tree has already tested this one; without the check it would be listed twice.
            if (c->slot().inTree) continue;
            if (mask.bits & (1u << c->slot().layer))
                if (overlapsSphere(*c, o->getWorldTransform(), centre, radius)) out.push_back(c);
        } else if (o->getUserIndex() == kBodyObject) {
            auto* b = static_cast<RigidBody*>(o->getUserPointer());
            const auto& ch = b->slot_.children;
            for (std::size_t i = 0; i < ch.size(); ++i) {
                if (!(mask.bits & (1u << ch[i]->slot().layer))) continue;
                // A direct body's compound is empty, so it has no child transform to ask for; the
                // body's own transform is the shape's.
                btTransform t = b->slot_.direct ? o->getWorldTransform()
                                                : o->getWorldTransform() * b->slot_.compound->getChildTransform(static_cast<int>(i));
                if (overlapsSphere(*ch[i], t, centre, radius)) out.push_back(ch[i]);
            }
        }
    }
    // Candidates come in the order of the two search trees, so sorting by key makes the result
    // independent of how these are built.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return keyOf(*a) < keyOf(*b); });
    return out.size();
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers) {
    std::vector<Collider*> out;
    overlapSphere(centre, radius, out, mask, includeTriggers);
    return out;
}

Vec3 PhysicsWorld::closestPointOnBounds(const Collider& c, Vec3 point) const { return c.closestPointOnBounds(point); }

}  // namespace rm
