#pragma once
// "ExplosionScript": ApplyDamage then PlayerDamage, sent upwards from each collider in the radius;
// silent; removes itself after explosionTimeout.
#include "game/weapons/explosions/Explosion.h"

class ExplosionScript : public Explosion {
    RM_COMPONENT_CLASS(ExplosionScript)

protected:
    void hit(rm::Collider& collider, float amount) override;
};
