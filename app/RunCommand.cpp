#include "app/Commands.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/content/InputTimeline.h"
#include "engine/content/SceneDump.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/SceneTable.h"
#include "engine/content/TraceFile.h"
#include "engine/core/ClassInfo.h"
#include "engine/core/RunCounters.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"
#include "engine/services/AlertDialogs.h"
#include "engine/services/ModalScreens.h"
#include "engine/storage/StoredSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <signal.h>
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

namespace {

// SIGINT and SIGTERM end the run after the frame in progress, so the outputs are written whole.
// The handler goes back to the default after one signal: a second one stops the run at once.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signo) { stopSignal = signo; }

void catchStopSignals() {
    stopSignal = 0;
    struct sigaction sa{};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

namespace fs = std::filesystem;

// Two names of one file: the same inode when both exist, else the same absolute path.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

// The files a run reads, each with what it is, for the message that refuses an output over one.
struct Inputs {
    std::vector<std::pair<std::string, std::string>> files;  // what, path
    void add(const std::string& what, const std::string& path) {
        for (auto& f : files)
            if (f.second == path) return;
        files.emplace_back(what, path);
    }
};

struct Output {
    const char* option;
    const std::string& path;
};

// An output may replace neither an input nor another output. Prints why and returns false.
bool outputsAreSafe(const std::vector<Output>& outputs, const Inputs& inputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i].path.empty()) continue;
        for (std::size_t k = 0; k < i; ++k)
            if (!outputs[k].path.empty() && sameFile(outputs[i].path, outputs[k].path)) {
                std::fprintf(stderr, "ravenmoor: %s \"%s\" and %s \"%s\" are the same file; give each output its own\n",
                             outputs[k].option, outputs[k].path.c_str(), outputs[i].option, outputs[i].path.c_str());
                return false;
            }
        for (auto& [what, path] : inputs.files)
            if (sameFile(outputs[i].path, path)) {
                std::fprintf(stderr, "ravenmoor: %s \"%s\" is the %s \"%s\"; an output never replaces an input\n",
                             outputs[i].option, outputs[i].path.c_str(), what.c_str(), path.c_str());
                return false;
            }
    }
    return true;
}

// An output's folder must be there before the run, or a long run would end without its output.
bool outputFoldersExist(const std::vector<Output>& outputs) {
    for (auto& o : outputs) {
        if (o.path.empty()) continue;
        fs::path dir = fs::path(o.path).parent_path();
        std::error_code ec;
        if (dir.empty() || fs::is_directory(dir, ec)) continue;
        std::fprintf(stderr, "ravenmoor: %s \"%s\": there is no folder \"%s\"\n", o.option, o.path.c_str(), dir.string().c_str());
        return false;
    }
    return true;
}

// A scripted button, axis or key that nothing read all run is most likely a misspelt name.
void warnOfUnreadInputs(const InputTimeline& timeline, const std::string& file, const Input& input) {
    using K = TimelineEvent::Kind;
    std::set<std::string> warned;
    for (auto& e : timeline.events()) {
        const Input::NameSet* read = nullptr;
        std::string name = e.name;
        const char* what = "";
        if (e.kind == K::Axis) read = &input.axesRead(), what = "axis";
        else if (e.kind == K::ButtonDown || e.kind == K::ButtonUp) read = &input.buttonsRead(), what = "button";
        else if ((e.kind == K::KeyDown || e.kind == K::KeyUp) && mouseButtonOf(keyCodeFromName(e.name)) < 0) {
            read = &input.keysRead(), what = "key";
            name = keyName(keyCodeFromName(e.name));
        }
        if (!read || read->count(name) || !warned.insert(std::string(what) + " " + name).second) continue;
        std::string near = nearestName(name, std::vector<std::string>(read->begin(), read->end()));
        std::fprintf(stderr, "%s:%d: warning: nothing in this run reads the %s \"%s\"%s\n", file.c_str(), e.line, what,
                     e.name.c_str(), near.empty() ? "" : (" (did you mean \"" + near + "\"?)").c_str());
    }
}

void addLoaded(Inputs& inputs, const SceneLoadResult& r) {
    for (std::size_t i = 0; i < r.files.size(); ++i) inputs.add(i == 0 ? "scene file" : "included file", r.files[i]);
}

}  // namespace

