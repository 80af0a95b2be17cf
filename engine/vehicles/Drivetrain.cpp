/*
 * Turns throttle and gear into torque on the powered wheels, and the wheels' spin back into engine
 * speed. prepare works out the engine speed from the present spin and hands each live wheel its
 * torque and its share of the engine's inertia. finish reads spin and slip back, refreshes rpm and
 * slipRatio, and lets an automatic box shift on those fresh values. Both rely on updateRPM, which
 * also decides whether the clutch slips, and sinceShift_ carries the time since the last shift
 * from step to step.
 */
#include "engine/vehicles/Drivetrain.h"

#include "engine/core/World.h"
#include "engine/vehicles/VehicleSystem.h"
#include "engine/vehicles/Wheel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

namespace {
// One turn is 2 pi radians and a minute 60 seconds, so 100 rad/s is about 955 rpm.
constexpr float kRadPerSecToRPM = 60.0f / (2.0f * math::kPi);
}

RM_DESCRIBE(Drivetrain, "Drivetrain") {
    c.about("A car's engine, clutch, gearbox and differential driving its powered wheels; shifts by itself when automatic.");
    c.field("throttle", &Drivetrain::throttle).means("throttle now, 0 to 1; the car's controller writes it");
    c.field("throttleInput", &Drivetrain::throttleInput)
        .means("signed request, -1 to 1; negative at idle makes an automatic box switch between reverse and first");
    c.field("poweredWheels", &Drivetrain::poweredWheels).means("the wheels the engine drives, sharing its torque equally");
    c.field("gearRatios", &Drivetrain::gearRatios)
        .means("engine turns per wheel turn for each gear: 0 reverse (negative), 1 neutral (0), then forward");
    c.field("finalDriveRatio", &Drivetrain::finalDriveRatio).means("the differential's ratio, multiplying each gear's");
    c.field("torqueCurve", &Drivetrain::torqueCurve).means("engine torque by engine speed: (rpm, N m) points, rpm rising");
    c.field("minRPM", &Drivetrain::minRPM).means("idle engine speed, rpm");
    c.field("maxRPM", &Drivetrain::maxRPM).means("top engine speed, rpm; the fuel is cut above it");
    c.field("launchRPM", &Drivetrain::launchRPM).means("engine speed at full throttle while the clutch slips pulling away, rpm");
    c.field("engineInertia", &Drivetrain::engineInertia).means("the engine's inertia, kg m^2");
    c.field("engineBraking", &Drivetrain::engineBraking).means("engine braking at maxRPM with the throttle shut, N m");
    c.field("automatic", &Drivetrain::automatic).means("shifts gears by itself");
    c.field("shiftUpRPM", &Drivetrain::shiftUpRPM).means("an automatic box shifts up above this engine speed, rpm");
    c.field("shiftDownRPM", &Drivetrain::shiftDownRPM).means("an automatic box shifts down below this engine speed, rpm");
    c.field("shiftTime", &Drivetrain::shiftTime).means("least seconds between two automatic shifts");
    c.field("gear", &Drivetrain::gear).means("gear now: 0 reverse, 1 neutral, 2 first; a car starts in 2");
    c.state("rpm", &Drivetrain::rpm).means("engine speed now, rpm");
    c.state("slipRatio", &Drivetrain::slipRatio).means("mean slip of the powered wheels: 0 rolling, near 1 spinning on the spot");
    c.state("engineTorque", &Drivetrain::engineTorque).means("torque at the crankshaft in the last step, N m");
    c.state("clutchSlipping", &Drivetrain::clutchSlipping).means("the clutch slips: pulling away, or at idle");
    c.method<&Drivetrain::ShiftUp>("ShiftUp");
    c.method<&Drivetrain::ShiftDown>("ShiftDown");
    c.validate([](const Drivetrain& d, std::vector<FieldProblem>& out) {
        // The size is tested first because the next test reads gears 0 and 1. The negated
        // comparisons in these checks also catch NaN, which fails every ordinary comparison.
        if (d.gearRatios.size() < 3)
            out.push_back({"gearRatios", "a gearbox needs reverse, neutral and at least one forward gear, not " +
                                             std::to_string(d.gearRatios.size()) + " gears"});
        else if (!(d.gearRatios[0] < 0) || d.gearRatios[1] != 0)
            out.push_back({"gearRatios", "gear 0 is reverse (a negative ratio) and gear 1 neutral (0)"});
        for (std::size_t i = 2; i < d.gearRatios.size(); ++i)
            if (!(d.gearRatios[i] > 0)) {
                out.push_back({"gearRatios", "forward gear " + std::to_string(i) + " needs a ratio above zero"});
                break;
            }
        if (d.gear < 0 || d.gear >= d.gearCount())
            out.push_back({"gear", "no gear " + std::to_string(d.gear) + " in a box of " + std::to_string(d.gearCount())});
        if (d.torqueCurve.empty()) out.push_back({"torqueCurve", "the engine needs at least one (rpm, N m) point"});
        // Strictly rising speeds keep the interpolation in torqueAt from dividing by zero. One
        // report is enough, so the loop stops at the first bad pair.
        for (std::size_t i = 1; i < d.torqueCurve.size(); ++i)
            if (!(d.torqueCurve[i].x > d.torqueCurve[i - 1].x)) {
                out.push_back({"torqueCurve", "the curve's engine speeds must rise from point to point"});
                break;
            }
        if (!(d.minRPM >= 0) || !(d.maxRPM > d.minRPM))
            out.push_back({"maxRPM", "the engine's top speed must lie above its idle speed"});
        if (!(d.engineInertia >= 0)) out.push_back({"engineInertia", "the engine's inertia cannot be negative"});
    });
}

