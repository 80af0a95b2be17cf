/*
 * Splits the camera's rotation in two: a fixed turn on a parent object, set once, and the
 * gyroscope's attitude, written to the camera's local rotation each frame. start() has to run
 * first, as it sets the gyroSupported and rotfix that update() reads.
 */
#include "game/mobile/GyroCamera.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"

using namespace rm;

RM_DESCRIBE(GyroCamera, "GyroCamera") {
    c.about("Turns the game camera with the device's gyroscope, under a \"camParent\" made at start; keeps the screen awake.");
    c.field("gyroSupported", &GyroCamera::gyroSupported).means("the device has a gyroscope; without one the camera keeps its pose");
    c.field("rotfix", &GyroCamera::rotfix).means("turn applied after the gyroscope's attitude: a half turn about the view axis");
}

SceneObject& GyroCamera::makeCamParent(SceneObject& camera) {
    SceneObject& parent = camera.world().createObject("camParent");
    // Done before the camera is attached, so that turning the parent later does not carry the
    // camera round a distant point.
    parent.setPosition(camera.position());
    camera.setParent(&parent, true);
    return parent;
}

void GyroCamera::start() {
    Device& device = world().system<Device>();
    gyroSupported = device.hasGyroscope();
    SceneObject& parent = makeCamParent(object());
    if (!gyroSupported) return;
    device.setSleepTimeout(Device::kNeverSleep);
    device.enableGyro(true);
    parent.setEulerAngles(Vec3(90, -90, 0));
    // A quaternion holds half the angle: for 180 degrees about z, w is cos 90 = 0 and z is sin 90
    // = 1.
    rotfix = Quat(0, 0, 0, 1);  // w, x, y, z: (0, 0, 1, 0)
}

void GyroCamera::update() {
    if (!gyroSupported) return;
    object().setLocalRotation(world().system<Device>().gyro().attitude() * rotfix);
}
