#pragma once
// The physics world of one rm::World, on Bullet: get it with world.system<PhysicsWorld>() (or
// PhysicsWorld::of(world)). Each rm::World has its own fresh Bullet world, so a scene loaded into a
// new World runs the same to the bit every time.
//
// The step. Once per physics step, after every physics-step entry of the frame's step: poses that
// game code gave to objects reach the bodies, the world steps once by dt, dynamic bodies write their
// poses back to their objects, and then trigger and collision callbacks go out:
//   onTriggerEnter/Stay/Exit(Collider& other) and onCollisionEnter/Stay/Exit(const Collision&)
// to the enabled components of each side's collider object and, when the collider is part of a
// rigid body on another object, of that body's object too. Enter comes in the first step two
// colliders touch, stay in each later step they still touch, exit in the first step they no longer
// do. Callbacks go pair by pair in the order of (lower object id, then higher), the lower side's
// components first. Triggers count as touching only where the volumes overlap (for boxes, balls
// and capsules our own test says so, TriggerOverlap.h, measured as Bullet measures contacts: box
// edges rounded by the margin); solid colliders touch from Bullet's contact distance (a centimetre
// or two). Collision callbacks need a dynamic body on at least one side; trigger callbacks need
// something that is not static on one side.
//
// Destroying or deactivating an object, or disabling a collider or its rigid body, takes its
// colliders out at once and sends NO exit to either side: the pair is forgotten. If it comes back
// while still touching, the next step sends a fresh enter.
//
// Layers 0..31 come from the objects. Two colliders meet only if the collision matrix lets their
// layers meet (all pairs by default). A compound body uses its own object's layer for contacts;
// queries test each collider's own layer. Layer changes reach the world at the next step.
//
// Ray casts, line casts and sphere overlaps against static colliders that have never moved (boxes,
// spheres, capsules, triangle meshes) are answered by our own exact tests over a bounding-volume
// tree (StaticTree.h); Bullet answers for the rest. Bullet's own ray test of a convex shape stops
// up to a few centimetres short and takes a ray that passes within about a centimetre for a hit:
// ours finds the surface itself.
//
// Queries see the current poses of rigid bodies, character capsules, triggers and parts that move
// with a body, and of static colliders that have moved before: any such change since the last step
// is read before a query runs. A static collider is expected to stay put; the first time game code
// moves one, queries see it from the next physics step on (and at once after syncTransforms()).
#include "engine/core/System.h"
#include "engine/core/Value.h"
#include "engine/physics/ContactPoint.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/RaycastHit.h"

#include <LinearMath/btTransform.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
struct btOverlapFilterCallback;

namespace rm {

class Collider;
class SceneObject;
class RigidBody;
class CharacterCapsule;
class StaticTree;
struct StaticTreeEntry;
struct StaticTreeHit;

class PhysicsWorld : public System {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // What a ray cast tests when it is given no mask of its own: every layer but 2, the layer of
    // things that rays pass through.
    static constexpr int kIgnoreRaycastLayer = 2;
    static LayerMask defaultRaycastLayers() { return {~(1u << kIgnoreRaycastLayer)}; }
    // Rays longer than this are cut to it: a float hit fraction has no precision left beyond.
    static constexpr float kMaxRayLength = 10000.0f;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    static PhysicsWorld& of(World& world);

    // ---- settings ----
    Vec3 gravity() const { return gravity_; }  // default (0, -9.81, 0)
    void setGravity(Vec3 g);
    // The layer collision matrix (symmetric). Out-of-range layers are ignored with an error.
    void setLayerCollision(int layerA, int layerB, bool collide);
    void ignoreLayerCollision(int layerA, int layerB, bool ignore = true) { setLayerCollision(layerA, layerB, !ignore); }
    bool layersCollide(int layerA, int layerB) const;
    LayerMask collisionMask(int layer) const;  // the layers `layer` collides with
    // No contacts between these two colliders (also stops a contact they already have). When one
    // is part of a compound body, the whole body pair is affected. Kept while both exist; the
    // character capsule honours it too.
    void ignoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool isCollisionIgnored(const Collider& a, const Collider& b) const;

