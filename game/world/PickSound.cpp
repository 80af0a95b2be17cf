/*
 * Draws, loads and starts a clip in one call for other sound components to share.
 */
#include "game/world/PickSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

using namespace rm;

AudioSource* playRandomClip(Component& self, const std::vector<const AudioClip*>& clips) {
    auto* source = self.getComponent<AudioSource>();
    if (!source || clips.empty()) return nullptr;
    // The upper end has to be exclusive: three clips give range(0, 3) and indices 0 to 2.
    source->clip = clips[static_cast<std::size_t>(self.random().range(0, static_cast<int>(clips.size())))];
    source->play();
    return source;
}
