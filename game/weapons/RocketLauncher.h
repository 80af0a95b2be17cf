#pragma once
// The rocket launcher: "Fire1" held fires a rocket every reloadTime, "Drop" offers it to be dropped.
// The rocket model in the tube hides for waitTime after each shot (each shot's own wait: under
// continuous fire it shows again waitTime after the first shot and hides at the next).
#include "game/weapons/ProjectileLauncher.h"

class RocketLauncher : public ProjectileLauncher {
    RM_COMPONENT_CLASS(RocketLauncher)
public:
    rm::ObjectRef animGL;                 // carries "Draw" and "FireRL"
    const rm::AudioClip* soundFire = nullptr;
    rm::Ref<rm::ScreenText> rocketGUI;
    rm::ObjectRef rocket;                 // the rocket model in the tube
    const rm::AudioClip* soundDraw = nullptr;
    float waitTime = 3.0f;                // seconds the model stays hidden

    void start() override;
    void update() override { dropOrFire(); }

    void Fire() { launch(); }
    rm::Routine turnOffRender();

protected:
    void onLaunch() override;
    rm::ScreenText* counter() const override;
    const char* counterLabel() const override { return "Rockets:   "; }
    void fire() override { Fire(); }

private:
    void showRocket(bool on);
};
