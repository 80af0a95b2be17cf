/*
 * Drives a car from the keyboard. Each frame update smooths the keys into steering, throttle,
 * brake and handbrake values, then hands them to the drivetrain and the wheels. Steering goes
 * through driftCorrection, which finds the lock that points along the direction of travel, and
 * steer, which limits how fast the value may change. The drivetrain's slip ratio picks the pedal
 * rates. update relies on the Drivetrain that start looks up, and missingPart stops it each frame
 * while the car is incomplete.
 */
#include "game/vehicles/CarController.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gui/GUISkin.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Drivetrain.h"
#include "engine/vehicles/Wheel.h"
#include "game/vehicles/SoundController.h"

#include <cmath>
#include <string>

using namespace rm;

RM_DESCRIBE(CarController, "CarController") {
    c.about("Turns the driving keys into smoothed steering, throttle and brakes for its car's drivetrain and wheels; shows the speed.");
    c.field("wheels", &CarController::wheels).means("every wheel of the car; the first one's full lock sets the drift correction");
    c.field("centerOfMass", &CarController::centerOfMass)
        .means("an object whose local position becomes the body's centre of mass; unset keeps the body's own");
    c.field("inertiaFactor", &CarController::inertiaFactor).means("the rigid body's inertia is multiplied by this at start");
    c.field("brake", &CarController::brake).means("brake now, 0 to 1");
    c.field("throttle", &CarController::throttle).means("throttle now, 0 to 1");
    c.field("throttleInput", &CarController::throttleInput).means("signed throttle request now, -1 to 1; negative while braking");
    c.field("steering", &CarController::steering).means("steering now, -1 full left to 1 full right");
    c.field("lastShiftTime", &CarController::lastShiftTime).means("game time of the last gear change by key, seconds; -1 none yet");
    c.field("handbrake", &CarController::handbrake).means("handbrake now, 0 to 1");
    c.field("drivetrain", &CarController::drivetrain).means("the Drivetrain of the same object, found at start (a value set here is replaced)");
    c.field("shiftSpeed", &CarController::shiftSpeed).means("seconds over which the throttle comes back after a gear change");
    c.field("throttleTime", &CarController::throttleTime).means("seconds for throttle or brake to rise from 0 to 1 with grip");
    c.field("throttleTimeTraction", &CarController::throttleTimeTraction)
        .means("seconds for throttle or brake to rise from 0 to 1 while the driven wheels slip");
    c.field("throttleReleaseTime", &CarController::throttleReleaseTime).means("seconds for throttle or brake to fall from 1 to 0 with grip");
    c.field("throttleReleaseTimeTraction", &CarController::throttleReleaseTimeTraction)
        .means("seconds for throttle or brake to fall from 1 to 0 while the driven wheels slip");
    c.field("tractionControl", &CarController::tractionControl)
        .means("while the driven wheels slip, accelerating lowers the throttle instead of raising it slowly");
    c.field("steerTime", &CarController::steerTime).means("base seconds to steer by 1 away from the centre");
    c.field("veloSteerTime", &CarController::veloSteerTime).means("extra seconds to steer away from the centre per m/s of speed");
    c.field("steerReleaseTime", &CarController::steerReleaseTime).means("base seconds to steer by 1 back towards the centre");
    c.field("veloSteerReleaseTime", &CarController::veloSteerReleaseTime).means("extra seconds to steer back per m/s of speed");
    c.field("steerCorrectionFactor", &CarController::steerCorrectionFactor)
        .means("how much faster the steering moves back towards the direction of travel from beyond it");
    c.field("controlsEnabled", &CarController::controlsEnabled)
        .means("the player drives this car: the keys act, the speed shows, the engine is heard");
    c.field("PlayerInCar", &CarController::PlayerInCar).means("an object shown only while controlsEnabled (the driver)");
    c.field("mySkin", &CarController::mySkin).means("GUI skin of the speed display; its first custom style draws the number");
    c.property<float>(
        "slipVelo", [](const CarController& x) { return x.slipVelo(); }, [](CarController&, float) {}, false)
        .means("the wheels' mean slip speed, m/s");
}

