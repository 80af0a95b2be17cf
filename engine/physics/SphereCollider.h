#pragma once
// A sphere collider ("SphereCollider"). The radius scales with the largest axis of the object's scale.
#include "engine/physics/Collider.h"

namespace rm {

class SphereCollider : public Collider {
    RM_COMPONENT_CLASS(SphereCollider)
public:
    float radius() const { return radius_; }
    void setRadius(float r);

    ShapeDims dims(Vec3 scale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace rm
