#pragma once
// An orbit camera around a car: turned and tipped with a mouse button held, zoomed with the wheel,
// following the car's heading while the car is driven (after a right-button drag), and pulled in
// towards the car when something stands between them.
#include "engine/core/Component.h"

class CarCamera : public rm::Component {
    RM_COMPONENT_CLASS(CarCamera)
public:
    rm::ObjectRef target;
    rm::ObjectRef myTransform;
    float targetHeight = 2.0f;
    float targetRight = 0.0f;
    float distance = 6.0f;
    bool prevButtonRight = false;
    float maxDistance = 20.0f;
    float minDistance = 5.0f;
    float xSpeed = 250.0f;
    float ySpeed = 120.0f;
    float yMinLimit = -20.0f;
    float yMaxLimit = 80.0f;
    float zoomRate = 1.0f;
    float rotationDampening = 3.0f;
    float x = 0;
    float y = 0;
    float distmod = 0;

    static float ClampAngle(float angle, float min, float max);

    void start() override;
    void lateUpdate() override;

protected:
    // The shared orbit; `followNeedsAxis`: the heading is followed only while a walking axis is
    // held; `pullIn`: the camera comes in front of whatever hides the car.
    void orbit(bool followNeedsAxis, bool pullIn);

private:
    bool obstructed(rm::Vec3 near, rm::Vec3 at) const;
};
