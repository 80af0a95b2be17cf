/*
 * Moves one wheel through a physics step and applies its forces to the car. physicsStep() finds
 * the chassis, casts a ray down for the ground, turns the ray's length into suspension force and
 * load, and lets tyre::solveSpin() work out the new spin and tyre force together. The spin and
 * slip speed are carried over to the next step, so each result depends on the one before. The
 * wheel takes part only between onEnable() and onDisable(), and its drive torque must be set
 * before the step runs.
 */
#include "engine/vehicles/Wheel.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/SkidMarks.h"
#include "engine/vehicles/VehicleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

RM_DESCRIBE(Wheel, "Wheel") {
    c.about("A car's wheel under its rigid body: suspension, tyre grip and spin, steering and brakes; its first child is the model.");
    c.field("brake", &Wheel::brake).means("brake now, 0 to 1; the car's controller writes it");
    c.field("handbrake", &Wheel::handbrake).means("handbrake now, 0 to 1");
    c.field("steering", &Wheel::steering).means("steering now, -1 full left to 1 full right");
    c.field("grip", &Wheel::grip).means("tyre grip factor; 1 as built");
    c.field("radius", &Wheel::radius).means("metres");
    c.field("suspensionTravel", &Wheel::suspensionTravel).means("how far the wheel's centre can drop below its object, metres");
    c.field("suspensionRate", &Wheel::suspensionRate).means("spring stiffness, N per metre of compression");
    c.field("suspensionDamping", &Wheel::suspensionDamping).means("N per m/s of the body's rise or fall at the wheel");
    c.field("inertia", &Wheel::inertia).means("the wheel's own, kg m^2");
    c.field("maxSteeringAngle", &Wheel::maxSteeringAngle).means("degrees at full lock; 0 does not steer");
    c.field("brakeTorque", &Wheel::brakeTorque).means("N m at full brake");
    c.field("handbrakeTorque", &Wheel::handbrakeTorque).means("N m at full handbrake; 0 has none");
    c.field("peakFriction", &Wheel::peakFriction).means("friction coefficient at peak slip: the tyre's best force is this times its load");
    c.field("slidingFriction", &Wheel::slidingFriction).means("friction coefficient from three times the peak slip on");
    c.field("peakSlip", &Wheel::peakSlip).means("slip speed of the tyre's best grip, m/s");
    c.field("skidMarks", &Wheel::skidMarks).means("the SkidMarks its slides are drawn on; unset lays none");
    c.state("slipVelo", &Wheel::slipVelo).means("how fast the tyre slides over the ground, m/s");
    c.state("slipRatio", &Wheel::slipRatio).means("slip along the rolling direction for the speed: 0 rolling, near 1 locked or spinning");
    c.state("onGround", &Wheel::onGround).means("touched the ground in the last step");
    c.state("load", &Wheel::load).means("N pressing the tyre down");
    c.state("compression", &Wheel::compression).means("suspension, 0 fully out to 1 fully in");
    c.state("driveTorque", &Wheel::driveTorque).means("N m from the drivetrain in the last step");
    c.state("steerAngle", &Wheel::steerAngle).means("degrees turned now");
    c.property<float>(
        "angularVelocity", [](const Wheel& w) { return w.angularVelocity(); }, [](Wheel&, float) {}, false)
        .means("spin, degrees per second, positive rolling forward");
    c.validate([](const Wheel& w, std::vector<FieldProblem>& out) {
        auto positive = [&](const char* field, float v, const char* what) {
            // Written as !(v > 0) so that NaN fails too; isfinite then rejects infinity.
            if (!(v > 0) || !std::isfinite(v))
                out.push_back({field, std::string(what) + " must be more than zero, not " + std::to_string(v)});
        };
        auto notNegative = [&](const char* field, float v, const char* what) {
            if (!(v >= 0) || !std::isfinite(v))
                out.push_back({field, std::string(what) + " cannot be negative, not " + std::to_string(v)});
        };
        positive("radius", w.radius, "the wheel's radius");
        positive("inertia", w.inertia, "the wheel's inertia");
        positive("peakSlip", w.peakSlip, "the tyre's peak slip");
        notNegative("suspensionTravel", w.suspensionTravel, "the suspension's travel");
        notNegative("suspensionRate", w.suspensionRate, "the spring rate");
        notNegative("suspensionDamping", w.suspensionDamping, "the damping");
        notNegative("brakeTorque", w.brakeTorque, "the brake torque");
        notNegative("handbrakeTorque", w.handbrakeTorque, "the handbrake torque");
        notNegative("peakFriction", w.peakFriction, "the tyre's peak friction");
        notNegative("slidingFriction", w.slidingFriction, "the tyre's sliding friction");
    });
    c.validateAttached([](const Wheel& w, std::vector<FieldProblem>& out) {
        if (!w.object().getComponentInParent<RigidBody>())
            out.push_back({"", "a Wheel needs a RigidBody on its object or above it: the car it carries"});
    });
}

