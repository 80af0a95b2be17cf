#pragma once
// The base of every collider: a volume on its object's layer that bodies collide with, rays hit
// and triggers sense. A collider on an object with a RigidBody, or below one in the hierarchy (with
// no nearer RigidBody between), is part of that body and moves with it; several such colliders
// make one compound body. A collider with no RigidBody above it is static: it stays where its
// object is, and follows the object if game code moves it.
//
// Sizes are in the object's local axes and are scaled by the object's scale. Changing the centre,
// size, radius or trigger flag at run time works (crouching): the change reaches the physics world
// before the next step or query.
//
// Triggers: a trigger collider is not solid; bodies pass through it and the components on both
// sides get onTriggerEnter/Stay/Exit. Ray and line casts skip triggers unless asked for.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/ShapeDims.h"

#include <cstdint>
#include <memory>

class btCollisionShape;
class btCollisionObject;

namespace rm {

class PhysicsWorld;
class RigidBody;

namespace detail {
// The physics world's bookkeeping for one collider (engine/physics only).
struct ColliderSlot {
    ColliderSlot();
    ~ColliderSlot();  // out of line: Bullet's types are complete only in engine/physics sources
    void reset();

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // own Bullet object when not a child of a body's compound
    RigidBody* body = nullptr;                   // the body it belongs to (compound child or follower)
    int child = -1;                              // index in the body's compound
    Vec3 layoutPos{0.0f};                        // its frame in the body object's frame, as laid out
    Quat layoutRot{1, 0, 0, 0};
    bool isCapsule = false;
    bool mover = false;                          // in the world's list of own objects that move
    std::uint64_t moverOrder = 0;                // when it became one: the order movers are placed in
    bool attachDirty = false;                    // its place (child, follower, static) must be worked out again
    int ownerId = 0;                             // colliders with the same owner never collide
    ShapeDims dims;
    Vec3 builtScale{1.0f};
    std::uint64_t poseStamp = ~0ull;
    int layer = -1;
    std::uint32_t serial = 0;  // registration order: the tie-break after the object id
    enum Placement : std::uint8_t { None, Child, Follower, Static, Excluded };
    Placement placement = None;
    bool shapeDirty = true;
    bool reported = false;  // a run-time problem with this collider was logged once
    bool inTree = false;    // answered by the world's static tree, not by Bullet's queries
    bool treeMoved = false; // static but moved at least once: left to Bullet from then on
};
}  // namespace detail

class Collider : public Component {
    RM_COMPONENT_CLASS(Collider)
public:
    ~Collider() override;

    // Offset of the volume's centre from the object's origin, in the object's local axes.
    Vec3 centre() const { return centre_; }
    virtual void setCentre(Vec3 c);
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    // Surface friction (0..) and bounciness (0..1). Bullet multiplies the two sides' frictions;
    // a body made of several colliders uses its first solid collider's values.
    float friction() const { return friction_; }
    void setFriction(float f);
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);

    // The rigid body this collider belongs to: its own object's or the nearest ancestor's enabled
    // RigidBody; nullptr for a static collider.
    RigidBody* attachedRigidBody() const;
    // The object a hit on this collider is about: the rigid body's object, or its own.
    SceneObject& hitObject() const;

    // World-space axis-aligned box around the volume, from the object's current pose.
    Bounds bounds() const;
    // The point of the volume closest to p (p itself when inside). Meshes use their triangles.
    Vec3 closestPoint(Vec3 p) const;
    // The point of bounds() closest to p (p itself when inside the box).
    Vec3 closestPointOnBounds(Vec3 p) const { return bounds().closestPoint(p); }

    // True while the collider takes part in the physics world (enabled, on an active object).
    bool inPhysics() const { return physics_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    // ---- for engine/physics ----
    // The volume in the collider's own axes, with the given object scale applied.
    virtual ShapeDims dims(Vec3 scale) const = 0;
    virtual std::unique_ptr<btCollisionShape> makeShape(const ShapeDims& d) const;
    // Closest point in the collider's own frame (origin at the centre); meshes override.
    virtual Vec3 closestPointLocal(const ShapeDims& d, Vec3 p) const;
    // World pose of the volume's frame: the object's pose moved by the scaled centre.
    Vec3 worldCentre() const;
    virtual Quat worldRotation() const;
    detail::ColliderSlot& slot() { return slot_; }
    const detail::ColliderSlot& slot() const { return slot_; }
    PhysicsWorld* physics() const { return physics_; }
    void setPhysics(PhysicsWorld* p) { physics_ = p; }

protected:
    Collider() = default;
    // A size changed: rebuild the shape before the next step or query.
    void shapeChanged();

    Vec3 centre_{0.0f};
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;

private:
    PhysicsWorld* physics_ = nullptr;
    detail::ColliderSlot slot_;
};

// Shared load-time checks of the base fields.
void validateColliderBase(const Collider& c, std::vector<FieldProblem>& out);
// Writes "<Class> on '<path>': <message>" as an error (bad values met at run time).
void physicsError(const Component& c, const std::string& message);

}  // namespace rm
