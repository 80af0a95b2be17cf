// The retained-UI aim button: the scene binds its UI button's click to Aim().
#include "engine/gui/UIButton.h"
#include "engine/gui/UIImage.h"
#include "engine/gui/UIRect.h"
#include "game/mobile/AimButton.h"
#include "tests/game/mobile/ButtonScene.h"

using namespace rm;
using namespace buttontest;

namespace {

TEST(AimButton, AClickPostsAimingAndShowsPressedUntilTheNextFrameUnlessIsAim) {
    for (bool isAim : {false, true}) {
        SCOPED_TRACE(isAim ? "isAim" : "not isAim");
        ButtonScene s;
        auto& o = s.world.createObject("AimButton");
        o.addComponent<UIRect>()->rect = {1000, 200, 100, 100};
        auto* image = o.addComponent<UIImage>();
        auto* ui = o.addComponent<UIButton>();
        ui->target = ObjectRef(&o);
        ui->targetComponent = "AimButton";
        ui->method = "Aim";
        auto* aim = o.addComponent<AimButton>();
        aim->AimTexture = &s.pressed;
        aim->AimNot = &s.idle;
        aim->isAim = isAim;

        s.down(0, 0, {1050, 250});
        s.up(1, 0);  // the click
        s.down(1, 1, {10, 10});  // another finger elsewhere: seen, not on the button
        s.world.step();
        EXPECT_TRUE(s.log->take().empty());
        EXPECT_EQ(image->sprite, isAim ? nullptr : &s.idle);
        s.world.step();
        EXPECT_EQ(s.log->take(), std::vector<std::string>{"Aiming"});
        EXPECT_EQ(image->sprite, &s.pressed);
        s.world.step();
        EXPECT_EQ(image->sprite, isAim ? &s.pressed : &s.idle);
        EXPECT_EQ(aim->touchCount, 4);  // one touch in frame 0, two in frame 1, one in frame 2
    }
}

}  // namespace
