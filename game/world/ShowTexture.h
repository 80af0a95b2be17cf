#pragma once
// A full-screen picture overlay, drawn over the whole screen in every GUI pass once the object has
// started.
#include "engine/core/Component.h"

namespace rm {
class Texture;
}

class ShowTexture : public rm::Component {
    RM_COMPONENT_CLASS(ShowTexture)
public:
    bool show = false;
    const rm::Texture* textureToShow = nullptr;

    void start() override;
    void onGUI() override;
};
