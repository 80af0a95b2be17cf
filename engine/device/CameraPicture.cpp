#include "engine/device/CameraPicture.h"

#include "engine/core/Log.h"
#include "engine/device/Device.h"

namespace rm {

void CameraPicture::play() {
    if (!device_->camera(deviceName_)) {
        log().warning("Camera picture: the device has no camera named '" + deviceName_ + "'");
        return;
    }
    playing_ = true;
}

int CameraPicture::width() const {
    const DeviceCamera* c = playing_ ? device_->camera(deviceName_) : nullptr;
    if (!c) return kPlaceholderSize;
    if (c->pictureWidth > 0) return c->pictureWidth;
    return requestedWidth_ > 0 ? requestedWidth_ : device_->screenWidth();
}

int CameraPicture::height() const {
    const DeviceCamera* c = playing_ ? device_->camera(deviceName_) : nullptr;
    if (!c) return kPlaceholderSize;
    if (c->pictureHeight > 0) return c->pictureHeight;
    return requestedHeight_ > 0 ? requestedHeight_ : device_->screenHeight();
}

bool CameraPicture::videoVerticallyMirrored() const {
    const DeviceCamera* c = playing_ ? device_->camera(deviceName_) : nullptr;
    return c && c->verticallyMirrored;
}

float CameraPicture::videoRotationAngle() const {
    const DeviceCamera* c = playing_ ? device_->camera(deviceName_) : nullptr;
    return c ? c->rotationAngle : 0.0f;
}

}  // namespace rm
