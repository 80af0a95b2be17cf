#pragma once
// Turns a second camera (the radar view) with the gyroscope, with its own axis mapping, and logs
// the attitude's angles every frame. Its "camParent" is turned to (0, -90, 180).
#include "engine/core/Component.h"

class GyroRadarCamera : public rm::Component {
    RM_COMPONENT_CLASS(GyroRadarCamera)

    bool gyroSupported = false;

    void start() override;
    void update() override;
};
