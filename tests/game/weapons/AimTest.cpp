// Glide between hip and sights, the spread law and the recoil kick of the firearm.
#include "WeaponRig.h"

#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::WeaponRig;

namespace {

// Sets hip and sights apart on all three axes and starts the gun at the hip, so a glide has a real
// distance to cover.
void placeAtHip(WeaponRig& rig) {
    rig.gun->hipPosition = {0.2f, -0.2f, 0.3f};
    rig.gun->aimPosition = {0.0f, -0.1f, 0.2f};
    rig.gunObj->setLocalPosition(rig.gun->hipPosition);
}

}  // namespace

TEST(WeaponScriptNEWAim, GlidesToTheSightsInAimSpeedSeconds) {
    WeaponRig rig;
    placeAtHip(rig);
    rig.drawAndWait();
    rig.press("Aiming");
    // The first frame only handles the request, so the glide is one frame behind the count.
    rig.frames(8);  // 7 frames of the glide (0.117 s of 0.25 s)
    Vec3 p = rig.gunObj->localPosition();
    // The 0.25 s are 15 frames. 7/15 of the offset (-0.2, 0.1, -0.1) puts the gun near (0.107,
    // -0.153, 0.253).
    Vec3 expected = rig.gun->hipPosition + (rig.gun->aimPosition - rig.gun->hipPosition) * (7.0f / 15.0f);
    EXPECT_NEAR(math::distance(p, expected), 0.0f, 1e-4f);
    EXPECT_TRUE(rig.gun->aiming);
    // This makes 16 glide frames, one more than needed, so the position must equal the sights
    // exactly.
    rig.frames(9);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->aimPosition);
}

TEST(WeaponScriptNEWAim, RunAndReloadSendTheWeaponBackToTheHip) {
    WeaponRig rig;
    placeAtHip(rig);
    rig.drawAndWait();
    rig.press("Aiming");
    rig.seconds(0.4);
    ASSERT_EQ(rig.gunObj->localPosition(), rig.gun->aimPosition);
    rig.world.input().buttonDown("Run");
    rig.seconds(0.4);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->hipPosition);
    EXPECT_FALSE(rig.gun->aiming);
    // Aiming is not pressed again: releasing Run must bring the sights back because the toggle is
    // still on.
    rig.world.input().buttonUp("Run");
    rig.seconds(0.4);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->aimPosition);
    // A full magazine would refuse the reload, so some rounds have to be missing.
    rig.gun->bulletsLeft = 10;
    rig.press("Reload");
    rig.seconds(0.4);
    EXPECT_TRUE(rig.gun->reloading);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->hipPosition);
    rig.seconds(3.0);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->aimPosition);  // the toggle survived the reload
}

TEST(WeaponScriptNEWAim, ReversalStartsANewGlideFromWhereItIs) {
    WeaponRig rig;
    placeAtHip(rig);
    rig.drawAndWait();
    rig.press("Aiming");
    rig.frames(8);
    rig.press("Aiming");
    rig.frames(1);
    // Taken one frame after the reversal, to prove below that the gun really was away from the hip
    // when it turned back.
    Vec3 mid = rig.gunObj->localPosition();
    rig.frames(16);  // the way back takes aimSpeed seconds too, from the middle
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->hipPosition);
    EXPECT_NE(mid, rig.gun->hipPosition);
}

TEST(WeaponScriptNEWSpread, SettlesAtTheBaseOfHipAndSights) {
    WeaponRig rig;
    placeAtHip(rig);
    rig.drawAndWait();
    // The tests read the current spread from `triggerTime`.
    EXPECT_FLOAT_EQ(rig.gun->triggerTime, 1.5f);
    rig.press("Aiming");
    rig.seconds(1.0);
    EXPECT_FLOAT_EQ(rig.gun->triggerTime, 0.005f);
}

TEST(WeaponScriptNEWSpread, FiringFromTheHipReachesTheMaximumIn18Frames) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.holdFire(true);
    std::vector<float> spread;
    for (int i = 0; i < 40; ++i) {
        rig.frames(1);
        spread.push_back(rig.gun->triggerTime);
    }
    // Finds the first frame above the base and then the first one at the maximum. From 1.5 to 5.0
    // in steps of 0.2 is 17.5 steps, so the 18th frame is the one cut off at 5.0.
    std::size_t rise = 0;
    while (rise < spread.size() && spread[rise] <= 1.5f) ++rise;
    std::size_t top = rise;
    while (top < spread.size() && spread[top] < 5.0f) ++top;
    // Guards the indexing below: without a rise or a maximum within the 40 frames, `rise` or `top`
    // would run past the end.
    ASSERT_LT(top, spread.size());
    EXPECT_EQ(top - rise + 1, 18u);
    EXPECT_NEAR(spread[rise], 1.7f, 1e-5f);
    for (std::size_t i = top; i < spread.size(); ++i) EXPECT_FLOAT_EQ(spread[i], 5.0f);
}