namespace {

// The change a ramp of `seconds` from 0 to 1 makes in `dt`. A ramp of no length is instant: 2 spans
// every range these values have (-1..1 at most), so one frame reaches the end.
float ramp(float dt, float seconds) { return seconds > 0 ? dt / seconds : 2.0f; }

}  // namespace

// Empty references add nothing to the sum but still count in the divisor: three wheels slipping at
// 4 m/s and one unset entry give 3 m/s.
float CarController::slipVelo() const {
    if (wheels.empty()) return 0;
    float sum = 0;
    for (const auto& w : wheels)
        if (const Wheel* x = w.get()) sum += x->slipVelo;
    return sum / static_cast<float>(wheels.size());
}

void CarController::start() {
    RigidBody* body = getComponent<RigidBody>();
    if (body) {
        if (SceneObject* com = centerOfMass.get()) body->setCentreOfMass(com->localPosition());
        // Multiplies the scale the body already has, so running this twice would compound it: 1.5
        // becomes 2.25.
        body->setInertiaTensorScale(body->inertiaTensorScale() * inertiaFactor);
    }
    drivetrain = Ref<Drivetrain>(getComponent<Drivetrain>());
}

// Only the first missing part is named. A nullptr result is what lets update and driftCorrection
// use the drivetrain and the body without tests of their own.
const char* CarController::missingPart() const {
    if (!drivetrain.get()) return "no Drivetrain on its object";
    if (!getComponent<RigidBody>()) return "no RigidBody on its object";
    if (wheels.empty()) return "no wheels";
    return nullptr;
}

// Gives the steering value, as a fraction of full lock, that turns the wheels towards the
// direction of travel. For level vectors the y of the cross product is the sine of the angle
// between travel and nose. A car sliding 15 degrees off its nose with a 30 degree lock gets a
// magnitude of 0.5. The result may exceed 1, since steer only compares against it.
float CarController::driftCorrection(float speed) const {
    if (speed < 1) return 0;
    const Wheel* first = wheels.empty() ? nullptr : wheels.front().get();
    float maxAngle = first ? first->maxSteeringAngle : 0.0f;
    if (maxAngle == 0) return 0;  // a first wheel that does not steer has nothing to correct with
    Vec3 u = getComponent<RigidBody>()->velocity() / speed;
    Vec3 f = object().forward();
    // Rounding can push the product of two unit vectors just past 1, where asin would return NaN.
    return -std::asin(math::clamp(math::cross(u, f).y, -1.0f, 1.0f)) / (maxAngle * math::kPi / 180.0f);
}

// Moves steering towards t by at most one frame's share; v is the speed and c the value from
// driftCorrection. Turning outwards with the defaults at 10 m/s takes 1.2 + 10 * 0.1 = 2.2 seconds
// for a change of 1. Reversing from 0.5 to -1 uses the release times until steering has come down
// to 0 or below.
void CarController::steer(float t, float v, float c, float dt) {
    float& s = steering;
    if (t == s) return;
    const bool away = t < s ? s <= 0 : s >= 0;  // moving away from the centre, or across it
    float T = away ? steerTime : steerReleaseTime;
    float Tv = away ? veloSteerTime : veloSteerReleaseTime;
    float denominator = T + v * Tv;
    if (!(denominator > 0)) {
        s = t;  // no time to take: straight to the target
        return;
    }
    float r = 1.0f / denominator;
    if (t < s) {
        // Beyond c the move is sped up in proportion to the excess: at s 0.5, c 0 and factor 4 the
        // rate is tripled. std::max stops it at the target instead of overshooting.
        if (s > c) r *= (s - c) * steerCorrectionFactor + 1;
        s = std::max(s - r * dt, t);
    } else {
        if (s < c) r *= (c - s) * steerCorrectionFactor + 1;
        s = std::min(s + r * dt, t);
    }
}

