#include "game/services/GameConfig.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"

using namespace rm;

RM_DESCRIBE(GameConfig, "GameConfig") {
    c.recordField("admob", &GameConfig::admob, "androidInterstitial", &Admob::androidInterstitial);
    c.recordField("admob", &GameConfig::admob, "iosInterstitial", &Admob::iosInterstitial);
    c.recordField("admob", &GameConfig::admob, "androidBanner", &Admob::androidBanner);
    c.recordField("admob", &GameConfig::admob, "iosBanner", &Admob::iosBanner);
    c.recordField("admob", &GameConfig::admob, "androidRewarded", &Admob::androidRewarded);
    c.recordField("admob", &GameConfig::admob, "iosRewarded", &Admob::iosRewarded);
    c.recordField("admob", &GameConfig::admob, "testMode", &Admob::testMode);
    c.recordField("admob", &GameConfig::admob, "bannerTestID", &Admob::bannerTestID);
    c.recordField("admob", &GameConfig::admob, "interstitialTestID", &Admob::interstitialTestID);
    c.recordField("admob", &GameConfig::admob, "rewaredVideoTestID", &Admob::rewaredVideoTestID);
    c.field("adPeriod", &GameConfig::adPeriod);
    c.field("rewardedVideoPeriod", &GameConfig::rewardedVideoPeriod);
    c.field("rewardedVideoAmount", &GameConfig::rewardedVideoAmount);
    c.field("androidPackageID", &GameConfig::androidPackageID);
    c.field("iosAppID", &GameConfig::iosAppID);
}

namespace {
struct GameConfigSlot {
    Ref<GameConfig> instance;
    bool toldNoAds = false;
};
}  // namespace

void GameConfig::awake() {
    world().system<Device>().shared<GameConfigSlot>().instance = Ref<GameConfig>(this);
    AdWrapper::start(world(), {admob.androidInterstitial, admob.androidRewarded, admob.androidBanner});
}

GameConfig* GameConfig::instance(World& world) { return world.system<Device>().shared<GameConfigSlot>().instance.get(); }

AdWrapper* GameConfig::ads(World& world) {
    auto& slot = world.system<Device>().shared<GameConfigSlot>();
    AdWrapper* w = AdWrapper::instance(world);
    if (slot.instance.get() && w) return w;
    if (!slot.toldNoAds)
        log().warning(slot.instance.get() ? "Ads: there is no ad wrapper; ad calls do nothing"
                                          : "Ads: there is no GameConfig in this scene; ad calls do nothing");
    slot.toldNoAds = true;
    return nullptr;
}
