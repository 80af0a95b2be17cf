// ravenmoor: runs scenes headless and checks content files.
//
//   ravenmoor run SCENE|FOLDER [--seconds S | --frames N] [--fps F] [--seed N] [--input FILE]
//                       [--screen WxH] [--data-dir DIR] [--wall-clock YYYY-MM-DDTHH:MM:SS]
//                       [--trace FILE] [--dump FILE] [--audio-out FILE.wav]
//                       [--screenshot TIME:FILE.png]... [--contact-sheet FILE.png]
//   ravenmoor play SCENE [--seconds S | --frames N] [--fps F] [--seed N] [--input FILE]
//                        [--record FILE] [--screen WxH] [--data-dir DIR] [--fullscreen]
//                        [--bindings FILE] [--gles] [--trace FILE] [--dump FILE]
//   ravenmoor validate FILE...
//   ravenmoor components [TYPE...] [--json]
//   ravenmoor schema
//
// Exit codes follow sysexits: 0 ok, 64 usage, 65 bad scene or input data, 66 a file that cannot be
// read, 70 an internal fault, 73 an output file that cannot be created. SIGINT or SIGTERM ends a run after
// the frame in progress, with its outputs whole, and exits 128 + the signal's number.
#include "app/Commands.h"
#include "engine/device/Device.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <sysexits.h>

