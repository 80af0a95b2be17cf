#pragma once
// The live picture of one of the device's cameras: a texture, so a raw image can show it. The device
// delivers it in the camera's own format (size, vertical mirroring, rotation), which may differ from
// the size asked for; until it plays it has the 16 x 16 of its blank placeholder, as a real camera
// has before its first frame arrives.
#include "engine/gui/Texture.h"

#include <string>

namespace rm {

class Device;

class CameraPicture : public Texture {
public:
    static constexpr int kPlaceholderSize = 16;

    CameraPicture(Device& device, std::string deviceName, int requestedWidth, int requestedHeight);

    const std::string& deviceName() const { return name; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

    // Starts the picture; a camera the device does not list never plays (and says so in the log).
    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    // `width` and `height` (of the texture) are the delivered picture's.
    bool videoVerticallyMirrored() const;
    float videoRotationAngle() const;  // degrees, clockwise, to turn the picture upright

    // The device calls this when the camera's format changes.
    void refresh();

private:
    Device* device_;
    int requestedWidth_, requestedHeight_;
    bool playing_ = false;
};

}  // namespace rm
