#pragma once
// Stored flags, stored doubles, actions paced by the wall clock, the paced interstitial and the
// banner, store and social links, and delimited lists: class-level operations over the device's
// stored settings and wall clock (Device::localTimeSeconds), keeping no state of their own.
//
// Doubles are stored as the shortest text that reads back as the same double, in one form that
// no locale changes ("0.1", "1e+300"); a stored text that does not read as a number reads as 0,
// with a log line. Links carry ids of letters, digits, '.', '_' and '-' only.
#include "engine/core/Log.h"

#include <charconv>
#include <string>
#include <type_traits>
#include <vector>

namespace rm {
class World;
}

class GameUtils {
public:
    // Where the store and social links lead (settings of the game).
    static constexpr const char* kStorePage = "market://details?id=";
    static constexpr const char* kSocialPage = "fb://page/";
    static constexpr const char* kOwnPackage = "com.ravenmoor.game";

    static void OpenStore(rm::World& world);
    static void OpenStore(rm::World& world, const std::string& id);
    static void LikeFacebookPage(rm::World& world, const std::string& faceID);
    static void SetLikeFbPage(rm::World& world, const std::string& id);
    static bool IsLikedFbPage(rm::World& world, const std::string& id);
    static void SetRateGame(rm::World& world);
    static bool IsGameRated(rm::World& world);

    static void SetBool(rm::World& world, const std::string& key, bool value);
    static bool GetBool(rm::World& world, const std::string& key, bool defaultValue);
    static void SetDouble(rm::World& world, const std::string& key, double value);
    static double GetDouble(rm::World& world, const std::string& key, double defaultValue);
    static double GetDouble(rm::World& world, const std::string& key) { return GetDouble(world, key, 0); }
    static std::string DoubleToString(double value);
    static double StringToDouble(const std::string& text);

    static double GetCurrentTime(rm::World& world);
    static double GetCurrentTimeInDays(rm::World& world);
    static double GetCurrentTimeInMills(rm::World& world);
    static bool IsActionAvailable(rm::World& world, const std::string& action, int time, bool availableFirstTime);
    static void SetActionTime(rm::World& world, const std::string& action);
    static void SetActionTime(rm::World& world, const std::string& action, double time);
    static double GetActionTime(rm::World& world, const std::string& action);
    static double GetActionDeltaTime(rm::World& world, const std::string& action);

    static void ShowInterstitialAd(rm::World& world);
    static bool ShowInterstitialNow(rm::World& world);
    static void ShowBannerAd(rm::World& world);
    static void CloseBannerAd(rm::World& world);

    template <class C>
    static std::string BuildStringFromCollection(const C& values, char split) {
        std::string out;
        bool first = true;
        for (const auto& v : values) {
            if (!first) out += split;
            out += textOf(v);
            first = false;
        }
        return out;
    }
    // A piece that does not read as T is skipped with a log line.
    template <class T>
    static std::vector<T> BuildListFromString(const std::string& values, char split) {
        std::vector<T> out;
        std::size_t start = 0;
        while (start <= values.size()) {
            std::size_t end = values.find(split, start);
            if (end == std::string::npos) end = values.size();
            std::string piece = values.substr(start, end - start);
            if (!piece.empty()) {
                T v{};
                if (fromText(piece, v)) out.push_back(std::move(v));
                else rm::log().warning("BuildListFromString: \"" + piece + "\" is not a value of the list's type; skipped");
            }
            start = end + 1;
        }
        return out;
    }
    // An empty array gives the type's default, with a log line.
    template <class T>
    static T GetRandom(rm::World& world, const std::vector<T>& array) {
        if (array.empty()) {
            rm::log().warning("GetRandom: the array is empty; the default value is returned");
            return T{};
        }
        return array[static_cast<std::size_t>(randomIndex(world, static_cast<int>(array.size())))];
    }
    // The app's data folder joined with `fileName`; a name with "..", a separator or an absolute
    // path is refused (empty result, log line).
    static std::string GetLocalPath(rm::World& world, const std::string& fileName);

private:
    static int randomIndex(rm::World& world, int count);
    static bool linkId(const std::string& id, const char* what);
    static std::string textOf(const std::string& s) { return s; }
    static std::string textOf(const char* s) { return s; }
    static std::string textOf(double v) { return DoubleToString(v); }
    // A float's own shortest text: 0.1f is "0.1", not the "0.10000000149011612" of its double.
    static std::string textOf(float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
        return ec == std::errc() ? std::string(buf, end) : std::string("0");
    }
    static std::string textOf(char c) { return std::string(1, c); }
    template <class N, std::enable_if_t<std::is_integral_v<N>, int> = 0>
    static std::string textOf(N v) {
        return std::to_string(v);
    }
    static bool fromText(const std::string& s, std::string& out) { return out = s, true; }
    template <class N, std::enable_if_t<std::is_arithmetic_v<N>, int> = 0>
    static bool fromText(const std::string& s, N& out) {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
};
