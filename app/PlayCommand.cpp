// `ravenmoor play SCENE`: the scene in a window, in real time. The game steps at its fixed frame
// rate whatever the display does and the window is drawn as often as there is time for, so a
// played run is the same run as a headless one fed the same input: `--record FILE` writes that
// input as a timeline by frame number, and `ravenmoor run SCENE --input FILE` replays it to the
// same state hash.
#include "app/Commands.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALOutput.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/window/WindowInput.h"
#include "engine/window/GameView.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sysexits.h>
#include <thread>

namespace rm::app {

namespace {

using Clock = std::chrono::steady_clock;

class PlayHooks : public RunHooks {
public:
    PlayHooks(const PlayOptions& o, KeyBindings bindings) : o_(o), input_(std::make_shared<WindowInput>(std::move(bindings))) {}

    int prepare(World& world) override {
        if (!o_.run.record.empty()) {
            record_.open(o_.run.record, std::ios::binary | std::ios::trunc);
            if (!record_) {
                std::fprintf(stderr, "ravenmoor: cannot create the recording \"%s\"\n", o_.run.record.c_str());
                return EX_CANTCREAT;
            }
            record_ << "# ravenmoor play " << o_.run.scene << " --seed " << o_.run.seed << " --fps " << o_.run.fps << "\n"
                    << "# replay: ravenmoor run " << o_.run.scene << " --seed " << o_.run.seed << " --fps " << o_.run.fps
                    << " --input " << o_.run.record << " --frames N\n";
            input_->setRecorder(&record_);
        }
        WindowOptions wo;
        wo.width = o_.run.screenWidth;
        wo.height = o_.run.screenHeight;
        wo.fullscreen = o_.fullscreen;
        wo.es = o_.es;
        wo.title = "Ravenmoor: " + o_.run.scene;
        wo.hidden = true;  // until the scene runs: input given while it loads would bunch up in its first frame
        std::string error;
        view_ = GameView::open(wo, error);
        if (!view_) {
            std::fprintf(stderr, "ravenmoor: play: %s\n", error.c_str());
            return EX_UNAVAILABLE;
        }
        window_ = &view_->window();
        std::fprintf(stderr, "ravenmoor: play: OpenGL %s on %s\n", window_->glVersion().c_str(), window_->glRenderer().c_str());
        // Sound from the machine's device; without one the game plays on in silence.
        if (auto out = OpenALOutput::openDevice(log())) world.system<AudioSystem>().setOutput(std::move(out));
        if (const auto& under = world.input().sharedSource()) input_->setUnder(under);
        world.input().setSource(input_);
        // The game's screen is the window; the first frame hears its size like any later change,
        // so a replay starts on the same screen whatever --screen it is given.
        screen(world, true);
        // Nobody is there to feed the ad network its answers: it runs by itself, and the first
        // frame says so, so that the replay's network runs alike.
        TimelineEvent ads;
        ads.kind = TimelineEvent::Kind::External;
        ads.external = {"ad", {"network", "self-running"}};
        input_->queue(ads);
        pollEvents(world);
        start_ = Clock::now();
        return EX_OK;
    }

    bool afterFrame(World& world) override {
        if (frames_++ == 0) window_->show();
        // The game frame just run is due at start + frames x frame time; draw while ahead of it.
        auto frameLen = std::chrono::duration<double>(1.0 / o_.run.fps);
        auto due = start_ + std::chrono::duration_cast<Clock::duration>(frameLen * static_cast<double>(frames_));
        auto now = Clock::now();
        if (now < due || ++skipped_ >= kMaxSkippedDraws) {
            skipped_ = 0;
            view_->draw(world);
            window_->swap();
            now = Clock::now();
        }
        if (now < due) std::this_thread::sleep_until(due);
        else if (now - due > std::chrono::milliseconds(250)) start_ += now - due - std::chrono::milliseconds(250);  // a stall: catch up no further
        bool locked = world.input().cursorLocked();
        if (locked != locked_) {
            SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
            locked_ = locked;
        }
        input_->setCursorLocked(locked);
        return pollEvents(world);
    }

    int finish(World&) override {
        if (record_.is_open()) {
            record_.close();
            if (record_.fail()) {
                std::fprintf(stderr, "ravenmoor: cannot write the recording \"%s\"\n", o_.run.record.c_str());
                return EX_CANTCREAT;
            }
        }
        return EX_OK;
    }

    bool endless() const override { return !o_.lengthGiven; }

private:
    static constexpr int kMaxSkippedDraws = 4;

    void screen(World& world, bool always) {
        int w = window_->width(), h = window_->height();
        Device& d = world.system<Device>();
        if (always || w != d.screenWidth() || h != d.screenHeight()) {
            TimelineEvent e;
            e.kind = TimelineEvent::Kind::External;
            e.external = {"screen", {std::to_string(w), std::to_string(h)}};
            input_->queue(e);
        }
        input_->setSizes(w, h, w, h);
    }

    // False when the window was closed.
    bool pollEvents(World& world) {
        SDL_Event e;
        bool open = true;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) open = false;
            if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) screen(world, false);
            input_->handle(e);
        }
        return open;
    }

    PlayOptions o_;
    std::shared_ptr<WindowInput> input_;
    std::ofstream record_;
    std::unique_ptr<GameView> view_;
    Window* window_ = nullptr;
    Clock::time_point start_;
    std::uint64_t frames_ = 0;
    int skipped_ = 0;
    bool locked_ = false;
};

}  // namespace

int playScene(const PlayOptions& o) {
    Diagnostics d;
    bool unreadable = false;
    std::optional<KeyBindings> bindings = KeyBindings::load(o.bindings, d, &unreadable);
    if (!bindings) {
        std::fputs(d.text().c_str(), stderr);
        return unreadable ? EX_NOINPUT : EX_DATAERR;
    }
    PlayHooks hooks(o, std::move(*bindings));
    return runScene(o.run, &hooks);
}

}  // namespace rm::app
