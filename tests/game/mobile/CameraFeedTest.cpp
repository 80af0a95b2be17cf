// The camera-feed scene's parts: the rear camera's picture in the background, the two gyroscope
// cameras and the two scene switchers.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/AspectRatioFitter.h"
#include "engine/gui/Texture.h"
#include "engine/gui/UIRawImage.h"
#include "game/mobile/DefaultCamera.h"
#include "game/mobile/GyroCamera.h"
#include "game/mobile/GyroRadarCamera.h"
#include "game/mobile/SceneManagerMobileAR.h"
#include "game/mobile/SceneManagerWeaponMenu.h"
#include "support/EventTimeline.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// The raw string is closed and reopened around RM_CONTENT_DIR so that the macro is spliced into
// the include path. The Rig stands at (1, 2, 3) and its camera at a local (0, 1, 0), which gives
// the world position (1, 3, 3) that the gyroscope tests expect.
const std::string kScene = std::string(R"({"include": [")") + RM_CONTENT_DIR + R"(/ui/buttons.json"], "objects": [
    {"name": "Background", "components": [{"type": "UIRect", "rect": [0, 0, 1280, 720]}, {"type": "UIRawImage", "texture": "fireIdle"},
        {"type": "AspectRatioFitter", "aspectMode": "envelopeParent"},
        {"type": "DefaultCamera", "background": "Background", "fit": "Background"}]},
    {"name": "Rig", "position": [1, 2, 3], "children": [{"name": "Main Camera", "position": [0, 1, 0], "components": [{"type": "GyroCamera"}]}]},
    {"name": "Radar", "position": [0, 30, 0], "components": [{"type": "GyroRadarCamera"}]},
    {"name": "ToMenu", "components": [{"type": "ScreenTexture", "pixelInset": [20, 480, 120, 100]}, {"type": "SceneManagerMobileAR"}]},
    {"name": "Back", "components": [{"type": "SceneManagerWeaponMenu"}]}
]})";

// A quaternion and its negative describe the same rotation, so the sign of the dot product is
// dropped: unit quaternions with a dot of 1 or -1 both pass.
bool sameRotation(Quat a, Quat b) { return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < 1e-5f; }

class CameraFeedTest : public ::testing::Test {
protected:
    // The world is declared before the timeline and so exists when the timeline is attached to it.
    CameraFeedTest() : timeline(rmtest::EventTimeline::on(world)) { world.system<Device>(); }
    void load() {
        // An ASSERT in a helper returns from the helper only, so after a failed load the calling
        // test still runs on.
        SceneLoadResult r = loadSceneText(world, kScene, "feed.json");
        ASSERT_TRUE(r.ok) << r.diagnostics.text();
    }
    Device& device() { return world.system<Device>(); }
    DefaultCamera& feed() { return *world.find("Background")->getComponent<DefaultCamera>(); }
    void cameras(std::vector<DeviceCamera> list) { device().setCameras(std::move(list)); }
    World world;
    std::shared_ptr<rmtest::EventTimeline> timeline;
};

// Two rear cameras are listed and the later one must win. The picture is 1280 by 720, hence the
// aspect ratio 1280 / 720 = 1.7777778; its 90 comes back as a turn of -90 about z, and its "true"
// as a y scale of -1.
TEST_F(CameraFeedTest, TheLastRearCameraFillsTheBackgroundUprightAndInProportion) {
    timeline->at(0, "cameras", {"front:Selfie", "rear:Wide", "rear:Tele"});
    timeline->at(0, "camera-picture", {"Tele", "1280", "720", "90", "true"});
    load();
    world.run(2);
    DefaultCamera& d = feed();
    ASSERT_TRUE(d.camAvailable);
    ASSERT_NE(d.backCam, nullptr);
    EXPECT_EQ(d.backCam->deviceName(), "Tele");
    EXPECT_EQ(d.defaultBackground->name, "fireIdle");
    EXPECT_EQ(d.background->texture, d.backCam);
    EXPECT_FLOAT_EQ(d.fit->aspectRatio, 1.7777778f);
    SceneObject& bg = *world.find("Background");
    EXPECT_EQ(bg.localScale(), Vec3(1, -1, 1));
    EXPECT_TRUE(sameRotation(bg.localRotation(), math::euler(Vec3(0, 0, -90))));
    // Only the rear camera that won was started; the screen size was asked for.
    ASSERT_EQ(device().pictures().size(), 2u);
    EXPECT_FALSE(device().pictures()[0]->isPlaying());
    EXPECT_EQ(device().pictures()[1]->requestedWidth(), 1280);
}

TEST_F(CameraFeedTest, WithoutARearCameraTheBackgroundKeepsItsTexture) {
    struct Case {
        std::vector<DeviceCamera> list;
        bool logged;
    };
    DeviceCamera front{"Selfie", true};
    // Both lists leave the feed without a rear camera, but only the empty one logs "no cam"; a
    // lone front camera is passed over silently.
    for (const Case& c : {Case{{}, true}, Case{{front}, false}}) {
        // Each case gets a world of its own, because the camera list has to be set before the
        // scene starts and one case's log must not reach the other.
        World w;
        w.system<Device>().setCameras(c.list);
        LogCapture logs;
        ASSERT_TRUE(loadSceneText(w, kScene, "feed.json").ok);
        w.run(2);
        DefaultCamera& d = *w.find("Background")->getComponent<DefaultCamera>();
        EXPECT_FALSE(d.camAvailable);
        EXPECT_EQ(d.background->texture->name, "fireIdle");
        EXPECT_EQ(logs.contains("no cam"), c.logged);
        EXPECT_EQ(w.find("Background")->localScale(), Vec3(1, 1, 1));
    }
}

