#pragma once
// Puts a clip drawn uniformly from `clips` on the component's own audio source and plays it.
// Nothing happens with an empty list or no source. Returns the source that played, or nullptr.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class AudioClip;
class AudioSource;
}  // namespace rm

rm::AudioSource* playRandomClip(rm::Component& self, const std::vector<const rm::AudioClip*>& clips);