    // ---- queries ----
    // Closest hit along a ray. `direction` need not be unit length (a zero one hits nothing).
    // Triggers are skipped unless hitTriggers. A ray that starts inside a collider does not hit
    // that collider: it finds the next surface it enters (Bullet's convex ray test works that way;
    // we keep it for every shape).
    bool rayCast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::all(), bool hitTriggers = false);
    bool rayCast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity, LayerMask mask = LayerMask::all(),
                 bool hitTriggers = false);
    // A ray cast that passes through one rigid body's colliders (a car's wheel looking for the road
    // below its own chassis). Triggers are skipped. It uses Bullet's exact (GJK) ray test against
    // convex shapes, which finds the top of a large box to the millimetre where rayCast may be
    // decimetres off.
    bool rayCastPast(const RigidBody& skip, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                     LayerMask mask = LayerMask::all());
    // Every collider along the ray, one hit each (its nearest), nearest first.
    std::vector<RaycastHit> rayCastAll(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                       LayerMask mask = LayerMask::all(), bool hitTriggers = false);
    // A ray from start to end.
    bool lineCast(Vec3 start, Vec3 end, RaycastHit& hit, LayerMask mask = LayerMask::all(), bool hitTriggers = false);
    bool lineCast(Vec3 start, Vec3 end, LayerMask mask = LayerMask::all(), bool hitTriggers = false);
    // Every collider whose volume overlaps the sphere (exact per shape; touching counts), on the
    // layers of `mask`, triggers included unless told not to. Ordered by object id, then by the
    // order the colliders joined the world. The pointers stay valid for the rest of the frame:
    // after sending messages, check destroyed() before using one again.
    std::vector<Collider*> overlapSphere(Vec3 centre, float radius, LayerMask mask = LayerMask::all(),
                                         bool includeTriggers = true);
    std::size_t overlapSphere(Vec3 centre, float radius, std::vector<Collider*>& out,
                              LayerMask mask = LayerMask::all(), bool includeTriggers = true);
    // The point of the collider's axis-aligned bounding box closest to `point` (`point` itself
    // when inside).
    Vec3 closestPointOnBounds(const Collider& collider, Vec3 point) const;

    // Brings every pose change made since the last step into the world now (queries do this
    // themselves when something moved).
    void syncTransforms();

    // ---- for tests and benchmarks ----
    btDiscreteDynamicsWorld& bullet() { return *dynamics_; }
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    // Queries against static colliders go through our own tree (the default) or, turned off,
    // through Bullet alone: the two must answer alike, and benchmarks compare them.
    void setStaticTree(bool on);
    bool staticTreeOn() const { return treeOn_; }
    std::size_t staticTreeSize();  // colliders in the tree, once brought up to date
    // A capsule move asks Bullet to sweep or test contacts only where something lies within a few
    // millimetres of its path (the default) or, turned off, always: the two move alike to the bit.
    void setCapsuleShortcuts(bool on) { capsuleShortcuts_ = on; }
    bool capsuleShortcutsOn() const { return capsuleShortcuts_; }
    // Folds every dynamic body's pose and velocities, bit for bit, into one number.
    std::uint64_t stateHash() const;

    // ---- the frame ----
    void physicsStep(float dt) override;

    // ---- for engine/physics components ----
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderShapeChanged(Collider& c);
    void colliderFlagsChanged(Collider& c);     // trigger flag
    void colliderMaterialChanged(Collider& c);  // friction, bounciness
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void bodyChanged(RigidBody& b, bool mass, bool flags);
    // Makes sure the world is up to date before a query or a capsule move.
    void prepareQuery();
    // After an own pose write (capsule move): take the object's new stamp without a full re-sync.
    void ownPoseWritten(Collider& c, std::uint64_t epochBefore);
    // The Bullet object a collider lives in (its body's or its own); nullptr when out of the world.
    btCollisionObject* bulletObject(const Collider& c) const;
    // The collider behind a Bullet object and child index (compound child or own object).
    Collider* colliderOf(const btCollisionObject* o, int childIndex) const;
    bool layerPairCollides(std::uint32_t groupA, std::uint32_t groupB) const;
    void deliverControllerHits(CharacterCapsule& capsule, const std::vector<ControllerColliderHit>& hits);

