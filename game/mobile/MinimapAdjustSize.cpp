/*
 * Keeps a camera's viewport and the pictures over it on the same square. update() works out
 * adjustSize and places the viewport; onGUI() reuses adjustSize, so an update has to come first.
 * It then draws from back to front: camera, overlay, frame.
 */
#include "game/mobile/MinimapAdjustSize.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/render/Camera.h"

using namespace rm;

RM_DESCRIBE(MinimapAdjustSize, "MinimapAdjustSize") {
    c.about("Sizes the minimap camera's square viewport to the screen width and draws its overlay and frame over it.");
    c.field("minimapSize", &MinimapAdjustSize::minimapSize).means("side of the square, in tenths of the screen width");
    c.field("offsetX", &MinimapAdjustSize::offsetX).means("gap from the screen's left edge, pixels");
    c.field("offsetY", &MinimapAdjustSize::offsetY).means("gap from the screen's top edge, pixels");
    c.field("adjustSize", &MinimapAdjustSize::adjustSize).means("a tenth of the screen width in whole pixels, worked out each frame");
    c.field("borderTexture", &MinimapAdjustSize::borderTexture).means("frame drawn over the minimap; unset draws nothing at all");
    c.field("effectTexture", &MinimapAdjustSize::effectTexture).means("overlay drawn over the minimap, under the frame");
    c.field("minimapCamera", &MinimapAdjustSize::minimapCamera).means("the camera that draws the minimap; unset does nothing");
}

void MinimapAdjustSize::update() {
    Camera* cam = minimapCamera.get();
    if (!cam) return;
    const Device& device = world().system<Device>();
    // The integer division drops the last digit: a width of 1284 gives 128, and a minimapSize of 2
    // then makes a side of 256.
    adjustSize = static_cast<float>(device.screenWidth() / 10);
    const float s = minimapSize * adjustSize;
    // The viewport's y counts from the bottom, while onGUI() counts from the top. With a height of
    // 720, a side of 256 and offsetY 10, y is 454 and the upper edge lies at 710, 10 pixels below
    // the top.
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
