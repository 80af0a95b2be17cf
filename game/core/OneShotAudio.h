#pragma once
// The game's one-shot sound: a temporary object "One shot audio" at a world point whose sound
// source plays a clip once, at a slightly varied pitch so repeated shots and hits do not sound
// machine-made, and which is destroyed after the clip's length. Weapons and the score manager
// share it.
#include "engine/core/Math.h"

namespace rm {
class AudioClip;
class AudioSource;
class World;
}  // namespace rm

// Returns the source that plays the clip; without a clip nothing is made and it returns nullptr.
rm::AudioSource* playOneShotAudio(rm::World& world, const rm::AudioClip* clip, rm::Vec3 position, float volume);
