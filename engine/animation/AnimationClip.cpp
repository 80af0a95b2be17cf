/*
 * Turns a manifest entry into an animation clip and samples the clip's pose at a given time.
 * Loading splits the list of pose keys into a position track and a rotation track, each with its
 * own times, and refuses keys whose times do not rise, which the search during sampling depends
 * on. It gathers the problems it finds instead of stopping at the first, and hands over a clip
 * only if it added none.
 */
#include "engine/animation/AnimationClip.h"

#include "engine/core/ClassInfo.h"

#include <algorithm>
#include <cmath>

namespace rm {

RM_ASSET_KIND(AnimationClip::kAssetKind, &AnimationClip::load);

namespace {

// Needs at least one key, which both callers check, and keys in rising time. The member pointer
// and the mix function let the same search serve positions and rotations. Outside the keys the
// nearest end value is held.
template <class Key, class Value, class Mix>
Value sampleKeys(const std::vector<Key>& keys, float time, Value Key::*value, Mix mix) {
    if (time <= keys.front().time) return keys.front().*value;
    if (time >= keys.back().time) return keys.back().*value;
    // Finds the first key later than the time. The two returns above ensure that such a key exists
    // and has one before it. With keys at 0 and 2 s, a time of 0.5 gives a factor of 0.25.
    auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
    auto prev = next - 1;
    float span = next->time - prev->time;
    float f = span > 0 ? (time - prev->time) / span : 1.0f;
    return mix((*prev).*value, (*next).*value, f);
}

// The finite test is made on the float, so a number too large for one, such as 1e300, is refused
// too. On failure the output may be partly written, so it may be used only when this returns true.
bool readVec3(const Json::Value& v, Vec3& out) {
    if (!v.isArray() || v.size() != 3) return false;
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
        if (!v[i].isNumeric() || !std::isfinite(v[i].asFloat())) return false;
        out[static_cast<int>(i)] = v[i].asFloat();
    }
    return true;
}

}  // namespace

Vec3 AnimationClip::positionAt(float time) const {
    if (positionKeys.empty()) return Vec3(0.0f);
    return sampleKeys(positionKeys, time, &PositionKey::position, [](Vec3 a, Vec3 b, float f) { return a + (b - a) * f; });
}

// Without rotation keys this gives the identity, which is a neutral value and not a pose;
// applyPose asks hasRotations first, so such a clip does not turn the object.
Quat AnimationClip::rotationAt(float time) const {
    if (rotationKeys.empty()) return math::identity();
    return sampleKeys(rotationKeys, time, &RotationKey::rotation, [](Quat a, Quat b, float f) { return math::slerp(a, b, f); });
}

std::unique_ptr<Asset> AnimationClip::load(const std::string& name, const Json::Value& entry, std::vector<AssetProblem>& problems) {
    auto clip = std::make_unique<AnimationClip>();
    clip->name = name;
    // The caller's list may already hold problems, so success is judged by whether it grew during
    // this call, not by whether it is empty.
    std::size_t before = problems.size();
    const std::vector<std::string> known = {"length", "wrapMode", "keys"};
    for (const auto& key : entry.getMemberNames()) {
        if (key == "type" || key == "name" || std::find(known.begin(), known.end(), key) != known.end()) continue;
        std::string near = nearestName(key, known);
        problems.push_back({key, "unknown key of an animation clip" + (near.empty() ? "" : " (did you mean \"" + near + "\"?)")});
    }
    const Json::Value& length = entry["length"];
    if (length.isNull()) problems.push_back({"length", "an animation clip needs its length in seconds"});
    else if (!length.isNumeric() || !std::isfinite(length.asFloat()) || length.asDouble() < 0)
        problems.push_back({"length", "expected a length in seconds, a number of 0 or more"});
    else clip->length = length.asFloat();

    if (const Json::Value& wrap = entry["wrapMode"]; !wrap.isNull()) {
        const EnumInfo& modes = EnumTraits<WrapMode>::info();
        // A value that is not text is treated like an unknown name, so both end in the same
        // message listing the accepted names.
        int m = wrap.isString() ? modes.find(wrap.asString()) : -1;
        if (m < 0) {
            std::string list;
            for (auto& v : modes.values) list += (list.empty() ? "" : ", ") + v;
            problems.push_back({"wrapMode", "expected one of " + list});
        } else {
            clip->wrapMode = static_cast<WrapMode>(m);
        }
    }

    const Json::Value& keys = entry["keys"];
    if (!keys.isNull() && !keys.isArray()) problems.push_back({"keys", "expected a list of keys"});
    float last = -1;
    // The array test is part of the loop condition, so a wrong type, already reported above, is
    // not walked through as keys.
    for (Json::ArrayIndex i = 0; keys.isArray() && i < keys.size(); ++i) {
        const Json::Value& k = keys[i];
        std::string at = "keys/" + std::to_string(i);
        if (!k.isObject()) {
            problems.push_back({at, "expected a key {\"time\": ..., \"position\": [x, y, z], \"rotation\": [x, y, z]}"});
            continue;
        }
        for (const auto& member : k.getMemberNames())
            if (member != "time" && member != "position" && member != "rotation")
                problems.push_back({at + "/" + member, "unknown key of a pose key (expected time, position, rotation)"});
        const Json::Value& t = k["time"];
        if (!t.isNumeric() || !std::isfinite(t.asFloat())) {
            problems.push_back({at + "/time", "expected the key's time in seconds"});
            // Without a usable time the order cannot be checked or the key stored, so the rest of
            // this key is passed over and checking goes on with the next one.
            continue;
        }
        float time = t.asFloat();
        // The small margin lets a key sit on the clip's end despite float rounding. If the length
        // is not a number, only negative times are reported here.
        if (time < 0 || (length.isNumeric() && time > length.asFloat() + 1e-6f))
            problems.push_back({at + "/time", "the key's time lies outside the clip (0 to its length)"});
        if (i > 0 && time <= last) problems.push_back({at + "/time", "key times must rise"});
        // Keeps the latest time so far, not just the previous one. With times 0, 2, 1 and 1.5 both
        // the third and the fourth key are reported, as both lie before 2.
        last = i > 0 ? std::max(last, time) : time;
        if (!k.isMember("position") && !k.isMember("rotation"))
            problems.push_back({at, "a key needs a position, a rotation or both"});
        Vec3 v;
        if (k.isMember("position")) {
            if (readVec3(k["position"], v)) clip->positionKeys.push_back({time, v});
            else problems.push_back({at + "/position", "expected a local position [x, y, z]"});
        }
        // Each track gets only the keys that name it. If a rotation appears in a single key at 2
        // s, the track has one entry and that rotation holds for the whole clip, not just from 2 s
        // on.
        if (k.isMember("rotation")) {
            if (readVec3(k["rotation"], v)) clip->rotationKeys.push_back({time, math::euler(v)});
            else problems.push_back({at + "/rotation", "expected local Euler angles [x, y, z] in degrees"});
        }
    }
    // A clip with a problem is dropped whole, including keys that were read correctly, so no
    // half-filled clip gets out.
    if (problems.size() != before) return nullptr;
    return clip;
}

}  // namespace rm