void Drivetrain::onEnable() { VehicleSystem::of(world()).add(*this); }

void Drivetrain::onDisable() {
    // The vehicle system may be absent by now, so it is looked up and may come back null.
    if (auto* vs = world().findSystem<VehicleSystem>()) vs->remove(*this);
}

void Drivetrain::ShiftUp() {
    if (gear < gearCount() - 1) changeGear(gear + 1);
    // A manual request in top gear changes nothing but still restarts the wait before the next
    // automatic shift.
    sinceShift_ = 0;
}

void Drivetrain::ShiftDown() {
    if (gear > 0) changeGear(gear - 1);
    sinceShift_ = 0;
}

void Drivetrain::changeGear(int to) {
    // Traced before the assignment, while gear still holds the old value. The range is not checked
    // here; the callers keep `to` within the box.
    if (world().tracing())
        world().trace("gear", {{"object", jsonString(object().path())}, {"from", std::to_string(gear)}, {"gear", std::to_string(to)},
                               {"rpm", jsonNumber(rpm)}});
    gear = to;
    sinceShift_ = 0;
}

float Drivetrain::ratio() const {
    // A gear outside the box acts like neutral. The sign is kept, so in reverse, wheels turning
    // backwards give a positive engine speed.
    if (gear < 0 || gear >= gearCount()) return 0;
    return gearRatios[static_cast<std::size_t>(gear)] * finalDriveRatio;
}

float Drivetrain::torqueAt(float engineRPM) const {
    if (torqueCurve.empty()) return 0;
    // Outside the curve the end values hold. Between points it is a straight line: with (1000,
    // 100) and (3000, 200), 2000 rpm gives 150 N m.
    if (engineRPM <= torqueCurve.front().x) return torqueCurve.front().y;
    for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
        const Vec2& a = torqueCurve[i - 1];
        const Vec2& b = torqueCurve[i];
        if (engineRPM <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (engineRPM - a.x) / (b.x - a.x) : b.y;
    }
    return torqueCurve.back().y;
}

int Drivetrain::liveWheels() const {
    int n = 0;
    for (const auto& w : poweredWheels)
        if (w.get()) ++n;
    return n;
}

float Drivetrain::poweredOmega() const {
    float sum = 0;
    int n = 0;
    for (const auto& w : poweredWheels)
        if (const Wheel* x = w.get()) {
            sum += x->spinRadians();
            ++n;
        }
    // A plain mean, as in a differential; without live wheels it is 0 rather than a division by
    // zero.
    return n ? sum / static_cast<float>(n) : 0.0f;
}

