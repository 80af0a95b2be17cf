// The ravenmoor executable as a user meets it: exit codes, what goes to which stream, the trace,
// the dump and the state hash.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The folder is the same for every call in one process, so files from one run stay until the next
// overwrites them or a test removes the folder; it is created again if it is gone.
std::string tempDir() {
    auto d = std::filesystem::temp_directory_path() / ("ravenmoor-runner-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d.string();
}

// The arguments pass through the shell, which splits them at spaces. If the shell does not end
// normally the code is -1, which cannot be mistaken for an exit status, as those run from 0 to
// 255.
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

// Takes the 16 characters after the first "state "; the 6 is the length of that word and its
// space. Text without it gives an empty string.
std::string hashOf(const std::string& err) {
    auto at = err.find("state ");
    return at == std::string::npos ? std::string() : err.substr(at + 6, 16);
}

}  // namespace

// 64 is a usage error, 65 bad input data, 66 an input that cannot be opened and 73 an output that
// cannot be created. The last row pairs a missing file with a faulty one and expects 66, so the
// missing file decides there; the row above it shows that a good file does not hide a bad one.
TEST(Runner, ExitCodesFollowSysexits) {
    const std::string fire = kDir + "fire.json";
    const std::pair<std::string, int> cases[] = {
        {"run " + fire + " --frames 2", 0},
        {"", 64},                                                   // no subcommand
        {"run " + fire + " --speed 2", 64},                         // unknown option
        {"run " + fire + " --frames 2 --seconds 1", 64},            // one or the other
        {"run " + fire + " --fps 0", 64},  // every bad option value: OptionValuesAreCheckedBeforeAnythingRuns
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

// The failing runs are compared with the whole stream: this fixes file, line and column, and shows
// that nothing else, such as a closing summary, follows the error. Help counts as success and
// prints on standard output.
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

// Each fault gets one message that names what was meant, and a failed check says how much failed.
TEST(Runner, ErrorsNameWhatWasMeant) {
    const std::string starter = std::string(RM_CONTENT_DIR) + "/scenes/starter.json";
    const std::string dir = tempDir();
    struct Case {
        std::string args;
        int code;
        std::string err;  // the whole of standard error, up to the closing summary of a run
    };
    // The texts are exact, so they fix the closing counts too: the second row validates three
    // files, of which misspelt-names.json has two errors, bad.json one and fire.json none, giving
    // 3 errors in 2 files.
    const Case cases[] = {
        // A syntax error in an included file, and nothing after it about the names that file defines.
        {"validate " + kDir + "broken-include.json", 65,
         kDir + "broken-templates.json:1:43: error: syntax: Missing ',' or '}' in object declaration\n"
                "ravenmoor: 1 error in 1 file\n"},
        {"validate " + kDir + "misspelt-names.json " + kDir + "fire.json " + kDir + "bad.json", 65,
         kDir + "misspelt-names.json:4:54: error: object \"Box\": \"overrides\": template \"box\" has no object "
                "\"Lid/Hinje\" under its root (did you mean \"Lid/Hinge\"?)\n" +
             kDir + "misspelt-names.json:5:69: error: object \"Wind\", component \"AudioSource\", field \"clip\": "
                    "unknown AudioClip \"wnd\" (did you mean \"wind\"?)\n" +
             kDir + "bad.json:1:55: error: object \"Fire\": unknown component type \"FireButon\" (did you mean \"FireButton\"?)\n"
                    "ravenmoor: 3 errors in 2 files\n"},
        // A scripted button nothing reads is named once, with the one the game reads.
        {"run " + starter + " --seconds 2 --input " + kDir + "misspelt-button.txt", 0,
         kDir + "misspelt-button.txt:2: warning: nothing in this run reads the button \"Jupm\" (did you mean \"Jump\"?)\n"},
        // An output's folder is looked for before the run: no trace is begun.
        {"run " + kDir + "fire.json --frames 100000 --trace " + dir + "/never.jsonl --dump /nonexistent-dir/dump.json", 73,
         "ravenmoor: --dump \"/nonexistent-dir/dump.json\": there is no folder \"/nonexistent-dir\"\n"},
    };
    for (const auto& c : cases) {
        Result r = ravenmoor(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        // A run that succeeds prints its closing summary after the expected text, so its error
        // stream is cut to the expected length; failures and validations are compared whole.
        bool ran = c.args.rfind("run", 0) == 0 && c.code == 0;
        std::string err = ran ? r.err.substr(0, c.err.size()) : r.err;
        EXPECT_EQ(err, c.err) << c.args;
        // The search starts past the expected warning, so a second one, for instance a repeat for
        // the same button, fails the test.
        if (ran) EXPECT_EQ(r.err.find("warning", c.err.size()), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/never.jsonl"));
}

// Two separate processes are compared, so anything that differs from one process to the next, such
// as an address or the time of day, must not reach the output or the hash.
TEST(Runner, TheSameSceneSeedAndInputGiveTheSameOutputAndHash) {
    std::string args = "run " + kDir + "fire.json --seconds 0.5 --seed 7 --input " + kDir + "tap.txt";
    Result a = ravenmoor(args), b = ravenmoor(args);
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.find("Warning: PostNotification: nobody observes \"CheckFireSemi\"\n"), 0u) << a.out;
    // Without this check two empty strings from hashOf would pass the comparison below.
    EXPECT_EQ(hashOf(a.err).size(), 16u) << a.err;
    EXPECT_EQ(hashOf(a.err), hashOf(b.err));
    EXPECT_NE(a.err.find("fire test: 30 frames, 0.500 game s"), std::string::npos) << a.err;
    // Without the tap the final state differs.
    Result c = ravenmoor("run " + kDir + "fire.json --seconds 0.5 --seed 7");
    // The log line comes from the tap, so without it standard output is empty; the changed hash
    // shows that the hash reacts to input.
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
    // The count is asserted, not just expected, because the lines are then read by index; a
    // shorter trace would be read past its end.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], R"({"frame":0,"time":0,"kind":"scene","name":"fire test","file":")" + kDir + R"(fire.json","objects":2})");
    EXPECT_EQ(lines[1].rfind(R"({"frame":0,"time":0,"kind":"sound","clip":"wind","object":"Wind")", 0), 0u) << lines[1];
    // Event times follow from a frame step of 1/60 held in single precision, about 0.0166666675:
    // six steps give 0.100000005 and the thirty at the end 0.500000026. A different way of adding
    // up time would change these digits.
    EXPECT_EQ(lines[2], R"({"frame":6,"time":0.100000005,"kind":"log","level":"warning","text":"PostNotification: nobody observes \"CheckFireSemi\""})");
    // The run's end is told to every root object.
    EXPECT_EQ(lines[5], R"({"frame":30,"time":0.500000026,"kind":"message","name":"OnApplicationQuit","target":"Fire","delivery":"broadcast","receivers":0})");

    std::string dump = slurp(dir + "/dump.json");
    // The included path is written relative to the dump's own folder, not to the scene it came
    // from, so the dump can be read back where it lies, as the validate run below does.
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
    // Drops everything before the object count, since the frame and time of the two loads differ;
    // what is left must be equal.
    auto objects = [](const std::string& l) { return l.substr(l.find("\"objects\":")); };
    EXPECT_EQ(objects(loads[1]), objects(loads[0]));  // the whole level again
    std::filesystem::remove_all(dir);
}

TEST(Runner, OptionValuesAreCheckedBeforeAnythingRuns) {
    const std::string fire = "run " + kDir + "fire.json ";
    // Messages are compared by prefix, so some rows give just the start. Several values are near
    // misses: 0x3c is 60 in hexadecimal and in range, so its form is what is refused;
    // 18446744073709551616 is 2^64, which would wrap to 0 in 64 bits; 2026 is no leap year, so its
    // February has no 29th.
    const std::pair<const char*, const char*> refused[] = {
        {"--fps 1e300", "--fps: expected frames per second from 1 to 1000, got \"1e300\""},
        {"--fps nan", "--fps: expected frames per second from 1 to 1000, got \"nan\""},
        {"--fps inf", "--fps: expected"},
        {"--fps 0.5", "--fps: expected"},
        {"--fps 0x3c", "--fps: expected"},
        {"--frames -1", "--frames: expected a whole number of frames from 0 to 1000000000, got \"-1\""},
        {"--frames 18446744073709551616", "--frames: expected"},
        {"--frames 1000000001", "--frames: expected"},
        {"--frames 2.5", "--frames: expected"},
        {"--seconds nan", "--seconds: expected game seconds from 0 to 1000000, got \"nan\""},
        {"--seconds 1e300", "--seconds: expected"},
        {"--seconds -1", "--seconds: expected"},
        {"--seed -1", "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
        {"--seed 18446744073709551616", "--seed: expected"},
        {"--seed 1e3", "--seed: expected"},
        {"--screen 0x720", "--screen: expected WIDTHxHEIGHT in pixels from 1 to 16384, like 1280x720, got \"0x720\""},
        {"--screen 16385x720", "--screen: expected"},
        {"--screen -1280x720", "--screen: expected"},
        {"--screen 1280x720x2", "--screen: expected"},
        {"--wall-clock 2026-02-29T12:00:00",
         "--wall-clock: expected a local date and time YYYY-MM-DDTHH:MM:SS, like 2026-01-01T12:00:00, got \"2026-02-29T12:00:00\""},
        {"--wall-clock 2026-01-01T12:00", "--wall-clock: expected"},
        {"--wall-clock 2026-01-01T12:00:00+01:00", "--wall-clock: expected"},
    };
    for (const auto& [args, message] : refused) {
        Result r = ravenmoor(fire + args);
        EXPECT_EQ(r.code, 64) << args;
        EXPECT_EQ(r.err.rfind(std::string("ravenmoor: ") + message, 0), 0u) << args << "\n" << r.err;
        // The first newline must be the last character, so no usage text may follow the message.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": one short line";
    }
    // The ends of each range are accepted.
    for (const char* args : {"--frames 0", "--seconds 0.002 --fps 1000 --seed 18446744073709551615 --screen 16384x1",
                             "--seconds 0 --fps 1 --seed 0 --screen 1x16384 --wall-clock 2028-02-29T23:59:59"}) {
        // 2028 is a leap year, so its 29 February passes; 0.002 s at 1000 frames a second keeps
        // the run with the widest screen to about two frames.
        Result r = ravenmoor(fire + args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
    }
}

TEST(Runner, AnOutputNeverReplacesAnInputOrAnotherOutput) {
    // A copy of the fixture, so that a fault would destroy only the copy.
    namespace fs = std::filesystem;
    const std::string dir = tempDir() + "/outputs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* f : {"fire.json", "sounds.json", "tap.txt"}) fs::copy_file(kDir + f, dir + "/" + f);
    const std::string scene = dir + "/fire.json", include = dir + "/sounds.json", timeline = dir + "/tap.txt";
    // Gives the scene a second name, so that comparing paths as text would not find the clash.
    fs::create_symlink(scene, dir + "/link.json");
    const std::string run = "run " + scene + " --frames 3 --input " + timeline;
    struct Case {
        std::string args, message;
    };
    // Each row points an output at a file already in use, several under another spelling: through
    // the link, through ".." or through "./". out.json and out.wav do not exist yet, so two
    // outputs have to be matched without a file on disk. The settings file counts as taken too,
    // though the options name just its folder.
    const Case cases[] = {
        {" --trace " + scene, "--trace \"" + scene + "\" is the scene file \"" + scene + "\"; an output never replaces an input"},
        {" --dump " + dir + "/link.json", "--dump \"" + dir + "/link.json\" is the scene file \"" + scene + "\""},
        {" --dump " + dir + "/../outputs/sounds.json", "--dump \"" + dir + "/../outputs/sounds.json\" is the included file \"" + include + "\""},
        {" --trace " + timeline, "--trace \"" + timeline + "\" is the input timeline \"" + timeline + "\""},
        {" --trace " + dir + "/out.json --dump " + dir + "/./out.json",
         "--trace \"" + dir + "/out.json\" and --dump \"" + dir + "/./out.json\" are the same file; give each output its own"},
        {" --trace " + dir + "/settings.db --data-dir " + dir, "--trace \"" + dir + "/settings.db\" is the stored settings file"},
        {" --audio-out " + include, "--audio-out \"" + include + "\" is the included file \"" + include + "\""},
        {" --dump " + dir + "/out.wav --audio-out " + dir + "/out.wav", "--dump \"" + dir + "/out.wav\" and --audio-out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = ravenmoor(run + c.args);
        EXPECT_EQ(r.code, 64);
        EXPECT_EQ(r.err.rfind("ravenmoor: " + c.message, 0), 0u) << r.err;
        // All three inputs are compared with the fixtures after each row, so damage to a file
        // other than the one named is caught too.
        for (const char* f : {"fire.json", "sounds.json", "tap.txt"}) EXPECT_EQ(slurp(dir + "/" + f), slurp(kDir + f)) << f;
        EXPECT_FALSE(fs::exists(dir + "/out.json"));
        EXPECT_FALSE(fs::exists(dir + "/out.wav"));
    }
    // Nothing but the inputs (and the link) is left in the folder: no temporary files either.
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
    // Three copies and the link make 4; settings.db is not among them, so the refused run did not
    // create it either.
    EXPECT_EQ(entries, 4u);

    // A run that fails leaves an earlier output as it was.
    const std::string trace = dir + "/trace.jsonl";
    { std::ofstream(trace) << "an earlier trace\n"; }
    Result bad = ravenmoor("run " + kDir + "bad.json --trace " + trace + " --dump " + dir + "/dump.json");
    EXPECT_EQ(bad.code, 65);
    EXPECT_EQ(slurp(trace), "an earlier trace\n");
    EXPECT_FALSE(fs::exists(dir + "/dump.json"));
    fs::remove_all(dir);
}

TEST(Runner, AStopSignalEndsTheRunAfterTheFrameWithWholeOutputs) {
    namespace fs = std::filesystem;
    for (auto [signo, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGINT, "SIGINT"}}) {
        SCOPED_TRACE(name);
        const std::string dir = tempDir() + "/signal";
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string exe = RM_RAVENMOOR_EXE, scene = kDir + "fire.json", trace = dir + "/trace.jsonl", dump = dir + "/dump.json";
        // A million game seconds is the largest value the option takes, so the run is still going
        // when the signal arrives.
        std::vector<std::string> args = {exe, "run", scene, "--seconds", "1000000", "--input", kDir + "tap.txt",
                                         "--trace", trace, "--dump", dump};
        // The pointers lead into the strings of args, so args must not change before the spawn;
        // the null pointer marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // Spawned directly, not through std::system as in the other tests: the signal needs the
        // program's own process id, and the test must carry on while it runs. Descriptors 1 and 2
        // are opened onto files in place of the shell's redirection.
        posix_spawn_file_actions_t io;
        posix_spawn_file_actions_init(&io);
        posix_spawn_file_actions_addopen(&io, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&io, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &io, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&io);
        // The trace's temporary file appears once the scene is loaded and the run is under way.
        auto running = [&] {
            for (auto& e : fs::directory_iterator(dir))
                if (e.path().filename().string().rfind(".trace.jsonl.tmp-", 0) == 0) return true;
            return false;
        };
        // Polls up to 2000 times at 5 ms, about 10 seconds, and leaves as soon as the file is
        // seen; the ASSERT below tells success from running out of tries.
        for (int i = 0; i < 2000 && !running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(running());
        EXPECT_FALSE(fs::exists(trace));  // the path gets the trace only when it is whole
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ASSERT_EQ(::kill(pid, signo), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // A process killed by the signal's default action would fail here: the program has to
        // catch it and exit by itself.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        // The shell's convention: 128 + 15 is 143 for SIGTERM, 128 + 2 is 130 for SIGINT.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signo);
        std::string err = slurp(dir + "/err");
        EXPECT_NE(err.find(std::string("ravenmoor: stopped by ") + name + " after frame "), std::string::npos) << err;
        // Every line whole, and the end of the run told to the scene as at any other end.
        std::string text = slurp(trace);
        // back() on an empty string is undefined, so an empty trace has to stop the test here.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.front(), '{') << line;
            EXPECT_EQ(line.back(), '}') << line;
        }
        EXPECT_NE(text.find("\"name\":\"OnApplicationQuit\""), std::string::npos);
        Result v = ravenmoor("validate " + dump);
        EXPECT_EQ(v.code, 0) << v.err;
        std::size_t entries = 0;
        for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++entries;
        EXPECT_EQ(entries, 4u);  // out, err, trace, dump: no temporary file left
        fs::remove_all(dir);
    }
}

TEST(Runner, AFolderRunsTheFirstSceneOfItsTable) {
    Result r = ravenmoor("run " + std::string(RM_CONTENT_DIR) + "/scenes --frames 2");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("ravenmoor: mainmenu: 2 frames"), std::string::npos) << r.err;

    // This folder does hold a scene, fire.json, but without a table none is picked: the result is
    // 66, as for a missing file.
    Result none = ravenmoor("run " + kDir + " --frames 2");
    EXPECT_EQ(none.code, 66);
    EXPECT_NE(none.err.find("has no \"scene-table.txt\""), std::string::npos) << none.err;
}
