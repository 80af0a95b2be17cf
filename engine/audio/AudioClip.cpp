/*
 * Builds a sound clip in two steps. load checks the manifest entry's keys and values without
 * touching any file. readFiles then decodes the named sound and compares its duration with the
 * stated length. Both report by appending to the caller's problem list, so one pass can show
 * several mistakes at once.
 */
#include "engine/audio/AudioClip.h"

#include "engine/content/AssetFiles.h"
#include "engine/core/ClassInfo.h"

#include <cmath>
#include <cstdio>

namespace rm {

RM_ASSET_KIND(AudioClip::kAssetKind, &AudioClip::load);

std::unique_ptr<Asset> AudioClip::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = name;
    // The list may already hold problems from elsewhere, so success is judged by whether it grew,
    // not by whether it is empty.
    std::size_t before = problems.size();
    for (const auto& key : entry.getMemberNames()) {
        if (key == "type" || key == "name" || key == "length" || key == "file") continue;
        std::string near = nearestName(key, {"length", "file"});
        problems.push_back({key, "unknown key of a sound clip" + (near.empty() ? "" : " (did you mean \"" + near + "\"?)")});
    }
    const Json::Value& length = entry["length"];
    if (length.isNull()) problems.push_back({"length", "a sound clip needs its length in seconds"});
    else if (!length.isNumeric() || !std::isfinite(length.asFloat()) || length.asDouble() < 0)
        problems.push_back({"length", "expected a length in seconds, a number of 0 or more"});
    else clip->length = length.asFloat();
    const Json::Value& file = entry["file"];
    if (!file.isNull()) {
        if (file.isString()) clip->file = file.asString();
        else problems.push_back({"file", "expected the sound file's path as a string"});
    }
    if (problems.size() != before) return nullptr;
    return clip;
}

void AudioClip::readFiles(const std::string& folder, std::vector<AssetProblem>& problems) {
    if (file.empty()) return;
    sound = readAssetFile(folder, file, readWavFile, problems);
    if (!sound) return;
    if (sound->frames() == 0) {
        problems.push_back({"file", "\"" + file + "\": holds no sound"});
        sound = nullptr;
        return;
    }
    // With a stated length of 0.4, a file of 0.405 s passes and one of 0.42 s is reported. The
    // sound stays attached either way; only an empty one is dropped.
    if (std::abs(sound->seconds() - length) > kLengthTolerance) {
        char says[96];
        std::snprintf(says, sizeof says, " lasts %.3f s, but the clip's length says %g s", sound->seconds(), static_cast<double>(length));
        problems.push_back({"length", "\"" + file + "\"" + says});
    }
}

}  // namespace rm