void Drivetrain::updateRPM(float wheelRPM, float g) {
    const float t = math::clamp01(throttle);
    // With nothing to drive, the engine follows the throttle directly between idle and top speed.
    if (g == 0 || liveWheels() == 0) {
        clutchSlipping = false;
        rpm = minRPM + t * (maxRPM - minRPM);
        return;
    }
    // The engine speed held while the clutch slips. With idle 800, launch 2500 and half throttle
    // it is 1650: wheels asking for 1200 rpm leave the clutch slipping at 1650, while at 2000 it
    // is locked and the engine follows them.
    const float bite = minRPM + t * (std::max(launchRPM, minRPM) - minRPM);
    clutchSlipping = wheelRPM < bite;
    rpm = clutchSlipping ? bite : wheelRPM;
}

void Drivetrain::prepare(float dt) {
    (void)dt;
    const float g = ratio();
    const float t = math::clamp01(throttle);
    updateRPM(poweredOmega() * g * kRadPerSecToRPM, g);
    const int n = liveWheels();
    float wheelTorque = 0, inertiaShare = 0;
    if (g != 0 && n > 0) {
        // At or above maxRPM the drive torque is cut, but engine braking below still applies.
        engineTorque = rpm < maxRPM ? t * torqueAt(rpm) : 0.0f;
        if (!clutchSlipping) {
            // Braking and inertia reach the wheels only through a locked clutch. Braking grows
            // with speed: 60 N m at a top speed of 6000 gives 30 at 3000 with the throttle shut.
            // Inertia seen through gearing grows with the square of the ratio: 0.2 at ratio 12
            // over two wheels is 14.4 each.
            engineTorque -= (1.0f - t) * engineBraking * rpm / maxRPM;
            inertiaShare = engineInertia * g * g / static_cast<float>(n);
        }
        wheelTorque = engineTorque * g / static_cast<float>(n);
    } else {
        engineTorque = 0;
    }
    // Also done in neutral, where both values are zero.
    for (const auto& w : poweredWheels)
        if (Wheel* x = w.get()) x->couple(wheelTorque, inertiaShare);
}

void Drivetrain::finish(float dt) {
    const float g = ratio();
    // The spin may have changed since prepare, so rpm is worked out again before the shifting
    // logic reads it.
    updateRPM(poweredOmega() * g * kRadPerSecToRPM, g);
    float slip = 0;
    int n = 0;
    for (const auto& w : poweredWheels)
        if (const Wheel* x = w.get()) {
            slip += x->slipRatio;
            ++n;
        }
    slipRatio = n ? slip / static_cast<float>(n) : 0.0f;
    sinceShift_ += dt;
    if (automatic) automaticShift();
}

void Drivetrain::automaticShift() {
    const int last = gearCount() - 1;
    // Braking at idle: the driver wants the other direction. One request, one switch: a request
    // left negative (the pedal let go of, the car rolling on at idle) must not flip the gearbox
    // back and forth; the next switch waits for the request to have been released.
    if (throttleInput >= 0) reverseArmed_ = true;
    // Only reverse and first can swap, so a car in a higher gear has to shift down before it can
    // reverse. The margin of 1 rpm spares the test an exact float comparison with idle.
    if (throttleInput < 0 && reverseArmed_ && rpm <= minRPM + 1.0f && (gear == 0 || gear == 2)) {
        changeGear(gear == 0 ? 2 : 0);
        reverseArmed_ = false;
        return;
    }
    if (gear == 1) {
        if (throttle > 0 && last >= 2) changeGear(2);
        return;
    }
    // Neutral has returned already, so this leaves out reverse. The wait gives rpm, which is only
    // recomputed in a later step, time to reflect the last shift before it is judged again.
    if (gear < 2 || sinceShift_ < shiftTime) return;
    // One gear at a time, and never down from first into neutral.
    if (rpm > shiftUpRPM && gear < last) changeGear(gear + 1);
    else if (rpm < shiftDownRPM && gear > 2) changeGear(gear - 1);
}

}  // namespace rm
