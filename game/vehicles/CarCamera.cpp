/*
 * Keeps a camera on an orbit around a target and moves it closer when something blocks the view.
 * start takes the first yaw and pitch from the camera's own pose. After that, orbit turns mouse
 * input into x, y and distance, builds the pose from them, and adjusts distmod, the pull-in that
 * the next call will use. The angles and distances persist between calls, so each frame continues
 * from the last.
 */
#include "game/vehicles/CarCamera.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

#include <cmath>

using namespace rm;

RM_DESCRIBE(CarCamera, "CarCamera") {
    c.about("An orbit camera around a car: turned and zoomed by the mouse, follows the heading, pulls in when the car is hidden.");
    c.field("target", &CarCamera::target).means("the car it orbits; unset: the camera does nothing");
    c.field("myTransform", &CarCamera::myTransform).means("the camera's own object, taken at start (a value set here is replaced)");
    c.field("targetHeight", &CarCamera::targetHeight).means("the orbit's centre lies this many metres above the target");
    c.field("targetRight", &CarCamera::targetRight).means("metres the orbit's centre is shifted to the camera's right");
    c.field("distance", &CarCamera::distance).means("orbit radius, metres; the scroll wheel changes it");
    c.field("prevButtonRight", &CarCamera::prevButtonRight).means("the mouse button released last was the right one; only then does the yaw follow the car's heading");
    c.field("maxDistance", &CarCamera::maxDistance).means("largest radius, metres");
    c.field("minDistance", &CarCamera::minDistance).means("smallest radius, metres");
    c.field("xSpeed", &CarCamera::xSpeed).means("yaw per unit of sideways mouse motion, fiftieths of a degree");
    c.field("ySpeed", &CarCamera::ySpeed).means("pitch per unit of up-down mouse motion, fiftieths of a degree");
    c.field("yMinLimit", &CarCamera::yMinLimit).means("lowest pitch, degrees");
    c.field("yMaxLimit", &CarCamera::yMaxLimit).means("highest pitch, degrees");
    c.field("zoomRate", &CarCamera::zoomRate).means("share of the radius one unit of the scroll wheel zooms");
    c.field("rotationDampening", &CarCamera::rotationDampening).means("share of the way to the car's heading the yaw eases in a second");
    c.field("x", &CarCamera::x).means("yaw now, degrees; the camera's own yaw at start");
    c.field("y", &CarCamera::y).means("pitch now, degrees; the camera's own pitch at start");
    c.field("distmod", &CarCamera::distmod).means("metres the camera is pulled in from distance by something in the way; a VehicleCamera keeps 0");
}

namespace {
// Everything but layer 8 hides the car.
const LayerMask kObstacles{~(1u << 8)};
constexpr float kCameraRadius = 0.4f;
}  // namespace

// Undoes at most one full turn before limiting: -370 becomes -10 and 370 becomes 10.
float CarCamera::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return math::clamp(angle, min, max);
}

void CarCamera::start() {
    myTransform = object().ref();
    Vec3 e = object().eulerAngles();
    // Yaw is the turn about the y axis and pitch the turn about the x axis, so the components
    // cross over here.
    x = e.y;
    y = e.x;
    // orbit sets the rotation itself; a body free to rotate would let physics turn the camera as
    // well.
    if (auto* body = getComponent<RigidBody>()) body->setFreezeRotation(true);
}

void CarCamera::lateUpdate() { orbit(true, true); }

// Tests both the space around the camera's spot and the line to it from near the orbit's centre.
// The line alone would miss a wall just beside or behind the camera.
bool CarCamera::obstructed(Vec3 near, Vec3 at) const {
    PhysicsWorld& physics = PhysicsWorld::of(world());
    return !physics.overlapSphere(at, kCameraRadius, kObstacles, false).empty() || physics.lineCast(near, at, kObstacles);
}

// followNeedsAxis makes the yaw follow the car only while there is driving input. Without pullIn,
// distmod is left as it is.
void CarCamera::orbit(bool followNeedsAxis, bool pullIn) {
    SceneObject* car = target.get();
    if (!car) return;
    const Input& in = input();
    const float dt = time().deltaTime;

    if (in.getMouseButtonUp(0)) prevButtonRight = false;
    if (in.getMouseButtonUp(1)) prevButtonRight = true;

    if (in.getMouseButton(0) || in.getMouseButton(1)) {
        // With xSpeed 250, a mouse motion of 2 turns the yaw by 250 * 2 * 0.02 = 10 degrees.
        x += in.getAxis("Mouse X") * xSpeed * 0.02f;
        y -= in.getAxis("Mouse Y") * ySpeed * 0.02f;
    } else if (prevButtonRight &&
               (!followNeedsAxis || in.getAxis("Vertical") != 0 || in.getAxis("Horizontal") != 0)) {
        x = math::lerpAngle(object().eulerAngles().y, car->eulerAngles().y, rotationDampening * dt);
    }

    // Scaling by the radius makes zoom steps finer close up: at distance 10 and zoomRate 0.5, a
    // wheel value of 0.1 gives 9.5.
    distance -= in.getAxis("Mouse ScrollWheel") * zoomRate * std::abs(distance);
    distance = math::clamp(distance, minDistance, maxDistance);
    // The limited value is written back, so motion past a limit does not pile up and moving the
    // mouse back takes effect at once.
    y = ClampAngle(y, yMinLimit, yMaxLimit);

    const Quat R = math::euler(y, x, 0);
    // Subtracted from the target's position below, so the negative height raises the centre.
    // Height is along the world's y axis, the sideways shift along the camera's own right.
    const Vec3 offset = Vec3(0, -targetHeight, 0) - (R * math::right()) * targetRight;
    const Vec3 t = car->position();
    // With distance 10 and distmod 4 the camera sits 6 metres behind the centre; q is the point
    // 0.1 behind it, where the sight line starts.
    const Vec3 p = t - (R * math::forward() * (distance - distmod) + offset);
    const Vec3 q = t - (R * math::forward() * 0.1f + offset);

    if (pullIn) {
        const bool blocked = obstructed(q, p);
        if (blocked && distmod < distance) {
            // At distance 10, distmod 0 and a 0.02 second frame this gives 0.4. p is already
            // computed, so the change shows in the next frame.
            distmod = math::lerp(distmod, distance, 2 * dt);
        } else {
            float eased = math::lerp(distmod, 0.0f, 2 * dt);
            // The easing only approaches 0, so a small remainder is dropped to finish the return.
            if (eased < 0.1f) eased = 0;
            Vec3 out = t - (R * math::forward() * (distance - eased) + offset);
            // The farther spot is tested before moving out to it; otherwise the camera would swing
            // back and forth in front of an obstacle.
            if (!obstructed(q, out) && distmod != 0) distmod = eased;
        }
    }
    object().setPositionAndRotation(p, R);
}
