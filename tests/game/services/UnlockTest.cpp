// Weapon unlocking: the weapon menu's flow from a tap on a cell to the stored list, and the
// levels that read the list back. Scenes change inside one world, as the runner changes them, so
// the run-wide state (the prompt shown once, the last request) carries over as in the app.
#include "engine/content/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"
#include "engine/storage/IntArrayStore.h"
#include "engine/storage/StorageTestSupport.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/DialogManager.h"
#include "game/services/GameConfig.h"
#include "game/services/UnlockManager.h"
#include "support/EventTimeline.h"

#include <gtest/gtest.h>

using namespace rm;

namespace {

// One entry per ArrangeWeaponsInUse call, in call order. It lives outside the component because
// the component goes away with its scene while the tests compare calls across scenes.
std::vector<std::vector<int>> g_arranged;

// Takes the place of a level's weapon manager: levelScene names its object in weaponManager, so
// the list that UnlockWeapons hands over ends up in g_arranged.
class TestArsenal : public Component {
    RM_COMPONENT_CLASS(TestArsenal)
public:
    void ArrangeWeaponsInUse(std::vector<int> ids) { g_arranged.push_back(ids); }
};

}  // namespace

RM_DESCRIBE(TestArsenal, "TestArsenal") { c.method<&TestArsenal::ArrangeWeaponsInUse>("ArrangeWeaponsInUse"); }

namespace {

// Six cells, weapon numbers 0 to 5.
std::string menuScene(bool withConfig = true) {
    std::string cells;
    // Every cell but the first is preceded by a comma, which keeps the array valid JSON. The
    // lock-icon child is what locked() looks for.
    for (int i = 0; i < 6; ++i)
        cells += std::string(i ? "," : "") + R"({"name": "Cell )" + std::to_string(i) + R"(", "children": [{"name": "lock-icon"}]})";
    // This piece ends in its own comma, so leaving it out still gives valid JSON. The spaces
    // around the interstitial id are deliberate: a test below expects them trimmed.
    std::string config = withConfig ? R"({"name": "GameConfig", "components": [{"type": "GameConfig", "adPeriod": 60,
        "admob": {"androidInterstitial": " inter ", "androidRewarded": "video"}}]},)"
                                    : "";
    return R"({"name": "weaponmenu", "objects": [)" + config + R"(
        {"name": "AlertDialogManager", "components": [{"type": "DialogManager"}]},
        {"name": "UnlockManager", "components": [{"type": "UnlockManager", "gridViewWithChilds": "Grid"}]},
        {"name": "Grid", "children": [)" + cells + "]}]}";
}

