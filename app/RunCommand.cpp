#include "app/Commands.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/content/InputTimeline.h"
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/SceneTable.h"
#include "engine/content/TraceFile.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/storage/StoredSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sysexits.h>
#include <unistd.h>
#include <utility>

namespace rm::app {

namespace {

void printDiagnostics(const Diagnostics& d) { std::fputs(d.text().c_str(), stderr); }

// Progress goes to a terminal only, so redirected runs stay byte for byte the same.
class Progress {
public:
    explicit Progress(std::uint64_t total) : total_(total), on_(isatty(STDERR_FILENO) == 1) {}
    void frame(std::uint64_t done) {
        if (!on_) return;
        auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(250)) return;
        last_ = now;
        std::fprintf(stderr, "\rravenmoor: frame %llu of %llu", static_cast<unsigned long long>(done),
                     static_cast<unsigned long long>(total_));
        shown_ = true;
    }
    ~Progress() {
        if (shown_) std::fputs("\r\033[K", stderr);
    }

private:
    std::uint64_t total_;
    bool on_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

}  // namespace

int runScene(const RunOptions& o) {
    auto wallStart = std::chrono::steady_clock::now();
    if (!o.dataDir.empty()) StoredSettings::setRunDataDirectory(o.dataDir);

    std::shared_ptr<InputTimeline> timeline;
    if (!o.input.empty()) {
        Diagnostics d;
        bool unreadable = false;
        timeline = InputTimeline::load(o.input, d, &unreadable);
        if (!timeline) {
            printDiagnostics(d);
            return unreadable ? EX_NOINPUT : EX_DATAERR;
        }
    }

    WorldOptions wo;
    wo.seed = o.seed;
    wo.frameTime = static_cast<float>(1.0 / o.fps);
    World world(wo);
    if (timeline) world.input().setSource(timeline);

    std::unique_ptr<TraceFile> trace;
    if (!o.trace.empty()) {
        trace = TraceFile::open(world, o.trace);
        if (!trace) {
            std::fprintf(stderr, "ravenmoor: cannot create the trace file \"%s\"\n", o.trace.c_str());
            return EX_CANTCREAT;
        }
    }

    // The mix goes to a part file first, so an interrupted run never leaves a torn WAV under the real name.
    OpenALOutput* mix = nullptr;
    std::string mixPart = o.audioOut.empty() ? std::string() : o.audioOut + ".part";
    struct RemovePart {
        std::string path;
        ~RemovePart() {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove(path, ec);
        }
    } removePart{mixPart};
    if (!o.audioOut.empty()) {
        std::string why;
        auto out = OpenALOutput::openMix(mixPart, why);
        if (!out) {
            std::fprintf(stderr, "ravenmoor: cannot write the sound to \"%s\": %s\n", o.audioOut.c_str(), why.c_str());
            return EX_CANTCREAT;
        }
        out->keepMixInMemory(false);
        mix = out.get();
        world.system<AudioSystem>().setOutput(std::move(out));
    }

        // The device before the first frame: the screen, and scenes by name from the scene's folder
    // (its scene table when it has one; a folder given as the scene runs the table's first scene).
    namespace fs = std::filesystem;
    Device& device = world.system<Device>();
    device.setScreenSize(o.screenWidth, o.screenHeight);
    std::error_code ec;
    const bool folder = fs::is_directory(o.scene, ec);
    fs::path sceneDir = folder ? fs::path(o.scene) : fs::path(o.scene).parent_path();
    if (sceneDir.empty()) sceneDir = ".";
    std::vector<std::string> table;
    {
        Diagnostics d;
        bool unreadable = false;
        if (!readSceneTable(sceneDir.string(), table, d, unreadable)) {
            printDiagnostics(d);
            return unreadable ? EX_NOINPUT : EX_DATAERR;
        }
    }
    if (table.empty()) {
        if (folder) {
            std::fprintf(stderr, "ravenmoor: %s: error: a folder runs the first scene of its scene table, and it has no \"%s\"\n",
                         o.scene.c_str(), kSceneTableFile);
            return EX_NOINPUT;
        }
        for (auto& e : fs::directory_iterator(sceneDir, ec))
            if (e.path().extension() == ".json") table.push_back(e.path().stem().string());
        std::sort(table.begin(), table.end());
    }
    device.setSceneTable(table);
    auto sceneFile = [&](const std::string& name) { return (sceneDir / (name + ".json")).string(); };
    const std::string firstScene = folder ? sceneFile(table.front()) : o.scene;
    device.setActiveScene(fs::path(firstScene).stem().string());
    // Loads and unloads asked for in a frame are done between frames, never inside one.
    struct SceneChange {
        bool load;
        std::string name;
    };
    std::vector<SceneChange> changes;
    device.setSceneHandlers(
        [&](const std::string& name) {
            if (!fs::is_regular_file(sceneFile(name), ec)) return false;
            changes.push_back({true, name});
            return true;
        },
        [&](const std::string& name) {
            changes.push_back({false, name});
            return true;
        });

    SceneLoadResult loaded = loadScene(world, firstScene);
    if (!loaded.ok) {
        printDiagnostics(loaded.diagnostics);
        return loaded.unreadable ? EX_NOINPUT : EX_DATAERR;
    }
    if (!loaded.isScene) {
        std::fprintf(stderr, "%s: error: not a scene: it places no \"objects\" (a template file or manifest is included by a scene)\n",
                     firstScene.c_str());
        return EX_DATAERR;
    }
    std::vector<ObjectRef> sceneRoots(loaded.roots.begin(), loaded.roots.end());

    std::uint64_t frames = o.frames ? *o.frames : static_cast<std::uint64_t>(std::llround((o.seconds ? *o.seconds : 10.0) * o.fps));
    std::uint64_t ran = 0;
    {
        Progress progress(frames);
        for (; ran < frames && !world.quitRequested(); ++ran) {
            world.step();
            progress.frame(ran + 1);
            for (auto& c : std::exchange(changes, {})) {
                // A scene replaces every object of the one before it; an unload removes its own.
                std::vector<ObjectRef> doomed = c.load ? std::vector<ObjectRef>(world.roots().begin(), world.roots().end()) : sceneRoots;
                for (auto& r : doomed)
                    if (SceneObject* obj = r.get()) world.destroyNow(*obj);
                sceneRoots.clear();
                if (!c.load) continue;
                SceneLoadResult next = loadScene(world, sceneFile(c.name));
                if (!next.ok || !next.isScene) {
                    std::fflush(stdout);
                    printDiagnostics(next.diagnostics);
                    return EX_DATAERR;
                }
                sceneRoots.assign(next.roots.begin(), next.roots.end());
            }
        }
    }
    device.notifyQuit();
    std::fflush(stdout);

    int code = EX_OK;
    if (!o.dump.empty() && !writeDump(world, o.dump)) {
        std::fprintf(stderr, "ravenmoor: cannot write the dump file \"%s\"\n", o.dump.c_str());
        code = EX_CANTCREAT;
    }
    std::string hash = hashText(stateHash(world));
    if (trace && !trace->finish()) {
        std::fprintf(stderr, "ravenmoor: cannot write the trace file \"%s\"\n", o.trace.c_str());
        code = EX_CANTCREAT;
    }
    trace.reset();
    if (mix) {
        std::error_code renameError;
        bool written = mix->finishFile();
        if (written) std::filesystem::rename(mixPart, o.audioOut, renameError);
        if (written && !renameError) removePart.path.clear();
        if (!written || renameError) {
            std::fprintf(stderr, "ravenmoor: cannot write the sound file \"%s\"\n", o.audioOut.c_str());
            code = EX_CANTCREAT;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::fprintf(stderr, "ravenmoor: %s: %llu frames, %.3f game s, %.3f wall s, state %s\n", loaded.sceneName.c_str(),
                 static_cast<unsigned long long>(ran), world.time().time, wall, hash.c_str());
    return code;
}

int validateFiles(const std::vector<std::string>& files) {
    bool unreadable = false, bad = false;
    for (auto& f : files) {
        SceneLoadResult r = validateContentFile(f);
        printDiagnostics(r.diagnostics);
        unreadable = unreadable || r.unreadable;
        bad = bad || !r.ok;
    }
    if (unreadable) return EX_NOINPUT;
    if (bad) return EX_DATAERR;
    std::fprintf(stderr, "ravenmoor: %zu %s ok\n", files.size(), files.size() == 1 ? "file" : "files");
    return EX_OK;
}

}  // namespace rm::app
