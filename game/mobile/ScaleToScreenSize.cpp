#include "game/mobile/ScaleToScreenSize.h"

#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "game/mobile/OrientationChange.h"

using namespace rm;

RM_DESCRIBE(ScaleToScreenSize, "ScaleToScreenSize") {
    c.field("xPosPercent", &ScaleToScreenSize::xPosPercent);
    c.field("yPosPercent", &ScaleToScreenSize::yPosPercent);
    c.field("minWidthPercent", &ScaleToScreenSize::minWidthPercent);
    c.field("maxWidthPercent", &ScaleToScreenSize::maxWidthPercent);
    c.state("myGUITexture", &ScaleToScreenSize::myGUITexture);
    c.state("textureHeight", &ScaleToScreenSize::textureHeight);
    c.state("textureWidth", &ScaleToScreenSize::textureWidth);
    c.state("screenHeight", &ScaleToScreenSize::screenHeight);
    c.state("screenWidth", &ScaleToScreenSize::screenWidth);
    c.state("orientationChanged", &ScaleToScreenSize::orientationChanged);
    c.method<&ScaleToScreenSize::scale>("scale");
}

void ScaleToScreenSize::awake() { myGUITexture = getComponent<ScreenTexture>(); }

void ScaleToScreenSize::start() {
    OrientationChange::of(world()).OnOrientationChange.subscribe(
        *this, [this](DeviceOrientation o) { rotationChangeCallback(o); });
    scale();
}

void ScaleToScreenSize::onDestroy() { OrientationChange::of(world()).OnOrientationChange.unsubscribe(*this); }

void ScaleToScreenSize::rotationChangeCallback(DeviceOrientation) { orientationChanged = true; }

void ScaleToScreenSize::update() {
    if (!orientationChanged) return;
    startRoutine(ScaleLater());
    orientationChanged = false;
}

Routine ScaleToScreenSize::ScaleLater() {
    co_await waitSeconds(1.5f);
    scale();
}

void ScaleToScreenSize::scale() {
    ScreenTexture* screen = myGUITexture.get();
    if (!screen) return;
    const Texture* picture = screen->texture;
    const Device& device = world().system<Device>();
    textureHeight = picture ? static_cast<float>(picture->height) : 0.0f;
    textureWidth = picture ? static_cast<float>(picture->width) : 0.0f;
    screenHeight = device.screenHeight();
    screenWidth = device.screenWidth();
    // A picture without a size has no aspect to keep: leave the texture where it is.
    if (!(textureWidth > 0 && textureHeight > 0)) return;
    const float aspect = textureWidth / textureHeight;
    const float p = screen->pixelInset.width * 100.0f / static_cast<float>(screenWidth);
    if (p < minWidthPercent) {
        textureWidth = minWidthPercent * static_cast<float>(screenWidth) / 100.0f;
        textureHeight = textureWidth / aspect;
    }
    if (p > maxWidthPercent) {
        textureWidth = maxWidthPercent * static_cast<float>(screenWidth) / 100.0f;
        textureHeight = textureWidth / aspect;
    }
    screen->pixelInset = Rect{static_cast<float>(screenWidth * xPosPercent) / 100.0f,
                              static_cast<float>(yPosPercent * screenHeight) / 100.0f, textureWidth, textureHeight};
}
