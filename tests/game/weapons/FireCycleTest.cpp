// The firearm's fire cycle, driven through the notification hub as the touch buttons drive it.
#include "WeaponRig.h"

#include <gtest/gtest.h>

using namespace rm;
using weapons_test::WeaponRig;
using Mode = WeaponScriptNEW::fireMode;
using Ammo = WeaponScriptNEW::Ammo;

namespace {

// Distances between neighbouring shots: {10, 15, 20} gives {5, 5}. No shots or a single one give
// an empty list.
std::vector<int> gaps(const std::vector<int>& frames) {
    std::vector<int> out;
    for (std::size_t i = 1; i < frames.size(); ++i) out.push_back(frames[i] - frames[i - 1]);
    return out;
}

}  // namespace

TEST(WeaponScriptNEWStart, SetsUpFromTheDesignValues) {
    WeaponRig rig;
    rig.gun->ammoMode = Ammo::Bullets;
    rig.gun->bulletsPerMag = 10;
    rig.gun->magazines = 3;
    rig.gun->firstMode = Mode::burst;
    rig.gun->fireRateFirstMode = 0.3f;
    // The design values are set before this step, which is the one that reads them.
    rig.world.step();
    // 3 magazines of 10 become 30 spare bullets; the 10 loaded ones are not taken from them.
    EXPECT_EQ(rig.gun->magazines, 30);  // loose bullets from here on
    EXPECT_EQ(rig.gun->bulletsLeft, 10);
    EXPECT_EQ(rig.gun->currentMode, Mode::burst);
    EXPECT_FLOAT_EQ(rig.gun->fireRate, 0.3f);
    EXPECT_FALSE(rig.gun->selected);
    auto& hub = NotificationHub::DefaultCenter(rig.world);
    // Exactly one observer each: a second registration would run the same request twice.
    for (const char* n : {"CheckFireSemi", "Reload", "SwitchMode", "Aiming"}) EXPECT_EQ(hub.observerCount(n), 1u) << n;
    EXPECT_EQ(rig.gun->player.get(), rig.playerObj);
}

TEST(WeaponScriptNEWFire, NothingFiresBeforeTheDrawEnds) {
    WeaponRig rig;
    rig.world.step();
    rig.gunObj->sendMessage("DrawWeapon", {}, SendOptions::DontRequireReceiver);
    rig.holdFire(true);
    EXPECT_TRUE(rig.shotFrames(80).empty());  // 1.33 s of a 1.5 s draw
    EXPECT_TRUE(rig.gun->draw);
    // These 20 frames bring the total to 1.67 s, past the end of the draw, with the fire button
    // held throughout.
    EXPECT_FALSE(rig.shotFrames(20).empty());
    EXPECT_FALSE(rig.gun->draw);
    EXPECT_TRUE(rig.gun->selected);
}

TEST(WeaponScriptNEWFire, HeldSemiFiresOnceEveryFireRateLikeAuto) {
    // 50 frames a second and 0.09 s between shots: every fifth frame, whatever the mode.
    std::vector<int> byMode[2];
    for (int i = 0; i < 2; ++i) {
        WeaponRig rig(WorldOptions{1, 0.02f, 0.02f});
        rig.gun->firstMode = i == 0 ? Mode::semi : Mode::auto_;
        // 0.09 s is 4.5 frames of 0.02 s. A shot can only fall on a whole frame, so the spacing
        // rounds up to 5, and 50 frames hold 10 shots.
        rig.gun->fireRateFirstMode = 0.09f;
        rig.drawAndWait();
        rig.holdFire(true);
        byMode[i] = rig.shotFrames(50);
        EXPECT_EQ(rig.gun->bulletsLeft, 50 - static_cast<int>(byMode[i].size()));
    }
    // Compares the frame numbers themselves, so both modes must also start on the same frame.
    EXPECT_EQ(byMode[0], byMode[1]);
    EXPECT_EQ(byMode[0].size(), 10u);
    for (int g : gaps(byMode[0])) EXPECT_EQ(g, 5);
}

