#pragma once
// The camera-feed background: shows the live picture of the device's rear camera (the last one
// the device lists) in a full-screen raw image, and keeps it at the picture's proportions,
// upright and unmirrored. Without a rear camera the background keeps the scene's texture.
#include "engine/core/Component.h"

namespace rm {
class AspectRatioFitter;
class CameraPicture;
class Texture;
class UIRawImage;
}  // namespace rm

class DefaultCamera : public rm::Component {
    RM_COMPONENT_CLASS(DefaultCamera)

    rm::CameraPicture* backCam = nullptr;  // kept by the device
    bool camAvailable = false;
    const rm::Texture* defaultBackground = nullptr;
    rm::Ref<rm::UIRawImage> background;
    rm::Ref<rm::AspectRatioFitter> fit;

    void start() override;
    void update() override;
};
