/*
 * Keeps a rigid body's settings and carries them, with velocities and pushes, to the Bullet body
 * that PhysicsWorld holds for it in slot_. Most setters store the value and then tell the world
 * through changed(); the drag setters only mark the slot. While the body is live, velocities are
 * read from and written to Bullet; otherwise the component's own fields stand in for it. Forces
 * and torques all pass through pushTarget(), which drops them unless the body is live and not
 * kinematic. onEnable() joins the physics world, and onDisable() or the destructor leaves it.
 */
#include "engine/physics/RigidBody.h"

#include "engine/core/World.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <limits>
#include <string>

namespace rm {

using bt::fromBt;
using bt::toBt;

static bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Each property goes through the same public getter and setter that game code uses, so a value set
// by name gets the same early returns and reaches physics the same way.
RM_DESCRIBE(RigidBody, "RigidBody") {
    c.about("Makes its object a body the physics moves: mass, drag, gravity, forces; kinematic when moved by code.");
    c.property<float>("mass", [](const RigidBody& x) { return x.mass(); }, [](RigidBody& x, float v) { x.setMass(v); }).means("kilograms, more than zero");
    c.property<float>("drag", [](const RigidBody& x) { return x.drag(); }, [](RigidBody& x, float v) { x.setDrag(v); }).means("velocity lost per second (0: none)");
    c.property<float>("angularDrag", [](const RigidBody& x) { return x.angularDrag(); },
                      [](RigidBody& x, float v) { x.setAngularDrag(v); }).means("spin lost per second");
    c.property<bool>("useGravity", [](const RigidBody& x) { return x.useGravity(); },
                     [](RigidBody& x, bool v) { x.setUseGravity(v); }).means("falls under the world's gravity");
    c.property<bool>("isKinematic", [](const RigidBody& x) { return x.isKinematic(); },
                     [](RigidBody& x, bool v) { x.setKinematic(v); }).means("moved by code, not by forces; pushes what it moves into");
    c.property<bool>("freezeRotation", [](const RigidBody& x) { return x.freezeRotation(); },
                     [](RigidBody& x, bool v) { x.setFreezeRotation(v); }).means("never turned by the physics, on any axis");
    c.property<bool>("freezePositionX", [](const RigidBody& x) { return x.freezePosition(0); },
                     [](RigidBody& x, bool v) { x.setFreezePosition(0, v); }).means("never moved along world x by the physics");
    c.property<bool>("freezePositionY", [](const RigidBody& x) { return x.freezePosition(1); },
                     [](RigidBody& x, bool v) { x.setFreezePosition(1, v); }).means("never moved along world y by the physics");
    c.property<bool>("freezePositionZ", [](const RigidBody& x) { return x.freezePosition(2); },
                     [](RigidBody& x, bool v) { x.setFreezePosition(2, v); }).means("never moved along world z by the physics");
    c.property<bool>("freezeRotationX", [](const RigidBody& x) { return x.freezeRotationAxis(0); },
                     [](RigidBody& x, bool v) { x.setFreezeRotationAxis(0, v); }).means("never turned about world x by the physics");
    c.property<bool>("freezeRotationY", [](const RigidBody& x) { return x.freezeRotationAxis(1); },
                     [](RigidBody& x, bool v) { x.setFreezeRotationAxis(1, v); }).means("never turned about world y by the physics");
    c.property<bool>("freezeRotationZ", [](const RigidBody& x) { return x.freezeRotationAxis(2); },
                     [](RigidBody& x, bool v) { x.setFreezeRotationAxis(2, v); }).means("never turned about world z by the physics");
    // Before automaticCentreOfMass: setting the centre turns the automatic one off, and a copy
    // must end with the original's flag.
    c.property<Vec3>("centreOfMass", [](const RigidBody& x) { return x.centreOfMass(); },
                     [](RigidBody& x, Vec3 v) { x.setCentreOfMass(v); }).means("in the object's local axes; setting it turns the automatic one off");
    c.property<bool>("automaticCentreOfMass", [](const RigidBody& x) { return x.automaticCentreOfMass(); },
                     [](RigidBody& x, bool v) { x.setAutomaticCentreOfMass(v); }).means("the centre of mass worked out from the colliders");
    c.property<Vec3>("inertiaTensorScale", [](const RigidBody& x) { return x.inertiaTensorScale(); },
                     [](RigidBody& x, Vec3 v) { x.setInertiaTensorScale(v); }).means("multiplies the inertia from the colliders, per local axis");
    c.property<Vec3>("velocity", [](const RigidBody& x) { return x.velocity(); }, [](RigidBody& x, Vec3 v) { x.setVelocity(v); }).means("metres per second, world axes");
    c.property<Vec3>("angularVelocity", [](const RigidBody& x) { return x.angularVelocity(); },
                     [](RigidBody& x, Vec3 v) { x.setAngularVelocity(v); }).means("degrees per second, world axes");
    // Only reports problems; it changes no value. The tests are written as !(x > 0) rather than x
    // <= 0 because every comparison with NaN is false, so this form catches NaN too; isfinite then
    // catches infinity, which would pass as more than zero.
    c.validate([](const RigidBody& x, std::vector<FieldProblem>& out) {
        if (!(x.mass() > 0) || !std::isfinite(x.mass()))
            out.push_back({"mass", "mass must be more than zero, not " + std::to_string(x.mass())});
        if (!(x.drag() >= 0) || !std::isfinite(x.drag()))
            out.push_back({"drag", "drag must be zero or more, not " + std::to_string(x.drag())});
        if (!(x.angularDrag() >= 0) || !std::isfinite(x.angularDrag()))
            out.push_back({"angularDrag", "angularDrag must be zero or more, not " + std::to_string(x.angularDrag())});
        Vec3 k = x.inertiaTensorScale();
        if (!(k.x > 0 && k.y > 0 && k.z > 0) || !finite(k))
            out.push_back({"inertiaTensorScale", "every part must be more than zero, not " + math::toString(k)});
        if (!finite(x.centreOfMass())) out.push_back({"centreOfMass", "the centre of mass must be a finite vector"});
        if (!finite(x.velocity())) out.push_back({"velocity", "the velocity must be a finite vector"});
        if (!finite(x.angularVelocity())) out.push_back({"angularVelocity", "the angular velocity must be a finite vector"});
    });
}

namespace detail {
// Defined here because destroying a smart pointer to a Bullet type needs the complete type, which
// btBulletDynamicsCommon.h supplies.
BodySlot::BodySlot() = default;
BodySlot::~BodySlot() = default;
}  // namespace detail

// PhysicsWorld keeps raw RigidBody pointers, so a body still registered has to be taken out before
// its memory goes.
RigidBody::~RigidBody() {
    if (physics_) physics_->removeBody(*this);
}

// True only when there is a world, a Bullet body has been built, and that body is in the Bullet
// world. The methods below test this before they touch slot_.body, which may be null otherwise.
bool RigidBody::live() const { return physics_ && slot_.body && slot_.inWorld; }

// With no physics world nobody is told, and the new value simply rests in its field.
void RigidBody::changed(bool mass, bool flags) {
    if (physics_) physics_->bodyChanged(*this, mass, flags);
}

void RigidBody::setMass(float kg) {
    if (kg == mass_) return;
    mass_ = kg;
    changed(true, false);
}
void RigidBody::setDrag(float d) {
    if (d == drag_) return;
    drag_ = d;
    // Drag does not go through changed(): clearing dampingDt is the only signal that the damping
    // must be worked out again.
    slot_.dampingDt = 0;
}
void RigidBody::setAngularDrag(float d) {
    if (d == angularDrag_) return;
    angularDrag_ = d;
    slot_.dampingDt = 0;
}
void RigidBody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    changed(true, false);
}
// The one setter that asks for both updates: to Bullet a kinematic object is a matter of a
// collision flag as well as of mass.
void RigidBody::setKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    changed(true, true);
}
void RigidBody::setFreezeRotation(bool on) {
    if (on == freezeRotation_) return;
    freezeRotation_ = on;
    changed(true, false);
}
void RigidBody::setFreezePosition(int axis, bool on) {
    // The range test comes first, so an axis outside 0..2 is ignored before it can index the
    // array.
    if (axis < 0 || axis > 2 || freezePos_[axis] == on) return;
    freezePos_[axis] = on;
    changed(true, false);
}
void RigidBody::setFreezeRotationAxis(int axis, bool on) {
    if (axis < 0 || axis > 2 || freezeRot_[axis] == on) return;
    freezeRot_[axis] = on;
    changed(true, false);
}

