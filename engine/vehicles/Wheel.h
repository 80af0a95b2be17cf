#pragma once
// A wheel of the car physics package ("Wheel"), on its own object below the car's rigid body. The
// object's position is the suspension's top mount: the wheel's centre when the suspension is fully
// compressed; the object's up axis is taken to be the car's.
//
// Each physics step (run by VehicleSystem before the world steps), in the wheel:
//   1. a ray from the mount along the car's down axis, `suspensionTravel` + `radius` long, finds the
//      ground: solid colliders on the layers the wheel's own layer meets, never the car's own body
//      and never triggers;
//   2. on the ground the suspension pushes along the car's up axis with
//      suspensionRate * compression (m) - suspensionDamping * the chassis' rise speed there (m/s),
//      never pulling; that push is the tyre's load;
//   3. the tyre force and the wheel's new spin come from TyreModel.h (slip speed, friction circle,
//      implicit spin with the brake as dry friction); drive torque comes from the drivetrain, brake
//      torque is brake * brakeTorque + handbrake * handbrakeTorque;
//   4. suspension and tyre forces go to the chassis at the contact point (and their opposite to a
//      dynamic body the wheel stands on);
//   5. the wheel's first child (its model) is placed at the suspension's extension and turned by
//      the steering angle and the spin; a skid mark is laid while the tyre slides (see SkidMarks).
//
// Why our own casts and not Bullet's raycast vehicle: its tyre is a friction constraint with no
// slip curve and no wheel spin (so no rpm, slip ratio or wheelspin to read), its brake only caps
// the rolling impulse while no engine force is applied, its ray caster ignores our layers and stops
// on trigger volumes, and it needs an own coordinate setup for y up. A ray per wheel on our physics
// world costs the same (under a microsecond) and keeps the car in the world's deterministic order.
//
// Units: metres, seconds, newtons, N m, kg m^2, degrees for the steering angle, degrees per second
// for the spin that a dump shows.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/vehicles/TyreModel.h"

namespace rm {

class RigidBody;
class SkidMarks;

class Wheel : public Component {
    RM_COMPONENT_CLASS(Wheel)
public:
    // Written by the car's controller every frame.
    float brake = 0;      // 0..1
    float handbrake = 0;  // 0..1
    float steering = 0;   // -1 (full left) .. 1 (full right)
    float grip = 1;       // tyre grip factor (TractionHelper lowers it in a slide)

    // The wheel as built.
    float radius = 0.34f;
    float suspensionTravel = 0.2f;      // m
    float suspensionRate = 35000.0f;    // N/m
    float suspensionDamping = 4000.0f;  // N per m/s
    float inertia = 1.2f;               // kg m^2 of the wheel alone
    float maxSteeringAngle = 0;         // degrees at full lock
    float brakeTorque = 1600.0f;        // N m at brake 1
    float handbrakeTorque = 0;          // N m at handbrake 1
    float peakFriction = 1.1f;
    float slidingFriction = 0.85f;
    float peakSlip = 0.5f;              // m/s of slip at the tyre's peak
    Ref<SkidMarks> skidMarks;           // where its marks go; none lays no marks

    // Read-outs (after each physics step).
    float slipVelo = 0;      // m/s: how fast the contact patch slides over the ground
    float slipRatio = 0;     // |longitudinal slip| / max(|ground speed|, |rim speed|, 10 * peakSlip)
    bool onGround = false;
    float load = 0;          // N
    float compression = 0;   // 0 (fully out) .. 1 (fully in)
    float driveTorque = 0;   // N m from the drivetrain in the last step
    float steerAngle = 0;    // degrees

    float angularVelocity() const;  // degrees per second, positive rolling forward
    float spinRadians() const { return omega_; }
    void setSpin(float radiansPerSecond) { omega_ = radiansPerSecond; }

    // ---- for engine/vehicles ----
    RigidBody* chassis();
    // The drivetrain's share for the coming step: torque and the engine inertia it carries.
    void couple(float torque, float extraInertia) {
        driveTorque = torque;
        coupledInertia_ = extraInertia;
    }
    void physicsStep(float dt, float chassisMassShare);

    void onEnable() override;
    void onDisable() override;

private:
    void placeModel(float extension, float dt);
    tyre::Params tyreParams() const;

    float omega_ = 0;  // rad/s
    float spinAngle_ = 0;  // degrees, kept in 0..360
    float coupledInertia_ = 0;
    Ref<RigidBody> chassis_;
};

}  // namespace rm
