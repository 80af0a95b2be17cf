#pragma once
// The live picture of one of the device's cameras. The device delivers it in the camera's own
// format (size, vertical mirroring, rotation), which may differ from the size asked for; until it
// plays it reports the 16 x 16 of its blank placeholder, as a real camera does before its first
// frame arrives.
#include <string>

namespace rm {

class Device;

class CameraPicture {
public:
    static constexpr int kPlaceholderSize = 16;

    CameraPicture(Device& device, std::string deviceName, int requestedWidth, int requestedHeight)
        : device_(&device), deviceName_(std::move(deviceName)), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {}

    const std::string& deviceName() const { return deviceName_; }
    int requestedWidth() const { return requestedWidth_; }
    int requestedHeight() const { return requestedHeight_; }

    // Starts the picture; a camera the device does not list never plays (and says so in the log).
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

    int width() const;
    int height() const;
    bool videoVerticallyMirrored() const;
    float videoRotationAngle() const;  // degrees, clockwise, to turn the picture upright

private:
    Device* device_;
    std::string deviceName_;
    int requestedWidth_, requestedHeight_;
    bool playing_ = false;
};

}  // namespace rm