// com_ survives while the automatic centre is on, so turning that off again brings back the centre
// last set by hand.
Vec3 RigidBody::centreOfMass() const { return autoCom_ ? autoComValue_ : com_; }
void RigidBody::setCentreOfMass(Vec3 local) {
    // An equal value is skipped only if the automatic centre is already off; otherwise the call
    // must go on, since it also turns the automatic one off.
    if (!autoCom_ && local == com_) return;
    com_ = local;
    autoCom_ = false;
    // Bullet puts a body's origin at its centre of mass, so the child shapes have to be placed
    // anew around the moved centre.
    slot_.compoundDirty = true;
    changed(true, false);
}
void RigidBody::setAutomaticCentreOfMass(bool on) {
    if (on == autoCom_) return;
    autoCom_ = on;
    slot_.compoundDirty = true;
    changed(true, false);
}
void RigidBody::setInertiaTensorScale(Vec3 k) {
    if (k == inertiaScale_) return;
    inertiaScale_ = k;
    changed(true, false);
}

// A Bullet body's origin is its centre of mass, so a live body needs no offset. Otherwise the
// local centre is turned and added, without scale: an object at (10, 0, 0) turned 90 degrees about
// y, with centre (0, 0, 1), gives (11, 0, 0).
Vec3 RigidBody::worldCentreOfMass() const {
    if (live()) return fromBt(slot_.body->getWorldTransform().getOrigin());
    return object().position() + object().rotation() * centreOfMass();
}

