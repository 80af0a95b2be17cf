#pragma once
// A named animation clip: its length, an optional wrap mode and optional pose keys that move the
// animated object itself (a door swings by rotation keys, a lift rides by position keys). Clips
// without keys still time what they stand for (a weapon's draw or reload): the game reads their
// state, not a skeleton.
//
// Manifest entry:
//   {"type": "AnimationClip", "length": 2, "wrapMode": "Once",
//    "keys": [{"time": 0, "position": [0, 0, 0]}, {"time": 2, "position": [0, 4, 0], "rotation": [0, 90, 0]}]}
// Positions are local, in metres; rotations local Euler degrees. A key may carry either or both;
// key times rise and lie within the clip.
#include "engine/animation/WrapMode.h"
#include "engine/content/AssetStore.h"
#include "engine/core/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace rm {

class AnimationClip : public Asset {
public:
    static constexpr const char* kAssetKind = "AnimationClip";

    struct PositionKey {
        float time;
        Vec3 position;
    };
    struct RotationKey {
        float time;
        Quat rotation;
    };

    AnimationClip() = default;
    AnimationClip(std::string clipName, float seconds, WrapMode mode = WrapMode::Default) : length(seconds), wrapMode(mode) {
        name = std::move(clipName);
    }
    const char* assetKind() const override { return kAssetKind; }

    float length = 0;
    WrapMode wrapMode = WrapMode::Default;
    std::vector<PositionKey> positionKeys;  // in rising time
    std::vector<RotationKey> rotationKeys;

    bool hasPositions() const { return !positionKeys.empty(); }
    bool hasRotations() const { return !rotationKeys.empty(); }
    // The pose at `time` (clamped to the keys), linear between keys, spherical for rotations.
    Vec3 positionAt(float time) const;
    Quat rotationAt(float time) const;

    static std::unique_ptr<Asset> load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems);
};

}  // namespace rm
