// The shipped touch layout: it loads, every button lies on the screen without touching another on
// the four screen sizes we ship for, turning the device lays it out again, and a tap on the middle
// of each does what that button does.
#include "engine/content/SceneLoader.h"
#include "engine/device/Device.h"
#include "game/mobile/ScaleToScreenSize.h"
#include "game/mobile/TouchButton.h"
#include "tests/game/mobile/ButtonScene.h"

#include <algorithm>

using namespace rm;
using namespace buttontest;

namespace {

const std::string kHudScene = R"({
  "include": [")" RM_CONTENT_DIR R"(/ui/hud.json"],
  "objects": [{"template": "touchHud"}]
})";

TEST(HudContent, OnEveryScreenSizeEveryButtonSitsAloneOnTheScreen) {
    for (auto [W, H] : {std::pair{1280, 720}, std::pair{1920, 1080}, std::pair{2340, 1080}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(W) + "x" + std::to_string(H));
        ButtonScene s;
        s.world.system<Device>().setScreenSize(W, H);
        SceneLoadResult r = loadSceneText(s.world, kHudScene, "hud-test.json");
        ASSERT_TRUE(r.ok) << r.diagnostics.text();
        s.world.step();  // the buttons lay themselves out when they start
        SceneObject* hud = s.world.find("TouchHud");
        ASSERT_NE(hud, nullptr);
        ASSERT_EQ(hud->childCount(), 9u);
        std::vector<Rect> rects;
        for (auto* b : hud->children()) {
            auto* screen = b->getComponent<ScreenTexture>();
            ASSERT_NE(screen, nullptr) << b->name();
            ASSERT_NE(screen->texture, nullptr) << b->name();  // the idle look from the start
            ASSERT_NE(b->getComponent<ScaleToScreenSize>(), nullptr) << b->name();
            const Rect& r = screen->pixelInset;
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= W && r.y + r.height <= H) << b->name();
            // Big enough for a thumb: at least 5 % of the screen's width, and square.
            EXPECT_GE(r.width, 0.05f * static_cast<float>(W) - 1e-3f) << b->name();
            EXPECT_FLOAT_EQ(r.width, r.height) << b->name();
            for (const Rect& o : rects)
                EXPECT_TRUE(r.x > o.x + o.width || o.x > r.x + r.width || r.y > o.y + o.height || o.y > r.y + r.height)
                    << b->name() << " touches another button";
            rects.push_back(r);
        }
    }
}

TEST(HudContent, TurningToPortraitLaysTheButtonsOutAgain) {
    ButtonScene s;
    Device& d = s.world.system<Device>();
    d.setOrientation(DeviceOrientation::LandscapeLeft);
    SceneLoadResult r = loadSceneText(s.world, kHudScene, "hud-test.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    s.world.runSeconds(1);
    const Rect& fire = s.world.find("TouchHud/FireButton")->getComponent<ScreenTexture>()->pixelInset;
    EXPECT_FLOAT_EQ(fire.x, 1126.4f);
    d.setScreenSize(720, 1280);
    d.setOrientation(DeviceOrientation::Portrait);
    s.world.runSeconds(2.1);  // found within half a second, laid out 1.5 seconds later
    EXPECT_FLOAT_EQ(fire.x, 633.6f);
    EXPECT_FLOAT_EQ(fire.width, 72);
}

TEST(HudContent, ATapOnTheMiddleOfEachButtonPostsItsNotification) {
    struct Case {
        const char* button;
        std::vector<std::string> posts;
    } cases[] = {
        {"FireButton", {"CheckFireSemi"}}, {"AimingButton", {"Aiming"}},        {"ReloadButton", {"Reload"}},
        {"SwitchModeButton", {"SwitchMode"}}, {"SwapPrevButton", {"SwapPrevious"}}, {"SwapNextButton", {"SwapNext"}},
        {"PickupButton", {"Pickupz"}},       {"FlashlightButton", {"Lights"}},   {"SlowmoButton", {}},
    };
    // The buttons run in no set order; the pick-up button clears its request on any other tap.
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ButtonScene s;
        SceneLoadResult r = loadSceneText(s.world, kHudScene, "hud-test.json");
        ASSERT_TRUE(r.ok) << r.diagnostics.text();
        SceneObject* b = s.world.find(std::string("TouchHud/") + c.button);
        ASSERT_NE(b, nullptr);
        const Rect& rect = b->getComponent<ScreenTexture>()->pixelInset;
        s.down(0, 0, {rect.x + rect.width / 2, rect.y + rect.height / 2});
        s.world.step();
        std::vector<std::string> expected = c.posts;
        if (std::string(c.button) != "PickupButton") expected.push_back("Pickupzn");
        EXPECT_EQ(sorted(s.log->take()), sorted(expected));
        EXPECT_EQ(ButtonScene::touchCount(*b->getComponent<TouchButton>()), 1);
    }
}

}  // namespace
