#pragma once
// "Explosion-Advanced": the full blast. Every collider in the radius gets ApplyDamage, PlayerDamage
// and Exploasion (the view shake), in that order, sent upwards from it; one of its sounds plays on
// the explosion's own sound source, and the object stays exactly as long as that sound. Without a
// sound it goes after explosionTimeout, or never when destryObject is off.
//
// Not to be confused with "explosion-advanced" (ExplosionDirect), which differs only in case.
#include "game/weapons/explosions/Explosion.h"

#include <vector>

namespace rm {
class AudioClip;
class RigidBody;
}

class ExplosionAdvanced : public Explosion {
    RM_COMPONENT_CLASS(ExplosionAdvanced)
public:
    bool destryObject = true;
    std::vector<const rm::AudioClip*> explosionSounds;

    void PlaySounds();
    // Pushes `body` lightly away from the explosion 0.4 seconds later (kept for levels; the game
    // itself never starts it).
    rm::Routine ApplyForce(rm::Ref<rm::RigidBody> body);

protected:
    void beforeBlast() override { PlaySounds(); }
    void hit(rm::Collider& collider, float amount) override;
    void leave() override;
};
