// A weapon unlocked by a rewarded video, followed through `ravenmoor run` on one fresh data
// folder, run after run as a player would come back to the app: the arena stores the starter
// weapons; the weapon menu shows the ready interstitial, prompts for the locked burst rifle,
// plays the video to its end, lifts the lock and congratulates, goes to the camera-feed scene and
// back; the arena then carries those three of its nine weapons; a later menu has nothing left to
// unlock there.
// Checked on the log, the trace, the dump and the stored settings file itself.
#include "scenarios/Ravenmoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const std::string kScenes = std::string(RM_CONTENT_DIR) + "/scenes/";
const std::string kFixtures = std::string(RM_FIXTURE_DIR) + "/services/";

using scenario::DataDir;

scenario::Run run(const DataDir& data, const std::string& scene, double seconds, const std::string& input = {}) {
    std::vector<std::string> args{"run", kScenes + scene, "--seconds", std::to_string(seconds), "--data-dir", data.path.string()};
    if (!input.empty()) args.insert(args.end(), {"--input", kFixtures + input});
    return scenario::ravenmoor(args, true, true);
}

bool logHas(const scenario::Run& r, const std::vector<std::string>& inOrder) {
    auto log = r.logLines();
    auto at = log.begin();
    for (const auto& want : inOrder) {
        at = std::find(at, log.end(), want);
        if (at == log.end()) return false;
        ++at;
    }
    return true;
}

std::vector<Json::Value> events(const scenario::Run& r, const std::string& kind) {
    std::vector<Json::Value> out;
    for (const auto& e : r.trace)
        if (e["kind"].asString() == kind) out.push_back(e);
    return out;
}

std::vector<std::string> dialogTitles(const scenario::Run& r, const std::string& event) {
    std::vector<std::string> out;
    for (const auto& e : events(r, "dialog"))
        if (e["event"].asString() == event) out.push_back(e["title"].asString());
    return out;
}

std::vector<std::string> adEvents(const scenario::Run& r, const std::string& ad) {
    std::vector<std::string> out;
    for (const auto& e : events(r, "ad"))
        if (e["ad"].asString() == ad) out.push_back(e["event"].asString());
    return out;
}

const Json::Value* object(const Json::Value& list, const std::string& path) {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (const auto& o : list)
        if (o["name"].asString() == head) return slash == std::string::npos ? &o : object(o["children"], path.substr(slash + 1));
    return nullptr;
}

bool active(const Json::Value& dump, const std::string& path) {
    const Json::Value* o = object(dump["objects"], path);
    EXPECT_NE(o, nullptr) << path;
    return o && o->get("active", true).asBool();
}

int arranged(const scenario::Run& r) {
    int n = 0;
    for (const auto& e : events(r, "message")) n += e["name"].asString() == "ArrangeWeaponsInUse";
    return n;
}

