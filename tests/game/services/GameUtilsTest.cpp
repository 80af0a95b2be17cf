// Stored flags and doubles, actions paced by the simulated wall clock, the paced interstitial,
// links, lists and paths, and the delayed task.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/gui/UIRect.h"
#include "engine/services/AdWrapper.h"
#include "engine/storage/StorageTestSupport.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/GameUtils.h"
#include "game/services/Timer.h"
#include "support/EventTimeline.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rm;

namespace {

class GameUtilsTest : public ::testing::Test {
protected:
    // The timeline is built from the world, so it has to be declared after it; members are
    // initialised in declaration order whatever this list says.
    GameUtilsTest() : timeline(rmtest::EventTimeline::on(world)) {
        world.system<StoredSettings>().setDataDirectory(dir.path());
        // A known start makes stored times exact: an action stamped before any step reads
        // 1,000,000.
        world.system<Device>().setClockStart(1'000'000);
    }
    StoredSettings& settings() { return world.system<StoredSettings>(); }
    // Has to return void, since a failed ASSERT leaves the function with a plain return. That ends
    // only this helper, not the test that called it.
    void withConfig() {
        ASSERT_TRUE(loadSceneText(world, R"({"objects": [{"name": "GameConfig", "components": [{"type": "GameConfig",
            "adPeriod": 60, "admob": {"androidInterstitial": "inter", "androidBanner": "banner"}}]}]})", "config.json").ok);
    }
    // Declared before the world and so destroyed after it: the data folder outlasts the settings
    // that use it.
    rmtest::TempDir dir;
    World world;
    std::shared_ptr<rmtest::EventTimeline> timeline;
};

TEST_F(GameUtilsTest, FlagsReadTrueOnlyForAStoredOne) {
    // The default counts only while the key is absent. Once something is stored, only 1 reads as
    // true: the 2 below gives false even with a default of true.
    EXPECT_TRUE(GameUtils::GetBool(world, "k", true));
    GameUtils::SetBool(world, "k", false);
    EXPECT_FALSE(GameUtils::GetBool(world, "k", true));
    settings().setInt("k", 2);
    EXPECT_FALSE(GameUtils::GetBool(world, "k", true));
    GameUtils::SetBool(world, "k", true);
    EXPECT_EQ(settings().getInt("k"), 1);

    EXPECT_FALSE(GameUtils::IsGameRated(world));
    GameUtils::SetRateGame(world);
    EXPECT_TRUE(GameUtils::IsGameRated(world));
    GameUtils::LikeFacebookPage(world, "ravenmoor.game");
    EXPECT_TRUE(GameUtils::IsLikedFbPage(world, "ravenmoor.game"));
    EXPECT_FALSE(GameUtils::IsLikedFbPage(world, "other"));
}

TEST_F(GameUtilsTest, DoublesComeBackExactlyInOneLocaleFreeForm) {
    // One third has no finite decimal form and the others reach large and small exponents, so the
    // stored text needs enough digits to give back the very same double.
    for (double v : {0.1, 1.0 / 3.0, -2.5e-300, 1e300, 1767268800.123456}) {
        GameUtils::SetDouble(world, "k", v);
        EXPECT_EQ(GameUtils::GetDouble(world, "k"), v);
    }
    GameUtils::SetDouble(world, "k", 0.1);
    // The shortest text that reads back exactly, not 0.1 spelled out to seventeen digits.
    EXPECT_EQ(settings().getString("k"), "0.1");
    EXPECT_EQ(GameUtils::GetDouble(world, "absent", 2.5), 2.5);
    EXPECT_EQ(GameUtils::StringToDouble(""), 0.0);
    LogCapture logs;
    // Unreadable text gives 0, not the default of 7, which is kept for an absent key. The whole
    // text must be a number: "1.5x" is not cut down to 1.5.
    for (const char* bad : {"0,1", "abc", "1.5x"}) {
        settings().setString("k", bad);
        EXPECT_EQ(GameUtils::GetDouble(world, "k", 7), 0.0) << bad;
    }
    EXPECT_EQ(logs.count("is not a number; it reads as 0"), 3u);
}

