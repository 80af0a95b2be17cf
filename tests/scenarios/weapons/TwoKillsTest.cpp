// A whole level run by `ravenmoor run` with a touch timeline: the player aims, holds the fire button
// at the zombie ahead, turns by a drag and kills the second. Checked on what the run printed, on
// its trace and on its final dump.
#include "scenarios/Ravenmoor.h"

#include <json/json.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFixtures = std::string(RM_FIXTURE_DIR) + "/weapons/";

struct RunResult {
    int code = -1;
    std::string out, err;
    Json::Value dump;
    std::vector<Json::Value> trace;
};

RunResult twoKills() {
    scenario::Run run = scenario::ravenmoor(
        {"run", kFixtures + "two-kills.json", "--input", kFixtures + "two-kills.txt", "--seconds", "6"}, true, true);
    return {run.exitCode, run.out, run.err, run.dump, run.trace};
}

// The component of a type on a root object of the dump, merged with its state fields.
Json::Value component(const Json::Value& dump, const std::string& object, const std::string& type) {
    for (const auto& o : dump["objects"])
        if (o["name"].asString() == object)
            for (const auto& c : o["components"])
                if (c["type"].asString() == type) {
                    Json::Value all = c;
                    for (const auto& k : c["state"].getMemberNames()) all[k] = c["state"][k];
                    return all;
                }
    return {};
}

int countRoots(const Json::Value& dump, const std::string& name) {
    int n = 0;
    for (const auto& o : dump["objects"]) n += o["name"].asString() == name;
    return n;
}

std::vector<double> soundTimes(const RunResult& r, const std::string& clip) {
    std::vector<double> out;
    for (const auto& e : r.trace)
        if (e["kind"].asString() == "sound" && e["clip"].asString() == clip) out.push_back(e["time"].asDouble());
    return out;
}

}  // namespace

TEST(TwoKillsScenario, ScoreAndRankFollowTwoKills) {
    RunResult r = twoKills();
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");  // nothing logged: no warning, no error, no missing receiver

    // Both zombies were replaced by their dead bodies, which lie where they fell.
    EXPECT_EQ(countRoots(r.dump, "Zombie 1"), 0);
    EXPECT_EQ(countRoots(r.dump, "Zombie 2"), 0);
    EXPECT_EQ(countRoots(r.dump, "ZombieDead"), 2);

    Json::Value score = component(r.dump, "ScoreManager", "ScoreManager");
    EXPECT_EQ(score["currentScore"].asInt(), 40);
    EXPECT_EQ(score["rank"].asInt(), 1);
    EXPECT_EQ(score["pointsToNextRank"].asInt(), 80);

    // Two body hits each: the first shows the marker, the killing one cannot. The rank rose once.
    EXPECT_EQ(soundTimes(r, "hitMarkerSound").size(), 2u);
    auto rank = soundTimes(r, "rankUpSound");
    ASSERT_EQ(rank.size(), 1u);
    EXPECT_GT(rank[0], 4.2);  // with the second kill
    int blood = 0;
    for (const auto& e : r.trace) blood += e["kind"].asString() == "spawn" && e["template"].asString() == "BloodSplat";
    EXPECT_EQ(blood, 4);

    // The score display of the last frame.
    std::vector<std::string> labels;
    for (const auto& item : r.dump["state"]["gui"])
        if (item["owner"].asString() == "ScoreManager:ScoreManager" && item["kind"].asString() == "label")
            labels.push_back(item["text"].asString());
    EXPECT_EQ(labels, (std::vector<std::string>{" SCORE :", "40", " LVL :", "1"}));
}

TEST(TwoKillsScenario, SameSeedAndInputGiveTheSameRun) {
    RunResult a = twoKills(), b = twoKills();
    ASSERT_EQ(a.code, 0);
    EXPECT_EQ(a.dump, b.dump);
    EXPECT_EQ(a.trace.size(), b.trace.size());
}
