// The touch buttons: which touches count, what is posted, which picture is left on screen.
#include "game/mobile/AimingButton.h"
#include "game/mobile/CentredAimButton.h"
#include "game/mobile/FireButton.h"
#include "game/mobile/FlashlightButton.h"
#include "game/mobile/PickupButton.h"
#include "game/mobile/ReloadButton.h"
#include "game/mobile/SlowmoButton.h"
#include "game/mobile/SwapNextButton.h"
#include "game/mobile/SwapPrevButton.h"
#include "game/mobile/SwitchModeButton.h"
#include "engine/gui/Gui.h"
#include "tests/game/mobile/ButtonScene.h"

using namespace rm;
using namespace buttontest;

namespace {

using Posts = std::vector<std::string>;
// Covers x from 1100 to 1220 and y from 40 to 120. kOn is its centre and kOff lies well outside.
const Rect kRect{1100, 40, 120, 80};
const Vec2 kOn{1160, 80};
const Vec2 kOff{200, 500};

// With an empty touch list the other buttons leave their picture as it is, while fire goes back to
// idle. That reset is what releases its pressed picture once the finger has gone.
TEST(TouchButtons, WithNoTouchesNothingIsPostedAndOnlyFireLetsGoOfItsPicture) {
    ButtonScene s;
    std::vector<Component*> buttons = {
        &s.add<FireButton>("Fire", kRect, "FireTexture", "FireNot"),
        &s.add<ReloadButton>("Reload", kRect, "ReloadTexture", "ReloadNot"),
        &s.add<AimingButton>("Aim", kRect, "AimTexture", "AimNot"),
        &s.add<SwapNextButton>("Next", kRect, "SwapTexture", "SwapNot"),
        &s.add<SwapPrevButton>("Prev", kRect, "SwapTexture", "SwapNot"),
        &s.add<SwitchModeButton>("Mode", kRect, "SwitchTexture", "SwitchNot"),
        &s.add<FlashlightButton>("Light", kRect, "LightTexture", "LightNot"),
        &s.add<PickupButton>("Pickup", kRect, "PickupTexture", "PickupNot"),
        &s.add<CentredAimButton>("123", kRect, "AimTexture", "AimNot"),
        &s.add<SlowmoButton>("Slowmo", kRect, "SlowTexture", "SlowNot"),
    };
    // A third picture, neither idle nor pressed, makes a write of either one visible.
    for (auto* b : buttons) b->getComponent<ScreenTexture>()->texture = &s.other;
    s.world.run(3);
    EXPECT_TRUE(s.log->take().empty());
    EXPECT_EQ(ButtonScene::shown(*buttons[0]), &s.idle);
    // Starts at 1 because fire, the exception checked above, is first in the list. Its position
    // there matters.
    for (std::size_t i = 1; i < buttons.size(); ++i) {
        EXPECT_EQ(ButtonScene::shown(*buttons[i]), &s.other) << buttons[i]->classInfo().name;
        EXPECT_EQ(ButtonScene::touchCount(*buttons[i]), 0);
    }
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
}

// Reload answers only to the frame in which a touch begins. While the finger stays down, the later
// frames put the idle picture back.
TEST(TouchButtons, AFiveFrameTapOnReloadPostsOnceAndShowsPressedInItsFirstFrameOnly) {
    ButtonScene s;
    auto& reload = s.add<ReloadButton>("Reload", kRect, "ReloadTexture", "ReloadNot");
    // The first argument is the frame, counted from 0, and the second is the finger. The first
    // step below therefore plays frame 0, in which nothing is touched.
    s.down(1, 0, kOn);
    s.up(5, 0);
    s.world.step();
    EXPECT_TRUE(s.log->take().empty());
    s.world.step();  // frame 1: the finger comes down
    EXPECT_EQ(s.log->take(), Posts{"Reload"});
    EXPECT_EQ(ButtonScene::shown(reload), &s.pressed);
    for (int f = 2; f <= 5; ++f) {
        s.world.step();
        EXPECT_TRUE(s.log->take().empty()) << "frame " << f;
        EXPECT_EQ(ButtonScene::shown(reload), &s.idle) << "frame " << f;
    }
    EXPECT_EQ(reload.touchCount, 1);
}

// Each touch is handled by itself, so two that begin in one frame give two posts and not one per
// button. The second lands at (1180, 90), still inside the rectangle.
TEST(TouchButtons, TwoFingersComingDownOnSwapNextPostTwice) {
    ButtonScene s;
    auto& next = s.add<SwapNextButton>("Next", kRect, "SwapTexture", "SwapNot");
    s.down(0, 0, kOn);
    s.down(0, 1, kOn + Vec2(20, 10));
    s.world.step();
    EXPECT_EQ(s.log->take(), (Posts{"SwapNext", "SwapNext"}));
    EXPECT_EQ(next.touchCount, 2);
    EXPECT_EQ(ButtonScene::shown(next), &s.pressed);
}

// Fire counts a touch in any phase as long as it is on the button. Frames 0 to 9 make ten posts,
// and the frame of the lift is one of them.
TEST(TouchButtons, AFingerHeldOnFireForTenFramesPostsInEachOfThemItsLiftIncluded) {
    ButtonScene s;
    auto& fire = s.add<FireButton>("Fire", kRect, "FireTexture", "FireNot");
    s.down(0, 0, kOn);
    // A move of 5 pixels each way stays on the button, so the moved phase is covered as well as
    // the resting one.
    s.move(4, 0, kOn + Vec2(5, 5));
    s.up(9, 0);  // the touch's last frame, still on the button
    for (int f = 0; f < 10; ++f) {
        s.world.step();
        EXPECT_EQ(s.log->take(), Posts{"CheckFireSemi"}) << "frame " << f;
        EXPECT_EQ(ButtonScene::shown(fire), &s.pressed) << "frame " << f;
    }
    EXPECT_EQ(fire.touchCount, 10);
    s.world.step();  // the finger is gone
    EXPECT_TRUE(s.log->take().empty());
    EXPECT_EQ(ButtonScene::shown(fire), &s.idle);
}

// The finger is off both buttons in frames 0 and 1, on fire in 2 and 3, and on switch mode in 4
// and 5. Switch mode needs a touch that begins on it, so sliding there posts nothing.
TEST(TouchButtons, FireStartsOnAFingerSlidingOntoItButSwitchModeDoesNot) {
    ButtonScene s;
    auto& fire = s.add<FireButton>("Fire", {100, 100, 50, 50}, "FireTexture", "FireNot");
    auto& mode = s.add<SwitchModeButton>("Mode", kRect, "SwitchTexture", "SwitchNot");
    s.down(0, 0, kOff);
    s.move(2, 0, {120, 120});  // onto fire
    s.move(4, 0, kOn);         // onto switch mode
    s.world.run(6);
    EXPECT_EQ(s.log->take(), (Posts{"CheckFireSemi", "CheckFireSemi"}));  // frames 2 and 3
    EXPECT_EQ(fire.touchCount, 2);
    EXPECT_EQ(mode.touchCount, 0);
    EXPECT_EQ(ButtonScene::shown(mode), &s.idle);
}

// The touch that begins on the button posts Pickupz, and every other touch in the list posts
// Pickupzn, wherever it is. The order of the touches therefore decides which message comes last in
// a frame.
TEST(TouchButtons, PickupHeldPostsPickupzOnceAndAFingerListedAfterItClearsTheRequest) {
    ButtonScene s;
    auto& pickup = s.add<PickupButton>("Pickup", kRect, "PickupTexture", "PickupNot");
    s.down(0, 0, kOn);
    s.world.run(3);
    EXPECT_EQ(s.log->take(), (Posts{"Pickupz", "Pickupzn", "Pickupzn"}));
    EXPECT_EQ(ButtonScene::shown(pickup), &s.idle);

    // A second finger, listed after the first, comes down elsewhere in the same frame and rests.
    ButtonScene t;
    auto& pickup2 = t.add<PickupButton>("Pickup", kRect, "PickupTexture", "PickupNot");
    t.down(0, 0, kOn);
    t.down(0, 1, kOff);
    t.world.step();
    // Both messages come from the same frame: finger 0 makes the request and finger 1 follows it
    // with the other message. The picture is also left as the last touch set it, so pressed is
    // never seen here.
    EXPECT_EQ(t.log->take(), (Posts{"Pickupz", "Pickupzn"}));
    EXPECT_EQ(ButtonScene::shown(pickup2), &t.idle);
    t.world.step();
    // Neither touch begins in this frame, so both post Pickupzn and the count stays at 1.
    EXPECT_EQ(t.log->take(), (Posts{"Pickupzn", "Pickupzn"}));
    EXPECT_EQ(pickup2.touchCount, 1);
}

// The picture on screen serves as the state: idle turns to pressed, and anything else turns to
// idle. This is why the first press, made with neither picture shown, gives idle.
TEST(TouchButtons, FlashlightFlipsItsPictureOnEachPress) {
    ButtonScene s;
    auto& light = s.add<FlashlightButton>("Light", kRect, "LightTexture", "LightNot");
    s.down(0, 0, kOn);  // with neither picture shown yet
    s.up(1, 0);
    s.down(3, 0, kOn);
    s.up(4, 0);
    s.down(6, 0, kOn);
    s.world.step();
    EXPECT_EQ(ButtonScene::shown(light), &s.idle);
    s.world.run(2);  // lifted, then nothing: no change
    EXPECT_EQ(ButtonScene::shown(light), &s.idle);
    s.world.step();  // frame 3
    EXPECT_EQ(ButtonScene::shown(light), &s.pressed);
    // Plays frames 4 to 6, and only the press in frame 6 changes the picture.
    s.world.run(3);  // frame 6
    EXPECT_EQ(ButtonScene::shown(light), &s.idle);
    EXPECT_EQ(s.log->take(), (Posts{"Lights", "Lights", "Lights"}));
    EXPECT_EQ(light.touchCount, 3);
}

// The centre is cut to whole pixels before the offsets are taken off: 1081 / 2 is 540 and 721 / 2
// is 360, which gives x = 540 - 50 = 490 and y = 360 - 100 = 260.
TEST(TouchButtons, CentredAimButtonSitsRelativeToTheScreenCentreInWholePixels) {
    ButtonScene s;
    s.world.system<Gui>().setScreenSize(1081, 721);
    auto& aim = s.add<CentredAimButton>("123", {0, 0, 90, 70}, "AimTexture", "AimNot");
    aim.varrealx = 50;
    aim.varrealy = 100;
    // Inside the moved rectangle but outside the one given at creation, which ends at (90, 70).
    s.down(0, 0, {500, 270});
    s.world.step();
    EXPECT_EQ(aim.getComponent<ScreenTexture>()->pixelInset, (Rect{490, 260, 90, 70}));
    EXPECT_EQ(s.log->take(), Posts{"Aiming"});  // the touch is tested against the moved rectangle
}

// The physics step is scaled with time, 0.02 * 0.7 = 0.014, so a slowed second still holds as many
// physics steps per frame as a normal one. The second press has to restore both values.
TEST(TouchButtons, SlowmoTogglesTheTimeScaleAndKeepsThePhysicsStepInStep) {
    ButtonScene s;
    auto& slow = s.add<SlowmoButton>("Slowmo", kRect, "SlowTexture", "SlowNot");
    s.down(0, 0, kOn);
    s.up(1, 0);
    s.down(2, 0, kOn);
    s.world.step();
    EXPECT_FLOAT_EQ(s.world.time().timeScale, 0.7f);
    EXPECT_FLOAT_EQ(s.world.time().fixedDeltaTime, 0.014f);
    EXPECT_EQ(ButtonScene::shown(slow), &s.pressed);
    s.world.run(2);
    EXPECT_FLOAT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FLOAT_EQ(s.world.time().fixedDeltaTime, 0.02f);
    // The button changes the world's time directly and posts no message.
    EXPECT_TRUE(s.log->take().empty());
}

// The rectangle that touches are tested against belongs to the ScreenTexture. The object is made
// by hand here so that it has none, and the touch is not even counted.
TEST(TouchButtons, AButtonWithoutAScreenTextureDoesNothing) {
    ButtonScene s;
    auto* fire = s.world.createObject("Fire").addComponent<FireButton>();
    s.down(0, 0, kOn);
    s.world.run(2);
    EXPECT_TRUE(s.log->take().empty());
    EXPECT_EQ(fire->touchCount, 0);
}

}  // namespace
