#pragma once
// Clip and sound steps every weapon takes on its animated model and its own sound source. Each one
// tests what it touches first: a weapon without a model, a clip or a source simply skips the step
// and keeps its timing.
#include "engine/core/Handle.h"

#include <string_view>

namespace rm {
class Animation;
class AudioClip;
class Component;
}  // namespace rm

struct WeaponClips {
    static rm::Animation* animationOf(const rm::ObjectRef& target);
    static void setSpeed(const rm::ObjectRef& model, std::string_view clip, float speed);
    static void playRewound(const rm::ObjectRef& model, std::string_view clip);  // from its start
    static void playAlone(const rm::ObjectRef& model, std::string_view clip);    // stopping all others, faded in
    // On the weapon's own source: as the source's clip (restarting it), or over whatever it plays.
    static void playOnSource(const rm::Component& weapon, const rm::AudioClip* clip);
    static void playOneShotOnSource(const rm::Component& weapon, const rm::AudioClip* clip);
};
