// The demo pilot's tour of the whole game, through `ravenmoor run` as the README's main command
// plays it: every stage reached in one run, from the main menu's "New Game" to the drive, each
// summed up; kills and score rising in the arena and the town, every weapon kind fired in the arena
// (the rifle's launcher and the breath-hold rifle, its breath held, among them), the aim and mode
// buttons and the use ray used, a lift ridden in both levels, a weapon unlocked by the rewarded
// video and stored, the car driven. The
// same seed on a fresh data folder prints the same bytes and ends in the same state. And one stage
// alone, as a tester plays it.
#include "scenarios/Ravenmoor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace {

const std::string kScenes = std::string(RM_CONTENT_DIR) + "/scenes/";

scenario::Run tour(const scenario::DataDir& data, const std::string& scene, bool trace) {
    return scenario::ravenmoor({"run", kScenes + scene, "--seconds", "200", "--seed", "6", "--data-dir", data.path.string()}, trace);
}

// The number after `prefix` on the first log line starting with it, after the line `after`.
int numberAfter(const scenario::Run& r, const std::string& after, const std::string& prefix) {
    auto log = r.logLines();
    auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(after, 0) == 0; });
    at = std::find_if(at, log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    if (at == log.end()) return -1;
    return std::stoi(at->substr(prefix.size()));
}

std::string lineAfter(const scenario::Run& r, const std::string& after, const std::string& prefix) {
    auto log = r.logLines();
    auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(after, 0) == 0; });
    at = std::find_if(at, log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    return at == log.end() ? std::string() : at->substr(prefix.size());
}

int count(const scenario::Run& r, const std::string& kind, const std::string& name, bool reached = true) {
    int n = 0;
    for (const auto& e : r.trace)
        if (e["kind"].asString() == kind && e["name"].asString() == name && (!reached || e["receivers"].asInt() > 0)) ++n;
    return n;
}

// The log between the line starting with `from` and the next starting with `to`.
std::string logBetween(const scenario::Run& r, const std::string& from, const std::string& to) {
    auto log = r.logLines();
    auto at = std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(from, 0) == 0; });
    std::string out;
    for (; at != log.end() && (out.empty() || at->rfind(to, 0) != 0); ++at) out += *at + "\n";
    return out;
}

}  // namespace

