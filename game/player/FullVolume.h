#pragma once
// Pain and fall sounds must be heard at full volume whatever the player's sound source is set to
// (its volume is tuned for footsteps): the one-shot's scale makes up for the source's volume.
namespace rm {
class AudioClip;
class SceneObject;
}  // namespace rm

namespace player {

// Plays `clip` once through the sound source on `object` at the scale 1 / that source's volume.
// Without a source or a clip nothing plays. A source at volume 0 cannot be made audible by a
// scale, so it plays at scale 1 rather than an infinite one.
void playAtFullVolume(rm::SceneObject& object, const rm::AudioClip* clip);

}  // namespace player
