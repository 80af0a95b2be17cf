#pragma once
// A light that fades out once: after `delay` seconds it loses `fadeSpeed` of intensity a second
// until it is dark (the last step may leave it a little below 0). On an object without a light it
// removes itself.
#include "engine/core/Component.h"

namespace rm {
class Light;
}

class FadeLight : public rm::Component {
    RM_COMPONENT_CLASS(FadeLight)
public:
    float delay = 0;
    float fadeTime = 0;
    float fadeSpeed = 0;
    float intensity = 0;

    void start() override;
    void update() override;
};
