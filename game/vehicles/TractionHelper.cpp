/*
 * Each frame turns the body's velocity into a signed drift angle against the object's heading,
 * then rewrites the front wheels' grip from it. The cut is taken from oldGrip, read once in start,
 * and not from the current grip, so cuts in successive frames do not add up.
 */
#include "game/vehicles/TractionHelper.h"

#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Wheel.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(TractionHelper, "TractionHelper") {
    c.about("Takes grip off the front wheels while the car slides and they are steered against the slide.");
    c.field("front", &TractionHelper::front).means("the steered front wheels");
    c.field("compensationFactor", &TractionHelper::compensationFactor).means("share of grip lost per radian per second of yaw rate");
    c.field("oldGrip", &TractionHelper::oldGrip).means("the front wheels' grip as set, read off the first at start (replacing a value set here)");
    c.field("angle", &TractionHelper::angle).means("the drift angle now, radians, signed by side (set every frame)");
    c.field("angularVelo", &TractionHelper::angularVelo).means("the yaw rate now, radians per second (set every frame)");
}

void TractionHelper::start() {
    if (!front.empty())
        if (const Wheel* w = front.front().get()) oldGrip = w->grip;
}

void TractionHelper::update() {
    const RigidBody* body = getComponent<RigidBody>();
    if (!body) return;
    const Vec3 f = object().forward();
    const Vec3 n = object().up();
    Vec3 w = body->velocity();
    Vec3 u = math::normalized(w - n * math::dot(w, n));
    // The sine of the angle between heading and travel. The clamp keeps a rounding error just past
    // 1 from making asin return NaN.
    angle = -std::asin(math::clamp(math::dot(math::cross(f, u), n), -1.0f, 1.0f));
    angularVelo = body->angularVelocity().y * math::kDeg2Rad;  // the body reports degrees per second
    for (const auto& ref : front)
        if (Wheel* wheel = ref.get())
            wheel->grip = angle * wheel->steering < 0
                              ? oldGrip * (1 - math::clamp01(compensationFactor * std::abs(angularVelo)))
                              : oldGrip;
}