Vec3 RigidBody::velocity() const { return live() ? fromBt(slot_.body->getLinearVelocity()) : velocity_; }

// A value that is not finite leaves the old velocity in place, as NaN would spread through the
// body's pose. The field is written even when live, but reads then come from Bullet.
void RigidBody::setVelocity(Vec3 v) {
    if (!finite(v)) {
        if (physics_) physicsError(*this, "a velocity that is not finite was ignored");
        return;
    }
    velocity_ = v;
    if (!live()) return;
    // Bullet does not move a sleeping body, so it is woken first. The true forces this for
    // kinematic bodies too, which a plain activate() passes over.
    slot_.body->activate(true);
    slot_.body->setLinearVelocity(toBt(v));
}

// Both sources are in radians per second; only the public value is in degrees.
Vec3 RigidBody::angularVelocity() const {
    return (live() ? fromBt(slot_.body->getAngularVelocity()) : angularVelocity_) * math::kRad2Deg;
}

void RigidBody::setAngularVelocity(Vec3 d) {
    if (!finite(d)) {
        if (physics_) physicsError(*this, "an angular velocity that is not finite was ignored");
        return;
    }
    // Stored in radians: 180 degrees per second becomes about 3.14.
    angularVelocity_ = d * math::kDeg2Rad;
    if (!live()) return;
    slot_.body->activate(true);
    slot_.body->setAngularVelocity(toBt(angularVelocity_));
}

// Linear velocity plus spin crossed with the offset from the centre of mass. With velocity (0, 0,
// 5), spin (0, 2, 0) rad/s and an offset of (0, 0, 1), the point moves at (2, 0, 5).
Vec3 RigidBody::pointVelocity(Vec3 p) const {
    if (!live()) return velocity_ + glm::cross(angularVelocity_, p - worldCentreOfMass());
    // Despite its name, Bullet's function takes an offset in world axes from the centre of mass,
    // so no rotation is undone here.
    return fromBt(slot_.body->getVelocityInLocalPoint(toBt(p) - slot_.body->getWorldTransform().getOrigin()));
}

// The common gate for pushes: returns the woken Bullet body, or null when the push is to be
// dropped. A body that is not live or is kinematic drops it silently; only input that is not
// finite is reported, with `what` naming it in the message.
btRigidBody* RigidBody::pushTarget(bool finiteInput, const char* what) {
    if (!live() || isKinematic_) return nullptr;
    if (!finiteInput) {
        physicsError(*this, std::string("a ") + what + " that is not finite was ignored");
        return nullptr;
    }
    slot_.body->activate(true);
    return slot_.body.get();
}

// Force and Acceleration add up in Bullet until the next step, while Impulse and VelocityChange
// alter the velocity at once. The mass factor cancels Bullet's division by mass: an acceleration
// of 3 on 4 kg becomes a force of 12, which again gives 3.
void RigidBody::addForce(Vec3 f, ForceMode mode) {
    btRigidBody* target = pushTarget(finite(f), "force");
    if (!target) return;
    btRigidBody& b = *target;
    switch (mode) {
        case ForceMode::Force: b.applyCentralForce(toBt(f)); break;
        case ForceMode::Acceleration: b.applyCentralForce(toBt(f * mass_)); break;
        case ForceMode::Impulse: b.applyCentralImpulse(toBt(f)); break;
        case ForceMode::VelocityChange: b.applyCentralImpulse(toBt(f * mass_)); break;
    }
}

void RigidBody::addRelativeForce(Vec3 f, ForceMode mode) { addForce(object().rotation() * f, mode); }

void RigidBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
    btRigidBody* target = pushTarget(finite(f) && finite(p), "force or point");
    if (!target) return;
    btRigidBody& b = *target;
    // Bullet wants the offset from the centre of mass in world axes; it is what turns part of the
    // push into spin. The mass factor below cancels only for the linear part, so the spin still
    // depends on the inertia.
    btVector3 rel = toBt(p) - b.getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force: b.applyForce(toBt(f), rel); break;
        case ForceMode::Acceleration: b.applyForce(toBt(f * mass_), rel); break;
        case ForceMode::Impulse: b.applyImpulse(toBt(f), rel); break;
        case ForceMode::VelocityChange: b.applyImpulse(toBt(f * mass_), rel); break;
    }
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    btRigidBody* target = pushTarget(finite(t), "torque");
    if (!target) return;
    btRigidBody& b = *target;
    switch (mode) {
        case ForceMode::Force: b.applyTorque(toBt(t)); break;
        case ForceMode::Impulse: b.applyTorqueImpulse(toBt(t)); break;
        // These two ignore the inertia: t is an angular acceleration (rad/s^2) or velocity change (rad/s).
        case ForceMode::Acceleration:
            // Applied at once as one step's worth of velocity: 10 rad/s^2 with a 0.02 s step adds
            // 0.2 rad/s. Setting the velocity directly bypasses Bullet's own angular factor, so it
            // is multiplied in here to keep locked axes still.
            b.setAngularVelocity(b.getAngularVelocity() + toBt(t) * b.getAngularFactor() * world().time().fixedDeltaTime);
            break;
        case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + toBt(t) * b.getAngularFactor()); break;
    }
}

void RigidBody::addRelativeTorque(Vec3 t, ForceMode mode) { addTorque(object().rotation() * t, mode); }

// Pushes through the centre of mass, so it adds no spin. Strength falls linearly with the distance
// to the nearest collider: power 100, radius 5 and a nearest point 2 away give 100 * (1 - 2/5) =
// 60. A radius of zero or less means full power at any distance.
void RigidBody::addExplosionForce(float power, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
    if (!live() || isKinematic_) return;
    if (!std::isfinite(power) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) || !finite(centre)) {
        physicsError(*this, "an explosion with values that are not finite was ignored");
        return;
    }
    physics_->prepareQuery();  // colliders that joined since the last step count
    Vec3 com = worldCentreOfMass();
    float d = std::numeric_limits<float>::max();
    for (Collider* c : slot_.children) d = std::min(d, math::distance(c->closestPoint(centre), centre));
    // Without colliders d would still be the largest float and any positive radius would rule the
    // body out, so the centre of mass is measured instead.
    if (slot_.children.empty()) d = math::distance(com, centre);
    if (radius > 0.0f && d > radius) return;
    float falloff = radius > 0.0f ? 1.0f - d / radius : 1.0f;
    // Lowering the origin tilts the push upwards without touching the falloff, which was measured
    // from the true centre. With centre (0, 0, 0), modifier 1 and centre of mass (4, 2, 0), the
    // direction is (4, 3, 0) / 5 = (0.8, 0.6, 0).
    Vec3 from = centre - Vec3(0.0f, upwardsModifier, 0.0f);
    Vec3 dir = com - from;
    float len = math::length(dir);
    // When the two points coincide there is no direction and the division would give NaN, so the
    // push goes straight up.
    dir = len > 1e-6f ? dir / len : Vec3(0, 1, 0);
    addForce(dir * (power * falloff), mode);
}

// Moves the object, not the Bullet body; the new pose reaches the body with the next step or the
// next query that syncs poses.
void RigidBody::movePosition(Vec3 p) { object().setPosition(p); }
void RigidBody::moveRotation(Quat q) { object().setRotation(q); }

// A body that Bullet merely wants to put to sleep does not count yet, nor does one that is not
// live.
bool RigidBody::isSleeping() const { return live() && slot_.body->getActivationState() == ISLAND_SLEEPING; }

void RigidBody::wakeUp() {
    if (live()) slot_.body->activate(true);
}

// The velocities are cleared first, or the body would go on with them when woken.
// forceActivationState is used because setActivationState leaves a body alone whose deactivation
// is disabled.
void RigidBody::sleep() {
    if (!live() || isKinematic_) return;
    slot_.body->setLinearVelocity(btVector3(0, 0, 0));
    slot_.body->setAngularVelocity(btVector3(0, 0, 0));
    slot_.body->forceActivationState(ISLAND_SLEEPING);
}

void RigidBody::onEnable() { PhysicsWorld::of(world()).addBody(*this); }

void RigidBody::onDisable() {
    if (physics_) physics_->removeBody(*this);
}

}  // namespace rm
