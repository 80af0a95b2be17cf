#pragma once
// The tyre and wheel-spin model of the car physics package, as plain functions so that it can be
// tested without a world.
//
// Units: metres, seconds, newtons, N m, radians per second, kg m^2.
//
// Slip. In the wheel's own ground frame (x along the wheel's heading, y to its right) the contact
// patch slides over the ground at
//     slip = (vx - omega * radius, vy)            [m/s]
// where (vx, vy) is the ground-relative velocity of the chassis at the contact and omega the wheel's
// spin. Its length is the wheel's `slipVelo`: 0 for a wheel rolling straight, the car's speed for a
// locked wheel, the rim speed for a wheel spinning on the spot.
//
// Force. The tyre pushes against the slip, with a magnitude that depends only on the slip speed s:
//     F(s) = k * s                        for s <= peakSlip      (k = grip * load * peakFriction / peakSlip)
//     F(s) = grip * load * mu(s)          beyond, mu falling linearly from peakFriction at peakSlip
//                                         to slidingFriction at 3 * peakSlip and flat after that.
// One curve for both directions is a friction circle: a wheel that spins or locks has little
// sideways grip left, which is what makes a handbrake turn or a power slide. The linear part is a
// damper on the slip; at a 0.02 s step a stiff tyre on a light car would overshoot, so k is capped
// at the chassis mass the wheel carries divided by the step (the force that stops that mass's slip
// in one step) — the cap only bites below walking-pace slip and never changes the peak force.
//
// Spin. The wheel's spin is integrated implicitly together with its own tyre force (a free wheel is
// tied to the road far more stiffly than a 0.02 s step could follow explicitly), with the brake as
// dry friction: a brake strong enough to hold the wheel holds it at exactly zero (a locked wheel),
// otherwise it takes its full torque off the spin. The saturation part of the curve uses the slip of
// the previous step, so the equation is monotone in the new spin and the solution unique.
namespace rm::tyre {

struct Params {
    float radius = 0.34f;
    float peakFriction = 1.1f;
    float slidingFriction = 0.85f;
    float peakSlip = 0.5f;  // m/s
    float grip = 1.0f;
};

// The friction coefficient past the linear part, at slip speed s.
float frictionAt(const Params& p, float s);
// |F| at slip speed s, for a load (N) and the damping cap (N per m/s; infinity for none).
float forceAt(const Params& p, float load, float s, float maxStiffness);

struct SpinInput {
    float vx = 0, vy = 0;       // chassis velocity at the contact, wheel frame, m/s
    float omega = 0;            // spin at the start of the step, rad/s
    float load = 0;             // N pressing the tyre on the ground (0: in the air)
    float previousSlip = 0;     // slip speed of the last step, m/s
    float inertia = 1.0f;       // kg m^2, the engine's share included when it is coupled
    float driveTorque = 0;      // N m, positive drives forward
    float brakeTorque = 0;      // N m, >= 0, dry friction on the spin
    float maxStiffness = 1e30f; // N per m/s
    float dt = 0.02f;
};

struct SpinResult {
    float omega = 0;  // spin at the end of the step
    float fx = 0;     // tyre force on the chassis along the wheel's heading, N
    float fy = 0;     // and to its right, N
    float slip = 0;   // slip speed, m/s
};

SpinResult solveSpin(const Params& p, const SpinInput& in);

}  // namespace rm::tyre