// atStart is how many starters a level stores when no list exists yet: 3 stores 0, 1 and 2.
std::string levelScene(int atStart) {
    return R"({"name": "level", "objects": [{"name": "Holder", "components": [{"type": "TestArsenal"}]},
        {"name": "Unlocks", "components": [{"type": "UnlockWeapons", "weaponManager": "Holder", "weaponAvailableAtStart": )" +
           std::to_string(atStart) + "}]}]}";
}

class UnlockTest : public ::testing::Test {
protected:
    UnlockTest() : timeline(rmtest::EventTimeline::on(world)) {
        // The list is global and would otherwise carry calls over from the previous test.
        g_arranged.clear();
        // Set before any scene loads, so each test starts without a stored list.
        settings().setDataDirectory(dir.path());
    }
    StoredSettings& settings() { return world.system<StoredSettings>(); }
    std::vector<int> stored() { return IntArrayStore::read(settings(), "unlockedIds"); }
    // Replaces the scene, as the runner does between frames, and runs its first frame.
    void load(const std::string& text) {
        // Copied first, because destroying roots changes the world's own list. References rather
        // than pointers let the loop skip an object that is already gone.
        std::vector<ObjectRef> old(world.roots().begin(), world.roots().end());
        for (auto& r : old)
            if (SceneObject* o = r.get()) world.destroyNow(*o);
        SceneLoadResult r = loadSceneText(world, text, "scene.json");
        // A failed ASSERT here returns only from load(); the calling test runs on.
        ASSERT_TRUE(r.ok) << r.diagnostics.text();
        world.step();
    }
    // The frame's events apply at the start of the next step.
    void event(std::string kind, std::vector<std::string> args) {
        timeline->at(world.time().frameCount, std::move(kind), std::move(args));
        world.step();
    }
    void videoReady() { event("ad", {"rewarded", "loaded"}); }
    // A path that finds nothing counts as open, so a cell number outside 0 to 5 would also read as
    // unlocked.
    bool locked(int i) { return world.find("Grid/Cell " + std::to_string(i) + "/lock-icon") != nullptr; }
    const AlertDialogs::Dialog* dialog() { return AlertDialogs::of(world).top(); }
    AdWrapper& ads() { return *AdWrapper::instance(world); }
    // Only valid while a scene with an UnlockManager is loaded; in a level, instance() is null and
    // this would dereference it.
    UnlockManager& menu() { return *UnlockManager::instance(world); }

    // Members are destroyed in reverse order, so the world goes before the directory its settings
    // are stored in. The timeline comes last because it is built from the world.
    rmtest::TempDir dir;
    World world;
    std::shared_ptr<rmtest::EventTimeline> timeline;
};

TEST_F(UnlockTest, AFreshDeviceStoresTheStartersInTheFirstLevelAndTheNextLevelReceivesThem) {
    LogCapture logs;
    load(levelScene(3));
    EXPECT_EQ(stored(), (std::vector<int>{0, 1, 2}));
    // The level that writes the starters does not pass them on; only a level that finds a stored
    // list calls the arsenal.
    EXPECT_TRUE(g_arranged.empty());
    EXPECT_FALSE(logs.contains("has unlockedIds"));
    load(levelScene(3));
    EXPECT_EQ(g_arranged, (std::vector<std::vector<int>>{{0, 1, 2}}));
    EXPECT_EQ(logs.count("has unlockedIds"), 1u);
}

TEST_F(UnlockTest, TheFirstRequestPromptsYesPlaysTheVideoAndItsEndUnlocksStoresAndCongratulates) {
    load(levelScene(2));
    load(menuScene());
    EXPECT_FALSE(locked(0));
    EXPECT_FALSE(locked(1));
    EXPECT_TRUE(locked(4));
    // Must come before the request: with no video loaded, the request would open the "please wait"
    // dialog instead of the prompt.
    videoReady();
    LogCapture logs;
    menu().requestUnlockItem(4);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title, "Unlock New Weapon");
    EXPECT_EQ(dialog()->message, "Watch a Video to unlock this Weapon?");
    EXPECT_EQ(dialog()->buttons, (std::vector<std::string>{"Yes", "Cancel"}));
    event("dialog", {"Yes"});
    EXPECT_EQ(ads().shownKind(), "rewarded");
    event("ad", {"rewarded", "completed"});
    EXPECT_FALSE(locked(4));
    EXPECT_EQ(stored(), (std::vector<int>{0, 1, 4}));
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->title, "Congratulations");
    EXPECT_EQ(dialog()->message, "You've unlocked a new Gun! :)");
    event("dialog", {"Ok"});
    // The whole list is compared, so the order counts too: the dialog closes before its button is
    // handled, and the reward arrives before the unlock.
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Alert dialog closed", "ButtonPressed=Yes", "Prepair Quest",
                                                      "Rewarded video watched to the end: reward 1 unlock", "Unlock Item 4 fired",
                                                      "Alert dialog closed", "ButtonPressed=Ok"}));
    load(levelScene(2));
    EXPECT_EQ(g_arranged.back(), (std::vector<int>{0, 1, 4}));
}

TEST_F(UnlockTest, CancelDoesNothingMoreAndTheNextRequestOfTheRunGoesStraightToTheVideo) {
    load(menuScene());
    videoReady();
    menu().requestUnlockItem(3);
    event("dialog", {"Cancel"});
    EXPECT_EQ(ads().shownKind(), "");
    // No level has run, so not even the starters are stored.
    EXPECT_FALSE(settings().hasKey("unlockedIds"));
    load(menuScene());  // another weapon menu of the same run
    LogCapture logs;
    menu().requestUnlockItem(3);
    // The cancelled prompt still counts as shown. The video reported ready in the first menu is
    // still available, as no second loaded event is sent.
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Prepair Quest"}));
    EXPECT_EQ(ads().shownKind(), "rewarded");
}

TEST_F(UnlockTest, WithoutAVideoEveryRequestTellsToWaitAndThePromptIsNotUsedUp) {
    load(menuScene());
    for (int i = 0; i < 3; ++i) {
        menu().requestUnlockItem(2);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->title, "Unlock New Weapon");
        EXPECT_EQ(dialog()->buttons, (std::vector<std::string>{"Ok"}));
        EXPECT_EQ(dialog()->message,
                  "Please wait a few seconds until a Video has load. You can unlock this Weapon by watching a Video.");
        event("dialog", {"Ok"});
    }
    // Only the Yes/Cancel prompt sets this flag; three "please wait" dialogs leave it false.
    EXPECT_FALSE(UnlockManager::showedInstruction(world));
    videoReady();
    menu().requestUnlockItem(2);
    EXPECT_EQ(dialog()->buttons, (std::vector<std::string>{"Yes", "Cancel"}));
}

TEST_F(UnlockTest, AnOpenWeaponShowsNothingButBecomesTheCurrentRequest) {
    IntArrayStore::store(settings(), "unlockedIds", {0, 2});
    load(menuScene());
    videoReady();
    menu().requestUnlockItem(2);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(ads().shownKind(), "");
    EXPECT_EQ(UnlockManager::currentUnlockID(world), 2);
}

