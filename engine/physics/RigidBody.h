#pragma once
// A body moved by the physics world. It takes its shape from the colliders on its object and on
// its descendants (with no nearer RigidBody between); with none it is a point mass that falls and
// collides with nothing.
//
// Units: metres, seconds, kilograms, newtons; angular velocity in degrees per second, torque in
// N m. Velocities and forces are in world axes unless a name says "relative" (the object's own).
//
// A dynamic body writes its pose back to its object after every physics step. Game code may also
// move a body's object (setPosition...): a dynamic body then jumps there keeping its velocity, a
// kinematic body moves there with the velocity that motion implies, so it pushes what is in its
// way. Writes and forces wake a sleeping body.
//
// Values set before the body is in the physics world (in awake, on a template copy) are kept and
// applied when it joins. A disabled RigidBody is out of the physics world; its colliders are then
// static.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

class btRigidBody;
class btCompoundShape;

namespace rm {

class Collider;
class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, integrated over the next step
    Impulse,         // N s, an instant change of momentum
    Acceleration,    // m/s^2 whatever the mass, over the next step
    VelocityChange,  // m/s whatever the mass, at once
};

namespace detail {
// The physics world's bookkeeping for one body (engine/physics only).
struct BodySlot {
    BodySlot();
    ~BodySlot();  // out of line: Bullet's types are complete only in engine/physics sources

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    // On the components' pool: a spawned body lists its colliders anew.
    using ColliderList = std::vector<Collider*, ComponentStorage<Collider*>>;
    ColliderList children;   // compound children, in child-index order
    ColliderList followers;  // triggers (and meshes of kinematic bodies) that move with it
    Vec3 comLocal{0.0f};               // centre of mass in the object's local axes (unscaled)
    std::uint64_t poseStamp = ~0ull;
    int layer = -1;
    int ownerId = 0;
    std::uint32_t serial = 0;
    bool compoundDirty = true;
    bool massDirty = true;
    bool flagsDirty = true;
    bool inWorld = false;
    bool direct = false;               // one collider, used as the body's shape without a compound
    bool reported = false;             // a bad mass was logged once
    float dampingDt = 0;               // the step the damping factors were computed for
    Vec3 preStepVelocity{0.0f};
};
}  // namespace detail

class RigidBody : public Component {
    RM_COMPONENT_CLASS(RigidBody)
public:
    ~RigidBody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    // Velocity lost per second: each step multiplies velocity by 1 / (1 + drag * dt).
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // A kinematic body is moved only by game code (through its object's pose) and pushes dynamic
    // bodies with infinite mass; forces do nothing to it.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    // Freezes all three rotation axes (the per-axis flags below freeze single world axes).
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    bool freezePosition(int axis) const { return axis >= 0 && axis < 3 && freezePos_[axis]; }
    void setFreezePosition(int axis, bool on);
    bool freezeRotationAxis(int axis) const { return axis >= 0 && axis < 3 && freezeRot_[axis]; }
    void setFreezeRotationAxis(int axis, bool on);

    // Centre of mass in the object's local axes. By default it is worked out from the colliders
    // (their centres weighted by volume); setting it turns that off until resetCentreOfMass().
    Vec3 centreOfMass() const;
    void setCentreOfMass(Vec3 local);
    bool automaticCentreOfMass() const { return autoCom_; }
    void setAutomaticCentreOfMass(bool on);
    void resetCentreOfMass() { setAutomaticCentreOfMass(true); }
    Vec3 worldCentreOfMass() const;
    // Multiplies the inertia worked out from the colliders, per local axis.
    Vec3 inertiaTensorScale() const { return inertiaScale_; }
    void setInertiaTensorScale(Vec3 k);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // degrees per second, world axes
    void setAngularVelocity(Vec3 degreesPerSecond);
    // Velocity of a world point carried by the body (its own motion plus its spin).
    Vec3 pointVelocity(Vec3 worldPoint) const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);  // in the object's axes
    // A force applied at a world point: pushes and spins the body.
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // An explosion's push. Let P be the body's point nearest to `centre` (over its solid
    // colliders; the body's centre of mass when it has none) and d = |P - centre|. Beyond
    // `radius` nothing happens; otherwise the body gets a force of power * (1 - d / radius)
    // (power itself when radius is 0: no falloff) through its centre of mass, pointing from
    // `centre` lowered by `upwardsModifier` metres to the centre of mass, so a positive modifier
    // throws things upwards. The force uses `mode` like addForce.
    void addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    // Moves the object (and so the body) to a pose; for kinematic bodies this is the usual way.
    void movePosition(Vec3 p);
    void moveRotation(Quat q);

    bool isSleeping() const;
    void wakeUp();
    void sleep();

    // The colliders that make up the body in the physics world (solid ones, in child order).
    const detail::BodySlot::ColliderList& colliders() const { return slot_.children; }
    bool inPhysics() const { return physics_ != nullptr; }

    void onEnable() override;
    void onDisable() override;

    // ---- for engine/physics ----
    detail::BodySlot& slot() { return slot_; }
    const detail::BodySlot& slot() const { return slot_; }
    PhysicsWorld* physics() const { return physics_; }
    void setPhysics(PhysicsWorld* p) { physics_ = p; }
    Vec3 autoComLocal() const { return autoComValue_; }
    void setAutoComValue(Vec3 v) { autoComValue_ = v; }

private:
    void changed(bool mass, bool flags);
    // The Bullet body to push, awake; nullptr (and a logged error for bad input) when there is none.
    btRigidBody* pushTarget(bool finiteInput, const char* what);
    bool live() const;  // in the physics world with a Bullet body

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeRotation_ = false;
    bool freezePos_[3] = {false, false, false};
    bool freezeRot_[3] = {false, false, false};
    bool autoCom_ = true;
    Vec3 com_{0.0f};
    Vec3 autoComValue_{0.0f};
    Vec3 inertiaScale_{1.0f};
    Vec3 velocity_{0.0f};         // kept while not in the physics world
    Vec3 angularVelocity_{0.0f};  // radians per second, likewise

    PhysicsWorld* physics_ = nullptr;
    detail::BodySlot slot_;

    friend class PhysicsWorld;
};

}  // namespace rm
