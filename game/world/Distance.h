#pragma once
// A floating read-out of the distance to `target`, in whole metres, on a 3D text.
#include "engine/core/Component.h"

#include <string>

namespace rm {
class TextMesh;
}

class Distance : public rm::Component {
    RM_COMPONENT_CLASS(Distance)
public:
    rm::ObjectRef target;
    rm::Ref<rm::TextMesh> distanceTextMesh;
    std::string currentDistance;
    rm::ObjectRef myTransform;

    void start() override;
    void update() override;
};
