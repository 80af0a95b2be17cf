#pragma once
// The ad wrapper over the mobile ad network: interstitials, rewarded videos and a banner, with one
// shared instance for the whole run. The network here is a simulation that ships with the game;
// what the game may rely on is the wrapper's contract:
//   - show-interstitial returns true only when a loaded interstitial is now being shown;
//   - show-rewarded-video shows the loaded video, or logs "Reward based video ad is not ready yet"
//     and shows nothing; the reward callback given with it runs once if that video is watched to
//     the end, and never otherwise;
//   - after an interstitial or a video closes, the wrapper requests the next one by itself;
//   - the banner view exists when a banner ad unit is set; show and hide it.
//
// The run starts the wrapper with its ad unit ids (blanks trimmed) and it requests an
// interstitial and a rewarded video at once; a unit that is not set requests nothing (one log
// line). How requests are answered depends on the settings:
//   - headless (the default): the input timeline delivers ads — ExternalEvent "ad" with
//     ["interstitial", "loaded"], ["rewarded", "loaded"], or ["rewarded", "completed"] for the
//     video on screen earning its reward. A shown interstitial closes once its countdown has run
//     (nobody is there to press its close button); a shown video stays until the timeline
//     completes it.
//   - selfRunning (a window; a timeline's `ad network self-running` turns it on, so the recording
//     of a played run replays alike): each request is answered after a delay drawn from loadDelay,
//     a video completes once it has played for rewardedSeconds, and the viewer closes ads with the
//     close button (closeShown) once their countdown has run. ModalScreens draws the shown ad and
//     takes the taps on its close button.
// Times are unscaled game seconds. The delays come from the wrapper's own random source, seeded
// from the run's seed, so ads never disturb the game's draws.
//
// Trace events, kind "ad": {"ad": "interstitial" | "rewarded" | "banner", "event": "requested",
// "loaded", "shown", "closed", "completed", "visible", "hidden" or "ignored"}. The dump's "ads"
// section holds each kind's unit, state and counts.
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/System.h"
#include "engine/core/Value.h"

#include <functional>
#include <string>

namespace rm {

struct AdUnits {
    std::string interstitial, rewarded, banner;
};

struct AdNetworkSettings {
    bool selfRunning = false;
    Vec2 loadDelay{2, 6};             // seconds from a request to a loaded ad (selfRunning)
    float interstitialSeconds = 5;    // countdown before an interstitial can be closed
    float rewardedSeconds = 15;       // length of a rewarded video
    std::string rewardType = "unlock";
    int rewardAmount = 1;
};

enum class AdState { NotRequested, Loading, Loaded, Showing };

class AdWrapper : public System {
public:
    using Reward = std::function<void()>;

    explicit AdWrapper(World& world);
    // The run's wrapper, or nullptr until one was started.
    static AdWrapper* instance(World& world);
    // Starts the run's wrapper, or gives the running one these units (requests already made stay).
    static AdWrapper& start(World& world, AdUnits units);

    AdNetworkSettings& settings() { return settings_; }
    const AdUnits& units() const { return units_; }

    // ---- interstitial ----
    bool showInterstitial();
    void requestInterstitial();
    bool isInterstitialLoaded() const { return interstitial_.state == AdState::Loaded; }

    // ---- rewarded video ----
    void showRewardedVideo(Reward onRewarded = {});
    void requestRewardedVideo();
    bool isRewardedVideoLoaded() const { return rewarded_.state == AdState::Loaded; }

    // ---- banner ----
    struct Banner {
        bool visible = false;
    };
    Banner* banner() { return units_.banner.empty() ? nullptr : &banner_; }
    void showBanner();
    void hideBanner();

    // ---- what is on screen ----
    struct Slot {
        AdState state = AdState::NotRequested;
        double readyAt = 0;   // selfRunning: when the request is answered
        double shownAt = 0;
        int loads = 0, shows = 0;
    };
    const Slot& interstitial() const { return interstitial_; }
    const Slot& rewarded() const { return rewarded_; }
    int rewards() const { return rewards_; }
    // The full-screen ad being shown ("interstitial", "rewarded") or empty.
    std::string shownKind() const;
    // Seconds until the shown ad's close button appears (0 once it is there).
    double countdown() const;
    // The close button: closes the shown ad once its countdown has run. A video closed before its
    // end earns nothing. False while the countdown runs or when nothing is shown.
    bool closeShown();

    // Before the screens in front of the game (ModalScreens) look at this frame's taps.
    int order() const override { return -90; }
    void beginFrame() override;

private:
    void request(Slot& slot, const char* kind, const std::string& unit);
    void loaded(Slot& slot, const char* kind);
    void close(Slot& slot, const char* kind);
    void complete();
    void note(const char* kind, const char* event);
    double now() const;

    bool started_ = false;
    AdUnits units_;
    AdNetworkSettings settings_;
    Random random_;
    Slot interstitial_, rewarded_;
    Banner banner_;
    Reward pendingReward_;
    int rewards_ = 0;
    bool warnedUnit_[2] = {false, false};
};

}  // namespace rm

RM_ENUM(rm::AdState, "not requested", "loading", "loaded", "showing")
