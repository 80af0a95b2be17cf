// The arena through the ravenmoor runner, as a level designer would watch it: the zombie on its
// patrol sees the player step out of cover, chases and strikes until the player dies; the trace
// and the dump show each hit, the death and the dead body.
#include "support/DumpQuery.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef RM_RAVENMOOR_EXE

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct ArenaRun {
    int code = -1;
    std::string out, err;
    std::vector<Json::Value> trace;
    Json::Value dump;
};

ArenaRun runArena(const std::string& tag) {
    fs::path dir = fs::temp_directory_path() / ("ravenmoor-zombie-arena-" + std::to_string(::getpid()) + "-" + tag);
    fs::create_directories(dir);
    fs::path input = fs::path(__FILE__).parent_path() / "zombie-arena-walk.txt";
    std::string cmd = std::string(RM_RAVENMOOR_EXE) + " run " + RM_CONTENT_DIR + "/scenes/zombie-arena.json --seconds 12 --input " +
                      input.string() + " --trace " + (dir / "trace").string() + " --dump " + (dir / "dump.json").string() +
                      " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    ArenaRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    Json::CharReaderBuilder b;
    std::istringstream lines(slurp(dir / "trace"));
    for (std::string line; std::getline(lines, line);) {
        Json::Value v;
        std::istringstream one(line);
        if (Json::parseFromStream(b, one, &v, nullptr)) r.trace.push_back(v);
    }
    std::istringstream dump(slurp(dir / "dump.json"));
    Json::parseFromStream(b, dump, &r.dump, nullptr);
    fs::remove_all(dir);
    return r;
}

using rmtest::findObject;
const Json::Value* component(const Json::Value& object, const std::string& type) { return rmtest::findComponent(object, type); }

}  // namespace

TEST(ZombieArenaRun, TheZombieHuntsThePlayerDownAndTheDeadBodyStays) {
    ArenaRun r = runArena("a");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "");  // nobody fell; the game itself says nothing

    std::vector<double> hits, pains;
    double death = -1;
    bool dieSound = false;
    for (const auto& e : r.trace) {
        std::string kind = e["kind"].asString();
        if (kind == "message" && e["name"].asString() == "PlayerDamage" && e["target"].asString() == "Player")
            hits.push_back(e["time"].asDouble());
        if (kind == "sound" && e["clip"].asString() == "playerPain") pains.push_back(e["time"].asDouble());
        if (kind == "sound" && e["clip"].asString() == "playerDie") dieSound = true;
        if (kind == "spawn" && e["template"].asString() == "PlayerDead") death = e["time"].asDouble();
    }
    // Five strikes of 20 at 100 hit points (a point or two regained on the way, so the fifth
    // leaves a sliver and the sixth kills); every one hurts until the death.
    ASSERT_GE(hits.size(), 6u);
    EXPECT_GT(hits.front(), 2.5);  // not before the player stepped out of cover
    EXPECT_EQ(pains.size(), 6u);
    EXPECT_GT(death, hits[4]);
    EXPECT_EQ(death, hits[5]);
    EXPECT_TRUE(dieSound);
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], 0.5667, 0.02) << i;

    const Json::Value& objects = r.dump["objects"];
    const Json::Value* player = findObject(objects, "Player");
    ASSERT_NE(player, nullptr);
    const Json::Value* health = component(*player, "PlayerDamageNew");
    ASSERT_NE(health, nullptr);
    EXPECT_LE((*health)["hitPoints"].asDouble(), 0);
    EXPECT_TRUE((*health)["state"]["callFunction"].asBool());
    EXPECT_FALSE((*health)["enabled"].asBool());
    EXPECT_FALSE((*component(*player, "FPSwalker2"))["enabled"].asBool());
    EXPECT_NE(findObject(objects, "PlayerDead"), nullptr);
    const Json::Value* zombie = findObject(objects, "Zombie");
    ASSERT_NE(zombie, nullptr);
    EXPECT_EQ((*component(*zombie, "AIzombie"))["state"]["currentWaypoint"].asString(), "Waypoints/NorthEast");
}

TEST(ZombieArenaRun, TheSameRunEndsInTheSameState) {
    ArenaRun a = runArena("b"), b = runArena("c");
    ASSERT_EQ(a.code, 0);
    auto hash = [](const std::string& err) {
        auto at = err.find("state ");
        return at == std::string::npos ? std::string() : err.substr(at + 6, 16);
    };
    EXPECT_FALSE(hash(a.err).empty());
    EXPECT_EQ(hash(a.err), hash(b.err));
}

#endif
