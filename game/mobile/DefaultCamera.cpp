/*
 * The start opens and plays a rear camera and gives its picture to the background image; each
 * update then refits that image to the picture. The two are linked by backCam and camAvailable,
 * and the update does nothing until both are set.
 */
#include "game/mobile/DefaultCamera.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/AspectRatioFitter.h"
#include "engine/gui/UIRawImage.h"

using namespace rm;

RM_DESCRIBE(DefaultCamera, "DefaultCamera") {
    c.about("Shows the live picture of the device's rear camera in a full-screen raw image, upright and in proportion.");
    c.field("background", &DefaultCamera::background).means("the full-screen UIRawImage that shows the picture");
    c.field("fit", &DefaultCamera::fit).means("the AspectRatioFitter kept at the picture's width-to-height ratio");
    c.field("camAvailable", &DefaultCamera::camAvailable).means("a rear camera's picture is playing");
    c.field("defaultBackground", &DefaultCamera::defaultBackground).means("the background's texture at start, kept when no rear camera plays (a value set here is replaced)");
    // The picture is the device's, not an asset: the dump names its camera.
    c.property<std::string>("backCam", [](const DefaultCamera& d) { return d.backCam ? d.backCam->deviceName() : std::string(); },
                            [](DefaultCamera&, const std::string&) {}, false).means("the device camera whose picture plays; empty when none");
}

void DefaultCamera::start() {
    UIRawImage* image = background.get();
    // Kept before the texture is replaced below; null when there is no image.
    defaultBackground = image ? image->texture : nullptr;
    Device& device = world().system<Device>();
    if (device.cameras().empty()) {
        log().info("no cam");
        camAvailable = false;
        return;
    }
    // Each rear camera in turn: the last one listed is the one that plays.
    for (const DeviceCamera& c : device.cameras())
        if (!c.frontFacing) backCam = &device.openCamera(c.name, device.screenWidth(), device.screenHeight());
    // Cameras exist but all face front: camAvailable is left as it was, which is why the update
    // tests backCam too.
    if (!backCam) return;
    backCam->play();
    if (image) image->texture = backCam;
    camAvailable = true;
}

void DefaultCamera::update() {
    if (!camAvailable || !backCam) return;
    // Cast before dividing: 1280 by 720 gives about 1.78, where integer division would give 1.
    if (AspectRatioFitter* f = fit.get()) f->aspectRatio = static_cast<float>(backCam->width) / static_cast<float>(backCam->height);
    if (UIRawImage* image = background.get()) {
        SceneObject& o = image->object();
        // Both cases write the scale, so a flip is undone once the picture is no longer mirrored.
        o.setLocalScale(backCam->videoVerticallyMirrored() ? Vec3(1, -1, 1) : Vec3(1, 1, 1));
        // Negated to counter the picture's rotation: a reported 90 turns the image by -90 about z.
        o.setLocalEulerAngles(Vec3(0, 0, -backCam->videoRotationAngle()));
    }
}
