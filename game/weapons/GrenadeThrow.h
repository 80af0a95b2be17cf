#pragma once
// Grenades thrown on the key Q (when it is let go), from the launch point along the thrower's
// forward axis; unlike the launchers it plays nothing and keeps no distance from the thrower.
#include "game/weapons/ProjectileLauncher.h"

class GrenadeThrow : public ProjectileLauncher {
    RM_COMPONENT_CLASS(GrenadeThrow)
public:
    GrenadeThrow() {
        initialSpeed = 15.0f;
        ammoCount = 4;
    }
    const rm::AudioClip* soundFire = nullptr;  // kept as the launchers have it; a throw plays nothing
    rm::Ref<rm::ScreenText> grenadeGUI;

    void awake() override { Gui(); }
    void update() override;
    void Throw() { launch(); }

protected:
    bool keepsOffThrower() const override { return false; }
    rm::ScreenText* counter() const override;
    const char* counterLabel() const override { return "Grenade:  "; }
    void fire() override { Throw(); }
};
