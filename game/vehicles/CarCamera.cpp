#include "game/vehicles/CarCamera.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(CarCamera, "CarCamera") {
    c.field("target", &CarCamera::target);
    c.state("myTransform", &CarCamera::myTransform);
    c.field("targetHeight", &CarCamera::targetHeight);
    c.field("targetRight", &CarCamera::targetRight);
    c.field("distance", &CarCamera::distance);
    c.field("prevButtonRight", &CarCamera::prevButtonRight);
    c.field("maxDistance", &CarCamera::maxDistance);
    c.field("minDistance", &CarCamera::minDistance);
    c.field("xSpeed", &CarCamera::xSpeed);
    c.field("ySpeed", &CarCamera::ySpeed);
    c.field("yMinLimit", &CarCamera::yMinLimit);
    c.field("yMaxLimit", &CarCamera::yMaxLimit);
    c.field("zoomRate", &CarCamera::zoomRate);
    c.field("rotationDampening", &CarCamera::rotationDampening);
    c.state("x", &CarCamera::x);
    c.state("y", &CarCamera::y);
    c.state("distmod", &CarCamera::distmod);
}

namespace {
// Everything but layer 8 hides the car.
const LayerMask kObstacles{~(1u << 8)};
constexpr float kCameraRadius = 0.4f;
}  // namespace

float CarCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return math::clamp(angle, min, max);
}

void CarCamera::start() {
    myTransform = object().ref();
    Vec3 e = object().eulerAngles();
    x = e.y;
    y = e.x;
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void CarCamera::lateUpdate() { orbit(true, true); }

bool CarCamera::obstructed(Vec3 near, Vec3 at) const {
    PhysicsWorld& physics = PhysicsWorld::of(world());
    return !physics.overlapSphere(at, kCameraRadius, kObstacles, false).empty() || physics.lineCast(near, at, kObstacles);
}

void CarCamera::orbit(bool followNeedsAxis, bool pullIn) {
    SceneObject* car = target.get();
    if (!car) return;
    const Input& in = input();
    const float dt = time().deltaTime;

    if (in.getMouseButtonUp(0)) prevButtonRight = false;
    if (in.getMouseButtonUp(1)) prevButtonRight = true;

    if (in.getMouseButton(0) || in.getMouseButton(1)) {
        x += in.getAxis("Mouse X") * xSpeed * 0.02f;
        y -= in.getAxis("Mouse Y") * ySpeed * 0.02f;
    } else if (prevButtonRight &&
               (!followNeedsAxis || in.getAxis("Vertical") != 0 || in.getAxis("Horizontal") != 0)) {
        x = math::lerpAngle(object().eulerAngles().y, car->eulerAngles().y, rotationDampening * dt);
    }

    distance -= in.getAxis("Mouse ScrollWheel") * zoomRate * std::abs(distance);
    distance = math::clamp(distance, minDistance, maxDistance);
    y = ClampAngle(y, yMinLimit, yMaxLimit);

    const Quat R = math::euler(y, x, 0);
    const Vec3 offset = Vec3(0, -targetHeight, 0) - (R * math::right()) * targetRight;
    const Vec3 t = car->position();
    const Vec3 p = t - (R * math::forward() * (distance - distmod) + offset);
    const Vec3 q = t - (R * math::forward() * 0.1f + offset);

    if (pullIn) {
        const bool blocked = obstructed(q, p);
        if (blocked && distmod < distance) {
            distmod = math::lerp(distmod, distance, 2 * dt);
        } else {
            float eased = math::lerp(distmod, 0.0f, 2 * dt);
            if (eased < 0.1f) eased = 0;
            Vec3 out = t - (R * math::forward() * (distance - eased) + offset);
            if (!obstructed(q, out) && distmod != 0) distmod = eased;
        }
    }
    object().setPositionAndRotation(p, R);
}
