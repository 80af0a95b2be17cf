/*
 * Drives Device in two ways: through a scripted timeline of input events, and by direct calls.
 * Tests queue events with at(), Timeline hands those of the current frame to Input, and the effect
 * is read from Device after the frames have run. Bad input is expected to leave the earlier state
 * alone and to write a log line, which LogCapture collects. The direct calls cover quality, links,
 * scene loads, quitting and the simulated wall clock.
 */
#include "engine/content/SceneDump.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/Gui.h"

#include <gtest/gtest.h>

#include <map>

using namespace rm;

namespace {

// A timeline of device events by frame.
class Timeline : public InputSource {
public:
    // Equal keys keep their insertion order, so several events of one frame are posted in the
    // order the test queued them.
    std::multimap<std::uint64_t, ExternalEvent> events;
    void feed(Input& input, std::uint64_t frame, double) override {
        // The range is empty for a frame without events. Entries stay in the map; the frame number
        // alone keeps them from being posted again.
        auto [a, b] = events.equal_range(frame);
        for (auto it = a; it != b; ++it) input.post(it->second);
    }
};

class QuitListener : public Component {
    RM_COMPONENT_CLASS(QuitListener)
public:
    int told = 0;
    // Overrides nothing: it is a plain method, exposed by name through the class description
    // below.
    void OnApplicationQuit() { ++told; }
};

// Stored in the device by type through shared<RunWide>(), to show which state outlives a scene
// load.
struct RunWide {
    int loads = 0;
};

}  // namespace

RM_DESCRIBE(QuitListener, "TestQuitListener") { c.method<&QuitListener::OnApplicationQuit>("OnApplicationQuit"); }

