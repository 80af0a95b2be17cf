/*
 * Turns the game's small persistent needs into entries of StoredSettings: flags become the ints 0
 * and 1, doubles become text. Action pacing is built on the doubles, with the time of an action
 * kept under its name plus "_time", so "show_ads" uses the key "show_ads_time". The paced
 * interstitial is built on that pacing in turn, and ad calls reach the wrapper through
 * GameConfig::ads. Actions, flags and doubles share one set of keys, so a plain key ending in
 * "_time" can collide with an action.
 */
#include "game/services/GameUtils.h"

#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/services/AdWrapper.h"
#include "engine/storage/StoredSettings.h"
#include "game/services/GameConfig.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace rm;

namespace {
StoredSettings& settings(World& w) { return w.system<StoredSettings>(); }
}  // namespace

// ---- links and one-off flags -------------------------------------------------------------------

bool GameUtils::linkId(const std::string& id, const char* what) {
    // std::isalnum is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes; hence the cast. An empty id is refused separately because all_of is true for an empty
    // range.
    bool ok = !id.empty() && std::all_of(id.begin(), id.end(), [](char ch) {
        return std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '_' || ch == '-';
    });
    if (!ok) log().warning(std::string(what) + " \"" + id + "\" refused: an id is letters, digits, '.', '_' and '-'");
    return ok;
}

void GameUtils::OpenStore(World& world) { OpenStore(world, kOwnPackage); }

void GameUtils::OpenStore(World& world, const std::string& id) {
    if (linkId(id, "Store page")) world.system<Device>().openURL(kStorePage + id);
}

void GameUtils::LikeFacebookPage(World& world, const std::string& faceID) {
    // A refused id neither opens a link nor sets the flag.
    if (!linkId(faceID, "Social page")) return;
    world.system<Device>().openURL(kSocialPage + faceID);
    SetLikeFbPage(world, faceID);
}

void GameUtils::SetLikeFbPage(World& world, const std::string& id) { settings(world).setInt("like_page_" + id, 1); }
bool GameUtils::IsLikedFbPage(World& world, const std::string& id) { return settings(world).getInt("like_page_" + id, 0) == 1; }
void GameUtils::SetRateGame(World& world) { settings(world).setInt("rate_game", 1); }
bool GameUtils::IsGameRated(World& world) { return settings(world).getInt("rate_game", 0) == 1; }

// ---- flags and doubles ---------------------------------------------------------------------------

void GameUtils::SetBool(World& world, const std::string& key, bool value) { settings(world).setInt(key, value ? 1 : 0); }

bool GameUtils::GetBool(World& world, const std::string& key, bool defaultValue) {
    // The default travels through the same 0/1 form as a stored flag. A stored int other than 1
    // reads as false.
    return settings(world).getInt(key, defaultValue ? 1 : 0) == 1;
}

void GameUtils::SetDouble(World& world, const std::string& key, double value) { settings(world).setString(key, DoubleToString(value)); }

double GameUtils::GetDouble(World& world, const std::string& key, double defaultValue) {
    StoredSettings& s = settings(world);
    // Only a missing key gives the default. A key whose text is empty or unreadable gives 0 from
    // StringToDouble instead.
    if (!s.hasKey(key)) return defaultValue;
    return StringToDouble(s.getString(key));
}

