#pragma once
// A thrown hand grenade. It goes off at its first contact with anything (the ground too, and the
// thrower: it does not ignore the thrower's collider) and is removed in that step, or when it
// passes a world z drawn anew each frame between 16 and 36. That limit is an absolute position in
// the level, not a distance flown: levels are laid out for it.
//
// Going off lifts and pushes the rigid bodies in explosionRadius and spawns explosionEmitter, the
// explosion that does the damage; the grenade itself hurts nobody. It tells the objects in the
// radius Destruct (and BreakAll those tagged "glass") and itself Explode, for receivers a level
// may add.
#include "engine/core/Component.h"

#include <vector>

namespace rm {
class AudioClip;
}

class Grenade : public rm::Component {
    RM_COMPONENT_CLASS(Grenade)
public:
    float minY = -10.0f;            // below this world height the grenade is removed
    rm::ObjectRef smoke;            // its trail, removed when it goes off
    rm::ObjectRef explosionEmitter; // template spawned where it goes off
    float explosionRadius = 0.0f;   // of the push
    float power = 3200.0f;          // explosion force on the bodies in the radius
    std::vector<const rm::AudioClip*> nearSounds, farSounds;
    float farSoundDistance = 25.0f; // metres from which the far sounds play
    float timer = 0.0f;             // seconds left before a gone-off grenade removes itself
    bool exploded = false;
    rm::ObjectRef thisTransform;    // its own object, cached at start

    void start() override;
    void update() override;
    void onCollisionEnter(const rm::Collision&) override { contact(); }
    void onCollisionStay(const rm::Collision&) override { contact(); }
    void onCollisionExit(const rm::Collision&) override { contact(); }

    void Detonate();
    void PlaySound(float distance);

private:
    void contact();
    void hide();
};