int runScene(const RunOptions& o, RunHooks* hooks) {
    auto wallStart = std::chrono::steady_clock::now();
    catchStopSignals();
    if (!o.dataDir.empty()) StoredSettings::setRunDataDirectory(o.dataDir);

    // Every input is read before any output is opened: an output named like an input must be
    // refused, not discovered by truncating the input.
    Inputs inputs;
    std::shared_ptr<InputTimeline> timeline;
    if (!o.input.empty()) {
        Diagnostics d;
        bool unreadable = false;
        timeline = InputTimeline::load(o.input, d, &unreadable);
        if (!timeline) {
            printDiagnostics(d);
            return unreadable ? EX_NOINPUT : EX_DATAERR;
        }
        inputs.add("input timeline", o.input);
    }
    inputs.add("stored settings file", (StoredSettings::runDataDirectory() / StoredSettings::kFileName).string());
    std::vector<Output> outputs = {{"--trace", o.trace}, {"--dump", o.dump}, {"--audio-out", o.audioOut},
                                   {"--contact-sheet", o.contactSheet}, {"--record", o.record}};
    for (const auto& shot : o.screenshots) outputs.push_back({"--screenshot", shot.file});
    inputs.add("scene file", o.scene);
    if (!outputsAreSafe(outputs, inputs)) return EX_USAGE;
    if (!outputFoldersExist(outputs)) return EX_CANTCREAT;

    WorldOptions wo;
    wo.seed = o.seed;
    wo.frameTime = static_cast<float>(1.0 / o.fps);
    World world(wo);
    if (timeline) world.input().setSource(timeline);

    // The trace keeps what loading the scene traces until its file may be opened.
    std::unique_ptr<TraceFile> trace;
    if (!o.trace.empty()) trace = std::make_unique<TraceFile>(world);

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
    Device& device = world.system<Device>();
    device.setScreenSize(o.screenWidth, o.screenHeight);
    if (o.clockGiven) device.setClockStart(o.clockStart);
    // The services exist before the first frame: a system made inside a frame's pass over the
    // systems would change the list that pass walks.
    world.system<AlertDialogs>();
    world.system<AdWrapper>();
    world.system<ModalScreens>();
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
    } else {
        inputs.add("scene table", (sceneDir / kSceneTableFile).string());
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

    if (hooks)
        if (int code = hooks->prepare(world); code != EX_OK) return code;

    world.system<RunCounters>().count("scene loads");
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
    addLoaded(inputs, loaded);
    if (!outputsAreSafe(outputs, inputs)) return EX_USAGE;
    if (trace) {
        std::string why;
        if (!trace->openFile(o.trace, &why)) {
            std::fprintf(stderr, "ravenmoor: cannot create the trace file \"%s\": %s\n", o.trace.c_str(), why.c_str());
            return EX_CANTCREAT;
        }
    }
    std::vector<ObjectRef> sceneRoots(loaded.roots.begin(), loaded.roots.end());

    std::uint64_t frames = o.frames ? *o.frames : static_cast<std::uint64_t>(std::llround((o.seconds ? *o.seconds : 10.0) * o.fps));
    if (hooks && hooks->endless()) frames = UINT64_MAX;
    std::uint64_t ran = 0;
    int code = EX_OK;
    {
        Progress progress(frames);
        for (; ran < frames && !world.quitRequested() && !stopSignal && code == EX_OK; ++ran) {
            world.step();
            if (hooks && !hooks->afterFrame(world)) {
                ++ran;
                break;
            }
            if (!hooks || !hooks->endless()) progress.frame(ran + 1);
            for (auto& c : std::exchange(changes, {})) {
                // A scene replaces every object of the one before it, but for those kept across
                // loads; an unload removes its own.
                std::vector<ObjectRef> doomed;
                if (c.load) {
                    for (SceneObject* r : world.roots())
                        if (!r->keptAcrossLoads()) doomed.emplace_back(*r);
                } else {
                    doomed = sceneRoots;
                }
                for (auto& r : doomed)
                    if (SceneObject* obj = r.get()) world.destroyNow(*obj);
                sceneRoots.clear();
                if (!c.load) continue;
                SceneLoadResult next = loadScene(world, sceneFile(c.name));
                addLoaded(inputs, next);
                if (!next.ok || !next.isScene) {
                    std::fflush(stdout);
                    printDiagnostics(next.diagnostics);
                    code = EX_DATAERR;
                    break;
                }
                sceneRoots.assign(next.roots.begin(), next.roots.end());
                world.system<RunCounters>().count("scene loads");
            }
        }
    }
    if (code != EX_OK) {
        // The trace up to the bad scene is whole and tells what led there; there is no dump to give.
        if (trace && outputsAreSafe(outputs, inputs)) trace->finish();
        return code;
    }
    device.notifyQuit();
    if (auto* dialogs = world.findSystem<AlertDialogs>()) dialogs->runEnded();
    std::fflush(stdout);
    if (timeline) warnOfUnreadInputs(*timeline, o.input, world.input());

    // A scene loaded during the run may have been read from where an output is to go.
    if (!outputsAreSafe(outputs, inputs)) return EX_USAGE;
    if (hooks)
        if (int h = hooks->finish(world); h != EX_OK && code == EX_OK) code = h;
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
    // What the game itself counted: the same facts for any scene, the demo or a person's timeline.
    std::string facts;
    for (const std::string& f : runSummary(world)) facts += (facts.empty() ? "" : "; ") + f;
    std::fprintf(stderr, "ravenmoor: %s: %s\n", loaded.sceneName.c_str(), facts.c_str());
    if (int signo = stopSignal) {
        std::fprintf(stderr, "ravenmoor: stopped by %s after frame %llu\n", signo == SIGINT ? "SIGINT" : "SIGTERM",
                     static_cast<unsigned long long>(ran));
        if (code == EX_OK) code = 128 + signo;
    }
    return code;
}

int validateFiles(const std::vector<std::string>& files) {
    bool unreadable = false;
    std::size_t errors = 0, badFiles = 0;
    for (auto& f : files) {
        SceneLoadResult r = validateContentFile(f);
        printDiagnostics(r.diagnostics);
        unreadable = unreadable || r.unreadable;
        if (!r.ok) {
            errors += std::max<std::size_t>(r.diagnostics.size(), 1);
            ++badFiles;
        }
    }
    if (badFiles)
        std::fprintf(stderr, "ravenmoor: %zu %s in %zu %s\n", errors, errors == 1 ? "error" : "errors", badFiles,
                     badFiles == 1 ? "file" : "files");
    if (unreadable) return EX_NOINPUT;
    if (badFiles) return EX_DATAERR;
    std::fprintf(stderr, "ravenmoor: %zu %s ok\n", files.size(), files.size() == 1 ? "file" : "files");
    return EX_OK;
}

}  // namespace rm::app