namespace {

class DeviceTest : public ::testing::Test {
protected:
    DeviceTest() {
        timeline = std::make_shared<Timeline>();
        world.input().setSource(timeline);
        world.system<Device>();  // as the runner does, before the first frame reads the timeline
    }
    // Frames count from 0, and an event has to be queued before its frame runs. The fixture shares
    // the timeline with the input, so a test can still add events between steps.
    void at(std::uint64_t frame, std::string kind, std::vector<std::string> args) {
        timeline->events.insert({frame, ExternalEvent{std::move(kind), std::move(args)}});
    }
    Device& device() { return world.system<Device>(); }
    World world;
    std::shared_ptr<Timeline> timeline;
};

TEST_F(DeviceTest, TimelineEventsSetTheScreenOrientationAndGyroscopeAndBadOnesAreNamed) {
    LogCapture logs;
    EXPECT_EQ(device().screenWidth(), 1280);
    EXPECT_EQ(device().screenHeight(), 720);
    at(1, "screen", {"720", "1280"});
    at(1, "orientation", {"portrait"});
    at(1, "gyroscope", {"present"});
    at(2, "gyro", {"0", "90", "0"});
    at(2, "screen", {"wide", "0"});
    at(2, "orientation", {"sideways"});
    // Runs frames 0, 1 and 2: the good values arrive in frame 1, and the malformed ones of frame 2
    // must not overwrite them.
    world.run(3);
    EXPECT_EQ(device().screenWidth(), 720);
    EXPECT_EQ(device().screenHeight(), 1280);
    EXPECT_EQ(world.system<Gui>().screenWidth(), 720);  // the GUI lays out on the same screen
    EXPECT_EQ(device().orientation(), DeviceOrientation::Portrait);
    EXPECT_TRUE(device().hasGyroscope());
    EXPECT_EQ(device().gyro().attitude(), math::identity());  // not enabled yet
    // No frame runs after this, so the yaw of 90 comes from the event received while the gyroscope
    // was still off.
    device().enableGyro(true);
    EXPECT_NEAR(math::eulerAngles(device().gyro().attitude()).y, 90.0f, 1e-3f);
    EXPECT_EQ(logs.count("Input event 'screen' at frame 2"), 1u);
    EXPECT_EQ(logs.count("Input event 'orientation' at frame 2"), 1u);
    device().setGyroscopePresent(false);
    // Asking for a gyroscope that is not present leaves it disabled.
    device().enableGyro(true);
    EXPECT_FALSE(device().gyro().enabled);
}

TEST_F(DeviceTest, CameraPicturesDeliverTheCameraFormatOnceTheyPlay) {
    LogCapture logs;
    at(0, "cameras", {"front:Selfie", "rear:Wide", "rear:Tele"});
    // The arguments are the camera's name, width, height, rotation angle and whether the picture
    // is mirrored vertically.
    at(0, "camera-picture", {"Tele", "1280", "720", "90", "true"});
    world.step();
    ASSERT_EQ(device().cameras().size(), 3u);
    EXPECT_TRUE(device().cameras()[0].frontFacing);
    CameraPicture& tele = device().openCamera("Tele", device().screenWidth(), device().screenHeight());
    // Until play() the picture reports a placeholder size, not the size asked for or the camera's
    // own.
    EXPECT_EQ(tele.width, CameraPicture::kPlaceholderSize);
    tele.play();
    EXPECT_TRUE(tele.isPlaying());
    EXPECT_EQ(tele.width, 1280);
    EXPECT_EQ(tele.height, 720);
    EXPECT_TRUE(tele.videoVerticallyMirrored());
    EXPECT_FLOAT_EQ(tele.videoRotationAngle(), 90);
    at(2, "camera-picture", {"Tele", "640", "360", "0", "false"});  // the camera changes its format
    // Frame 0 has already run, so these are frames 1 and 2; the picture that is playing takes the
    // new format without being opened again.
    world.run(2);
    EXPECT_EQ(tele.height, 360);
    EXPECT_FALSE(tele.videoVerticallyMirrored());
    const Texture* shown = &tele;  // a raw image can show it
    EXPECT_EQ(shown->width, 640);
    CameraPicture& wide = device().openCamera("Wide", 640, 480);
    wide.play();
    EXPECT_EQ(wide.width, 640);  // no format of its own: the size asked for
    // An unknown name still gives a picture that can be used, but it never starts playing.
    CameraPicture& none = device().openCamera("Missing");
    none.play();
    EXPECT_FALSE(none.isPlaying());
    EXPECT_TRUE(logs.contains("no camera named 'Missing'"));
}

TEST_F(DeviceTest, QualityTimeScaleAndLinksAreRecordedAndCheckedAndNeverRunAnything) {
    LogCapture logs;
    Device& d = device();
    ASSERT_FALSE(d.qualityNames().empty());
    d.setQualityLevel(1, false);
    // Level 99 is refused: the level stays 1 and the list of changes keeps its single entry.
    d.setQualityLevel(99);
    EXPECT_EQ(d.qualityLevel(), 1);
    ASSERT_EQ(d.qualityChanges().size(), 1u);
    EXPECT_FALSE(d.qualityChanges()[0].expensive);
    EXPECT_TRUE(logs.contains("Quality level 99 does not exist"));

    d.setTimeScale(0);
    // At scale 0 the five frames still run, but game time does not advance.
    world.run(5);
    EXPECT_EQ(world.time().time, 0.0);
    d.setTimeScale(-1);
    EXPECT_EQ(d.timeScale(), 0.0f);

    EXPECT_TRUE(d.openURL("https://example.org/ravenmoor"));
    for (const char* bad : {"", "file:///etc/passwd", "https://x.org/$(reboot)\n", "javascript:alert(1)", "x; rm -rf /"})
        EXPECT_FALSE(d.openURL(bad)) << bad;
    // The exact comparison also shows that refused links are not recorded.
    EXPECT_EQ(d.openedLinks(), std::vector<std::string>{"https://example.org/ravenmoor"});
    EXPECT_TRUE(logs.contains("Opening link https://example.org/ravenmoor"));
}

TEST_F(DeviceTest, SceneLoadsApplyAtTheEndOfTheFrameAndRunWideStateSurvivesThem) {
    LogCapture logs;
    Device& d = device();
    d.setSceneTable({"menu", "level1", "weaponmenu", "mobileAR"});
    d.setActiveScene("menu");
    std::vector<std::string> loaded;
    d.setSceneHandlers(
        [&](const std::string& name) {
            // The roots are copied first, because destroying one would alter the list being
            // walked.
            for (SceneObject* r : std::vector<SceneObject*>(world.roots())) world.destroyNow(*r);
            world.createObject(name + " root");
            loaded.push_back(name);
            return true;
        },
        [&](const std::string&) { return true; });
    d.shared<RunWide>().loads = 7;
    world.createObject("menu root");

    // Refused at once, and left out of sceneRequests, which later holds just the two accepted
    // loads.
    EXPECT_FALSE(d.requestLoad("level9"));
    EXPECT_TRUE(logs.contains("Scene 'level9' cannot be loaded: it is not in the scene table (menu, level1"));
    EXPECT_FALSE(d.requestLoad(""));
    EXPECT_TRUE(d.requestLoad("weaponmenu"));
    EXPECT_TRUE(d.requestLoad("level1"));  // the last load of a frame is the one that happens
    // Accepted requests wait for the end of the frame, so the old scene must still be whole here.
    EXPECT_TRUE(loaded.empty());
    EXPECT_NE(world.find("menu root"), nullptr);
    world.step();
    EXPECT_EQ(loaded, std::vector<std::string>{"level1"});
    EXPECT_EQ(d.activeScene(), "level1");
    EXPECT_EQ(world.find("menu root"), nullptr);
    EXPECT_EQ(d.sceneRequests().size(), 2u);
    EXPECT_EQ(d.shared<RunWide>().loads, 7);
    Json::Value dump;
    ASSERT_TRUE(Json::Reader().parse(dumpWorld(world), dump));
    EXPECT_EQ(dump["state"]["device"]["activeScene"].asString(), "level1");
    EXPECT_EQ(dump["state"]["device"]["sceneRequests"][1].asString(), "load level1");

    // Accepted because the name is in the scene table; that the scene is not loaded comes out when
    // the request is applied at the end of the frame.
    EXPECT_TRUE(d.requestUnload("mobileAR"));
    world.step();
    EXPECT_TRUE(logs.contains("Scene 'mobileAR' is not loaded; nothing to unload"));
    EXPECT_EQ(World().system<Device>().shared<RunWide>().loads, 0);  // every world starts afresh
}

TEST_F(DeviceTest, QuitEndsTheRunAndTellsEveryActiveObject) {
    SceneObject& root = world.createObject("Menu");
    auto* a = world.createObject("Pause", &root).addComponent<QuitListener>();
    auto* b = world.createObject("Hidden").addComponent<QuitListener>();
    b->object().setActive(false);
    device().quit();
    EXPECT_TRUE(world.quitRequested());
    // No frame is run here, so the test makes the notifying call itself.
    device().notifyQuit();
    EXPECT_EQ(a->told, 1);
    EXPECT_EQ(b->told, 0);
}

}  // namespace