std::string GameUtils::DoubleToString(double value) {
    char buf[64];
    // to_chars writes no terminating zero, so the string is built from the range up to end. The
    // shortest form of a double takes at most 24 characters, well within the buffer.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

double GameUtils::StringToDouble(const std::string& text) {
    if (text.empty()) return 0;
    double v = 0;
    // The whole text must be consumed: "12.5" reads as 12.5, while "12.5s", "+1" and " 1" are
    // logged and read as 0.
    if (!fromText(text, v)) {
        log().warning("Stored number \"" + text + "\" is not a number; it reads as 0");
        return 0;
    }
    return v;
}

// ---- the clock and paced actions -----------------------------------------------------------------

double GameUtils::GetCurrentTime(World& world) { return world.system<Device>().localTimeSeconds(); }
double GameUtils::GetCurrentTimeInDays(World& world) { return GetCurrentTime(world) / 86400.0; }
double GameUtils::GetCurrentTimeInMills(World& world) { return GetCurrentTime(world) * 1000.0; }

// With time 60 and a stored time of 1000, a clock at 1059.9 gives 59 after truncation and the
// answer is false; at 1060 it is true. Without a stored time, availableFirstTime answers true and
// stores nothing, so the answer stays true until the caller records the action. Otherwise the wait
// starts at this call.
bool GameUtils::IsActionAvailable(World& world, const std::string& action, int time, bool availableFirstTime) {
    if (settings(world).hasKey(action + "_time")) return std::trunc(GetCurrentTime(world) - GetActionTime(world, action)) >= time;
    if (availableFirstTime) return true;
    SetActionTime(world, action);
    return false;
}

void GameUtils::SetActionTime(World& world, const std::string& action) { SetActionTime(world, action, GetCurrentTime(world)); }
void GameUtils::SetActionTime(World& world, const std::string& action, double time) { SetDouble(world, action + "_time", time); }
double GameUtils::GetActionTime(World& world, const std::string& action) { return GetDouble(world, action + "_time", 0); }

double GameUtils::GetActionDeltaTime(World& world, const std::string& action) {
    double at = GetActionTime(world, action);
    // A time of 0 stands for an action that was not recorded, so the result is 0 and not the whole
    // clock value.
    return at == 0 ? 0 : GetCurrentTime(world) - at;
}

// ---- ads -----------------------------------------------------------------------------------------

void GameUtils::ShowInterstitialAd(World& world) {
    AdWrapper* ads = GameConfig::ads(world);
    // A non-null wrapper from ads() implies a live instance, so adPeriod can be read without
    // another check. The order of the tests matters for that reason.
    if (!ads || !IsActionAvailable(world, "show_ads", GameConfig::instance(world)->adPeriod, true)) return;
    log().info("SHOW INTERSTITIAL");
    // The period restarts only when an ad was shown. After a failure a new ad is requested and the
    // next call may try again at once.
    if (ads->showInterstitial()) SetActionTime(world, "show_ads");
    else ads->requestInterstitial();
}

// Neither checks nor records "show_ads", so an ad shown here does not delay the paced one. False
// means that nothing was shown.
bool GameUtils::ShowInterstitialNow(World& world) {
    AdWrapper* ads = GameConfig::ads(world);
    if (!ads) return false;
    if (ads->showInterstitial()) return true;
    ads->requestInterstitial();
    return false;
}

void GameUtils::ShowBannerAd(World& world) {
    log().info("SHOW BANNER");
    if (AdWrapper* ads = GameConfig::ads(world); ads && ads->banner()) ads->showBanner();
}

void GameUtils::CloseBannerAd(World& world) {
    if (AdWrapper* ads = GameConfig::ads(world); ads && ads->banner()) ads->hideBanner();
}

// ---- lists and files -----------------------------------------------------------------------------

int GameUtils::randomIndex(World& world, int count) { return world.random().range(0, count); }

std::string GameUtils::GetLocalPath(World& world, const std::string& fileName) {
    namespace fs = std::filesystem;
    fs::path name(fileName);
    // The search for ".." covers the whole text, so a harmless "a..b" is refused as well.
    // Backslashes are refused on platforms where they are not separators too. An empty name passes
    // and yields the data folder itself.
    bool bad = fileName.find("..") != std::string::npos || fileName.find('/') != std::string::npos ||
               fileName.find('\\') != std::string::npos || name.is_absolute();
    if (bad) {
        log().warning("GetLocalPath: \"" + fileName + "\" refused: a file name in the data folder has no \"..\", separator or root");
        return {};
    }
    return (settings(world).dataDirectory() / name).string();
}
