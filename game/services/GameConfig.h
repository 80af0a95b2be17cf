#pragma once
// The game's configuration object: the ad unit ids and the interstitial pacing. The one created
// last is the class-wide instance until its object goes; creating it starts the run's ad wrapper
// with the Android ad units (the wrapper trims them).
#include "engine/core/Component.h"

#include <string>

namespace rm {
class AdWrapper;
}

// The ad unit settings, a plain record inside GameConfig.
struct Admob {
    std::string androidInterstitial, iosInterstitial;
    std::string androidBanner, iosBanner;
    std::string androidRewarded, iosRewarded;
    bool testMode = false;
    // The ad network's public test units.
    std::string bannerTestID = "ca-app-pub-3940256099942544/6300978111";
    std::string interstitialTestID = "ca-app-pub-3940256099942544/1033173712";
    std::string rewaredVideoTestID = "ca-app-pub-3940256099942544/5224354917";
};

class GameConfig : public rm::Component {
    RM_COMPONENT_CLASS(GameConfig)

    Admob admob;
    int adPeriod = 0;             // least seconds between paced interstitials
    int rewardedVideoPeriod = 0;
    int rewardedVideoAmount = 0;
    std::string androidPackageID;
    std::string iosAppID;

    void awake() override;

    // The class-wide instance, or nullptr (none made yet, or its object is gone).
    static GameConfig* instance(rm::World& world);
    // The ad wrapper for the game's ad calls, or nullptr when there is no GameConfig or no
    // wrapper: then the calls do nothing, and the first such call of the run says so in the log.
    static rm::AdWrapper* ads(rm::World& world);
};
