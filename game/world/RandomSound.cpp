/*
 * The engine's start hook launches the routine Start, which plays at once, waits, then destroys
 * the whole object.
 */
#include "game/world/RandomSound.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/world/PickSound.h"

using namespace rm;

RM_DESCRIBE(RandomSound, "RandomSound") {
    c.about("Plays one of its clips when it starts and is gone ten seconds later.");
    c.field("bulletSounds", &RandomSound::bulletSounds).means("clips, one drawn and played at start");
    c.method<&RandomSound::Start>("Start");
}

void RandomSound::start() { startRoutine(Start()); }

Routine RandomSound::Start() {
    playRandomClip(*this, bulletSounds);
    // The wait is fixed: it depends neither on the clip's length nor on whether anything played.
    co_await waitSeconds(10.0f);
    world().destroy(object());
}
