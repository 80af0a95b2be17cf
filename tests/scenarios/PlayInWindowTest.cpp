// `ravenmoor play` in a real X window (Xvfb), driven by xdotool as a person would drive it: the
// mouse held on the fire button fires the rifle, w walks the player forward, and the recording of
// that play replays headless to the state hash the window printed.
#include "scenarios/Ravenmoor.h"
#include "support/DumpQuery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

bool have(const char* tool) { return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

TEST(PlayInWindow, MousePressesOnTheFireButtonFireKeysWalkAndTheRecordingReplays) {
    if (!have("xvfb-run") || !have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool (scripts/setup.sh installs them)";
    namespace fs = std::filesystem;
    std::string t = (fs::temp_directory_path() / "rm-play-XXXXXX").string();
    ASSERT_TRUE(mkdtemp(t.data()));
    fs::path out = t;
    std::string scene = std::string(RM_CONTENT_DIR) + "/scenes/arena.json";
    std::string cmd = "xvfb-run -a -s '-screen 0 1280x720x24' bash '" + std::string(RM_FIXTURE_DIR) + "/window/drive-play.sh' '" +
                      RM_RAVENMOOR_EXE + "' '" + scene + "' '" + out.string() + "'";
    int code = std::system(cmd.c_str());
    scenario::Run played;
    played.err = scenario::readText((out / "err.txt").string());
    const std::string& err = played.err;
    ASSERT_EQ(code, 0) << err;

    Json::Value dump = scenario::readJson((out / "dump.json").string());
    const Json::Value* player = rmtest::findObject(dump["objects"], "Player");
    ASSERT_TRUE(player);
    EXPECT_GT((*player)["position"][2].asDouble(), -15 + 1) << "w walked the player forward from z = -15";
    const Json::Value* rifle = rmtest::findObject((*player)["children"], "Rifle");
    ASSERT_TRUE(rifle);
    const Json::Value* script = rmtest::findComponent(*rifle, "WeaponScriptNEW");
    ASSERT_TRUE(script);
    EXPECT_LT((*script)["bulletsLeft"].asInt(), 30) << "the fire button fired the rifle";

    // The window's ad network runs by itself, and the recording says so for the replay.
    EXPECT_NE(scenario::readText((out / "recording.txt").string()).find("0f ad network self-running"), std::string::npos);

    // The window's closing line names its frames and state; the recording replays to both.
    auto at = err.find(" frames, ");
    ASSERT_NE(at, std::string::npos) << err;
    auto start = err.rfind(' ', at - 1) + 1;
    std::string frames = err.substr(start, at - start);
    scenario::Run replay =
        scenario::ravenmoor({"run", scene, "--input", (out / "recording.txt").string(), "--frames", frames});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    EXPECT_FALSE(played.stateHash().empty());
    EXPECT_EQ(replay.stateHash(), played.stateHash());
    std::error_code ec;
    fs::remove_all(out, ec);
}
