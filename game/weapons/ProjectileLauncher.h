#pragma once
// What the rocket launcher, the grenade launcher and the thrown grenades of GrenadeThrow share: a
// shot spawns a copy of the projectile template at the launch point and sets its velocity to
// initialSpeed along the launcher's own forward axis, at most once per reloadTime, while
// ammunition lasts; a screen text shows what is left. There is no reload and no empty sound.
//
// Launchers have no drawn state: they act whenever their object is active, which the weapon
// manager allows only for the weapon in hand.
#include "engine/core/Component.h"

#include <string>

namespace rm {
class AudioClip;
class RigidBody;
class ScreenText;
}  // namespace rm

class ProjectileLauncher : public rm::Component {
    RM_COMPONENT_CLASS(ProjectileLauncher)
public:
    rm::Ref<rm::RigidBody> projectile;  // the template fired
    float initialSpeed = 30.0f;         // metres per second
    float reloadTime = 0.5f;            // seconds between two shots
    int ammoCount = 20;
    float lastShot = -10.0f;            // game time of the last shot
    rm::ObjectRef launchPosition;       // spawn pose of the projectile

    // Writes the count into the launcher's screen text.
    void Gui();

protected:
    ProjectileLauncher() = default;
    // One shot if the launcher is ready; false when it was not (or could not fire at all).
    bool launch();
    // The frame of the rocket and grenade launchers: "Drop" offers the weapon to be dropped,
    // "Fire1" held fires.
    void dropOrFire();

    // What each launcher adds to a shot, between the spawn and the projectile's start.
    virtual void onLaunch() {}
    // Whether the projectile must not collide with the player who fired it.
    virtual bool keepsOffThrower() const { return true; }
    virtual rm::ScreenText* counter() const = 0;
    virtual const char* counterLabel() const = 0;
    virtual void fire() = 0;
    void playOnOwnSource(const rm::AudioClip* clip);
    void playOn(const rm::ObjectRef& animated, const char* clip);

private:
    bool warned_ = false;
};
