/*
 * Lists the configuration's fields for the engine, starts the ad wrapper and controls how game
 * code reaches it. awake puts the new component into a slot shared through the Device system, then
 * starts the wrapper with the Android units, so the ids must be in admob before awake runs. Ad
 * callers go through ads(), which hands out the wrapper only while a live GameConfig exists too.
 */
#include "game/services/GameConfig.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"

using namespace rm;

RM_DESCRIBE(GameConfig, "GameConfig") {
    c.about("The game's configuration: the ad unit ids and how often an interstitial may show.");
    c.recordField("admob", &GameConfig::admob, "androidInterstitial", &Admob::androidInterstitial).means("interstitial ad unit id on Android");
    c.recordField("admob", &GameConfig::admob, "iosInterstitial", &Admob::iosInterstitial).means("interstitial ad unit id on iOS; not read by the game");
    c.recordField("admob", &GameConfig::admob, "androidBanner", &Admob::androidBanner).means("banner ad unit id on Android");
    c.recordField("admob", &GameConfig::admob, "iosBanner", &Admob::iosBanner).means("banner ad unit id on iOS; not read by the game");
    c.recordField("admob", &GameConfig::admob, "androidRewarded", &Admob::androidRewarded).means("rewarded-video ad unit id on Android");
    c.recordField("admob", &GameConfig::admob, "iosRewarded", &Admob::iosRewarded).means("rewarded-video ad unit id on iOS; not read by the game");
    c.recordField("admob", &GameConfig::admob, "testMode", &Admob::testMode).means("not read by the game");
    c.recordField("admob", &GameConfig::admob, "bannerTestID", &Admob::bannerTestID).means("the ad network's test banner unit; not read by the game");
    c.recordField("admob", &GameConfig::admob, "interstitialTestID", &Admob::interstitialTestID).means("the ad network's test interstitial unit; not read by the game");
    c.recordField("admob", &GameConfig::admob, "rewaredVideoTestID", &Admob::rewaredVideoTestID).means("the ad network's test rewarded-video unit; not read by the game");
    c.field("adPeriod", &GameConfig::adPeriod).means("least seconds between two paced interstitials; 0: no wait");
    c.field("rewardedVideoPeriod", &GameConfig::rewardedVideoPeriod).means("kept with the configuration; not read by the game");
    c.field("rewardedVideoAmount", &GameConfig::rewardedVideoAmount).means("kept with the configuration; not read by the game");
    c.field("androidPackageID", &GameConfig::androidPackageID).means("the app's Android package id; not read by the game");
    c.field("iosAppID", &GameConfig::iosAppID).means("the app's iOS store id; not read by the game");
}

namespace {
// Device::shared finds the slot by its type, so the functions below all work on the same one. The
// Ref reads as nullptr once the component's object is gone.
struct GameConfigSlot {
    Ref<GameConfig> instance;
    // Set by the first ads() call that fails and not cleared here, so a later failure with a
    // different cause stays silent.
    bool toldNoAds = false;
};
}  // namespace

void GameConfig::awake() {
    world().system<Device>().shared<GameConfigSlot>().instance = Ref<GameConfig>(this);
    // The order is interstitial, rewarded, banner, which differs from the field order in Admob.
    // All three are strings, so a swap would still compile.
    AdWrapper::start(world(), {admob.androidInterstitial, admob.androidRewarded, admob.androidBanner});
}

GameConfig* GameConfig::instance(World& world) { return world.system<Device>().shared<GameConfigSlot>().instance.get(); }

// A wrapper alone is not enough: GameUtils::ShowInterstitialAd reads adPeriod from the instance
// right after a non-null answer.
AdWrapper* GameConfig::ads(World& world) {
    auto& slot = world.system<Device>().shared<GameConfigSlot>();
    AdWrapper* w = AdWrapper::instance(world);
    if (slot.instance.get() && w) return w;
    // When both are missing, the message names the missing GameConfig.
    if (!slot.toldNoAds)
        log().warning(slot.instance.get() ? "Ads: there is no ad wrapper; ad calls do nothing"
                                          : "Ads: there is no GameConfig in this scene; ad calls do nothing");
    slot.toldNoAds = true;
    return nullptr;
}
