/*
 * Plays scripted drags through the world's input and reads the resulting turn of the player and
 * tilt of the camera. A drag takes three frames, down, move and up, and starts at the world's
 * current frame, so drags can follow one another in one world. The angles carry over between them.
 */
#include "engine/core/World.h"
#include "engine/gui/ScreenTexture.h"
#include "game/mobile/TouchLook.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {
// Plays a list of input actions, one list per frame.
class Steps : public InputSource {
public:
    std::vector<std::function<void(Input&)>> frames;
    std::uint64_t base = 0;  // frames[0] plays in this frame
    void feed(Input& in, std::uint64_t f, double) override {
        // The first test must come before the subtraction, which would wrap round on unsigned
        // values.
        if (f >= base && f - base < frames.size() && frames[f - base]) frames[f - base](in);
    }
};

struct Rig {
    World world;
    SceneObject& player = world.createObject("Player");
    SceneObject& cam = world.createObject("Camera", &player);
    TouchLook* look;
    std::shared_ptr<Steps> steps = std::make_shared<Steps>();
    Rig() {
        cam.setTag("MainCamera");
        look = player.addComponent<TouchLook>();
        world.input().setSource(steps);
        auto* fire = world.createObject("FireButton").addComponent<ScreenTexture>();
        fire->pixelInset = Rect{1100, 50, 150, 150};
    }
    void drag(int finger, Vec2 from, Vec2 to) {
        steps->frames = {[=](Input& i) { i.touchDown(finger, from); }, [=](Input& i) { i.touchMove(finger, to); },
                         [=](Input& i) { i.touchUp(finger); }};
        steps->base = world.time().frameCount;
        world.run(3);
    }
};
}  // namespace

TEST(TouchLookTest, DragOnTheViewTurnsThePlayerAndTipsTheCamera) {
    Rig r;
    r.drag(1, {400, 300}, {500, 250});  // 100 px right, 50 px down
    EXPECT_NEAR(r.player.eulerAngles().y, 20.0f, 1e-3);
    EXPECT_NEAR(r.cam.localEulerAngles().x, 10.0f, 1e-3);  // positive pitch looks down
    EXPECT_NEAR(r.cam.localEulerAngles().y, 0.0f, 1e-3);
}

TEST(TouchLookTest, AFingerThatCameDownOnAButtonNeverTurnsTheView) {
    Rig r;
    // Starts inside the fire rectangle and ends outside it: the starting point decides for the
    // whole drag.
    r.drag(2, {1150, 100}, {900, 100});
    EXPECT_NEAR(r.player.eulerAngles().y, 0.0f, 1e-3);
}

TEST(TouchLookTest, PitchStopsAtItsLimits) {
    Rig r;
    r.drag(1, {400, 600}, {400, 0});  // 600 px down: 120 degrees asked, 60 allowed
    EXPECT_NEAR(r.look->pitch, 60.0f, 1e-3);
    // At 0.2 degrees a pixel this asks for -240 from 60, which stops at -60.
    r.drag(1, {400, 0}, {400, 1200});
    EXPECT_NEAR(r.look->pitch, -60.0f, 1e-3);
}