TEST_F(CameraFeedTest, TheGyroscopeTurnsBothCamerasUnderTheirCamParents) {
    timeline->at(0, "gyroscope", {"present"});
    timeline->at(1, "gyro", {"20", "30", "10"});
    LogCapture logs;
    load();
    world.run(3);
    SceneObject& cam = *world.find("camParent/Main Camera");
    // The parent is put where the camera stood in the world, (1, 2, 3) + (0, 1, 0), so the camera
    // keeps its place when it moves from the Rig to the new parent.
    EXPECT_EQ(cam.parent()->position(), Vec3(1, 3, 3));
    EXPECT_TRUE(sameRotation(cam.parent()->rotation(), math::euler(Vec3(90, -90, 0))));
    EXPECT_EQ(device().sleepTimeout(), Device::kNeverSleep);
    EXPECT_TRUE(device().gyro().enabled);
    Quat attitude = math::euler(Vec3(20, 30, 10));
    // GLM takes w first, so Quat(0, 0, 0, 1) is a half turn about z and not the identity. It is
    // multiplied on the right, so it applies in the camera's own axes.
    EXPECT_TRUE(sameRotation(cam.localRotation(), attitude * Quat(0, 0, 0, 1)));

    SceneObject* radar = nullptr;
    // Both cameras get a parent named "camParent", so the name alone does not tell them apart; the
    // radar's is the root whose first child is "Radar". The childCount test keeps child(0) from
    // being asked of an empty object.
    for (SceneObject* r : world.roots())
        if (r->name() == "camParent" && r->childCount() && r->child(0)->name() == "Radar") radar = r->child(0);
    ASSERT_NE(radar, nullptr);
    EXPECT_TRUE(sameRotation(radar->parent()->rotation(), math::euler(Vec3(0, -90, 180))));
    Vec3 e = math::eulerAngles(attitude);
    // The radar swaps and negates the first two angles: an attitude of about (20, 30, 10) becomes
    // about (-30, -20, 10).
    EXPECT_TRUE(sameRotation(radar->localRotation(), math::euler(Vec3(-e.y, -e.x, e.z))));
    // One line for each of the three frames, including frame 0, which runs before the reading
    // scripted for frame 1.
    EXPECT_EQ(logs.count("gyro: x: "), 3u);
}

TEST(GyroRadarCameraLog, TheAnglesAreWrittenInTheGeneralFormNotToTheLastBitOfTheFloat) {
    // The attitude's angles come back from the quaternion with float noise in the last digits;
    // the log line carries them in the general form of six significant digits.
    struct Case {
        const char *x, *y, *z;
        const char* line;
    } cases[] = {{"30", "45", "60", "gyro: x: 30 y: 45 z: 60"},
                 {"10", "20", "30", "gyro: x: 10 y: 20 z: 30"},
                 {"12.5", "271.25", "40", "gyro: x: 12.5 y: 271.25 z: 40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        World w;
        w.system<Device>();
        auto timeline = rmtest::EventTimeline::on(w);
        timeline->at(0, "gyroscope", {"present"});
        // The reading is there from frame 0, so both frames of the run must log the same line,
        // which makes the count 2.
        timeline->at(0, "gyro", {c.x, c.y, c.z});
        LogCapture logs;
        w.createObject("Radar").addComponent<GyroRadarCamera>();
        w.run(2);
        EXPECT_EQ(logs.count(c.line), 2u) << ::testing::PrintToString(logs.texts());
    }
}

// The parents are created whether or not there is a gyroscope, but they are not turned and the
// sleep setting is left alone. The camera therefore keeps its world position and an identity
// rotation.
TEST_F(CameraFeedTest, WithoutAGyroscopeBothCamerasStillGetTheirCamParentsAndStayPut) {
    LogCapture logs;
    load();
    world.run(3);
    SceneObject& cam = *world.find("camParent/Main Camera");
    EXPECT_EQ(cam.position(), Vec3(1, 3, 3));
    EXPECT_TRUE(sameRotation(cam.rotation(), math::identity()));
    int parents = 0;
    // Each comparison adds 0 or 1, so this counts the roots of that name: one for the main camera
    // and one for the radar.
    for (SceneObject* r : world.roots()) parents += r->name() == "camParent";
    EXPECT_EQ(parents, 2);
    EXPECT_EQ(device().sleepTimeout(), Device::kSystemSetting);
    EXPECT_EQ(logs.count("gyro: "), 0u);
}

TEST_F(CameraFeedTest, AHeldFingerOnTheMenuButtonAsksForTheMenuEveryFrameAndTheExitGoesBack) {
    load();
    world.step();
    // The point lies inside the button, which spans x 20 to 140 and y 480 to 580. No release
    // follows, so the finger counts as a touch in each of the three steps below and makes one
    // scene request per step.
    world.input().touchDown(0, {60, 520});
    std::size_t before = device().sceneRequests().size();
    world.step();
    world.step();
    world.step();
    auto* button = world.find("ToMenu")->getComponent<SceneManagerMobileAR>();
    EXPECT_EQ(button->touchCount, 3);
    ASSERT_EQ(device().sceneRequests().size(), before + 3);
    EXPECT_EQ(device().sceneRequests().back().name, "weaponmenu");

    // The capture starts after the steps above, so the exact comparison sees only what the exit
    // call logs.
    LogCapture logs;
    world.find("Back")->getComponent<SceneManagerWeaponMenu>()->OnExitWeaponMenu();
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Exit Weaponmenu fired"}));
    EXPECT_EQ(device().sceneRequests().back().name, "mobileAR");
}

}  // namespace
