#pragma once
// A fixed crosshair at half its size in the middle of the screen, hidden while the aim button
// ("Fire2") is held.
#include "engine/core/Component.h"

namespace rm {
class Texture;
}

class CrosshairSimple : public rm::Component {
    RM_COMPONENT_CLASS(CrosshairSimple)
public:
    const rm::Texture* crosshair = nullptr;

    void onGUI() override;
};
