// The small feel components on weapons: the lag behind the view, the recoil pivot easing back, the
// breathing clip and the simple crosshair, all driven by the desktop input names.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/core/World.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture.h"
#include "engine/input/Input.h"
#include "game/weapons/BreathAnim.h"
#include "game/weapons/CrosshairSimple.h"
#include "game/weapons/DelayEffect.h"
#include "game/weapons/StabilizeKickback.h"

#include <gtest/gtest.h>

#include <memory>

using namespace rm;

namespace {

// The mouse axes hold for one frame only; this moves the mouse by the same amount every frame.
struct SteadyMouse : InputSource {
    float dx = 0, dy = 0;
    void feed(Input& input, std::uint64_t, double) override {
        if (dx != 0 || dy != 0) input.mouseMotion(dx, dy);
    }
};

std::shared_ptr<SteadyMouse> steadyMouse(World& world) {
    auto mouse = std::make_shared<SteadyMouse>();
    world.input().setSource(mouse);
    return mouse;
}

}  // namespace

TEST(DelayEffect, IsRegisteredWithItsSpace) {
    const ClassInfo* info = ClassRegistry::instance().find("Delay effect");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->cppName, "DelayEffect");
}

TEST(DelayEffect, LagsAgainstTheMouseClampedAndSettlesBack) {
    World world;  // 60 frames a second
    auto& gun = world.createObject("Gun");
    gun.setLocalPosition({0.2f, -0.1f, 0.3f});
    auto* sway = gun.addComponent<DelayEffect>();
    world.step();
    EXPECT_EQ(sway->def, Vec3(0.2f, -0.1f, 0.3f));

    // "Mouse X" 5 asks for -0.1 and is held to -0.03; "Mouse Y" 1 gives -0.02. One frame moves
    // 1/60 × 3 = 0.05 of the way.
    auto mouse = steadyMouse(world);
    mouse->dx = 5;
    mouse->dy = 1;
    world.step();
    EXPECT_NEAR(gun.localPosition().x, 0.2f - 0.03f * 0.05f, 1e-6f);
    EXPECT_NEAR(gun.localPosition().y, -0.1f - 0.02f * 0.05f, 1e-6f);
    EXPECT_FLOAT_EQ(gun.localPosition().z, 0.3f);
    mouse->dx = mouse->dy = 0;
    world.run(300);
    EXPECT_NEAR(math::distance(gun.localPosition(), sway->def), 0.0f, 1e-5f);
}

TEST(DelayEffect, AFrameLongerThanAThirdOfASecondSnapsToTheTarget) {
    for (float frame : {0.3f, 0.34f, 0.5f}) {
        SCOPED_TRACE(frame);
        World world(WorldOptions{1, frame, 0.02f});
        auto& gun = world.createObject("Gun");
        gun.addComponent<DelayEffect>();
        world.step();
        steadyMouse(world)->dx = -1;  // turning left pushes the weapon right by 0.02
        world.step();
        float expected = frame * 3.0f >= 1.0f ? 0.02f : 0.02f * frame * 3.0f;
        EXPECT_NEAR(gun.localPosition().x, expected, 1e-6f);
    }
}

TEST(StabilizeKickback, EasesTheKickBackToRest) {
    World world;
    auto& pivot = world.createObject("Pivot");
    pivot.addComponent<StabilizeKickback>();
    world.step();
    pivot.setLocalEulerAngles({-10, 0, 0});
    world.step();
    // Two per cent of the way a frame at the default speed.
    float x = pivot.localEulerAngles().x - 360;
    EXPECT_NEAR(x, -10.0f * (1 - 2.0f / 60), 0.01f);
    world.run(600);
    EXPECT_NEAR(math::angle(pivot.localRotation(), math::identity()), 0.0f, 0.01f);
}

TEST(BreathAnim, BreathesWhileTheAimButtonIsHeldAndPlaysItsClipOtherwise) {
    World world;
    AnimationClip breath{"IdleBreath", 2.0f, WrapMode::Loop}, drawn{"DrawUnsil", 1.0f, WrapMode::Loop};
    auto& model = world.createObject("Model");
    auto* anim = model.addComponent<Animation>();
    anim->playAutomatically = false;
    anim->clips = {&breath, &drawn};
    model.addComponent<BreathAnim>();
    world.step();
    EXPECT_TRUE(anim->isPlaying("DrawUnsil"));
    EXPECT_FALSE(anim->isPlaying("IdleBreath"));
    world.input().buttonDown("Fire2");
    world.run(30);
    EXPECT_TRUE(anim->isPlaying("IdleBreath"));
    EXPECT_FALSE(anim->isPlaying("DrawUnsil"));  // faded out
    world.input().buttonUp("Fire2");
    world.step();
    EXPECT_TRUE(anim->isPlaying("DrawUnsil"));
}

TEST(CrosshairSimple, DrawnAtHalfSizeInTheMiddleAndHiddenWhileAiming) {
    World world;
    Texture cross;
    cross.width = 65;
    cross.height = 33;
    world.createObject("Crosshair").addComponent<CrosshairSimple>()->crosshair = &cross;
    auto drawn = [&] {
        std::vector<Rect> out;
        for (auto& i : world.system<Gui>().drawList())
            if (i.texture == &cross) out.push_back(i.rect);
        return out;
    };
    world.step();
    EXPECT_EQ(drawn(), std::vector<Rect>{(Rect{(1280 - 32) / 2, (720 - 16) / 2, 32, 16})});
    world.input().buttonDown("Fire2");
    world.step();
    EXPECT_TRUE(drawn().empty());
    world.input().buttonUp("Fire2");
    world.step();
    EXPECT_EQ(drawn().size(), 1u);
}
