#pragma once
// The grenade launcher (the name is spelled so in every level): "Fire1" held fires a grenade every
// reloadTime, "Drop" offers it to be dropped.
#include "game/weapons/ProjectileLauncher.h"

class GranadeLauncer : public ProjectileLauncher {
    RM_COMPONENT_CLASS(GranadeLauncer)
public:
    rm::ObjectRef animGL;  // carries "FireGL"
    const rm::AudioClip* soundFire = nullptr;
    rm::Ref<rm::ScreenText> grenadeGUI;

    void awake() override { Gui(); }
    void update() override { dropOrFire(); }
    void Fire() { launch(); }

protected:
    void onLaunch() override;
    rm::ScreenText* counter() const override;
    const char* counterLabel() const override { return "Grenade:  "; }
    void fire() override { Fire(); }
};
