// End to end: the shipped touch controls drive a weapon manager and two firearms in a headless run
// of the game. The test only writes fingers into a timeline and reads the run's trace and final
// state; everything in between goes through the buttons, the hub and the weapons' own code.
#include <json/json.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kCase = fs::path(RM_CONTENT_DIR).parent_path() / "tests/game/manager/e2e";

std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

Json::Value parse(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    b["allowComments"] = true;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &errors)) << errors;
    return v;
}

// The components of the object at `path` ("Player/WeaponHolder/Rifle") in a dump, with their
// state fields folded in beside the settable ones.
struct Dumped {
    bool active = true;
    Json::Value component;
};
Dumped find(const Json::Value& dump, const std::string& path, const std::string& type) {
    Json::Value level = dump["objects"], obj;
    std::stringstream parts(path);
    for (std::string part; std::getline(parts, part, '/');) {
        obj = Json::Value();
        for (const auto& o : level)
            if (o["name"].asString() == part) obj = o;
        if (obj.isNull()) {
            ADD_FAILURE() << "no object " << path;
            return {};
        }
        level = obj["children"];
    }
    Dumped d;
    d.active = obj.get("active", true).asBool();
    for (const auto& c : obj["components"])
        if (c["type"].asString() == type) {
            d.component = c;
            for (const auto& k : c["state"].getMemberNames()) d.component[k] = c["state"][k];
        }
    EXPECT_FALSE(d.component.isNull()) << path << " has no " << type;
    return d;
}

TEST(TouchToWeapons, FingersOnTheShippedButtonsFireReloadSwitchModeAndSwapWeapons) {
    const fs::path out = fs::temp_directory_path() / ("ravenmoor-touch-" + std::to_string(::getpid()));
    fs::create_directories(out);
    const std::string cmd = std::string(RM_RAVENMOOR_EXE) + " run " + (kCase / "two-firearms.json").string() +
                            " --seconds 10.5 --input " + (kCase / "two-firearms.txt").string() + " --trace " +
                            (out / "trace").string() + " --dump " + (out / "dump").string() + " >" +
                            (out / "stdout").string() + " 2>" + (out / "stderr").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(out / "stderr");

    // What reached whom, frame by frame (60 frames a second).
    std::vector<Json::Value> events;
    std::istringstream trace(slurp(out / "trace"));
    for (std::string line; std::getline(trace, line);) events.push_back(parse(line));
    auto frameOf = [&](const std::string& kind, const std::string& name, const std::string& target) {
        for (const auto& e : events)
            if (e["kind"].asString() == kind && e["name"].asString() == name && e.get("target", "").asString() == target &&
                e.get("receivers", 1).asInt() > 0)
                return e["frame"].asInt();
        return -1;
    };
    auto shotsBetween = [&](int from, int to) {  // every shot's ray sends ApplyDamage to the wall
        int n = 0;
        for (const auto& e : events)
            if (e["name"].asString() == "ApplyDamage" && e["frame"].asInt() >= from && e["frame"].asInt() < to) ++n;
        return n;
    };
    const std::string holder = "Player/WeaponHolder", rifle = holder + "/Rifle", pistol = holder + "/Pistol";
    EXPECT_EQ(frameOf("message", "DrawWeapon", rifle), 30);  // half a second after the start

    const int reload = frameOf("message", "Reload", rifle);
    const int mode = frameOf("message", "SwitchMode", rifle);
    const int swap = frameOf("message", "SwapNext", holder);
    EXPECT_EQ(reload, 180);
    EXPECT_EQ(mode, 330);
    EXPECT_EQ(swap, 450);
    EXPECT_EQ(shotsBetween(0, reload), 5);  // half a second of automatic fire at 0.1 s a shot
    EXPECT_EQ(shotsBetween(mode, swap), 2);  // half a second in the second mode at 0.25 s a shot
    EXPECT_EQ(frameOf("message", "DrawWeapon", pistol), swap + 30);
    EXPECT_EQ(shotsBetween(swap, 100000), 1);
    // Once put away, the rifle hears the fire button no more.
    int heardByTheRifle = 0;
    for (const auto& e : events)
        if (e["name"].asString() == "CheckFireSemi" && e["target"].asString() == rifle && e["frame"].asInt() > swap)
            heardByTheRifle += e["receivers"].asInt();
    EXPECT_EQ(heardByTheRifle, 0);

    const Json::Value dump = parse(slurp(out / "dump"));
    const Dumped r = find(dump, rifle, "WeaponScriptNEW");
    EXPECT_FALSE(r.active);
    EXPECT_EQ(r.component["currentMode"].asString(), "semi");
    EXPECT_EQ(r.component["bulletsLeft"].asInt(), 28);  // a full magazine after the reload, less two
    EXPECT_EQ(r.component["magazines"].asInt(), 3);
    const Dumped p = find(dump, pistol, "WeaponScriptNEW");
    EXPECT_TRUE(p.active);
    EXPECT_TRUE(p.component["selected"].asBool());
    EXPECT_EQ(p.component["bulletsLeft"].asInt(), 11);
    const Dumped m = find(dump, holder, "WeaponManager");
    EXPECT_EQ(m.component["weaponToSelect"].asInt(), 1);
    EXPECT_EQ(m.component["weaponToDrop"].asInt(), 1);
    EXPECT_TRUE(m.component["canSwitch"].asBool());
    EXPECT_EQ(slurp(out / "stdout"), "");  // no warnings or errors from the game
    fs::remove_all(out);
}

}  // namespace
