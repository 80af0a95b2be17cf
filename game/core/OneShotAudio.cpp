#include "game/core/OneShotAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

using namespace rm;

AudioSource* playOneShotAudio(World& world, const AudioClip* clip, Vec3 position, float volume) {
    // An unset clip would leave an object with nothing to play and no length to live by.
    if (!clip) return nullptr;
    SceneObject& o = world.createObject("One shot audio");
    o.setPosition(position);
    auto* source = o.addComponent<AudioSource>();
    source->clip = clip;
    source->volume = volume;
    source->pitch = world.random().range(0.95f, 1.05f);
    source->play();
    world.destroy(o, clip->length);
    return source;
}
