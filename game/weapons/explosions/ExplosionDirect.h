#pragma once
// "explosion-advanced" (lower case, a class of its own): ApplyDamage to each collider's own object
// only, so a receiver on a parent of the hit collider hears nothing; silent; removes itself after
// explosionTimeout. Not to be confused with "Explosion-Advanced" (ExplosionAdvanced).
#include "game/weapons/explosions/Explosion.h"

class ExplosionDirect : public Explosion {
    RM_COMPONENT_CLASS(ExplosionDirect)

protected:
    void hit(rm::Collider& collider, float amount) override;
};