float Wheel::angularVelocity() const { return omega_ * math::kRad2Deg; }

// Finds the nearest enabled body, starting at the wheel's own object and going up through its
// parents. The result is kept and returned without a new search while that body stays enabled.
RigidBody* Wheel::chassis() {
    if (RigidBody* rb = chassis_.get(); rb && rb->enabled()) return rb;
    RigidBody* rb = nullptr;
    for (SceneObject* o = &object(); o && !rb; o = o->parent())
        if (auto* b = o->getComponent<RigidBody>(); b && b->enabled()) rb = b;
    chassis_ = Ref<RigidBody>(rb);
    return rb;
}

void Wheel::onEnable() { VehicleSystem::of(world()).add(*this); }

void Wheel::onDisable() {
    // VehicleSystem holds a plain pointer to this wheel, so it has to be taken off the list here;
    // with no such system there is nothing to undo.
    if (auto* vs = world().findSystem<VehicleSystem>()) vs->remove(*this);
}

tyre::Params Wheel::tyreParams() const {
    tyre::Params p;
    p.radius = radius;
    p.peakFriction = peakFriction;
    p.slidingFriction = slidingFriction;
    p.peakSlip = peakSlip;
    p.grip = std::max(grip, 0.0f);
    return p;
}

void Wheel::physicsStep(float dt, float chassisMassShare) {
    RigidBody* body = chassis();
    // Without a usable chassis the step ends before the spin is solved, so the spin and the model
    // stay as they were.
    if (!body || !body->inPhysics() || !(radius > 0)) {
        onGround = false;
        load = 0;
        return;
    }
    SceneObject& car = body->object();
    const Quat carRot = car.rotation();
    const Vec3 up = carRot * math::up();
    const Vec3 mount = object().position();
    steerAngle = math::clamp(steering, -1.0f, 1.0f) * maxSteeringAngle;
    // The heading comes from the car's rotation plus the steering angle; the wheel object's own
    // rotation plays no part.
    const Vec3 heading = carRot * (math::angleAxis(steerAngle, math::up()) * math::forward());
    const float torqueOfBrakes = math::clamp01(brake) * brakeTorque + math::clamp01(handbrake) * handbrakeTorque;
    const float travel = std::max(suspensionTravel, 0.0f);

    PhysicsWorld& physics = PhysicsWorld::of(world());
    RaycastHit hit;
    // The ray follows the car's down axis, not the world's, and reaches the bottom of the tyre
    // with the suspension fully out. A miss means the wheel is in the air.
    onGround = physics.rayCastPast(*body, mount, -up, hit, travel + radius, physics.collisionMask(object().layer()));

    tyre::SpinInput in;
    in.omega = omega_;
    // Has to be read before this step overwrites slipVelo: the solver takes its friction level
    // from the last step's slip.
    in.previousSlip = slipVelo;
    in.inertia = inertia + coupledInertia_;
    in.driveTorque = driveTorque;
    in.brakeTorque = torqueOfBrakes;
    in.dt = dt;
    // The force per m/s that would stop this share of the mass in one step: 300 kg at 0.02 s gives
    // 15000. With no share the cap is too high to matter.
    in.maxStiffness = chassisMassShare > 0 ? chassisMassShare / dt : 1e30f;

    float extension = travel;
    if (!onGround) {
        compression = 0;
        load = 0;
        // Load and ground speed keep their zero defaults, so the tyre gives no force and only
        // drive and brake torque change the spin.
        tyre::SpinResult r = tyre::solveSpin(tyreParams(), in);
        omega_ = r.omega;
        slipVelo = 0;
        slipRatio = 0;
        if (SkidMarks* marks = skidMarks.get()) marks->end(object().id());
    } else {
        extension = math::clamp(hit.distance - radius, 0.0f, travel);
        // With 0.2 m of travel and a 0.34 m radius, a hit at 0.44 m gives 0.1 m squeezed and
        // compression 0.5. A hit at 0.30 m gives 0.24 m: compression stops at 1, but the spring
        // force keeps growing.
        const float squeezed = travel - (hit.distance - radius);  // may pass the travel on a hard landing
        compression = travel > 0 ? math::clamp01(squeezed / travel) : 1.0f;
        const Vec3 n = hit.normal;
        const Vec3 p = hit.point;
        RigidBody* ground = hit.rigidBody.get();
        if (ground && (ground->isKinematic() || !ground->inPhysics())) ground = nullptr;
        Vec3 v = body->pointVelocity(p);
        if (ground) v -= ground->pointVelocity(p);

        // A falling body has a negative speed along up, so damping adds to the spring force; a
        // rising one reduces it. The clamp below keeps the suspension from pulling the car down.
        float push = suspensionRate * squeezed - suspensionDamping * math::dot(v, up);
        push = std::max(push, 0.0f);
        load = push;

        // Taking out the part along the normal lays the heading flat on the ground, so on a slope
        // the tyre force acts along the surface.
        Vec3 fwd = math::normalized(heading - n * math::dot(heading, n));
        Vec3 side = math::normalized(math::cross(n, fwd));
        in.vx = math::dot(v, fwd);
        in.vy = math::dot(v, side);
        in.load = load;
        tyre::SpinResult r = tyre::solveSpin(tyreParams(), in);
        omega_ = r.omega;
        slipVelo = r.slip;
        float rim = omega_ * radius;
        // The floor keeps the ratio finite and small near standstill: with peakSlip 0.5 it is 5
        // m/s, so 0.5 m/s of slip on a stopped car reads 0.1. A wheel locked at 20 m/s reads 20 /
        // 20 = 1.
        float floor = 10.0f * std::max(peakSlip, 1e-3f);
        slipRatio = std::abs(rim - in.vx) / std::max({std::abs(in.vx), std::abs(rim), floor});

        Vec3 force = up * push + fwd * r.fx + side * r.fy;
        body->addForceAtPosition(force, p);
        // A movable body under the wheel takes the opposite force at the same point, so the pair
        // adds no net momentum.
        if (ground) ground->addForceAtPosition(-force, p);
        if (SkidMarks* marks = skidMarks.get()) marks->lay(object().id(), p, n, slipVelo);
    }
    placeModel(extension, dt);
}

void Wheel::placeModel(float extension, float dt) {
    // fmod keeps the sign, so a wheel rolling backward can give -10, which the next line turns
    // into 350. The angle advances even when there is no model to show it.
    spinAngle_ = std::fmod(spinAngle_ + omega_ * math::kRad2Deg * dt, 360.0f);
    if (spinAngle_ < 0) spinAngle_ += 360.0f;
    SceneObject* model = object().child(0);
    if (!model) return;
    model->setLocalPosition(Vec3(0.0f, -extension, 0.0f));
    // Spin and steering go on the child model alone, so the wheel's object, where the ray starts,
    // is not moved by them.
    model->setLocalRotation(math::euler(spinAngle_, steerAngle, 0.0f));
}

}  // namespace rm
