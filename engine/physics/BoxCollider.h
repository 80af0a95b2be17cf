#pragma once
// A box collider: `size` is the full size along the object's local axes ("BoxCollider").
#include "engine/physics/Collider.h"

namespace rm {

class BoxCollider : public Collider {
    RM_COMPONENT_CLASS(BoxCollider)
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

    ShapeDims dims(Vec3 scale) const override;

private:
    Vec3 size_{1.0f};
};

}  // namespace rm
