// `ravenmoor run … --screenshot TIME:FILE.png`: the run stays headless and exact; only at the
// frames asked for is the world drawn, into SDL's offscreen driver on llvmpipe, and saved.
#include "app/Commands.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/window/ContactSheet.h"
#include "engine/window/GameView.h"

#include <algorithm>
#include <cstdio>
#include <sysexits.h>

namespace rm::app {

namespace {

// Draws the world at chosen game times of a headless run and saves each picture as a PNG, with an
// optional contact sheet of them all. prepare has to succeed first, because it opens the view that
// take draws with. afterFrame and finish then walk the same sorted list through one shared index,
// so no shot is taken twice.
class ScreenshotHooks : public RunHooks {
public:
    explicit ScreenshotHooks(const RunOptions& o) : shots_(o.screenshots), sheetFile_(o.contactSheet) {
        // afterFrame looks only at the next shot, so an early one listed late would otherwise wait
        // behind later ones. Shots with equal times keep their command-line order.
        std::stable_sort(shots_.begin(), shots_.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    }

    int prepare(World& world) override {
        WindowOptions wo;
        const Device& d = world.system<Device>();
        wo.width = d.screenWidth();
        wo.height = d.screenHeight();
        wo.offscreen = true;
        std::string error;
        view_ = GameView::open(wo, error);
        if (!view_) {
            std::fprintf(stderr, "ravenmoor: --screenshot: %s\n", error.c_str());
            return EX_UNAVAILABLE;
        }
        return EX_OK;
    }

    // A picture is of the first frame that ends at or after its time.
    bool afterFrame(World& world) override {
        while (next_ < shots_.size() && world.time().time + 1e-9 >= shots_[next_].time) take(world, shots_[next_++]);
        return true;
    }

    int finish(World& world) override {
        // In a run that ends at 10 s, a shot asked for at 12 s shows the final state.
        for (; next_ < shots_.size(); ++next_) {
            std::fprintf(stderr, "ravenmoor: the run ended at %.3f s, before the screenshot at %.3f s: taken at the end\n",
                         world.time().time, shots_[next_].time);
            take(world, shots_[next_]);
        }
        if (!sheetFile_.empty()) {
            if (!writePngFile(sheetFile_, makeContactSheet(frames_, 3, 2))) {
                std::fprintf(stderr, "ravenmoor: cannot write the contact sheet \"%s\"\n", sheetFile_.c_str());
                failed_ = true;
            }
        }
        return failed_ ? EX_CANTCREAT : EX_OK;
    }

private:
    void take(World& world, const RunOptions::Screenshot& s) {
        view_->draw(world);
        SheetFrame f;
        f.image = view_->window().readPixels();
        if (!s.file.empty() && !writePngFile(s.file, f.image)) {
            std::fprintf(stderr, "ravenmoor: cannot write the screenshot \"%s\"\n", s.file.c_str());
            // A failed write does not stop the run: later shots are still tried, and finish turns
            // the flag into EX_CANTCREAT.
            failed_ = true;
        }
        if (!sheetFile_.empty()) {
            char caption[32];
            // This is the world's time, not the time asked for.
            std::snprintf(caption, sizeof caption, "%.1f s", world.time().time);
            f.caption = caption;
            frames_.push_back(std::move(f));
        }
    }

    std::vector<RunOptions::Screenshot> shots_;
    std::string sheetFile_;
    std::size_t next_ = 0;
    std::unique_ptr<GameView> view_;
    std::vector<SheetFrame> frames_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<RunHooks> makeScreenshotHooks(const RunOptions& o) {
    // With no shots the caller gets null instead of hooks that do nothing.
    if (o.screenshots.empty()) return nullptr;
    return std::make_unique<ScreenshotHooks>(o);
}

}  // namespace rm::app
