// The ravenmoor executable as a user meets it: exit codes, what goes to which stream, the trace,
// the dump and the state hash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

const std::string kDir = std::string(RM_FIXTURE_DIR) + "/app/";

struct Result {
    int code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string tempDir() {
    auto d = std::filesystem::temp_directory_path() / ("ravenmoor-runner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

Result ravenmoor(const std::string& args) {
    std::string dir = tempDir();
    std::string cmd = std::string(RM_RAVENMOOR_EXE) + " " + args + " >" + dir + "/out 2>" + dir + "/err";
    int status = std::system(cmd.c_str());
    Result r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir + "/out");
    r.err = slurp(dir + "/err");
    return r;
}

std::string hashOf(const std::string& err) {
    auto at = err.find("state ");
    return at == std::string::npos ? std::string() : err.substr(at + 6, 16);
}

}  // namespace

TEST(Runner, ExitCodesFollowSysexits) {
    const std::string fire = kDir + "fire.json";
    const std::pair<std::string, int> cases[] = {
        {"run " + fire + " --frames 2", 0},
        {"", 64},                                                   // no subcommand
        {"run " + fire + " --speed 2", 64},                         // unknown option
        {"run " + fire + " --frames 2 --seconds 1", 64},            // one or the other
        {"run " + fire + " --fps 0", 64},
        {"run " + fire + " --screen 1280", 64},
        {"run " + kDir + "missing.json", 66},
        {"run " + kDir + "bad.json", 65},
        {"run " + kDir + "sounds.json", 65},                        // a manifest is no scene
        {"run " + fire + " --input " + kDir + "bad.txt", 65},
        {"run " + fire + " --input " + kDir + "missing.txt", 66},
        {"run " + fire + " --frames 1 --dump /nonexistent-dir/dump.json", 73},
        {"validate " + fire + " " + kDir + "sounds.json", 0},
        {"validate " + fire + " " + kDir + "bad.json", 65},
        {"validate " + kDir + "missing.json " + kDir + "bad.json", 66},
    };
    for (auto& [args, code] : cases) {
        Result r = ravenmoor(args);
        EXPECT_EQ(r.code, code) << args << "\n" << r.err;
    }
}

TEST(Runner, ErrorsGoToStandardErrorWithTheirPlace) {
    Result r = ravenmoor("run " + kDir + "bad.json");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kDir + "bad.json:1:55: error: object \"Fire\": unknown component type \"FireButon\" (did you mean \"FireButton\"?)\n");
    r = ravenmoor("run " + kDir + "fire.json --input " + kDir + "bad.txt");
    EXPECT_EQ(r.err, kDir + "bad.txt:1:19: error: expected both X and Y\n");
    r = ravenmoor("--help");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("validate"), std::string::npos);
}

TEST(Runner, TheSameSceneSeedAndInputGiveTheSameOutputAndHash) {
    std::string args = "run " + kDir + "fire.json --seconds 0.5 --seed 7 --input " + kDir + "tap.txt";
    Result a = ravenmoor(args), b = ravenmoor(args);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.find("Warning: PostNotification: nobody observes \"CheckFireSemi\"\n"), 0u) << a.out;
    EXPECT_EQ(hashOf(a.err).size(), 16u) << a.err;
    EXPECT_EQ(hashOf(a.err), hashOf(b.err));
    EXPECT_NE(a.err.find("fire test: 30 frames, 0.500 game s"), std::string::npos) << a.err;
    // Without the tap the final state differs.
    Result c = ravenmoor("run " + kDir + "fire.json --seconds 0.5 --seed 7");
    EXPECT_EQ(c.out, "");
    EXPECT_NE(hashOf(c.err), hashOf(a.err));
}

TEST(Runner, TraceHasOneJsonEventALineAndTheDumpReadsBack) {
    std::string dir = tempDir();
    Result r = ravenmoor("run " + kDir + "fire.json --seconds 0.5 --input " + kDir + "tap.txt --trace " + dir +
                         "/trace.jsonl --dump " + dir + "/dump.json");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream trace(slurp(dir + "/trace.jsonl"));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(trace, line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], R"({"frame":0,"time":0,"kind":"scene","name":"fire test","file":")" + kDir + R"(fire.json","objects":2})");
    EXPECT_EQ(lines[1].rfind(R"({"frame":0,"time":0,"kind":"sound","clip":"wind","object":"Wind")", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], R"({"frame":6,"time":0.100000005,"kind":"log","level":"warning","text":"PostNotification: nobody observes \"CheckFireSemi\""})");
    // The run's end is told to every root object.
    EXPECT_EQ(lines[5], R"({"frame":30,"time":0.500000026,"kind":"message","name":"OnApplicationQuit","target":"Fire","delivery":"broadcast","receivers":0})");

    std::string dump = slurp(dir + "/dump.json");
    EXPECT_NE(dump.find("\"include\": [\"" + std::filesystem::relative(kDir + "sounds.json", dir).string() + "\"]"),
              std::string::npos);
    EXPECT_NE(dump.find("\"gui\""), std::string::npos);
    Result v = ravenmoor("validate " + dir + "/dump.json");
    EXPECT_EQ(v.code, 0) << v.err;
    std::filesystem::remove_all(dir);
}

TEST(Runner, ASceneAskedForByNameReplacesTheLevelBetweenFrames) {
    // In the shipped arena the player who steps out of cover is killed, and the level starts again.
    std::string dir = tempDir();
    Result r = ravenmoor("run " + std::string(RM_CONTENT_DIR) + "/scenes/zombie-arena.json --seconds 30 --input " +
                         std::string(RM_FIXTURE_DIR) + "/../game/zombie/zombie-arena-walk.txt --trace " + dir + "/trace.jsonl");
    ASSERT_EQ(r.code, 0) << r.err;
    std::istringstream trace(slurp(dir + "/trace.jsonl"));
    std::string line;
    std::vector<std::string> loads;
    while (std::getline(trace, line))
        if (line.find("\"kind\":\"scene\",\"name\":\"zombie-arena\"") != std::string::npos) loads.push_back(line);
    ASSERT_EQ(loads.size(), 2u);
    auto objects = [](const std::string& l) { return l.substr(l.find("\"objects\":")); };
    EXPECT_EQ(objects(loads[1]), objects(loads[0]));  // the whole level again
    std::filesystem::remove_all(dir);
}

TEST(Runner, AFolderRunsTheFirstSceneOfItsTable) {
    Result r = ravenmoor("run " + std::string(RM_CONTENT_DIR) + "/scenes --frames 2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("ravenmoor: mainmenu: 2 frames"), std::string::npos) << r.err;

    Result none = ravenmoor("run " + kDir + " --frames 2");
    EXPECT_EQ(none.code, 66);
    EXPECT_NE(none.err.find("has no \"scene-table.txt\""), std::string::npos) << none.err;
}
