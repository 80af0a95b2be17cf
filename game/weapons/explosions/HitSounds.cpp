#include "game/weapons/explosions/HitSounds.h"

#include "engine/audio/AudioSource.h"

using namespace rm;

RM_DESCRIBE(HitSounds, "HitSounds") {}

void HitSounds::onCollisionEnter(const Collision&) {
    if (auto* source = getComponent<AudioSource>()) source->play();
}