void CarController::update() {
    // The check repeats each frame, so reported_ keeps the log to one error per component.
    if (const char* missing = missingPart()) {
        if (!reported_) log().error("CarController on '" + object().path() + "': " + missing + ", so it cannot drive");
        reported_ = true;
        return;
    }
    const float dt = time().deltaTime;
    const Input& in = input();
    Drivetrain& dtr = *drivetrain.get();
    const float v = math::length(getComponent<RigidBody>()->velocity());

    SoundController::playerIn = controlsEnabled;
    if (SceneObject* driver = PlayerInCar.get()) driver->setActive(controlsEnabled);

    const float c = driftCorrection(v);
    float target = 0;
    if (in.getKey(KeyCode::A) && controlsEnabled) target = -1;
    if (in.getKey(KeyCode::D) && controlsEnabled) target = 1;
    steer(target, v, c, dt);

    KeyCode accelerateKey = KeyCode::W, brakeKey = KeyCode::S;
    // In gear 0 of an automatic the two pedals trade keys: S raises the throttle and W brakes.
    if (dtr.automatic && dtr.gear == 0 && controlsEnabled) std::swap(accelerateKey, brakeKey);

    const float slip = dtr.slipRatio;
    if (in.getKey(KeyCode::LeftShift) && controlsEnabled) {
        throttle += ramp(dt, throttleTime);
        throttleInput += ramp(dt, throttleTime);
    } else if (in.getKey(accelerateKey) && controlsEnabled) {
        // Slip decides the rate. With the default times and dt 0.02, slip under 0.1 adds 0.02;
        // from there on traction control takes 0.04 away, and without it the throttle gains only
        // 0.002.
        if (slip < 0.1f) throttle += ramp(dt, throttleTime);
        else if (tractionControl) throttle -= ramp(dt, throttleReleaseTime);
        else throttle += ramp(dt, throttleTimeTraction);
        if (throttleInput < 0) throttleInput = 0;
        brake = 0;
        throttleInput += ramp(dt, throttleTime);
    } else {
        throttle -= ramp(dt, slip < 0.2f ? throttleReleaseTime : throttleReleaseTimeTraction);
    }
    throttle = math::clamp01(throttle);

    if (in.getKey(brakeKey) && controlsEnabled) {
        brake += ramp(dt, slip < 0.2f ? throttleTime : throttleTimeTraction);
        // Placed after the throttle branch, so the brake cuts the throttle even with the
        // accelerator held.
        throttle = 0;
        throttleInput -= ramp(dt, throttleTime);
    } else {
        brake -= ramp(dt, slip < 0.2f ? throttleReleaseTime : throttleReleaseTimeTraction);
    }
    brake = math::clamp01(brake);
    throttleInput = math::clamp(throttleInput, -1.0f, 1.0f);

    handbrake = math::clamp01(handbrake + (in.getKey(KeyCode::Space) ? dt : -dt));

    const float now = static_cast<float>(time().time);
    // After a gear change the drivetrain's throttle fades back in while the pedal value stays
    // untouched: 0.4 s after a change with shiftSpeed 0.8, half gets through. The initial
    // lastShiftTime of -1 gives 1 / 0.8 at time 0, clamped to 1, so the first pull-away is not
    // held back.
    const float g = shiftSpeed > 0 ? math::clamp01((now - lastShiftTime) / shiftSpeed) : 1.0f;
    dtr.throttle = throttle * g;
    dtr.throttleInput = throttleInput;

    if (in.getKeyDown(KeyCode::X) && controlsEnabled) {
        lastShiftTime = now;
        dtr.ShiftUp();
    }
    if (in.getKeyDown(KeyCode::Z) && controlsEnabled) {
        lastShiftTime = now;
        dtr.ShiftDown();
    }

    for (const auto& w : wheels)
        if (Wheel* x = w.get()) {
            x->brake = brake;
            x->handbrake = handbrake;
            x->steering = steering;
        }
}

void CarController::onGUI() {
    auto& gui = world().system<Gui>();
    gui.setSkin(mySkin);
    if (!controlsEnabled) return;
    RigidBody* body = getComponent<RigidBody>();
    // missingPart is not consulted here, so the body may be absent; 10 m/s shows as 36.
    float kmh = body ? math::length(body->velocity()) * 3.6f : 0.0f;
    const float y = static_cast<float>(gui.screenHeight()) - 50;
    gui.label({100, y, 100, 400}, std::to_string(std::lround(kmh)), gui.customStyle(0));
    gui.label({40, y, 100, 400}, "KM/H : ");
}
