#include "game/vehicles/TractionHelper.h"

#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/vehicles/Wheel.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(TractionHelper, "TractionHelper") {
    c.field("front", &TractionHelper::front);
    c.field("compensationFactor", &TractionHelper::compensationFactor);
    c.state("oldGrip", &TractionHelper::oldGrip);
    c.state("angle", &TractionHelper::angle);
    c.state("angularVelo", &TractionHelper::angularVelo);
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
    angle = -std::asin(math::clamp(math::dot(math::cross(f, u), n), -1.0f, 1.0f));
    angularVelo = body->angularVelocity().y * math::kDeg2Rad;  // the body reports degrees per second
    for (const auto& ref : front)
        if (Wheel* wheel = ref.get())
            wheel->grip = angle * wheel->steering < 0
                              ? oldGrip * (1 - math::clamp01(compensationFactor * std::abs(angularVelo)))
                              : oldGrip;
}
