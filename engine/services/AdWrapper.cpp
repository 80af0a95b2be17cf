/*
 * Runs a small state machine for each full-screen ad kind, from not requested through loading,
 * loaded and showing, then round again, because closing an ad requests its successor. The game
 * drives it through the show and request calls, while beginFrame supplies the answers from
 * timeline events or, when self-running, from the clock. The two kinds share the screen: either
 * one showing blocks both show calls. The banner is apart from this, a visible flag that counts
 * once its unit is set. State changes go through note, so a trace can follow them.
 */
#include "engine/services/AdWrapper.h"

#include "engine/content/SceneDump.h"
#include "engine/core/World.h"

#include <algorithm>

namespace rm {

namespace {

Json::Value slotState(const AdWrapper::Slot& s, const std::string& unit) {
    Json::Value o(Json::objectValue);
    o["unit"] = unit;
    o["state"] = rmEnumName(s.state);
    o["loaded"] = s.loads;
    o["shown"] = s.shows;
    return o;
}

// Gives a null value until the wrapper is started, since instance hides one that merely exists.
Json::Value adsState(World& world) {
    AdWrapper* ads = AdWrapper::instance(world);
    if (!ads) return Json::Value();
    Json::Value out(Json::objectValue);
    out["interstitial"] = slotState(ads->interstitial(), ads->units().interstitial);
    out["rewarded"] = slotState(ads->rewarded(), ads->units().rewarded);
    out["rewarded"]["rewards"] = ads->rewards();
    Json::Value banner(Json::objectValue);
    banner["unit"] = ads->units().banner;
    banner["visible"] = ads->banner() ? ads->banner()->visible : false;
    out["banner"] = banner;
    out["onScreen"] = ads->shownKind();
    return out;
}

// The backward search stops at b, so a string of blanks gives b == e and an empty result, which
// request treats as no unit. For " ab " b is at 1 and e at 3.
std::string trimmed(const std::string& s) {
    auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    auto b = std::find_if_not(s.begin(), s.end(), blank);
    auto e = std::find_if_not(s.rbegin(), std::string::const_reverse_iterator(b), blank).base();
    return std::string(b, e);
}

// The wrapper's System exists from the first look; it is "started" only once the run gives it
// its ad units.
constexpr std::uint64_t kAdSeedSalt = 0xAD5EEDull;

}  // namespace

RM_DUMP_SECTION("ads", &adsState);

// The xor gives a seed different from the run's own yet the same for every run with that seed, so
// load delays repeat.
AdWrapper::AdWrapper(World& world) : System(world), random_(world.options().seed ^ kAdSeedSalt) {}

AdWrapper* AdWrapper::instance(World& world) {
    AdWrapper* w = world.findSystem<AdWrapper>();
    return w && w->started_ ? w : nullptr;
}

// A later call swaps the units without requesting anything; the next request reads them.
AdWrapper& AdWrapper::start(World& world, AdUnits units) {
    AdWrapper& w = world.system<AdWrapper>();
    w.units_ = {trimmed(units.interstitial), trimmed(units.rewarded), trimmed(units.banner)};
    if (!w.started_) {
        w.started_ = true;
        w.requestInterstitial();
        w.requestRewardedVideo();
    }
    return w;
}

// Unscaled, so countdowns and load delays go on while game time is slowed or stopped.
double AdWrapper::now() const { return world_.time().unscaledTime; }

void AdWrapper::note(const char* kind, const char* event) {
    if (world_.tracing()) world_.trace("ad", {{"ad", jsonString(kind)}, {"event", jsonString(event)}});
}

// Leaves at once unless the slot is idle, so asking twice neither restarts the delay nor draws
// from random_ again. The slot's address picks its warning flag, so it must be one of the two
// members.
void AdWrapper::request(Slot& slot, const char* kind, const std::string& unit) {
    if (slot.state != AdState::NotRequested) return;
    if (unit.empty()) {
        bool& warned = warnedUnit_[&slot == &interstitial_ ? 0 : 1];
        if (!warned) log().warning(std::string("Ads: no ") + kind + " ad unit is set; no " + kind + " is requested");
        warned = true;
        return;
    }
    slot.state = AdState::Loading;
    // The max keeps the range from being reversed: {2, 6} requested at 10 is ready between 12 and
    // 16, while {5, 3} gives exactly 5 seconds. It is drawn in either mode, so a later switch to
    // self-running finds it set.
    slot.readyAt = now() + random_.range(settings_.loadDelay.x, std::max(settings_.loadDelay.x, settings_.loadDelay.y));
    note(kind, "requested");
}

void AdWrapper::requestInterstitial() { request(interstitial_, "interstitial", units_.interstitial); }
void AdWrapper::requestRewardedVideo() { request(rewarded_, "rewarded", units_.rewarded); }

void AdWrapper::loaded(Slot& slot, const char* kind) {
    if (slot.state != AdState::Loading) {
        note(kind, "ignored");  // nothing was asked for, or one is loaded or on screen already
        return;
    }
    slot.state = AdState::Loaded;
    ++slot.loads;
    note(kind, "loaded");
}

bool AdWrapper::showInterstitial() {
    if (interstitial_.state != AdState::Loaded || !shownKind().empty()) return false;
    interstitial_.state = AdState::Showing;
    interstitial_.shownAt = now();
    ++interstitial_.shows;
    note("interstitial", "shown");
    return true;
}

// A refused call drops its callback and leaves pendingReward_ alone, so a video already playing
// keeps its own reward.
void AdWrapper::showRewardedVideo(Reward onRewarded) {
    if (rewarded_.state != AdState::Loaded || !shownKind().empty()) {
        log().info("Reward based video ad is not ready yet");
        return;
    }
    rewarded_.state = AdState::Showing;
    rewarded_.shownAt = now();
    ++rewarded_.shows;
    pendingReward_ = std::move(onRewarded);
    note("rewarded", "shown");
}

// The state is reset before the new request, which would otherwise be turned away by request's
// first check.
void AdWrapper::close(Slot& slot, const char* kind) {
    slot.state = AdState::NotRequested;
    note(kind, "closed");
    // The next one is on its way before anyone asks.
    if (&slot == &interstitial_) requestInterstitial();
    else requestRewardedVideo();
}

// Callers check that a video is showing; nothing here does.
void AdWrapper::complete() {
    ++rewards_;
    note("rewarded", "completed");
    log().info("Rewarded video watched to the end: reward " + std::to_string(settings_.rewardAmount) + " " + settings_.rewardType);
    // Taken off first: the reward runs once, and may show the next ad.
    Reward reward = std::move(pendingReward_);
    // A moved-from std::function may still hold something, so it is emptied explicitly.
    pendingReward_ = nullptr;
    // Closed before the reward runs, so the screen is free and the callback can show a loaded
    // interstitial. The next video is at best loading by then.
    close(rewarded_, "rewarded");
    if (reward) reward();
}

std::string AdWrapper::shownKind() const {
    if (interstitial_.state == AdState::Showing) return "interstitial";
    if (rewarded_.state == AdState::Showing) return "rewarded";
    return {};
}

// An ad of 5 seconds shown at 10 has 3 left at 12 and 0 from 15 on. With no ad showing the result
// is also 0, so callers check the state as well.
double AdWrapper::countdown() const {
    double left = 0;
    if (interstitial_.state == AdState::Showing) left = interstitial_.shownAt + settings_.interstitialSeconds - now();
    else if (rewarded_.state == AdState::Showing) left = rewarded_.shownAt + settings_.rewardedSeconds - now();
    return std::max(0.0, left);
}

bool AdWrapper::closeShown() {
    std::string kind = shownKind();
    if (kind.empty() || countdown() > 0) return false;
    if (kind == "interstitial") {
        close(interstitial_, "interstitial");
    } else {
        // Dropped unrun, which also frees whatever the callback captured.
        pendingReward_ = nullptr;
        close(rewarded_, "rewarded");
    }
    return true;
}

void AdWrapper::showBanner() {
    // Repeated calls leave no trace event, so each "visible" marks a real change.
    if (!banner() || banner_.visible) return;
    banner_.visible = true;
    note("banner", "visible");
}

void AdWrapper::hideBanner() {
    if (!banner() || !banner_.visible) return;
    banner_.visible = false;
    note("banner", "hidden");
}

// The mode is read in a pass of its own, so it applies to the whole frame wherever its event
// stands in the list. Timeline events are handled before the clock, which then skips a slot they
// have already loaded.
void AdWrapper::beginFrame() {
    // The network's mode holds for the run, whether or not a scene has started the wrapper yet.
    for (const ExternalEvent& e : world_.input().events())
        if (e.kind == "ad" && e.args.size() == 2 && e.args[0] == "network" && e.args[1] == "self-running") settings_.selfRunning = true;
    // Ad events that arrive before the start are dropped, not kept for later.
    if (!started_) return;
    for (const ExternalEvent& e : world_.input().events()) {
        if (e.kind != "ad" || e.args.size() != 2) continue;
        if (e.args[0] == "interstitial" && e.args[1] == "loaded") loaded(interstitial_, "interstitial");
        else if (e.args[0] == "rewarded" && e.args[1] == "loaded") loaded(rewarded_, "rewarded");
        else if (e.args[0] == "rewarded" && e.args[1] == "completed") {
            if (rewarded_.state == AdState::Showing) complete();
            else note("rewarded", "ignored");  // no video on screen to complete
        }
    }
    if (settings_.selfRunning) {
        for (auto [slot, kind] : {std::pair{&interstitial_, "interstitial"}, std::pair{&rewarded_, "rewarded"}})
            if (slot->state == AdState::Loading && now() >= slot->readyAt) loaded(*slot, kind);
        // Comes after the load checks, so the request made by this completion is answered next
        // frame at the earliest, even with a zero delay.
        if (rewarded_.state == AdState::Showing && countdown() <= 0) complete();
    } else if (interstitial_.state == AdState::Showing && countdown() <= 0) {
        close(interstitial_, "interstitial");
    }
}

}  // namespace rm
