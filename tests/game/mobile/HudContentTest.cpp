// The shipped touch layout: it loads, every button lies on a 1280 x 720 screen without touching
// another, and a tap on the middle of each does what that button does.
#include "engine/content/SceneLoader.h"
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

TEST(HudContent, LoadsAndEveryButtonSitsAloneOnTheScreen) {
    ButtonScene s;
    SceneLoadResult r = loadSceneText(s.world, kHudScene, "hud-test.json");
    ASSERT_TRUE(r.ok) << r.diagnostics.text();
    SceneObject* hud = s.world.find("TouchHud");
    ASSERT_NE(hud, nullptr);
    ASSERT_EQ(hud->childCount(), 9u);
    std::vector<Rect> rects;
    for (auto* b : hud->children()) {
        auto* screen = b->getComponent<ScreenTexture>();
        ASSERT_NE(screen, nullptr) << b->name();
        ASSERT_NE(screen->texture, nullptr) << b->name();  // the idle look from the start
        const Rect& r = screen->pixelInset;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.width <= 1280 && r.y + r.height <= 720) << b->name();
        for (const Rect& o : rects)
            EXPECT_TRUE(r.x > o.x + o.width || o.x > r.x + r.width || r.y > o.y + o.height || o.y > r.y + r.height)
                << b->name() << " touches another button";
        rects.push_back(r);
    }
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