TEST(UnlockJourney, AVideoUnlocksAWeaponThatTheLevelThenCarriesRunAfterRun) {
    DataDir data;

    // 1. The arena on a fresh device: the starters are stored, nothing is sent.
    scenario::Run arena = run(data, "arena.json", 1);
    ASSERT_EQ(arena.exitCode, 0) << arena.err;
    EXPECT_FALSE(logHas(arena, {"has unlockedIds"}));
    EXPECT_EQ(arranged(arena), 0);
    EXPECT_EQ(data.unlocked(), (std::vector<int>{0, 1}));

    // 2. The weapon menu, the camera-feed scene and the menu again, in one run.
    scenario::Run menu = run(data, "weaponmenu.json", 14, "unlock-in-the-menu.txt");
    ASSERT_EQ(menu.exitCode, 0) << menu.err;
    EXPECT_TRUE(logHas(menu, {"Alert dialog closed", "ButtonPressed=Yes", "Prepair Quest", "Unlock Item 2 fired", "Alert dialog closed",
                              "ButtonPressed=Ok", "Exit Weaponmenu fired", "has unlockedIds", "ArrangeWeaponsInUse fired",
                              "Available Weapon Index: 0", "Available Weapon Index: 1", "Available Weapon Index: 2", "3"}))
        << menu.out;
    EXPECT_EQ(dialogTitles(menu, "shown"), (std::vector<std::string>{"Unlock New Weapon", "Congratulations"}));
    EXPECT_EQ(dialogTitles(menu, "closed"), (std::vector<std::string>{"Unlock New Weapon", "Congratulations"}));
    EXPECT_TRUE(dialogTitles(menu, "still open").empty());
    // The first interstitial showed at once and closed after its countdown; the second menu
    // showed the next one.
    std::vector<std::string> inter = adEvents(menu, "interstitial");
    EXPECT_EQ(std::count(inter.begin(), inter.end(), "shown"), 2) << menu.out;
    EXPECT_EQ(events(menu, "ad").at(3)["event"].asString(), "shown");
    EXPECT_EQ(events(menu, "ad").at(3)["frame"].asInt(), 0);
    EXPECT_EQ(adEvents(menu, "rewarded"), (std::vector<std::string>{"requested", "loaded", "shown", "completed", "closed", "requested"}));
    std::vector<std::string> scenes;
    for (const auto& e : events(menu, "scene"))
        if (e.isMember("load")) scenes.push_back(e["load"].asString());
    EXPECT_EQ(scenes, (std::vector<std::string>{"mobileAR", "weaponmenu"}));
    EXPECT_EQ(data.unlocked(), (std::vector<int>{0, 1, 2}));
    // The menu it ended in shows the three open and the rest locked; the run's prompt stays used.
    for (const char* cell : {"Rifle", "Pistol", "BurstRifle"})
        EXPECT_FALSE(active(menu.dump, std::string("Canvas/WeaponGrid/") + cell + "/lock-icon")) << cell;
    for (const char* cell : {"Grenades", "RocketLauncher", "Shotgun", "Knife", "ScopedRifle", "BreathRifle"})
        EXPECT_TRUE(active(menu.dump, std::string("Canvas/WeaponGrid/") + cell + "/lock-icon")) << cell;
    EXPECT_EQ(menu.dump["state"]["ads"]["rewarded"]["rewards"].asInt(), 1);
    EXPECT_EQ(menu.dump["state"]["ads"]["onScreen"].asString(), "interstitial");
    EXPECT_EQ(menu.dump["state"]["device"]["activeScene"].asString(), "weaponmenu");
    const Json::Value* manager = object(menu.dump["objects"], "UnlockManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->get("components", {})[0]["state"]["showedInstruction"].asBool());

    // 3. The arena again: the stored list reaches the weapon manager.
    scenario::Run again = run(data, "arena.json", 1);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(logHas(again, {"has unlockedIds", "ArrangeWeaponsInUse fired", "Available Weapon Index: 0", "Available Weapon Index: 1",
                               "Available Weapon Index: 2", "3"}))
        << again.out;
    EXPECT_EQ(arranged(again), 1);
    const Json::Value* holder = object(again.dump["objects"], "Player/Main Camera/WeaponHolder");
    ASSERT_NE(holder, nullptr);
    for (const auto& c : (*holder)["components"]) {
        if (c["type"].asString() == "WeaponManager") {
            EXPECT_EQ(c["weaponsInUse"].size(), 3u);
        }
    }

    // 4. A later menu: the burst rifle is open, so a tap on it shows nothing.
    scenario::Run later = run(data, "weaponmenu.json", 3, "tap-an-open-weapon.txt");
    ASSERT_EQ(later.exitCode, 0) << later.err;
    EXPECT_TRUE(events(later, "dialog").empty()) << later.out;
    EXPECT_FALSE(active(later.dump, "Canvas/WeaponGrid/BurstRifle/lock-icon"));
    EXPECT_EQ(data.unlocked(), (std::vector<int>{0, 1, 2}));
}

}  // namespace