TEST(WeaponScriptNEWFire, APauseBanksNoShots) {
    WeaponRig rig(WorldOptions{1, 0.02f, 0.02f});
    rig.gun->fireRateFirstMode = 0.09f;
    rig.drawAndWait();
    rig.holdFire(true);
    rig.shotFrames(12);
    rig.holdFire(false);
    // One second without firing is worth about eleven shots; none of them may be made up for
    // afterwards.
    EXPECT_TRUE(rig.shotFrames(50).empty());
    rig.holdFire(true);
    // Read before the frames run, this is the number a shot in the very next frame is expected to
    // carry.
    int first = static_cast<int>(rig.world.time().frameCount);
    auto frames = rig.shotFrames(20);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0], first);      // at once after the pause
    EXPECT_EQ(frames[1], first + 5);  // and then only a whole fire rate later
    EXPECT_EQ(frames[2], first + 10);
}

TEST(WeaponScriptNEWFire, BurstFiresItsShotsThenBlocksForTheFireRate) {
    // Times that are whole frames of 1/64 s, so the counts are exact.
    WeaponRig rig(WorldOptions{1, 1.0f / 64, 0.02f});
    rig.gun->firstMode = Mode::burst;
    rig.gun->burstTime = 4.0f / 64;
    rig.gun->fireRateFirstMode = 16.0f / 64;
    rig.drawAndWait();
    rig.holdFire(true);
    int first = static_cast<int>(rig.world.time().frameCount);
    auto frames = rig.shotFrames(60);
    // 3 shots 4 frames apart; the burst ends after 12 frames and blocks the next for 16 more.
    ASSERT_GE(frames.size(), 4u);
    EXPECT_EQ(frames[0] - first, 0);
    EXPECT_EQ(frames[1] - first, 4);
    EXPECT_EQ(frames[2] - first, 8);
    // 12 frames of burst and 16 of blocking end at 28, and the next burst begins on the frame
    // after.
    EXPECT_EQ(frames[3] - first, 29);
}

TEST(WeaponScriptNEWFire, BurstWithOneBulletFiresOnceThenTwoSilentSteps) {
    WeaponRig rig;
    rig.gun->firstMode = Mode::burst;
    rig.drawAndWait();
    rig.gun->bulletsLeft = 1;
    rig.press("CheckFireSemi");
    // The second burst step, at about 0.07 s, already falls within these 6 frames and finds the
    // magazine empty.
    auto frames = rig.shotFrames(6);
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(rig.gun->bulletsLeft, 0);
    EXPECT_TRUE(rig.gun->bursting);
    rig.shotFrames(6);  // 0.2 s: still in the burst's third step (0.21 s in all)
    EXPECT_TRUE(rig.gun->bursting);
    EXPECT_FALSE(rig.gun->playing);  // the silent steps click nothing
    // 16 frames, or 0.27 s, are past the 0.21 s of the burst.
    rig.shotFrames(4);
    EXPECT_FALSE(rig.gun->bursting);
    // Even a burst that ran dry must block the next shot for a while.
    EXPECT_GT(rig.gun->nextFireTime, rig.world.time().time);
}

TEST(WeaponScriptNEWFire, EmptyMagazineClicksAtMostEveryFifthOfASecond) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.gun->bulletsLeft = 0;
    rig.holdFire(true);
    int clicks = 0;
    bool was = false;
    for (int i = 0; i < 60; ++i) {
        rig.frames(1);
        // Counts the changes from silent to playing, so a click that lasts several frames counts
        // once. One second has room for five clicks of 0.2 s; four are allowed because each is
        // stretched to whole frames.
        if (rig.gun->playing && !was) ++clicks;
        was = rig.gun->playing;
    }
    EXPECT_GE(clicks, 4);
    EXPECT_LE(clicks, 5);
    EXPECT_EQ(rig.gun->bulletsLeft, 0);
}

TEST(WeaponScriptNEWFire, ReloadDuringTheClickStillStarts) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.gun->bulletsLeft = 0;
    rig.press("CheckFireSemi");
    rig.frames(2);
    ASSERT_TRUE(rig.gun->playing);
    rig.press("Reload");
    rig.frames(1);
    // Both flags are on together: the click neither delays the reload nor is cut off by it.
    EXPECT_TRUE(rig.gun->playing);
    EXPECT_TRUE(rig.gun->reloading);
    rig.seconds(3.0);
    EXPECT_FALSE(rig.gun->reloading);
    EXPECT_EQ(rig.gun->bulletsLeft, 50);
    EXPECT_EQ(rig.gun->magazines, 4);
}