TEST(Tour, PlaysEveryStageInOneRunAndTheSameTwice) {
    scenario::DataDir first, second;
    scenario::Run a = tour(first, "tour.json", true);
    ASSERT_EQ(a.exitCode, 0) << a.err;

    // Every stage, in order, each summed up; the tour's own summary last.
    const std::vector<std::string> stages = {"Stage 1, the menu in mainmenu",       "Stage 2, the level in arena",
                                             "Stage 3, the weapon menu in weaponmenu", "Stage 4, the camera feed in mobileAR",
                                             "Stage 5, the weapon menu in weaponmenu", "Stage 6, the drive in town",
                                             "Stage 7, the level in town",             "Tour summary after"};
    auto log = a.logLines();
    auto at = log.begin();
    for (const auto& s : stages) {
        at = std::find_if(at, log.end(), [&](const std::string& l) { return l.rfind(s, 0) == 0; });
        ASSERT_NE(at, log.end()) << "missing \"" << s << "\" in\n" << a.out;
    }
    EXPECT_NE(log.back().find("7 of 7 stages played"), std::string::npos) << log.back();

    // The menu's "New Game" opened the arena: the scenes came in the tour's order.
    std::vector<std::string> loads;
    for (const auto& e : a.trace)
        if (e["kind"].asString() == "scene" && e.isMember("load")) loads.push_back(e["load"].asString());
    ASSERT_GE(loads.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(loads.begin(), loads.begin() + 2), (std::vector<std::string>{"mainmenu", "arena"}));
    EXPECT_EQ(std::vector<std::string>(loads.end() - 4, loads.end()),
              (std::vector<std::string>{"weaponmenu", "mobileAR", "weaponmenu", "town"}));

    // The arena: kills, a score with a rank, every weapon kind it carries, the buttons and the use ray.
    EXPECT_GE(numberAfter(a, "Stage 2,", "  kills: "), 5) << a.out;
    EXPECT_GE(numberAfter(a, "Stage 2,", "  score: "), 100) << a.out;
    std::string shots = lineAfter(a, "Stage 2,", "  shots by weapon kind: ");
    for (const char* kind : {"firearm (auto)", "firearm (semi)", "firearm (burst)", "grenade launcher", "hand grenade",
                             "rocket launcher", "shotgun", "knife", "scoped rifle", "breath-hold rifle"})
        EXPECT_NE(shots.find(std::string(kind) + " "), std::string::npos) << kind << " in: " << shots;
    // The breath-hold rifle's breath was held: its breath sound played (the key E while aimed).
    int breaths = 0;
    for (const auto& e : a.trace)
        if (e["kind"].asString() == "sound" && e["clip"].asString() == "breathHold") ++breaths;
    EXPECT_GE(breaths, 1);
    // The lift's deck carried the player up, in the arena and in the town.
    EXPECT_NE(logBetween(a, "Stage 1,", "Stage 2,").find("rides the Lift"), std::string::npos) << a.out;
    EXPECT_NE(logBetween(a, "Stage 6,", "Stage 7,").find("rides the Lift"), std::string::npos) << a.out;
    EXPECT_GE(count(a, "notification", "Aiming"), 1);
    EXPECT_GE(count(a, "notification", "SwitchMode"), 1);
    EXPECT_GE(count(a, "notification", "SwapNext"), 2);
    bool doorUsed = false, liftUsed = false;
    for (const auto& e : a.trace)
        if (e["kind"].asString() == "message" && e["name"].asString() == "Action") {
            doorUsed = doorUsed || e["target"].asString() == "Arena/Door";
            liftUsed = liftUsed || e["target"].asString().rfind("Arena/Lift", 0) == 0;
        }
    EXPECT_TRUE(doorUsed);
    EXPECT_TRUE(liftUsed);

    // The weapon menu: one weapon unlocked by the video, stored, and still open on the way back.
    EXPECT_EQ(numberAfter(a, "Stage 3,", "  unlocks: "), 1) << a.out;
    EXPECT_NE(a.out.find("Rewarded video watched to the end"), std::string::npos);
    auto stored = first.unlocked();
    ASSERT_TRUE(stored.has_value());
    std::smatch m;
    std::string unlockLine = lineAfter(a, "Stage 3,", "  unlocks: ");
    ASSERT_TRUE(std::regex_search(unlockLine, m, std::regex("weapon (\\d+)"))) << unlockLine;
    int weapon = std::stoi(m[1]);
    EXPECT_NE(std::find(stored->begin(), stored->end(), weapon), stored->end());
    EXPECT_NE(a.out.find("the weapon menu shows open: "), std::string::npos);

    // The car went some way along the town's road, and the town was fought in.
    EXPECT_GE(numberAfter(a, "Stage 6,", "  distance driven: "), 100) << a.out;
    EXPECT_GE(numberAfter(a, "Stage 7,", "  kills: "), 1) << a.out;

    // The same seed on its own fresh data folder: the same bytes, the same state.
    scenario::Run b = tour(second, "tour.json", false);
    ASSERT_EQ(b.exitCode, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.stateHash(), b.stateHash());
    EXPECT_FALSE(a.stateHash().empty());
}

TEST(Tour, OneStagePlaysAloneFromItsOwnScene) {
    scenario::DataDir data;
    scenario::Run r = tour(data, "tour-drive.json", true);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> loads;
    for (const auto& e : r.trace)
        if (e["kind"].asString() == "scene" && e.isMember("load")) loads.push_back(e["load"].asString());
    EXPECT_EQ(loads, (std::vector<std::string>{"town"}));
    EXPECT_NE(r.out.find("Stage 1, the drive in town"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 of 1 stages played"), std::string::npos) << r.out;
    EXPECT_GE(numberAfter(r, "Stage 1,", "  distance driven: "), 100) << r.out;
}

// A stage's settings are checked where they are written, and a stage whose scene is missing ends
// the tour with a line that says so, not a crash or a run that never ends.
TEST(Tour, ItsFaultsAreNamedWhereTheyAre) {
    const std::string dir = std::string(RM_FIXTURE_DIR) + "/tour/";
    scenario::Run bad = scenario::ravenmoor({"validate", dir + "broken-tour.json"});
    EXPECT_EQ(bad.exitCode, 65);
    for (const char* want : {"broken-tour.json:8:66: error: object \"Tour/Menu\", component \"DemoStage\", field \"taps\"",
                             "object \"Tour/Drive\", component \"DemoStage\", field \"driveRoute\"",
                             "object \"Tour/Nowhere\", component \"DemoStage\", field \"scene\"",
                             "object \"Tour/Nowhere\", component \"DemoPilot\", field \"throwPower\"", "4 errors in 1 file"})
        EXPECT_NE(bad.err.find(want), std::string::npos) << want << "\n" << bad.err;

    scenario::Run lost = scenario::ravenmoor({"run", dir + "lost-tour.json", "--seconds", "5"});
    EXPECT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_NE(lost.out.find("the tour cannot load \"nowhere\"; it ends here"), std::string::npos) << lost.out;
    EXPECT_NE(lost.out.find("0 of 1 stages played"), std::string::npos) << lost.out;
    EXPECT_NE(lost.err.find(": 1 frames"), std::string::npos) << lost.err;
}
