// The ad wrapper's contract over the simulated network: shows only what is loaded, requests the
// next ad by itself, rewards a video watched to the end once, and never rewards one left early.
#include "engine/content/SceneDump.h"
#include "engine/core/World.h"
#include "engine/services/AdWrapper.h"
#include "support/EventTimeline.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

class AdWrapperTest : public ::testing::Test {
protected:
    // The initializer uses world, so world must stay declared above timeline: members are built in
    // declaration order, not in the order of the initializer list.
    AdWrapperTest() : timeline(rmtest::EventTimeline::on(world)) {}
    // The units are given in the order interstitial, rewarded, banner. The blanks around them are
    // there for the trimming checks in the first test.
    AdWrapper& ads() { return AdWrapper::start(world, {"  ca-inter  ", "\tca-video\n", " ca-banner "}); }
    World world;
    std::shared_ptr<rmtest::EventTimeline> timeline;
};

TEST_F(AdWrapperTest, NothingUntilStartedAndUnitsAreTrimmed) {
    EXPECT_EQ(AdWrapper::instance(world), nullptr);
    // This comes after the instance() lookup on purpose: a lookup that created anything entering
    // the hash would make this world differ from a fresh one.
    EXPECT_EQ(stateHash(world), [] { World w; return stateHash(w); }());  // no dump section before
    AdWrapper& w = ads();
    EXPECT_EQ(AdWrapper::instance(world), &w);
    EXPECT_EQ(w.units().interstitial, "ca-inter");
    EXPECT_EQ(w.units().rewarded, "ca-video");
    EXPECT_EQ(w.units().banner, "ca-banner");
    EXPECT_EQ(w.interstitial().state, AdState::Loading);
    EXPECT_EQ(w.rewarded().state, AdState::Loading);
}

TEST_F(AdWrapperTest, InterstitialShowsOnlyWhenLoadedClosesAfterItsCountdownAndTheNextIsRequested) {
    AdWrapper& w = ads();
    EXPECT_FALSE(w.showInterstitial());
    timeline->at(2, "ad", {"interstitial", "loaded"});
    // Runs frames 0, 1 and 2, so the load event of frame 2 has been handled when this returns.
    world.run(3);
    ASSERT_TRUE(w.isInterstitialLoaded());
    EXPECT_TRUE(w.showInterstitial());
    EXPECT_EQ(w.shownKind(), "interstitial");
    EXPECT_FALSE(w.showInterstitial());  // one at a time
    EXPECT_FALSE(w.closeShown());        // the countdown runs
    // No closeShown() call succeeds in this test: the ad goes away by itself once its countdown is
    // over. The extra 0.1 s carries the clock past the boundary.
    world.runSeconds(w.settings().interstitialSeconds + 0.1);
    EXPECT_EQ(w.shownKind(), "");
    EXPECT_EQ(w.interstitial().state, AdState::Loading);  // the next one, unasked
    EXPECT_EQ(w.interstitial().shows, 1);
}

