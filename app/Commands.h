#pragma once
// The subcommands of the ravenmoor executable. Each returns a sysexits exit code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rm {
class World;
}

namespace rm::app {

struct RunOptions {
    std::string scene;
    std::optional<double> seconds;
    std::optional<std::uint64_t> frames;
    double fps = 60;
    std::uint64_t seed = 1;
    std::string input;
    int screenWidth = 1280, screenHeight = 720;
    std::string dataDir;
    std::string trace;
    std::string dump;
    std::string audioOut;  // the run's sound mix as a WAV file
    // Pictures of the run (offscreen, llvmpipe): a PNG at each game time, and optionally one sheet
    // of them all.
    struct Screenshot {
        double time = 0;
        std::string file;
    };
    std::vector<Screenshot> screenshots;
    std::string contactSheet;
    std::string record;  // `play --record`: written by the play, checked here with the other outputs
};

// What a caller adds to the run of a scene: `ravenmoor play` draws and paces it in a window,
// screenshots draw it offscreen. Each returns a sysexits code, EX_OK to go on.
class RunHooks {
public:
    virtual ~RunHooks() = default;
    // After the world and its device exist and the input timeline is in, before the scene loads.
    virtual int prepare(World&) { return 0; }
    // After every frame; false ends the run.
    virtual bool afterFrame(World&) { return true; }
    // After the last frame, before the dump and the closing summary.
    virtual int finish(World&) { return 0; }
    // Whether the run ends by itself only (a window closed, the game quitting), not by a length.
    virtual bool endless() const { return false; }
};

int runScene(const RunOptions& options, RunHooks* hooks = nullptr);
int validateFiles(const std::vector<std::string>& files);
// The component catalogue: every type with a line on it, or the named types' fields.
int listComponents(const std::vector<std::string>& types, bool json);
// A JSON Schema of scene, template and manifest files, for editors.
int printSchema();

struct PlayOptions {
    RunOptions run;
    bool lengthGiven = false;  // --seconds or --frames: stop then, else play until the window closes
    std::string bindings;
    bool fullscreen = false;
    bool es = false;
};
int playScene(const PlayOptions& options);

// Takes the run's --screenshot pictures and its contact sheet; null when none are asked for.
std::unique_ptr<RunHooks> makeScreenshotHooks(const RunOptions& options);

}  // namespace rm::app