// Put away mid-burst or mid-click (deactivating ends the routine in its wait), the weapon is not
// left refusing that work after its next draw.
TEST(WeaponScriptNEWFire, WorkCutShortByAPutAwayDoesNotBlockItAfterTheNextDraw) {
    for (bool burst : {true, false}) {
        SCOPED_TRACE(burst ? "burst" : "dry click");
        WeaponRig rig;
        if (burst) rig.gun->firstMode = Mode::burst;
        rig.drawAndWait();
        if (!burst) rig.gun->bulletsLeft = 0;
        rig.press("CheckFireSemi");
        rig.frames(2);
        // Makes sure that the work is really under way, or putting the gun away would interrupt
        // nothing.
        ASSERT_TRUE(burst ? rig.gun->bursting : rig.gun->playing);
        rig.putAwayAndRedraw();
        // Waits out the new draw, so that a refusal below can only come from a flag left over.
        rig.seconds(rig.gun->drawTime + 0.05);
        EXPECT_FALSE(rig.gun->bursting);
        EXPECT_FALSE(rig.gun->playing);
        if (burst) {
            int before = rig.gun->bulletsLeft;
            // An earlier shot's fire rate could still be blocking, so it is given time to run out
            // before the gun is asked to fire again.
            rig.seconds(rig.gun->fireRate);
            rig.press("CheckFireSemi");
            rig.frames(1);
            EXPECT_EQ(rig.gun->bulletsLeft, before - 1);
        } else {
            rig.press("CheckFireSemi");
            rig.frames(1);
            EXPECT_TRUE(rig.gun->playing);
        }
    }
}

// One reload with its starting and expected counts. `spare` means whole magazines or loose
// bullets, depending on `mode`; equal `bulletsLeft` and `expectBullets` mark a case where no
// reload may start.
struct ReloadCase {
    const char* name;
    Ammo mode;
    int bulletsPerMag, bulletsLeft, spare;
    int expectBullets, expectSpare;
};

class WeaponScriptNEWReload : public ::testing::TestWithParam<ReloadCase> {};

TEST_P(WeaponScriptNEWReload, GivesTheRightCounts) {
    const ReloadCase& k = GetParam();
    WeaponRig rig;
    rig.gun->ammoMode = k.mode;
    rig.gun->bulletsPerMag = k.bulletsPerMag;
    rig.drawAndWait();
    // Set after the draw, because the start-up fills both counts from the design values and would
    // overwrite them.
    rig.gun->bulletsLeft = k.bulletsLeft;
    rig.gun->magazines = k.spare;
    rig.press("Reload");
    rig.seconds(rig.gun->reloadTime - 0.1);
    // The counts change only when the reload time is over.
    EXPECT_EQ(rig.gun->bulletsLeft, k.bulletsLeft);
    // Works as a test for "a reload is running" because each case here that reloads also changes
    // the loaded count.
    EXPECT_EQ(rig.gun->reloading, k.expectBullets != k.bulletsLeft);
    rig.seconds(0.2);
    EXPECT_EQ(rig.gun->bulletsLeft, k.expectBullets);
    EXPECT_EQ(rig.gun->magazines, k.expectSpare);
    EXPECT_FALSE(rig.gun->reloading);
    EXPECT_TRUE(rig.gun->canSwicthMode);
}

