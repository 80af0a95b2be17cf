// ravenmoor: runs scenes headless and checks content files.
//
//   ravenmoor run SCENE [--seconds S | --frames N] [--fps F] [--seed N] [--input FILE]
//                       [--screen WxH] [--data-dir DIR] [--trace FILE] [--dump FILE]
//                       [--audio-out FILE.wav]
//                       [--screenshot TIME:FILE.png]... [--contact-sheet FILE.png]
//   ravenmoor play SCENE [--seconds S | --frames N] [--fps F] [--seed N] [--input FILE]
//                        [--record FILE] [--screen WxH] [--data-dir DIR] [--fullscreen]
//                        [--bindings FILE] [--gles] [--trace FILE] [--dump FILE]
//   ravenmoor validate FILE...
//
// Exit codes follow sysexits: 0 ok, 64 usage, 65 bad scene or input data, 66 a file that cannot be
// read, 70 an internal fault, 73 an output file that cannot be created.
#include "app/Commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sysexits.h>

namespace {

// "1280x720"
bool parseScreen(const std::string& s, int& w, int& h) {
    unsigned long a = 0, b = 0;
    char x = 0, extra = 0;
    if (std::sscanf(s.c_str(), "%lu%c%lu%c", &a, &x, &b, &extra) != 3 || x != 'x') return false;
    if (a < 1 || b < 1 || a > 100000 || b > 100000) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return s.find_first_not_of("0123456789x") == std::string::npos;
}

// "12.5:shot.png" or "12.5s:shot.png"
bool parseScreenshot(const std::string& s, rm::app::RunOptions::Screenshot& out) {
    std::size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
    std::string t = s.substr(0, colon);
    if (t.back() == 's') t.pop_back();
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    if (t.empty() || *end != '\0' || !(v >= 0) || v > 1e9) return false;
    out.time = v;
    out.file = s.substr(colon + 1);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravenmoor: runs scenes headless and checks scene, template and manifest files."};
    app.require_subcommand(1);

    rm::app::RunOptions run;
    std::string screen = "1280x720";
    double seconds = 0;
    std::uint64_t frames = 0;
    CLI::App* runCmd = app.add_subcommand("run", "Run a scene headless; the game's log goes to standard output.");
    runCmd->add_option("SCENE", run.scene, "The scene file")->required();
    auto* secOpt = runCmd->add_option("--seconds", seconds, "Game seconds to run (default 10)")->check(CLI::NonNegativeNumber);
    auto* frameOpt = runCmd->add_option("--frames", frames, "Frames to run")->excludes(secOpt);
    runCmd->add_option("--fps", run.fps, "Frames per second of game time (default 60)")->check(CLI::PositiveNumber);
    runCmd->add_option("--seed", run.seed, "Seed of the world's random source (default 1)");
    runCmd->add_option("--input", run.input, "Input timeline file (see docs/input-timeline.md)");
    runCmd->add_option("--screen", screen, "Screen size in pixels, WxH (default 1280x720)");
    runCmd->add_option("--data-dir", run.dataDir, "Folder of the stored settings");
    runCmd->add_option("--trace", run.trace, "Write one JSON event a line to this file");
    runCmd->add_option("--dump", run.dump, "Write the final state, as a scene file, to this file");
    runCmd->add_option("--audio-out", run.audioOut, "Write what the run sounds like (48 kHz stereo WAV, in game time) to this file");
    std::vector<std::string> screenshots;
    runCmd->add_option("--screenshot", screenshots, "TIME:FILE.png: a picture of the frame at that game time (repeatable)")
        ->allow_extra_args(false);
    runCmd->add_option("--contact-sheet", run.contactSheet, "One PNG of every --screenshot picture, with its time");

    rm::app::PlayOptions play;
    std::string playScreen = "1280x720";
    double playSeconds = 0;
    std::uint64_t playFrames = 0;
    CLI::App* playCmd = app.add_subcommand("play", "Play a scene in a window, in real time, with the mouse and the keys.");
    playCmd->add_option("SCENE", play.run.scene, "The scene file")->required();
    auto* playSecOpt = playCmd->add_option("--seconds", playSeconds, "Stop after these game seconds (default: when the window closes)")
                           ->check(CLI::NonNegativeNumber);
    auto* playFrameOpt = playCmd->add_option("--frames", playFrames, "Stop after this many frames")->excludes(playSecOpt);
    playCmd->add_option("--fps", play.run.fps, "Game frames per second (default 60)")->check(CLI::PositiveNumber);
    playCmd->add_option("--seed", play.run.seed, "Seed of the world's random source (default 1)");
    auto* playInput = playCmd->add_option("--input", play.run.input, "Input timeline played under the window's own input");
    playCmd->add_option("--record", play.record, "Write everything the player did to this timeline file")->excludes(playInput);
    playCmd->add_option("--screen", playScreen, "Window size, WxH (default 1280x720)");
    playCmd->add_option("--data-dir", play.run.dataDir, "Folder of the stored settings");
    playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    playCmd->add_flag("--gles", play.es, "Draw with an OpenGL ES 3.0 context, as a phone does");
    play.bindings = std::string(RM_CONTENT_DIR) + "/input/desktop-bindings.txt";
    playCmd->add_option("--bindings", play.bindings, "The key and mouse bindings (default content/input/desktop-bindings.txt)");
    playCmd->add_option("--trace", play.run.trace, "Write one JSON event a line to this file");
    playCmd->add_option("--dump", play.run.dump, "Write the final state, as a scene file, to this file");

    std::vector<std::string> files;
    CLI::App* validateCmd = app.add_subcommand("validate", "Check scene, template and manifest files; print every error.");
    validateCmd->add_option("FILE", files, "Files to check")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);  // --help prints and gives 0
        return code == 0 ? EX_OK : EX_USAGE;
    }

    try {
        if (*runCmd) {
            if (!parseScreen(screen, run.screenWidth, run.screenHeight)) {
                std::fprintf(stderr, "ravenmoor: --screen: expected WIDTHxHEIGHT in pixels, like 1280x720, got \"%s\"\n",
                             screen.c_str());
                return EX_USAGE;
            }
            if (*secOpt) run.seconds = seconds;
            if (*frameOpt) run.frames = frames;
            for (const auto& s : screenshots) {
                rm::app::RunOptions::Screenshot shot;
                if (!parseScreenshot(s, shot)) {
                    std::fprintf(stderr, "ravenmoor: --screenshot: expected TIME:FILE.png, a game time in seconds and a file, got \"%s\"\n",
                                 s.c_str());
                    return EX_USAGE;
                }
                run.screenshots.push_back(shot);
            }
            if (!run.contactSheet.empty() && run.screenshots.empty()) {
                std::fprintf(stderr, "ravenmoor: --contact-sheet: give the pictures it shows with --screenshot\n");
                return EX_USAGE;
            }
            auto hooks = rm::app::makeScreenshotHooks(run);
            return rm::app::runScene(run, hooks.get());
        }
        if (*playCmd) {
            if (!parseScreen(playScreen, play.run.screenWidth, play.run.screenHeight)) {
                std::fprintf(stderr, "ravenmoor: --screen: expected WIDTHxHEIGHT in pixels, like 1280x720, got \"%s\"\n",
                             playScreen.c_str());
                return EX_USAGE;
            }
            if (*playSecOpt) play.run.seconds = playSeconds;
            if (*playFrameOpt) play.run.frames = playFrames;
            play.lengthGiven = *playSecOpt || *playFrameOpt;
            return rm::app::playScene(play);
        }
        return rm::app::validateFiles(files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ravenmoor: internal error: %s\n", e.what());
        return EX_SOFTWARE;
    } catch (...) {
        std::fprintf(stderr, "ravenmoor: internal error\n");
        return EX_SOFTWARE;
    }
}
