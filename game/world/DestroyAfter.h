#pragma once
// Destroys its object `destroyAfter` seconds after the object starts.
#include "engine/core/Component.h"

class DestroyAfter : public rm::Component {
    RM_COMPONENT_CLASS(DestroyAfter)
public:
    float destroyAfter = 15;

    void start() override;
};