TEST_F(AdWrapperTest, VideoRewardsOnceWhenCompletedAndNotWhenNotReadyOrClosedEarly) {
    AdWrapper& w = ads();
    int rewards = 0;
    {
        LogCapture logs;
        // This callback must be dropped, not kept for the next video: if it ran as well as the
        // later one, the total checked below would be 2 instead of 1.
        w.showRewardedVideo([&] { ++rewards; });
        EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Reward based video ad is not ready yet"}));
    }
    timeline->at(1, "ad", {"rewarded", "loaded"});
    timeline->at(1, "ad", {"rewarded", "loaded"});  // one is ready already: ignored
    timeline->at(5, "ad", {"rewarded", "completed"});
    timeline->at(6, "ad", {"rewarded", "completed"});  // nothing on screen: ignored
    // Covers frames 0 and 1, so both load events arrive before the show, yet only one load is
    // counted.
    world.run(2);
    EXPECT_EQ(w.rewarded().loads, 1);
    w.showRewardedVideo([&] { ++rewards; });
    EXPECT_EQ(w.shownKind(), "rewarded");
    LogCapture logs;
    // Covers frames 2 to 7: the completion of frame 5 pays the reward, and the one of frame 6
    // finds the next ad still loading.
    world.run(6);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(w.rewards(), 1);
    EXPECT_TRUE(logs.contains("Rewarded video watched to the end"));
    EXPECT_EQ(w.rewarded().state, AdState::Loading);

    // Closed by the viewer after its countdown but before its end: no reward.
    timeline->at(8, "ad", {"rewarded", "loaded"});
    world.run(2);
    // A countdown of zero lets closeShown() succeed at once. It has to be set before the show,
    // without a frame in between that could end the video.
    w.settings().rewardedSeconds = 0;
    w.showRewardedVideo([&] { ++rewards; });
    EXPECT_TRUE(w.closeShown());
    // The world stands at frame 10 here, so this completion comes after the video was closed and
    // must not pay its reward late.
    timeline->at(11, "ad", {"rewarded", "completed"});
    world.run(3);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdWrapperTest, ATimelineTurnsTheNetworkSelfRunningBeforeAnySceneStartsIt) {
    world.system<AdWrapper>();  // as a run makes it, before the first frame
    timeline->at(0, "ad", {"network", "self-running"});
    world.run(2);
    AdWrapper& w = ads();  // a later scene starts it
    EXPECT_TRUE(w.settings().selfRunning);
    // The y of loadDelay is the longest delay that can be drawn, so waiting slightly longer works
    // for any draw.
    world.runSeconds(w.settings().loadDelay.y + 0.1);
    EXPECT_TRUE(w.isInterstitialLoaded());
}

TEST_F(AdWrapperTest, SelfRunningNetworkLoadsAfterADrawnDelayAndPlaysTheVideoToItsEnd) {
    AdWrapper& w = world.system<AdWrapper>();
    // The settings are changed before ads() starts the wrapper, because starting requests the ads
    // and their delays depend on these values.
    w.settings().selfRunning = true;
    w.settings().loadDelay = {1, 2};
    w.settings().rewardedSeconds = 3;
    ads();
    world.runSeconds(0.9);
    EXPECT_FALSE(w.isRewardedVideoLoaded());
    // The delay lies between 1 and 2 s: at 0.9 s nothing can be loaded, and at 0.9 + 1.2 = 2.1 s
    // both ads must be.
    world.runSeconds(1.2);
    ASSERT_TRUE(w.isRewardedVideoLoaded());
    ASSERT_TRUE(w.isInterstitialLoaded());
    int rewards = 0;
    w.showRewardedVideo([&] { ++rewards; });
    world.runSeconds(2.9);
    EXPECT_EQ(rewards, 0);
    // The video lasts 3 s: 2.9 s is still short of its end, and 3.1 s is past it.
    world.runSeconds(0.2);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdWrapperTest, UnsetUnitsRequestNothingAndTheBannerExistsOnlyWithItsUnit) {
    LogCapture logs;
    // The rewarded unit is blank rather than empty. It counts as unset all the same, so no request
    // is made for it.
    AdWrapper& w = AdWrapper::start(world, {"ca-inter", "   ", ""});
    EXPECT_EQ(w.rewarded().state, AdState::NotRequested);
    EXPECT_EQ(logs.count("no rewarded ad unit is set"), 1u);
    w.requestRewardedVideo();
    EXPECT_EQ(logs.count("no rewarded ad unit is set"), 1u);  // said once
    // A load event for an ad that was never requested must not make it available.
    timeline->at(0, "ad", {"rewarded", "loaded"});
    world.step();
    EXPECT_FALSE(w.isRewardedVideoLoaded());
    EXPECT_EQ(w.banner(), nullptr);
    // Starting again in the same world updates the existing wrapper, so w stays valid and now sees
    // the banner.
    AdWrapper::start(world, {"ca-inter", "ca-video", "ca-banner"});
    ASSERT_NE(w.banner(), nullptr);
    w.showBanner();
    EXPECT_TRUE(w.banner()->visible);
    w.hideBanner();
    EXPECT_FALSE(w.banner()->visible);
}

}  // namespace
