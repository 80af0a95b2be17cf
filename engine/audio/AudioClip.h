#pragma once
// A sound clip as a manifest names it: {"type": "AudioClip", "length": 0.4, "file": "../sounds/shot.wav"}.
// The length is what the game times by (one-shot objects live exactly that long), so it is given in
// the manifest and stays the game's clock even where no sound is heard. The file (a WAV, relative to
// the manifest's folder) is read when the manifest loads, so a missing or damaged file is an error
// at its line, and its length must agree with the manifest's to within kLengthTolerance.
#include "engine/audio/WavFile.h"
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

    static constexpr double kLengthTolerance = 0.01;  // seconds

    float length = 0;   // seconds
    std::string file;   // relative to the manifest's folder; may be empty (a clip that is only timed)
    std::shared_ptr<const PcmSound> sound;  // the file's samples, decoded once and shared; null without a file

    void readFiles(const std::string& folder, std::vector<AssetProblem>& problems) override;
    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
