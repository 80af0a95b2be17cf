#pragma once
// The driver's side of a car: keys become smoothed steering, throttle, brake and handbrake values
// that go to the car physics package (the drivetrain on this object and every wheel) once a frame,
// and the speed is shown while the player drives. The package reads them in its physics steps.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class Drivetrain;
class Wheel;
class GUISkin;
class RigidBody;
}  // namespace rm

class CarController : public rm::Component {
    RM_COMPONENT_CLASS(CarController)
public:
    std::vector<rm::Ref<rm::Wheel>> wheels;
    rm::ObjectRef centerOfMass;
    float inertiaFactor = 1.5f;
    float brake = 0;
    float throttle = 0;
    float throttleInput = 0;
    float steering = 0;
    float lastShiftTime = -1;
    float handbrake = 0;
    rm::Ref<rm::Drivetrain> drivetrain;
    float shiftSpeed = 0.8f;
    float throttleTime = 1.0f;
    float throttleTimeTraction = 10.0f;
    float throttleReleaseTime = 0.5f;
    float throttleReleaseTimeTraction = 0.1f;
    bool tractionControl = true;
    float steerTime = 1.2f;
    float veloSteerTime = 0.1f;
    float steerReleaseTime = 0.6f;
    float veloSteerReleaseTime = 0.0f;
    float steerCorrectionFactor = 4.0f;
    bool controlsEnabled = false;
    rm::ObjectRef PlayerInCar;
    const rm::GUISkin* mySkin = nullptr;

    // The wheels' mean slip speed, m/s (0 without wheels).
    float slipVelo() const;

    void start() override;
    void update() override;
    void onGUI() override;

private:
    // What the car lacks to be driven, or nullptr when it is complete.
    const char* missingPart() const;
    float driftCorrection(float speed) const;
    void steer(float target, float speed, float correction, float dt);

    bool reported_ = false;
};
