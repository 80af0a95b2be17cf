#pragma once
// Turns the game camera with the device's gyroscope: at start the camera goes under a new
// "camParent" turned to (90, -90, 0), and each frame its rotation there is the gyroscope's
// attitude times rotfix, a half turn about the view axis. The screen is kept awake. Without a
// gyroscope the camera stays as it was, under its "camParent".
#include "engine/core/Component.h"
#include "engine/core/Math.h"

class GyroCamera : public rm::Component {
    RM_COMPONENT_CLASS(GyroCamera)

    bool gyroSupported = false;
    rm::Quat rotfix = rm::math::identity();

    void start() override;
    void update() override;

    // Shared with GyroRadarCamera: a "camParent" root at the camera's place, holding the camera.
    static rm::SceneObject& makeCamParent(rm::SceneObject& camera);
};
