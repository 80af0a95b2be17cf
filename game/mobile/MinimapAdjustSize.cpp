#include "game/mobile/MinimapAdjustSize.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"

using namespace rm;

RM_DESCRIBE(MinimapAdjustSize, "MinimapAdjustSize") {
    c.field("minimapSize", &MinimapAdjustSize::minimapSize);
    c.field("offsetX", &MinimapAdjustSize::offsetX);
    c.field("offsetY", &MinimapAdjustSize::offsetY);
    c.state("adjustSize", &MinimapAdjustSize::adjustSize);
    c.field("borderTexture", &MinimapAdjustSize::borderTexture);
    c.field("effectTexture", &MinimapAdjustSize::effectTexture);
    c.field("minimapCamera", &MinimapAdjustSize::minimapCamera);
}

void MinimapAdjustSize::update() {
    Camera* cam = minimapCamera.get();
    if (!cam) return;
    const Device& device = world().system<Device>();
    adjustSize = static_cast<float>(device.screenWidth() / 10);
    const float s = minimapSize * adjustSize;
    cam->setPixelRect({offsetX, static_cast<float>(device.screenHeight()) - s - offsetY, s, s});
}

void MinimapAdjustSize::onGUI() {
    if (!borderTexture) return;
    if (Camera* cam = minimapCamera.get()) cam->render();
    auto& gui = world().system<Gui>();
    const float s = minimapSize * adjustSize;
    gui.drawTexture({offsetX, offsetY, s, s}, effectTexture);
    gui.drawTexture({offsetX, offsetY, s, s}, borderTexture);
}
