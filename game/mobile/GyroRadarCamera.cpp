#include "game/mobile/GyroRadarCamera.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "game/mobile/GyroCamera.h"

#include <charconv>

using namespace rm;

RM_DESCRIBE(GyroRadarCamera, "GyroRadarCamera") {
    c.about("Turns a second camera (the radar view) with the gyroscope on its own axes, and logs the angles each frame.");
    c.field("gyroSupported", &GyroRadarCamera::gyroSupported).means("the device has a gyroscope; without one the camera keeps its pose");
}

namespace {
// A number in its general text form: six significant digits, trailing zeros dropped, as a
// stream writes a float. Not the shortest exact form: an attitude's angles come back from the
// quaternion with noise in their last bits, which a log line of angles should not show.
std::string general(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace

void GyroRadarCamera::start() {
    Device& device = world().system<Device>();
    gyroSupported = device.hasGyroscope();
    SceneObject& parent = GyroCamera::makeCamParent(object());
    if (!gyroSupported) return;
    device.enableGyro(true);
    parent.setEulerAngles(Vec3(0, -90, 180));
}

void GyroRadarCamera::update() {
    if (!gyroSupported) return;
    Vec3 e = math::eulerAngles(world().system<Device>().gyro().attitude());
    log().info("gyro: x: " + general(e.x) + " y: " + general(e.y) + " z: " + general(e.z));
    object().setLocalEulerAngles(Vec3(-e.y, -e.x, e.z));
}