TEST_F(GameUtilsTest, AnActionIsPacedByTheWallClock) {
    EXPECT_EQ(GameUtils::GetActionDeltaTime(world, "bonus"), 0.0);
    // With the last argument true, an action never timed before is available at once, and asking
    // stores no time for it.
    EXPECT_TRUE(GameUtils::IsActionAvailable(world, "show_ads", 60, true));
    EXPECT_FALSE(settings().hasKey("show_ads_time"));

    // With false, the first question itself starts the wait: it stores the current time and
    // answers no.
    EXPECT_FALSE(GameUtils::IsActionAvailable(world, "bonus", 60, false));
    EXPECT_EQ(GameUtils::GetActionTime(world, "bonus"), 1'000'000.0);
    world.runSeconds(59.9);
    EXPECT_FALSE(GameUtils::IsActionAvailable(world, "bonus", 60, false));
    // The refused question just above did not restart the wait, or this would be near 0.
    EXPECT_NEAR(GameUtils::GetActionDeltaTime(world, "bonus"), 59.9, 0.02);
    // Brings the total to 60 s; exactly the full period already counts as available.
    world.runSeconds(0.1);
    EXPECT_TRUE(GameUtils::IsActionAvailable(world, "bonus", 60, false));

    EXPECT_DOUBLE_EQ(GameUtils::GetCurrentTimeInMills(world), GameUtils::GetCurrentTime(world) * 1000);
    EXPECT_DOUBLE_EQ(GameUtils::GetCurrentTimeInDays(world), GameUtils::GetCurrentTime(world) / 86400);
}

TEST_F(GameUtilsTest, TheInterstitialIsPacedByAdPeriodAndRetriedAtOnceWhenNoneWasLoaded) {
    withConfig();
    AdWrapper& ads = *AdWrapper::instance(world);
    LogCapture logs;
    GameUtils::ShowInterstitialAd(world);  // nothing loaded: asked for, time untouched
    EXPECT_FALSE(settings().hasKey("show_ads_time"));
    // Queued for the current frame, so the next step delivers the event and the ad counts as
    // loaded.
    timeline->at(world.time().frameCount, "ad", {"interstitial", "loaded"});
    world.step();
    GameUtils::ShowInterstitialAd(world);
    EXPECT_EQ(ads.shownKind(), "interstitial");
    EXPECT_TRUE(settings().hasKey("show_ads_time"));
    // The failed first try is logged as well as the one that showed, hence two.
    EXPECT_EQ(logs.count("SHOW INTERSTITIAL"), 2u);

    world.runSeconds(10);  // closed after its countdown; the next one loads
    timeline->at(world.time().frameCount, "ad", {"interstitial", "loaded"});
    world.step();
    GameUtils::ShowInterstitialAd(world);  // within adPeriod: not even tried
    EXPECT_EQ(logs.count("SHOW INTERSTITIAL"), 2u);
    // The 10 s before and these 50 s make up the adPeriod of 60 since the ad was shown.
    world.runSeconds(50);
    GameUtils::ShowInterstitialAd(world);
    EXPECT_EQ(ads.interstitial().shows, 2);
    EXPECT_FALSE(GameUtils::ShowInterstitialNow(world));  // one is on screen

    GameUtils::ShowBannerAd(world);
    EXPECT_TRUE(logs.contains("SHOW BANNER"));
    EXPECT_TRUE(ads.banner()->visible);
    GameUtils::CloseBannerAd(world);
    // Closing only hides the banner; its record stays and can still be read.
    EXPECT_FALSE(ads.banner()->visible);
}

TEST_F(GameUtilsTest, WithoutAGameConfigTheAdCallsDoNothingAndSaySoOnce) {
    LogCapture logs;
    GameUtils::ShowInterstitialAd(world);
    EXPECT_FALSE(GameUtils::ShowInterstitialNow(world));
    GameUtils::ShowBannerAd(world);
    EXPECT_EQ(logs.count("Ads: there is no GameConfig in this scene; ad calls do nothing"), 1u);
    // A call that shows nothing must not store a time, or the next real ad would be held back for
    // a whole period.
    EXPECT_FALSE(settings().hasKey("show_ads_time"));
}

TEST_F(GameUtilsTest, LinksTakeOnlyPlainIds) {
    LogCapture logs;
    GameUtils::OpenStore(world);
    GameUtils::OpenStore(world, "com.example.game_2-b");
    GameUtils::OpenStore(world, "x&y=1");
    GameUtils::LikeFacebookPage(world, "../evil");
    GameUtils::OpenStore(world, "");
    // Four OpenStore calls leave two links: the one without an argument uses the game's own id,
    // and the ids "x&y=1" and "" open nothing.
    EXPECT_EQ(world.system<Device>().openedLinks(),
              (std::vector<std::string>{"market://details?id=com.ravenmoor.game", "market://details?id=com.example.game_2-b"}));
    EXPECT_EQ(logs.count("refused: an id is letters, digits"), 3u);
    // A refused page is not remembered as liked either; the id is checked before anything is
    // stored.
    EXPECT_FALSE(GameUtils::IsLikedFbPage(world, "../evil"));
    GameUtils::LikeFacebookPage(world, "page.1");
    EXPECT_EQ(world.system<Device>().openedLinks().back(), "fb://page/page.1");
}

