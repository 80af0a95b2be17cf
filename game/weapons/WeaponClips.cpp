/*
 * Null-tolerant wrappers around a model's animation and a weapon's sound source. The model steps
 * go through animationOf, which gives null for an unset target or one without an Animation, and
 * the caller then does nothing.
 */
#include "game/weapons/WeaponClips.h"

#include "engine/animation/Animation.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

using namespace rm;

Animation* WeaponClips::animationOf(const ObjectRef& target) {
    SceneObject* o = target.get();
    return o ? o->getComponent<Animation>() : nullptr;
}

void WeaponClips::setSpeed(const ObjectRef& model, std::string_view clip, float speed) {
    if (Animation* a = animationOf(model))
        if (AnimationState* s = a->state(clip)) s->speed = speed;
}

void WeaponClips::playRewound(const ObjectRef& model, std::string_view clip) {
    if (Animation* a = animationOf(model)) {
        // Rewinding first keeps a clip that is already part-way through from carrying on from
        // there.
        a->rewind(clip);
        a->play(clip);
    }
}

void WeaponClips::playAlone(const ObjectRef& model, std::string_view clip) {
    if (Animation* a = animationOf(model)) {
        a->play(clip, PlayMode::StopAll);
        a->crossFade(clip);
    }
}

void WeaponClips::playOnSource(const Component& weapon, const AudioClip* clip) {
    if (auto* source = weapon.getComponent<AudioSource>()) {
        // The clip has to be assigned before play(), which starts whatever clip the source holds.
        source->clip = clip;
        source->play();
    }
}

void WeaponClips::playOneShotOnSource(const Component& weapon, const AudioClip* clip) {
    if (auto* source = weapon.getComponent<AudioSource>()) source->playOneShot(clip);
}