TEST_F(UnlockTest, UnlockingBeforeAnyLevelStoresOnlyThatWeaponAndTwiceStoresItTwice) {
    load(menuScene());
    // Set directly to reach UnlockItem without the prompt or the video.
    UnlockManager::currentUnlockID(world) = 5;
    menu().UnlockItem();
    EXPECT_EQ(stored(), (std::vector<int>{5}));  // the starters are never written now
    menu().UnlockItem();
    // The number is appended without a check for duplicates.
    EXPECT_EQ(stored(), (std::vector<int>{5, 5}));
    // A list that exists, whatever it holds, keeps the level from adding its three starters.
    load(levelScene(3));
    EXPECT_EQ(g_arranged, (std::vector<std::vector<int>>{{5, 5}}));
}

TEST_F(UnlockTest, TheVideoUnlocksTheWeaponAskedForWhenItStartedAndOnlyWhileTheMenuIsThere) {
    load(menuScene());
    videoReady();
    // Marks the prompt as shown, so the requests below go straight to the video.
    UnlockManager::showedInstruction(world) = true;
    menu().requestUnlockItem(3);
    menu().requestUnlockItem(1);  // a second tap while the video plays
    event("ad", {"rewarded", "completed"});
    EXPECT_EQ(stored(), (std::vector<int>{3}));
    // The tap on 1 must not replace the current request, since the reward unlocks whatever number
    // is current when the video ends.
    EXPECT_EQ(UnlockManager::currentUnlockID(world), 3);

    // Left before the end: the reward comes to a menu that is gone.
    event("dialog", {"Ok"});
    videoReady();
    menu().requestUnlockItem(4);
    ASSERT_EQ(ads().shownKind(), "rewarded");
    load(levelScene(2));
    EXPECT_EQ(UnlockManager::instance(world), nullptr);
    event("ad", {"rewarded", "completed"});
    // Neither weapon 4 nor the level's starters were added.
    EXPECT_EQ(stored(), (std::vector<int>{3}));
}

TEST_F(UnlockTest, AYesAfterTheUnlockManagerWentDoesNothingMore) {
    load(menuScene());
    videoReady();
    menu().requestUnlockItem(4);
    // The dialog belongs to another object and stays open, so its Yes button can still be pressed.
    world.destroyNow(*world.find("UnlockManager"));
    world.step();
    EXPECT_EQ(UnlockManager::instance(world), nullptr);
    LogCapture logs;
    event("dialog", {"Yes"});
    // "Prepair Quest" is absent, so the press never got as far as asking for a video.
    EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Alert dialog closed", "ButtonPressed=Yes"}));
    EXPECT_EQ(ads().shownKind(), "");
}

TEST_F(UnlockTest, EnteringTheMenuWithAnInterstitialReadyShowsIt) {
    load(menuScene());
    EXPECT_EQ(ads().units().interstitial, "inter");
    // Ready only after the first menu was entered, so it takes a second entry to show it.
    event("ad", {"interstitial", "loaded"});
    load(menuScene());
    EXPECT_EQ(ads().shownKind(), "interstitial");
}

TEST_F(UnlockTest, StoredNumbersOutsideTheGridAreSkippedAndACorruptListGivesAnEmptyArsenal) {
    // The cells run from 0 to 5, so -1 and 6 lie just past either end, with a valid number between
    // them.
    IntArrayStore::store(settings(), "unlockedIds", {-1, 1, 6});
    LogCapture logs;
    load(menuScene());
    EXPECT_FALSE(locked(1));
    EXPECT_TRUE(logs.contains("Weapon -1 has no cell in the weapon grid (6 cells); its lock is left alone"));
    EXPECT_TRUE(logs.contains("Weapon 6 has no cell in the weapon grid (6 cells); its lock is left alone"));

    settings().setString("unlockedIds", "AQ==AQ");
    load(menuScene());
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(locked(i)) << i;
    load(levelScene(2));
    // One call with an empty list, not zero calls: the corrupt entry still counts as stored, so
    // the two starters do not replace it.
    EXPECT_EQ(g_arranged, (std::vector<std::vector<int>>{{}}));
    EXPECT_TRUE(logs.contains("Corrupt preference file for unlockedIds"));
}

TEST_F(UnlockTest, WithoutAGameConfigTheAdCallsDoNothingAndSaySoOnce) {
    // Captures from before the load, so a message logged on entering the menu is counted along
    // with those from the two calls below.
    LogCapture logs;
    load(menuScene(false));
    menu().requestUnlockItem(2);
    menu().PrepairQuest();
    EXPECT_EQ(logs.count("Ads: there is no GameConfig in this scene; ad calls do nothing"), 1u);
    EXPECT_EQ(dialog()->buttons, (std::vector<std::string>{"Ok"}));  // no video to offer
}

}  // namespace