namespace {

// The bounds keep every run finite: a frame time that advances game time, a number of frames a
// machine can run, sizes a screen can have.
constexpr double kMinFps = 1, kMaxFps = 1000;
constexpr double kMaxSeconds = 1e6;               // about 11.5 days of game time
// At the highest rate of 1000 frames per second this is 1,000,000 s, the same length as
// kMaxSeconds.
constexpr std::uint64_t kMaxFrames = 1000000000;  // 1e9
// Small enough that parseScreen can cast a checked side to int without overflow.
constexpr unsigned long kMaxScreenSide = 16384;

// The result is false in every case, so a checker can report the problem and fail in one return
// statement.
bool usage(const char* option, const char* expected, const std::string& got) {
    std::fprintf(stderr, "ravenmoor: %s: expected %s, got \"%s\"\n", option, expected, got.c_str());
    return false;
}

// A decimal number, finite, written out in full ("nan", "inf" and hexadecimal are not numbers here).
bool parseReal(const std::string& s, double lo, double hi, double& out) {
    // strtod by itself would skip leading spaces and accept "inf" or "0x10"; the character filter
    // stops these before it is called.
    if (s.empty() || s.find_first_not_of("0123456789.eE+-") != std::string::npos) return false;
    // strtod sets errno on a range error but does not clear it on success, so a stale ERANGE would
    // make a good number fail.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The end pointer catches text that passes the filter but is not one whole number: "1.5.2"
    // stops after "1.5", and "1e" after "1". On any failure `out` keeps its old value, which
    // callers rely on for defaults.
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Digits only, no sign, at most `hi`.
bool parseWhole(const std::string& s, std::uint64_t hi, std::uint64_t& out) {
    // 20 digits is the length of the largest 64-bit value, 18446744073709551615. A 20-digit number
    // above that gets through here and is caught by ERANGE below. Leading zeros count toward the
    // length.
    if (s.empty() || s.size() > 20 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    // No end pointer is needed, since the filter has already shown that every character is a
    // digit.
    unsigned long long v = std::strtoull(s.c_str(), nullptr, 10);
    if (errno == ERANGE || v > hi) return false;
    out = v;
    return true;
}

// "1280x720"
bool parseScreen(const std::string& s, int& w, int& h) {
    // The split is at the first x, so "1280x720x2" leaves "720x2" for the height, which parseWhole
    // refuses. "x720" leaves an empty width, refused as well.
    std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    std::uint64_t a = 0, b = 0;
    if (!parseWhole(s.substr(0, x), kMaxScreenSide, a) || !parseWhole(s.substr(x + 1), kMaxScreenSide, b)) return false;
    if (a < 1 || b < 1) return false;
    // Written only after both sides have passed, so a refused size leaves the caller's width and
    // height as they were.
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

// The option texts as typed, kept as strings so that checkRunArgs applies this file's own number
// rules and messages. An empty text means the option was not given and the default in RunOptions
// stands. The screen size is the exception: it is parsed every time, so its default is written
// here.
struct RunArgs {
    std::string seconds, frames, fps, seed, screen = "1280x720", wallClock;
};

// Every run option is checked here, before anything is read or run.
bool checkRunArgs(const RunArgs& a, rm::app::RunOptions& run) {
    // The parser has already refused --seconds together with --frames, so at most one of these two
    // blocks stores a value.
    if (!a.seconds.empty()) {
        double v = 0;
        if (!parseReal(a.seconds, 0, kMaxSeconds, v)) return usage("--seconds", "game seconds from 0 to 1000000", a.seconds);
        run.seconds = v;
    }
    if (!a.frames.empty()) {
        std::uint64_t v = 0;
        if (!parseWhole(a.frames, kMaxFrames, v)) return usage("--frames", "a whole number of frames from 0 to 1000000000", a.frames);
        run.frames = v;
    }
    // Parsed straight into the option: parseReal writes only on success, so the default rate
    // survives when nothing was given.
    if (!a.fps.empty() && !parseReal(a.fps, kMinFps, kMaxFps, run.fps))
        return usage("--fps", "frames per second from 1 to 1000", a.fps);
    // The bound is the whole 64-bit range, so only a malformed or overflowing number is refused.
    if (!a.seed.empty() && !parseWhole(a.seed, UINT64_MAX, run.seed))
        return usage("--seed", "a whole number from 0 to 18446744073709551615", a.seed);
    if (!parseScreen(a.screen, run.screenWidth, run.screenHeight))
        return usage("--screen", "WIDTHxHEIGHT in pixels from 1 to 16384, like 1280x720", a.screen);
    if (!a.wallClock.empty()) {
        if (!rm::Device::parseLocalDateTime(a.wallClock, run.clockStart))
            return usage("--wall-clock", "a local date and time YYYY-MM-DDTHH:MM:SS, like 2026-01-01T12:00:00", a.wallClock);
        run.clockGiven = true;
    }
    return true;
}

// "12.5:shot.png" or "12.5s:shot.png"
bool parseScreenshot(const std::string& s, rm::app::RunOptions::Screenshot& out) {
    std::size_t colon = s.find(':');
    // Both parts must be there: ":shot.png" has no time and "5:" has no file. Only the first colon
    // splits, so "5:a:b.png" names the file "a:b.png".
    if (colon == std::string::npos || colon == 0 || colon + 1 >= s.size()) return false;
    std::string t = s.substr(0, colon);
    // The time has at least one character here, so back() is valid. A lone "s" becomes empty, and
    // parseReal refuses it.
    if (t.back() == 's') t.pop_back();
    // Set before the time is checked, so after a false return `out` may be half filled and has to
    // be dropped, as main does.
    out.file = s.substr(colon + 1);
    return parseReal(t, 0, kMaxSeconds, out.time);
}

}  // namespace

// Binds each subcommand's options to local variables, parses once, then checks the values and
// hands over to the chosen command. The variables are bound by reference, so they must stay alive
// until parsing is done.
int main(int argc, char** argv) {
    CLI::App app{"Ravenmoor: runs scenes headless and checks scene, template and manifest files."};
    // Exactly one subcommand is required, which lets the dispatch at the end treat validate as the
    // remaining case.
    app.require_subcommand(1);

    rm::app::RunOptions run;
    RunArgs args;
    CLI::App* runCmd = app.add_subcommand("run", "Run a scene headless; the game's log goes to standard output.");
    runCmd->add_option("SCENE", run.scene, "The scene file, or a folder with a scene table (its first scene)")->required();
    auto* secOpt = runCmd->add_option("--seconds", args.seconds, "Game seconds to run, 0 to 1000000 (default 10)");
    runCmd->add_option("--frames", args.frames, "Frames to run, 0 to 1000000000")->excludes(secOpt);
    runCmd->add_option("--fps", args.fps, "Frames per second of game time, 1 to 1000 (default 60)");
    runCmd->add_option("--seed", args.seed, "Seed of the world's random source, 0 to 2^64 - 1 (default 1)");
    runCmd->add_option("--input", run.input, "Input timeline file (see docs/input-timeline.md)");
    runCmd->add_option("--screen", args.screen, "Screen size in pixels, WxH, each 1 to 16384 (default 1280x720)");
    runCmd->add_option("--data-dir", run.dataDir, "Folder of the stored settings");
    runCmd->add_option("--wall-clock", args.wallClock,
                       std::string("Local date and time the simulated wall clock starts at, YYYY-MM-DDTHH:MM:SS (default ") +
                           rm::Device::kDefaultClockStart + ")");
    runCmd->add_option("--trace", run.trace, "Write one JSON event a line to this file");
    runCmd->add_option("--dump", run.dump, "Write the final state, as a scene file, to this file");
    runCmd->add_option("--audio-out", run.audioOut, "Write what the run sounds like (48 kHz stereo WAV, in game time) to this file");
    std::vector<std::string> screenshots;
    // Without allow_extra_args(false) a list option goes on taking the arguments after it, so in
    // "--screenshot 1:a.png level" it would swallow the scene name. Now each use takes one value,
    // and repeats add to the list.
    runCmd->add_option("--screenshot", screenshots, "TIME:FILE.png: a picture of the frame at that game time (repeatable)")
        ->allow_extra_args(false);
    runCmd->add_option("--contact-sheet", run.contactSheet, "One PNG of every --screenshot picture, with its time");

    rm::app::PlayOptions play;
    // Separate from the texts of run, so neither subcommand's options can leak into the other's.
    RunArgs playArgs;
    CLI::App* playCmd = app.add_subcommand("play", "Play a scene in a window, in real time, with the mouse and the keys.");
    playCmd->add_option("SCENE", play.run.scene, "The scene file")->required();
    auto* playSecOpt =
        playCmd->add_option("--seconds", playArgs.seconds, "Stop after these game seconds, 0 to 1000000 (default: when the window closes)");
    playCmd->add_option("--frames", playArgs.frames, "Stop after this many frames, 0 to 1000000000")->excludes(playSecOpt);
    playCmd->add_option("--fps", playArgs.fps, "Game frames per second, 1 to 1000 (default 60)");
    playCmd->add_option("--seed", playArgs.seed, "Seed of the world's random source, 0 to 2^64 - 1 (default 1)");
    auto* playInput = playCmd->add_option("--input", play.run.input, "Input timeline played under the window's own input");
    playCmd->add_option("--record", play.run.record, "Write everything the player did to this timeline file")->excludes(playInput);
    playCmd->add_option("--screen", playArgs.screen, "Window size, WxH, each 1 to 16384 (default 1280x720)");
    playCmd->add_option("--data-dir", play.run.dataDir, "Folder of the stored settings");
    playCmd->add_flag("--fullscreen", play.fullscreen, "Fill the screen");
    playCmd->add_flag("--gles", play.es, "Draw with an OpenGL ES 3.0 context, as a phone does");
    // Set before parsing, so the path stands unless --bindings replaces it.
    play.bindings = std::string(RM_CONTENT_DIR) + "/input/desktop-bindings.txt";
    playCmd->add_option("--bindings", play.bindings, "The key and mouse bindings (default content/input/desktop-bindings.txt)");
    playCmd->add_option("--trace", play.run.trace, "Write one JSON event a line to this file");
    playCmd->add_option("--dump", play.run.dump, "Write the final state, as a scene file, to this file");

    std::vector<std::string> files;
    CLI::App* validateCmd = app.add_subcommand("validate", "Check scene, template and manifest files; print every error.");
    validateCmd->add_option("FILE", files, "Files to check")->required();

    std::vector<std::string> types;
    bool json = false;
    CLI::App* componentsCmd = app.add_subcommand("components", "List the component types a scene can use, or one type's fields.");
    componentsCmd->add_option("TYPE", types, "Component types to describe field by field");
    componentsCmd->add_flag("--json", json, "Write the catalogue as JSON, for tools");
    CLI::App* schemaCmd = app.add_subcommand("schema", "Write a JSON Schema of scene, template and manifest files, for editors.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Any nonzero code from the parser is folded into EX_USAGE, to keep to the sysexits codes.
        int code = app.exit(e);  // --help prints and gives 0
        return code == 0 ? EX_OK : EX_USAGE;
    }

    try {
        if (*runCmd) {
            if (!checkRunArgs(args, run)) return EX_USAGE;
            // Every shot is parsed before the scene is run, so one bad entry ends the command with
            // no pictures taken.
            for (const auto& s : screenshots) {
                rm::app::RunOptions::Screenshot shot;
                if (!parseScreenshot(s, shot)) {
                    usage("--screenshot", "TIME:FILE.png, a game time in seconds from 0 to 1000000 and a file", s);
                    return EX_USAGE;
                }
                run.screenshots.push_back(shot);
            }
            // Without shots makeScreenshotHooks returns null, and the sheet would silently never
            // be written.
            if (!run.contactSheet.empty() && run.screenshots.empty()) {
                std::fprintf(stderr, "ravenmoor: --contact-sheet: give the pictures it shows with --screenshot\n");
                return EX_USAGE;
            }
            // Made only after run.screenshots is filled, because the hooks copy the list. This
            // pointer owns them until runScene returns; without screenshots it passes null.
            auto hooks = rm::app::makeScreenshotHooks(run);
            return rm::app::runScene(run, hooks.get());
        }
        if (*playCmd) {
            if (!checkRunArgs(playArgs, play.run)) return EX_USAGE;
            // Judged by the texts, so an explicit "--seconds 0" still counts as a given length.
            play.lengthGiven = !playArgs.seconds.empty() || !playArgs.frames.empty();
            return rm::app::playScene(play);
        }
        if (*componentsCmd) return rm::app::listComponents(types, json);
        if (*schemaCmd) return rm::app::printSchema();
        return rm::app::validateFiles(files);
    } catch (const std::exception& e) {
        // Exceptions that escape a command end here as exit code 70; parse errors were handled
        // above.
        std::fprintf(stderr, "ravenmoor: internal error: %s\n", e.what());
        return EX_SOFTWARE;
    } catch (...) {
        std::fprintf(stderr, "ravenmoor: internal error\n");
        return EX_SOFTWARE;
    }
}
