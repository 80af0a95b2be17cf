// ravenmoor: runs scenes headless and checks content files.
//
//   ravenmoor run SCENE|FOLDER [--seconds S | --frames N] [--fps F] [--seed N] [--input FILE]
//                       [--screen WxH] [--data-dir DIR] [--trace FILE] [--dump FILE]
//                       [--audio-out FILE.wav]
//   ravenmoor validate FILE...
//
// Exit codes follow sysexits: 0 ok, 64 usage, 65 bad scene or input data, 66 a file that cannot be
// read, 70 an internal fault, 73 an output file that cannot be created.
#include "app/Commands.h"

#include <CLI/CLI.hpp>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ravenmoor: runs scenes headless and checks scene, template and manifest files."};
    app.require_subcommand(1);

    rm::app::RunOptions run;
    std::string screen = "1280x720";
    double seconds = 0;
    std::uint64_t frames = 0;
    CLI::App* runCmd = app.add_subcommand("run", "Run a scene headless; the game's log goes to standard output.");
    runCmd->add_option("SCENE", run.scene, "The scene file, or a folder with a scene table (its first scene)")->required();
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
            return rm::app::runScene(run);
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
