#pragma once
// A sprite that faces a camera, turning about the vertical only: it looks at the camera's position
// brought to its own height. A camera straight above or below gives no heading and no turn.
#include "engine/core/Component.h"

namespace rm {
class Camera;
}

class Billboard : public rm::Component {
    RM_COMPONENT_CLASS(Billboard)
public:
    rm::Ref<rm::Camera> lookAtCamera;

    void update() override;
};
