/*
 * Sizes and places a screen texture from the current screen dimensions. The first layout runs in
 * start(); later ones begin with a report from OrientationChange, which only raises a flag. The
 * next update() turns that flag into a delayed routine, and the routine calls scale() again. All
 * layouts work on the texture handle found in awake().
 */
#include "game/mobile/ScaleToScreenSize.h"

#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "engine/gui/Texture.h"
#include "game/mobile/OrientationChange.h"

using namespace rm;

RM_DESCRIBE(ScaleToScreenSize, "ScaleToScreenSize") {
    c.about("Places its object's screen texture at a share of the screen, its width within limits, again after each turn.");
    c.field("xPosPercent", &ScaleToScreenSize::xPosPercent).means("left edge, percent of the screen width from the left");
    c.field("yPosPercent", &ScaleToScreenSize::yPosPercent).means("bottom edge, percent of the screen height from the bottom");
    c.field("minWidthPercent", &ScaleToScreenSize::minWidthPercent).means("narrowest the picture may be, percent of the screen width");
    c.field("maxWidthPercent", &ScaleToScreenSize::maxWidthPercent)
        .means("widest the picture may be, percent of the screen width; at 0 it shrinks to nothing");
    c.field("myGUITexture", &ScaleToScreenSize::myGUITexture).means("the screen texture of the same object, found at creation (a value set here is replaced)");
    c.field("textureHeight", &ScaleToScreenSize::textureHeight).means("the picture height last applied, pixels");
    c.field("textureWidth", &ScaleToScreenSize::textureWidth).means("the picture width last applied, pixels");
    c.field("screenHeight", &ScaleToScreenSize::screenHeight).means("the screen height at the last layout, pixels");
    c.field("screenWidth", &ScaleToScreenSize::screenWidth).means("the screen width at the last layout, pixels");
    c.field("orientationChanged", &ScaleToScreenSize::orientationChanged).means("a turn of the device waits to be laid out (1.5 seconds later)");
    c.method<&ScaleToScreenSize::scale>("scale");
}

// Must run before start(), whose first scale() reads this handle; with no screen texture on the
// object, scale() returns without laying anything out.
void ScaleToScreenSize::awake() { myGUITexture = getComponent<ScreenTexture>(); }

void ScaleToScreenSize::start() {
    OrientationChange::of(world()).OnOrientationChange.subscribe(
        *this, [this](DeviceOrientation o) { rotationChangeCallback(o); });
    scale();
}

void ScaleToScreenSize::onDestroy() { OrientationChange::of(world()).OnOrientationChange.unsubscribe(*this); }

void ScaleToScreenSize::rotationChangeCallback(DeviceOrientation) { orientationChanged = true; }

void ScaleToScreenSize::update() {
    // Several reports before one update() share a single routine. A turn reported while an earlier
    // routine is still waiting starts another, so the layout then runs once for each.
    if (!orientationChanged) return;
    startRoutine(ScaleLater());
    orientationChanged = false;
}

Routine ScaleToScreenSize::ScaleLater() {
    co_await waitSeconds(1.5f);
    // The screen size is read inside scale(), after the wait, so the layout uses the dimensions in
    // force then and not those at the moment of the report.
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
    // Taken from the picture's own size before either limit changes the width, so both branches
    // can derive a height that keeps the proportions.
    const float aspect = textureWidth / textureHeight;
    // The share is measured on the inset now on the texture. On a screen 1000 wide, an inset of 50
    // gives 5; with a minimum of 10 the width becomes 100, and a 200 by 100 picture (aspect 2)
    // gets a height of 50.
    const float p = screen->pixelInset.width * 100.0f / static_cast<float>(screenWidth);
    if (p < minWidthPercent) {
        textureWidth = minWidthPercent * static_cast<float>(screenWidth) / 100.0f;
        textureHeight = textureWidth / aspect;
    }
    if (p > maxWidthPercent) {
        textureWidth = maxWidthPercent * static_cast<float>(screenWidth) / 100.0f;
        textureHeight = textureWidth / aspect;
    }
    // The products are whole numbers and only the division is in float, so fractions survive: 33
    // percent of 1136 gives 374.88.
    screen->pixelInset = Rect{static_cast<float>(screenWidth * xPosPercent) / 100.0f,
                              static_cast<float>(yPosPercent * screenHeight) / 100.0f, textureWidth, textureHeight};
}
