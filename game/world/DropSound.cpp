/*
 * Each new contact goes through plauDropSound, which sets the volume and leaves the drawing and
 * playing of a clip to playRandomClip.
 */
#include "game/world/DropSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/world/PickSound.h"

using namespace rm;

RM_DESCRIBE(DropSound, "DropSound") {
    c.about("Plays one of its clips on each impact.");
    c.field("sound", &DropSound::sound).means("clips, one drawn per impact, at volume 0.7");
    c.method<&DropSound::plauDropSound>("plauDropSound");
}

void DropSound::onCollisionEnter(const Collision&) { plauDropSound(); }

void DropSound::plauDropSound() {
    auto* source = getComponent<AudioSource>();
    // Tested here as well as in playRandomClip, so the source's volume stays untouched when there
    // is nothing to play.
    if (!source || sound.empty()) return;
    source->volume = 0.7f;
    playRandomClip(*this, sound);
}
