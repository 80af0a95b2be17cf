#pragma once
// A capsule collider ("CapsuleCollider"): a cylinder with half-sphere caps along one local axis
// (`direction` 0 x, 1 y, 2 z). `height` is the whole length, caps included; a height below twice
// the radius makes it a sphere.
#include "engine/physics/Collider.h"

namespace rm {

class CapsuleCollider : public Collider {
    RM_COMPONENT_CLASS(CapsuleCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

    ShapeDims dims(Vec3 scale) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace rm