// With magazines, the 12 rounds left are thrown away and one magazine is used. With loose bullets
// only the missing ones are taken: 30 - 10 = 20 leaves 80 of 100, and 15 spare on top of 10 give
// just 25.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeaponScriptNEWReload,
    ::testing::Values(ReloadCase{"MagazinesDiscardsTheOldMagazine", Ammo::Magazines, 30, 12, 2, 30, 1},
                      ReloadCase{"MagazinesNoneLeft", Ammo::Magazines, 30, 12, 0, 12, 0},
                      ReloadCase{"MagazinesFull", Ammo::Magazines, 30, 30, 2, 30, 2},
                      ReloadCase{"BulletsPlenty", Ammo::Bullets, 30, 10, 100, 30, 80},
                      ReloadCase{"BulletsTooFewToFill", Ammo::Bullets, 30, 10, 15, 25, 0},
                      ReloadCase{"BulletsFull", Ammo::Bullets, 30, 30, 15, 30, 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeaponScriptNEWReload, MagazinesReloadClearsTheFireRequestFlag) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.gun->bulletsLeft = 10;
    // Set by hand, without a shot being fired, so only the reload can be what clears it.
    rig.gun->isFiring = true;
    rig.press("Reload");
    rig.seconds(3.1);
    EXPECT_FALSE(rig.gun->isFiring);
    EXPECT_EQ(rig.gun->bulletsLeft, 50);
}

TEST(WeaponScriptNEWMode, OneModeWeaponIgnoresSwitchMode) {
    WeaponRig rig;
    rig.gun->secondMode = Mode::none;
    rig.drawAndWait();
    rig.press("SwitchMode");
    rig.frames(2);
    // A switch that had started would have dropped `selected` by now, so this shows that the
    // request was refused outright.
    EXPECT_TRUE(rig.gun->selected);
    EXPECT_TRUE(rig.gun->canSwicthMode);
    rig.seconds(1.0);
    EXPECT_EQ(rig.gun->currentMode, Mode::semi);
}

TEST(WeaponScriptNEWMode, SwitchTakesSixTenthsAndIgnoresASecondRequestMeanwhile) {
    WeaponRig rig;
    rig.gun->fireRateSecondMode = 0.5f;
    rig.drawAndWait();
    rig.press("SwitchMode");
    rig.seconds(0.3);
    EXPECT_EQ(rig.gun->currentMode, Mode::semi);
    EXPECT_FALSE(rig.gun->selected);  // no fire requests during the switch
    rig.press("SwitchMode");
    // 0.65 s after the first request, just past the 0.6 s of the switch.
    rig.seconds(0.35);
    EXPECT_EQ(rig.gun->currentMode, Mode::launcher);
    EXPECT_FLOAT_EQ(rig.gun->fireRate, 0.5f);
    EXPECT_TRUE(rig.gun->selected);
    // Leaves time for a queued second switch to finish; had the request been kept, the mode would
    // be back at semi.
    rig.seconds(1.0);
    EXPECT_EQ(rig.gun->currentMode, Mode::launcher);
    rig.press("SwitchMode");
    rig.seconds(0.7);
    EXPECT_EQ(rig.gun->currentMode, Mode::semi);
    EXPECT_FLOAT_EQ(rig.gun->fireRate, 0.1f);
}

TEST(WeaponScriptNEWMode, DeselectDropsReadinessAndReturnsToTheHip) {
    WeaponRig rig;
    rig.gun->hipPosition = {0.2f, -0.2f, 0.3f};
    rig.drawAndWait();
    // Moved off the hip first, otherwise the return could not be seen.
    rig.gunObj->setLocalPosition({0, 0, 0});
    rig.gunObj->sendMessage("Deselect", {}, SendOptions::DontRequireReceiver);
    // No frame runs in between, so Deselect has to do its work within the message itself.
    EXPECT_FALSE(rig.gun->selected);
    EXPECT_EQ(rig.gunObj->localPosition(), rig.gun->hipPosition);
    rig.holdFire(true);
    EXPECT_TRUE(rig.shotFrames(10).empty());
}

TEST(WeaponScriptNEWMode, InactiveWeaponReceivesNoRequests) {
    WeaponRig rig;
    rig.drawAndWait();
    rig.gunObj->setActive(false);
    rig.holdFire(true);
    rig.frames(10);
    // The fire button is held for all ten frames, and the count must not move while the object is
    // inactive.
    EXPECT_EQ(rig.gun->bulletsLeft, 50);
    rig.gunObj->setActive(true);
    // The button is still held, so firing resumes within two frames, with no new draw.
    rig.frames(2);
    EXPECT_LT(rig.gun->bulletsLeft, 50);
}