TEST_F(GameUtilsTest, ListsJoinAndSplit) {
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::vector<int>{1, 2, 3}, ','), "1,2,3");
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::vector<int>{7}, ','), "7");
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::vector<int>{}, ','), "");
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::vector<double>{0.1, 2}, ';'), "0.1;2");
    // Each element in its own type's text: a float as a float, a character as itself.
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::vector<float>{0.1f, 2.5f, -3}, ','), "0.1,2.5,-3");
    EXPECT_EQ(GameUtils::BuildStringFromCollection(std::string("ab"), '-'), "a-b");
    // Empty pieces between, before and after separators are skipped without becoming zeros.
    EXPECT_EQ(GameUtils::BuildListFromString<int>(",1,,2,", ','), (std::vector<int>{1, 2}));
    EXPECT_EQ(GameUtils::BuildListFromString<int>("", ','), (std::vector<int>{}));
    EXPECT_EQ(GameUtils::BuildListFromString<std::string>("a|b", '|'), (std::vector<std::string>{"a", "b"}));
    LogCapture logs;
    // A piece that is not wholly an int is dropped and logged while the rest are kept: "4.5" is
    // not cut to 4, so two pieces are reported.
    EXPECT_EQ(GameUtils::BuildListFromString<int>("1,x,3,4.5", ','), (std::vector<int>{1, 3}));
    EXPECT_EQ(logs.count("BuildListFromString"), 2u);
}

TEST_F(GameUtilsTest, RandomPicksAndPathsStayInTheDataFolder) {
    std::vector<int> a{4, 5, 6};
    for (int i = 0; i < 20; ++i) EXPECT_NE(std::find(a.begin(), a.end(), GameUtils::GetRandom(world, a)), a.end());
    LogCapture logs;
    // An empty array gives the element type's default value and a log line instead of an index out
    // of range.
    EXPECT_EQ(GameUtils::GetRandom(world, std::vector<int>{}), 0);
    EXPECT_EQ(GameUtils::GetRandom(world, std::vector<std::string>{}), "");
    EXPECT_EQ(logs.count("GetRandom: the array is empty"), 2u);

    EXPECT_EQ(GameUtils::GetLocalPath(world, "save.dat"), (dir.path() / "save.dat").string());
    // Anything with a separator of either kind, or a bare "..", gives an empty path. Each of the
    // five names is logged once.
    for (const char* bad : {"../save.dat", "a/b", "a\\b", "/etc/passwd", ".."}) EXPECT_EQ(GameUtils::GetLocalPath(world, bad), "") << bad;
    EXPECT_EQ(logs.count("GetLocalPath"), 5u);
}

TEST_F(GameUtilsTest, TheDelayedTaskRunsOnceAfterItsDelayUnlessItsObjectGoesFirst) {
    Component* a = world.createObject("A").addComponent<UIRect>();
    Component* b = world.createObject("B").addComponent<UIRect>();
    Component* c = world.createObject("C").addComponent<UIRect>();
    std::vector<std::string> ran;
    Timer::Schedule(*a, 1.0f, [&] { ran.push_back("a"); });
    Timer::Schedule(*b, 0.5f, [&] { ran.push_back("b"); });
    Timer::Schedule(*c, 0.5f, [&] { ran.push_back("c"); });
    // Each call makes its own component the current one, so the last scheduled is returned.
    EXPECT_EQ(Timer::behaviour(world), c);
    world.runSeconds(0.3);
    // At 0.3 s neither 0.5 s task is due yet. Destroying one object and deactivating the other
    // must each be enough to stop its task.
    world.destroy(b->object());
    c->object().setActive(false);
    // Now 0.7 s: past the 0.5 s of the two stopped tasks but short of the 1.0 s of the first, so
    // nothing has run.
    world.runSeconds(0.4);
    EXPECT_EQ(ran, (std::vector<std::string>{}));
    world.runSeconds(0.4);
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
    // Long after every delay, to show that the task does not repeat and the stopped ones do not
    // come late.
    world.runSeconds(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
}

}  // namespace