private:
    struct Pair;
    struct Contact;
    struct Run;
    struct Event;
    struct IgnoredPair;

    void structuralSync();
    void poseSync(bool full);
    void resolveAttachments();
    RigidBody* bodyAbove(const Collider& c) const;
    int ownerAbove(const Collider& c) const;
    void detach(Collider& c);
    void rebuildBody(RigidBody& b);
    void updateBodyFlags(RigidBody& b);
    void rebuildShape(Collider& c);
    void makeOwnObject(Collider& c);
    void destroyOwnObject(Collider& c);
    void placeOwnObject(Collider& c);
    btTransform colliderPose(const Collider& c) const;
    void addObjectToWorld(btCollisionObject* o, int layer);
    void removeObjectFromWorld(btCollisionObject* o);
    void refreshLayer(btCollisionObject* o, int layer);
    void wakeAround(const btVector3& lo, const btVector3& hi);
    void applyIgnores();
    void unlinkIgnores(btCollisionObject* o);
    void forgetPairs(const Collider& c);
    void writeBack();
    void gatherContacts();
    void dispatchEvents();
    void updateDamping(RigidBody& b, float dt);
    Vec3 velocityOf(const Collider& c) const;
    bool rayInput(Vec3 origin, Vec3& dir, float& length, float maxDistance) const;
    bool closestRay(Vec3 origin, Vec3 dir, float length, Vec3 end, RaycastHit& hit, LayerMask mask, bool hitTriggers,
                    const btCollisionObject* skip = nullptr);
    void fillHit(RaycastHit& hit, Collider* c, Vec3 origin, Vec3 dir, float distance, const btVector3& n) const;
    bool overlapsSphere(const Collider& c, const btTransform& t, Vec3 centre, float radius) const;
    void updateStaticTree();
    bool bulletHasMore() const;  // anything in Bullet that the tree does not answer for
    int newOwnerId() { return ++lastOwnerId_; }

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;

    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> layerRows_;
    std::vector<Collider*> colliders_;  // in physics, in the order they joined
    std::vector<RigidBody*> bodies_;
    std::vector<CharacterCapsule*> capsules_;
    void becomeMover(Collider& c);
    std::uint64_t moversSoFar_ = 0;  // own-object colliders that have moved (or always do)
    std::vector<SceneObject*> movedScratch_;  // watched objects moved since the last look
    std::vector<Collider*> moversScratch_;  // their movers, in the order they became movers
    std::vector<IgnoredPair> ignored_;
    std::vector<Pair> pairs_;  // touching pairs after the last step, sorted
    std::vector<Pair> nextPairs_;
    std::vector<Contact> scratch_;  // this step's points, by pair
    std::vector<Contact> found_;    // the same, in the order found
    std::vector<Run> runs_;
    std::vector<ContactPoint> contactScratch_;  // a collision callback's points
    std::vector<Event> events_;
    std::vector<const btCollisionObject*> queryObjects_;
    std::vector<SceneObject*> carriedStack_;  // ownPoseWritten's walk, kept between calls
    std::vector<Collider*> carriedScratch_;
    std::vector<Collider*> removalScratch_;  // removeBody's copies of a body's lists
    std::unique_ptr<StaticTree> tree_;
    std::vector<StaticTreeEntry> treeScratch_;
    std::vector<StaticTreeHit> treeHits_;
    bool treeOn_ = true;
    bool capsuleShortcuts_ = true;
    bool treeDirty_ = true;
    bool structureDirty_ = true;
    bool attachAll_ = true;  // every collider's place must be worked out again (a body came or went)
    bool ignoresDirty_ = false;
    bool dispatchingStep_ = false;
    std::uint64_t syncedEpoch_ = ~0ull;
    std::uint32_t nextSerial_ = 1;
    int lastOwnerId_ = 0;
    float lastDt_ = 0.02f;
};

}  // namespace rm
