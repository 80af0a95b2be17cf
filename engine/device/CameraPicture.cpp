/*
 * Keeps a texture's size in step with a camera of the device, looked up again by name on each
 * query, so no pointer goes stale when the camera list is replaced. The constructor, play, stop
 * and the device all go through refresh, which reads the playing flag, so the flag must be set
 * first. While not playing, or with the camera gone, the placeholder size applies.
 */
#include "engine/device/CameraPicture.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"

namespace rm {

CameraPicture::CameraPicture(Device& device, std::string deviceName, int requestedWidth, int requestedHeight)
    : device_(&device), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {
    name = std::move(deviceName);
    refresh();
}

void CameraPicture::play() {
    if (!device_->camera(name)) {
        log().warning("Camera picture: the device has no camera named '" + name + "'");
        return;
    }
    playing_ = true;
    refresh();
}

void CameraPicture::stop() {
    playing_ = false;
    refresh();
}

void CameraPicture::refresh() {
    const DeviceCamera* c = playing_ ? device_->camera(name) : nullptr;
    if (!c) {
        width = height = kPlaceholderSize;
        return;
    }
    // Width and height fall back separately: a delivered width of 0 with 640 requested gives 640,
    // and with 0 requested the screen's width.
    width = c->pictureWidth > 0 ? c->pictureWidth : requestedWidth_ > 0 ? requestedWidth_ : device_->screenWidth();
    height = c->pictureHeight > 0 ? c->pictureHeight : requestedHeight_ > 0 ? requestedHeight_ : device_->screenHeight();
}

bool CameraPicture::videoVerticallyMirrored() const {
    const DeviceCamera* c = playing_ ? device_->camera(name) : nullptr;
    return c && c->verticallyMirrored;
}

float CameraPicture::videoRotationAngle() const {
    const DeviceCamera* c = playing_ ? device_->camera(name) : nullptr;
    return c ? c->rotationAngle : 0.0f;
}

}  // namespace rm
