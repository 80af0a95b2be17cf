#pragma once
// Sizes the minimap camera's square viewport to the screen width (`minimapSize` tenths of it),
// `offsetX` from the left and `offsetY` from the top, and in the GUI pass draws the minimap there
// at once with its overlay and frame over it.
#include "engine/core/Component.h"

namespace rm {
class Camera;
class Texture;
}  // namespace rm

class MinimapAdjustSize : public rm::Component {
    RM_COMPONENT_CLASS(MinimapAdjustSize)

    float minimapSize = 2;
    float offsetX = 10;
    float offsetY = 10;
    float adjustSize = 0;
    const rm::Texture* borderTexture = nullptr;
    const rm::Texture* effectTexture = nullptr;
    rm::Ref<rm::Camera> minimapCamera;

    void update() override;
    void onGUI() override;
};
