/*
 * Cancels the source's own volume in a one-shot: at volume 0.1 the scale is 10, and the product is
 * 1.
 */
#include "game/player/FullVolume.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace player {

void playAtFullVolume(rm::SceneObject& object, const rm::AudioClip* clip) {
    if (!clip) return;
    auto* source = object.getComponent<rm::AudioSource>();
    if (!source) return;
    source->playOneShot(clip, source->volume > 0 ? 1.0f / source->volume : 1.0f);
}

}  // namespace player
