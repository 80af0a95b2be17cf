#pragma once
// Places the screen texture of its object at a share of the screen: its lower-left corner at
// `xPosPercent` of the width and `yPosPercent` of the height, its width kept between
// `minWidthPercent` and `maxWidthPercent` of the screen width (the height follows the picture's
// aspect). Lays out when it starts, and again 1.5 seconds after every orientation change that
// OrientationChange reports.
#include "engine/core/Component.h"
#include "engine/device/Device.h"

namespace rm {
class ScreenTexture;
}

class ScaleToScreenSize : public rm::Component {
    RM_COMPONENT_CLASS(ScaleToScreenSize)

    int xPosPercent = 0;
    int yPosPercent = 0;
    float minWidthPercent = 0;
    float maxWidthPercent = 0;
    rm::Ref<rm::ScreenTexture> myGUITexture;
    float textureHeight = 0, textureWidth = 0;
    int screenHeight = 0, screenWidth = 0;
    bool orientationChanged = false;

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void scale();
    void rotationChangeCallback(rm::DeviceOrientation orientation);

private:
    rm::Routine ScaleLater();
};
