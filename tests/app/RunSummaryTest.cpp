// The closing summary of every run: what the game itself counted, whatever plays it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

struct Ran {
    std::string out, err;
};

// Both streams go to files in a folder named by the process id and are read back before the folder
// is removed. A failed exit is recorded without stopping, so the caller still gets the text to
// print.
Ran ravenmoor(const std::string& args) {
    auto dir = std::filesystem::temp_directory_path() / ("ravenmoor-summary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    int status = std::system((std::string(RM_RAVENMOOR_EXE) + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string()).c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << args;
    Ran r{slurp((dir / "out").string()), slurp((dir / "err").string())};
    std::filesystem::remove_all(dir);
    return r;
}

// Trailing newlines are skipped first: for "a\nb\n" end is 2 and start is 1, and one character
// from index 2 gives "b". Without an earlier newline the text is taken from 0.
std::string lastLine(const std::string& text) {
    auto end = text.find_last_not_of('\n');
    auto start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

// The exact lines also fix which parts appear: the fire test has no score or health. In the arena
// the first load and the one restart after the death make 2 scene loads.
TEST(RunSummary, EveryRunEndsWithWhatTheGameCounted) {
    const std::string content = RM_CONTENT_DIR, fixtures = RM_FIXTURE_DIR;
    struct Case {
        std::string args, line;
    } cases[] = {
        // Nothing of the game's in it: only the load.
        {"run " + fixtures + "/app/fire.json --frames 5", "ravenmoor: fire test: scene loads 1"},
        // The player walks out of cover, dies, and the level starts again.
        {"run " + content + "/scenes/zombie-arena.json --seconds 30 --input " + fixtures + "/../game/zombie/zombie-arena-walk.txt",
         "ravenmoor: zombie-arena: score 0, rank 0; player health 100 of 100; scene loads 2; deaths 1; restarts 1"},
    };
    for (const auto& c : cases) {
        Ran r = ravenmoor(c.args);
        EXPECT_EQ(lastLine(r.err), c.line) << r.err;
    }
}

// The demo's report on standard output and the closing line on standard error are compared with
// each other, not with fixed numbers, so the counts may change as long as both agree.
TEST(RunSummary, TheDemosCountsAreTheGamesNotThePilots) {
    Ran r = ravenmoor("run " + std::string(RM_CONTENT_DIR) + "/scenes/arena-demo.json --seconds 70 --seed 6");
    std::smatch kills, score, game;
    ASSERT_TRUE(std::regex_search(r.out, kills, std::regex("  kills: ([0-9]+)"))) << r.out;
    ASSERT_TRUE(std::regex_search(r.out, score, std::regex("  score: ([0-9]+), rank: ([0-9]+)"))) << r.out;
    std::string line = lastLine(r.err);
    // Health is matched but not captured, so group 3 is the kills.
    ASSERT_TRUE(std::regex_search(line, game, std::regex("score ([0-9]+), rank ([0-9]+); player health [0-9-]+ of 100; scene loads 1; kills ([0-9]+)")))
        << line;
    EXPECT_EQ(game[1], score[1]);
    EXPECT_EQ(game[2], score[2]);
    EXPECT_EQ(game[3], kills[1]);
}
