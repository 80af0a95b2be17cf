#pragma once
// A sound clip as a manifest names it: {"type": "AudioClip", "length": 0.4, "file": "sounds/shot.wav"}.
// The length is what the game times by (one-shot objects live exactly that long), so it is given in
// the manifest rather than read from the file: a headless run never opens sound files.
#include "engine/content/AssetStore.h"

#include <memory>
#include <string>
#include <vector>

namespace rm {

class AudioClip : public Asset {
public:
    static constexpr const char* kAssetKind = "AudioClip";

    AudioClip() = default;
    AudioClip(std::string clipName, float seconds, std::string soundFile = {}) : length(seconds), file(std::move(soundFile)) {
        name = std::move(clipName);
    }
    const char* assetKind() const override { return kAssetKind; }

    float length = 0;   // seconds
    std::string file;   // relative to the content folder; may be empty

    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
