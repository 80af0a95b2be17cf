#pragma once
// Fades the material of a dead body to transparent over `fadeDuration` seconds. Nothing is
// destroyed; the fade simply stops at the first alpha of 0 or less.
#include "engine/core/Component.h"

class FadeOutDeadBody : public rm::Component {
    RM_COMPONENT_CLASS(FadeOutDeadBody)
public:
    rm::ObjectRef target;  // whose renderer's material is faded
    float fadeDuration = 3.0f;

    void update() override;
};
