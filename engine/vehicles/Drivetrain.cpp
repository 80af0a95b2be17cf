#include "engine/vehicles/Drivetrain.h"

#include "engine/core/World.h"
#include "engine/vehicles/VehicleSystem.h"
#include "engine/vehicles/Wheel.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rm {

namespace {
constexpr float kRadPerSecToRPM = 60.0f / (2.0f * math::kPi);
}

RM_DESCRIBE(Drivetrain, "Drivetrain") {
    c.field("throttle", &Drivetrain::throttle);
    c.field("throttleInput", &Drivetrain::throttleInput);
    c.field("poweredWheels", &Drivetrain::poweredWheels);
    c.field("gearRatios", &Drivetrain::gearRatios);
    c.field("finalDriveRatio", &Drivetrain::finalDriveRatio);
    c.field("torqueCurve", &Drivetrain::torqueCurve);
    c.field("minRPM", &Drivetrain::minRPM);
    c.field("maxRPM", &Drivetrain::maxRPM);
    c.field("launchRPM", &Drivetrain::launchRPM);
    c.field("engineInertia", &Drivetrain::engineInertia);
    c.field("engineBraking", &Drivetrain::engineBraking);
    c.field("automatic", &Drivetrain::automatic);
    c.field("shiftUpRPM", &Drivetrain::shiftUpRPM);
    c.field("shiftDownRPM", &Drivetrain::shiftDownRPM);
    c.field("shiftTime", &Drivetrain::shiftTime);
    c.field("gear", &Drivetrain::gear);
    c.state("rpm", &Drivetrain::rpm);
    c.state("slipRatio", &Drivetrain::slipRatio);
    c.state("engineTorque", &Drivetrain::engineTorque);
    c.state("clutchSlipping", &Drivetrain::clutchSlipping);
    c.method<&Drivetrain::ShiftUp>("ShiftUp");
    c.method<&Drivetrain::ShiftDown>("ShiftDown");
    c.validate([](const Drivetrain& d, std::vector<FieldProblem>& out) {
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
    if (auto* vs = world().findSystem<VehicleSystem>()) vs->remove(*this);
}

void Drivetrain::ShiftUp() {
    if (gear < gearCount() - 1) changeGear(gear + 1);
    sinceShift_ = 0;
}

void Drivetrain::ShiftDown() {
    if (gear > 0) changeGear(gear - 1);
    sinceShift_ = 0;
}

void Drivetrain::changeGear(int to) {
    if (world().tracing())
        world().trace("gear", {{"object", jsonString(object().path())}, {"from", std::to_string(gear)}, {"gear", std::to_string(to)},
                               {"rpm", jsonNumber(rpm)}});
    gear = to;
    sinceShift_ = 0;
}

float Drivetrain::ratio() const {
    if (gear < 0 || gear >= gearCount()) return 0;
    return gearRatios[static_cast<std::size_t>(gear)] * finalDriveRatio;
}

float Drivetrain::torqueAt(float engineRPM) const {
    if (torqueCurve.empty()) return 0;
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
    return n ? sum / static_cast<float>(n) : 0.0f;
}

void Drivetrain::updateRPM(float wheelRPM, float g) {
    const float t = math::clamp01(throttle);
    if (g == 0 || liveWheels() == 0) {
        clutchSlipping = false;
        rpm = minRPM + t * (maxRPM - minRPM);
        return;
    }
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
        engineTorque = rpm < maxRPM ? t * torqueAt(rpm) : 0.0f;
        if (!clutchSlipping) {
            engineTorque -= (1.0f - t) * engineBraking * rpm / maxRPM;
            inertiaShare = engineInertia * g * g / static_cast<float>(n);
        }
        wheelTorque = engineTorque * g / static_cast<float>(n);
    } else {
        engineTorque = 0;
    }
    for (const auto& w : poweredWheels)
        if (Wheel* x = w.get()) x->couple(wheelTorque, inertiaShare);
}

void Drivetrain::finish(float dt) {
    const float g = ratio();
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
    if (throttleInput < 0 && reverseArmed_ && rpm <= minRPM + 1.0f && (gear == 0 || gear == 2)) {
        changeGear(gear == 0 ? 2 : 0);
        reverseArmed_ = false;
        return;
    }
    if (gear == 1) {
        if (throttle > 0 && last >= 2) changeGear(2);
        return;
    }
    if (gear < 2 || sinceShift_ < shiftTime) return;
    if (rpm > shiftUpRPM && gear < last) changeGear(gear + 1);
    else if (rpm < shiftDownRPM && gear > 2) changeGear(gear - 1);
}

}  // namespace rm