TEST_F(DeviceTest, TheSimulatedWallClockStartsAtItsLocalTimeAndRunsWithUnscaledGameTime) {
    double t = 0;
    // Seconds are counted from the start of 1970 with no time zone shift: one day of 86400 plus
    // one second is 86401.
    ASSERT_TRUE(Device::parseLocalDateTime("1970-01-02T00:00:01", t));
    EXPECT_EQ(t, 86401.0);
    ASSERT_TRUE(Device::parseLocalDateTime(Device::kDefaultClockStart, t));
    EXPECT_EQ(t, 1767268800.0);  // 2026-01-01 12:00:00, as local time
    EXPECT_EQ(device().localTimeSeconds(), t);
    // A space may stand in place of the T, and 29 February is accepted because 2024 is a leap
    // year.
    ASSERT_TRUE(Device::parseLocalDateTime("2024-02-29 23:59:59", t));
    // Covers a day missing from that year, month 13, hour 24, a missing time, a one-digit hour and
    // a zone suffix.
    for (const char* bad : {"2025-02-29T00:00:00", "2026-13-01T00:00:00", "2026-01-01T24:00:00", "2026-01-01", "2026-01-01T1:00:00",
                            "2026-01-01T12:00:00Z"})
        EXPECT_FALSE(Device::parseLocalDateTime(bad, t)) << bad;

    device().setClockStart(1000);
    device().setTimeScale(0);  // a paused game's clock still runs
    // 60 frames of 1/60 s add one unscaled second to the start of 1000.
    world.run(60);
    EXPECT_NEAR(device().localTimeSeconds(), 1001.0, 1e-6);
}
