#pragma once
// The drivetrain of the car physics package ("Drivetrain"), on the car's object next to its rigid
// body: engine, clutch, gearbox and an open differential feeding `poweredWheels`.
//
// Gears: `gearRatios[gear]`, times `finalDriveRatio`, is the wheels' turn per engine turn. Gear 0 is
// reverse (a negative ratio), gear 1 neutral (0), gears 2.. the forward gears; a car starts in 2.
//
// Engine speed: with a gear in, the wheels' speed through the gearbox, `wheelRPM`. Below the
// clutch's bite the clutch slips and the engine turns at minRPM + throttle * (launchRPM - minRPM)
// (at idle, minRPM, with the throttle shut), so a car can pull away and can stop without stalling.
// In neutral the engine runs free at minRPM + throttle * (maxRPM - minRPM).
//
// Torque: throttle * torqueCurve(rpm) (N m, linear between the curve's (rpm, N m) points, the end
// values held beyond them) while the engine is below maxRPM, where the fuel is cut; with the
// clutch in, the engine also brakes by (1 - throttle) * engineBraking * rpm / maxRPM. The
// gearbox multiplies it by the ratio, the differential splits it equally among the powered wheels,
// and while the clutch is in each powered wheel also carries its share of engineInertia * ratio^2.
//
// The automatic gearbox (`automatic`): above shiftUpRPM it shifts up (not past the last gear),
// below shiftDownRPM it shifts down (not below first), at most once per shiftTime seconds; in
// neutral with the throttle open it puts in first; and with the engine at idle a negative
// `throttleInput` (the driver braking to a stop, or braking in reverse) switches between reverse
// (0) and first (2), so holding the brake pedal of a stopped car backs it up; the request has to
// come back to 0 or above before it switches again.
//
// `slipRatio` is the mean slip ratio of the powered wheels (see Wheel), 0 rolling, 0.1 at the
// tyre's peak at walking pace, near 1 for a wheel spinning on the spot.
//
// Every gear change, automatic or asked for, is a "gear" event in the trace (object, from, gear, rpm).
//
// Per physics step (run by VehicleSystem): prepare() before the wheels move, finish() after.
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <vector>

namespace rm {

class Wheel;

class Drivetrain : public Component {
    RM_COMPONENT_CLASS(Drivetrain)
public:
    // Written by the car's controller every frame.
    float throttle = 0;       // 0..1
    float throttleInput = 0;  // -1..1, negative while braking
    // The drivetrain as built.
    std::vector<Ref<Wheel>> poweredWheels;
    std::vector<float> gearRatios{-3.0f, 0.0f, 3.0f, 2.0f, 1.45f, 1.12f, 0.9f};
    float finalDriveRatio = 3.4f;
    std::vector<Vec2> torqueCurve{{1000, 160}, {2500, 200}, {4000, 215}, {5500, 200}, {6800, 165}};
    float minRPM = 900;
    float maxRPM = 6800;
    float launchRPM = 2500;
    float engineInertia = 0.25f;  // kg m^2
    float engineBraking = 60;     // N m at maxRPM with the throttle shut
    bool automatic = true;
    float shiftUpRPM = 6000;
    float shiftDownRPM = 2600;
    float shiftTime = 0.4f;  // s between automatic shifts
    int gear = 2;
    // Read-outs.
    float rpm = 900;
    float slipRatio = 0;
    float engineTorque = 0;  // N m at the crankshaft in the last step
    bool clutchSlipping = false;

    void ShiftUp();    // to the next gear unless in the last
    void ShiftDown();  // to the one below unless in reverse
    int gearCount() const { return static_cast<int>(gearRatios.size()); }
    float ratio() const;  // of the current gear, final drive included; 0 out of range

    // ---- for engine/vehicles ----
    void prepare(float dt);
    void finish(float dt);
    float torqueAt(float engineRPM) const;

    void onEnable() override;
    void onDisable() override;

private:
    float poweredOmega() const;  // mean spin of the powered wheels, rad/s
    void updateRPM(float wheelRPM, float g);
    void automaticShift();
    void changeGear(int to);  // every change goes here: the trace shows it as a "gear" event
    int liveWheels() const;

    double sinceShift_ = 1e9;
    bool reverseArmed_ = true;
};

}  // namespace rm
