#pragma once
// The device the game runs on, as the game sees it: the screen, its orientation, the cameras and
// their live pictures, the gyroscope, the screen's sleep timeout, quality levels, the game time
// scale, external links, scenes by name and quitting. Headless, every value is state set by the
// runner or by the input timeline; a window build sets the same values from the real device.
//
// Timeline events (ExternalEvent, read at the start of every frame, so the runner makes the device
// before the first frame):
//   "screen"         [width, height]                 whole pixels above 0
//   "orientation"    [name]                          a DeviceOrientation name, e.g. "LandscapeLeft"
//   "gyro"           [x, y, z, w] or [x, y, z]       the sensor's attitude: a quaternion or Euler degrees
//   "gyroscope"      ["present"] or ["absent"]
//   "cameras"        ["rear:Back Camera", "front:Selfie", ...]   the whole list, in order
//   "camera-picture" [name, width, height, rotation, mirrored]   the format a camera delivers
//
// Scenes: a load or unload asked for during a frame is recorded at once and applied at the end of
// the frame through the handlers the runner installs (unloads first, then the last load asked
// for). A load replaces the scene's objects inside the same world: the world's subsystems, and with
// them the device and its `shared<T>()` slots, live for the whole run. Class-wide state that must
// outlive a scene (the "for the run of the app" state of a class) lives in such a slot, not in a
// C++ static, so every world (every test) starts afresh.
#include "engine/core/Math.h"
#include "engine/core/System.h"
#include "engine/core/Value.h"
#include "engine/device/CameraPicture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace rm {
enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };
}  // namespace rm

RM_ENUM(rm::DeviceOrientation, "Unknown", "Portrait", "PortraitUpsideDown", "LandscapeLeft", "LandscapeRight", "FaceUp",
        "FaceDown")

namespace rm {

struct ExternalEvent;

struct DeviceCamera {
    std::string name;
    bool frontFacing = false;
    // The picture this camera delivers: a size of 0 delivers the size asked for.
    int pictureWidth = 0, pictureHeight = 0;
    float rotationAngle = 0;
    bool verticallyMirrored = false;
};

class Gyroscope {
public:
    bool enabled = false;
    // The device's attitude while enabled; no rotation while off.
    Quat attitude() const { return enabled ? sensor_ : math::identity(); }

private:
    friend class Device;
    Quat sensor_ = math::identity();
};

class Device : public System {
public:
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    explicit Device(World& world);
    ~Device() override;
    int order() const override { return -100; }  // the timeline's device events before anyone reads them

    // ---- screen ----
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int width, int height);  // whole pixels above 0
    DeviceOrientation orientation() const { return orientation_; }
    void setOrientation(DeviceOrientation o) { orientation_ = o; }
    int sleepTimeout() const { return sleepTimeout_; }  // seconds, kNeverSleep or kSystemSetting
    void setSleepTimeout(int t) { sleepTimeout_ = t; }

    // ---- cameras and gyroscope ----
    const std::vector<DeviceCamera>& cameras() const { return cameras_; }
    void setCameras(std::vector<DeviceCamera> cameras);
    const DeviceCamera* camera(const std::string& name) const;
    // A picture of the named camera, asking for a size (0: the camera's own). The device keeps it.
    CameraPicture& openCamera(const std::string& name, int requestedWidth = 0, int requestedHeight = 0);
    const std::vector<std::unique_ptr<CameraPicture>>& pictures() const { return pictures_; }
    bool hasGyroscope() const { return gyroPresent_; }
    void setGyroscopePresent(bool present);
    Gyroscope& gyro() { return gyro_; }
    const Gyroscope& gyro() const { return gyro_; }
    // Enabling a gyroscope the device lacks leaves it off.
    void enableGyro(bool on) { gyro_.enabled = on && gyroPresent_; }
    void setGyroAttitude(Quat sensor) { gyro_.sensor_ = sensor; }

    // ---- quality ----
    const std::vector<std::string>& qualityNames() const { return qualityNames_; }
    void setQualityNames(std::vector<std::string> names);
    int qualityLevel() const { return qualityLevel_; }
    void setQualityLevel(int level, bool applyExpensiveChanges = true);
    struct QualityChange {
        int level;
        bool expensive;
    };
    const std::vector<QualityChange>& qualityChanges() const { return qualityChanges_; }

    // ---- time ----
    float timeScale() const;
    void setTimeScale(float scale);  // 0 stops game time

    // ---- wall clock ----
    static constexpr const char* kDefaultClockStart = "2026-01-01T12:00:00";
    double localTimeSeconds() const;
    // The simulated clock's reading at game time 0.
    void setClockStart(double localSeconds);
    double clockStart() const { return clockStart_; }
    void useSystemClock(bool on) { systemClock_ = on; }
    bool usesSystemClock() const { return systemClock_; }
    // "YYYY-MM-DDTHH:MM:SS" (a space may stand for the T), read as a local date and time.
    static bool parseLocalDateTime(std::string_view text, double& localSeconds);

    // ---- links ----
    // Records and logs the link for the platform to open; nothing is ever handed to a shell. Only
    // web and store links, and the social app's deep links, are accepted.
    bool openURL(const std::string& url);
    const std::vector<std::string>& openedLinks() const { return links_; }

    // ---- scenes ----
    void setSceneTable(std::vector<std::string> names) { sceneTable_ = std::move(names); }
    const std::vector<std::string>& sceneTable() const { return sceneTable_; }
    // With an empty table every name is accepted (tests without a shipped game).
    bool hasScene(const std::string& name) const;
    bool requestLoad(const std::string& name);
    bool requestUnload(const std::string& name);
    struct SceneRequest {
        enum Kind { Load, Unload } kind;
        std::string name;
        std::uint64_t frame;
    };
    const std::vector<SceneRequest>& sceneRequests() const { return requests_; }
    // Handlers return whether the scene was loaded (unloaded); the runner installs them.
    using SceneHandler = std::function<bool(const std::string& name)>;
    void setSceneHandlers(SceneHandler load, SceneHandler unload);
    const std::string& activeScene() const { return activeScene_; }
    void setActiveScene(std::string name) { activeScene_ = std::move(name); }  // the runner's first scene

    // ---- the run ----
    // State of the whole run, one slot per type, made on first use.
    template <class T>
    T& shared();
    void quit();
    bool quitRequested() const;
    // Sends the named message "OnApplicationQuit" to every active object; the runner calls it once
    // when the run ends.
    void notifyQuit();

    void beginFrame() override;
    void endFrame() override;

private:
    void applyEvent(const ExternalEvent& e);
    void eventError(const ExternalEvent& e, const std::string& expected);

    int screenWidth_ = 1280, screenHeight_ = 720;
    DeviceOrientation orientation_ = DeviceOrientation::Unknown;
    int sleepTimeout_ = kSystemSetting;
    std::vector<DeviceCamera> cameras_;
    std::vector<std::unique_ptr<CameraPicture>> pictures_;
    bool gyroPresent_ = false;
    Gyroscope gyro_;
    std::vector<std::string> qualityNames_;
    int qualityLevel_ = 0;
    std::vector<QualityChange> qualityChanges_;
    std::vector<std::string> links_;
    double clockStart_ = 0;
    bool systemClock_ = false;
    std::vector<std::string> sceneTable_;
    std::vector<SceneRequest> requests_;
    std::vector<SceneRequest> pending_;
    SceneHandler load_, unload_;
    std::string activeScene_;
    std::unordered_map<std::type_index, std::shared_ptr<void>> shared_;
};

template <class T>
T& Device::shared() {
    auto& slot = shared_[typeid(T)];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
}

}  // namespace rm