TEST(WeaponScriptNEWSpread, CrossedBoundsLetTheLowerOneWin) {
    WeaponRig rig;
    rig.gun->baseInaccuracyHIP = 3.0f;
    rig.gun->maxInaccuracyHIP = 2.0f;
    rig.drawAndWait();
    // With a base of 3 above a maximum of 2, the spread settles at the base.
    EXPECT_FLOAT_EQ(rig.gun->triggerTime, 3.0f);
}

TEST(WeaponScriptNEWRecoil, EveryShotTipsUpAndSidewaysWithinBounds) {
    WeaponRig rig;
    auto& kick = rig.world.createObject("Kick", rig.holder);
    rig.gun->kickGO = ObjectRef(kick);
    rig.gun->kickUpside = 0.5f;
    rig.gun->kickSideways = 0.4f;
    rig.drawAndWait();
    rig.holdFire(true);
    auto frames = rig.shotFrames(40);
    ASSERT_GE(frames.size(), 5u);
    Vec3 e = kick.localEulerAngles();
    // Euler angles are brought into -180 to 180: five shots of 0.5 upwards may read as 357.5,
    // which becomes -2.5. Upwards is negative pitch.
    float pitch = e.x > 180 ? e.x - 360 : e.x;
    float yaw = e.y > 180 ? e.y - 360 : e.y;
    EXPECT_NEAR(pitch, -0.5f * static_cast<float>(frames.size()), 1e-3f);
    // The sideways kick differs from shot to shot, so only its sum is bounded, while the pitch is
    // exact.
    EXPECT_LE(std::abs(yaw), 0.4f * static_cast<float>(frames.size()) + 1e-3f);
    EXPECT_GT(std::abs(yaw), 0.0f);
}

TEST(WeaponScriptNEWZoom, MainCameraNarrowsAtEightyAndWidensAtOneTwentyDegreesASecond) {
    WeaponRig rig;
    auto& mainCam = rig.world.createObject("MainCamera", rig.playerObj);
    mainCam.setTag("MainCamera");
    auto* cam = mainCam.addComponent<Camera>();
    auto& weaponCam = rig.world.createObject("WeaponCamera", rig.playerObj);
    weaponCam.setTag("WeaponCamera");
    auto* wcam = weaponCam.addComponent<Camera>();
    wcam->fieldOfView = 50;
    placeAtHip(rig);
    rig.drawAndWait();
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    rig.press("Aiming");
    rig.frames(7);  // the first frame turns `aiming` on; six frames of zoom at 80 and 80 degrees a second
    EXPECT_NEAR(cam->fieldOfView, 60.0f - 80.0f * 6 / 60, 1e-3f);
    EXPECT_NEAR(wcam->fieldOfView, 50.0f - 80.0f * 6 / 60, 1e-3f);
    // 15 zoom frames at 80 degrees a second are 20 degrees. The weapon camera starts at 50 and has
    // only 10 to go, so it gets there first and must wait at 40.
    rig.frames(9);  // 0.25 s in all: down to the sights' 40
    EXPECT_NEAR(cam->fieldOfView, 40.0f, 1e-4f);
    rig.frames(5);  // and held there
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(wcam->fieldOfView, 40.0f);
    rig.press("Aiming");
    rig.frames(6);
    // Again one frame goes to the toggle. Five frames widen the main camera by 10 degrees to 50
    // and the weapon camera by 8.33 to 48.33.
    EXPECT_NEAR(cam->fieldOfView, 40.0f + 120.0f * 5 / 60, 1e-3f);
    EXPECT_NEAR(wcam->fieldOfView, 40.0f + 100.0f * 5 / 60, 1e-3f);
    rig.seconds(0.5);
    // Each camera returns to its own starting angle, not to a shared one.
    EXPECT_FLOAT_EQ(cam->fieldOfView, 60.0f);
    EXPECT_FLOAT_EQ(wcam->fieldOfView, 50.0f);
}

TEST(WeaponScriptNEWSpread, MovingFastWidensByHalfAFramePerFrameWithoutFiring) {
    WeaponRig rig;
    auto* body = rig.playerObj->addComponent<RigidBody>();
    body->setUseGravity(false);
    rig.drawAndWait();
    ASSERT_FLOAT_EQ(rig.gun->triggerTime, 1.5f);
    // At speed 4 the spread grows without a shot, while at 2 it shrinks; the limit lies somewhere
    // between.
    body->setVelocity({0, 0, 4});
    std::vector<float> spread;
    for (int i = 0; i < 10; ++i) {
        rig.frames(1);
        spread.push_back(rig.gun->triggerTime);
    }
    EXPECT_NEAR(spread[0], 2.0f, 1e-5f);
    EXPECT_NEAR(spread[1], 2.5f, 1e-5f);
    // 3.5 degrees at 0.5 a frame take seven frames, so the last of the ten sits at the maximum.
    EXPECT_FLOAT_EQ(spread.back(), 5.0f);
    body->setVelocity({0, 0, 2});  // walking: shrinks back
    rig.frames(1);
    EXPECT_NEAR(rig.gun->triggerTime, 4.5f, 1e-5f);
}
