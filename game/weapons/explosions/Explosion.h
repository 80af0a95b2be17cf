#pragma once
// What the three explosion templates share. An explosion is spawned where something goes off and
// does all of its work in the frame it starts: every collider in the radius, on every layer and
// triggers included (a mine caught in a blast must hear of it), gets the class's messages with an
// amount that falls off linearly from the centre to the radius, measured to the collider's
// axis-aligned box; then, once every message has been delivered, a second look at the radius
// pushes each collider's own rigid body. Walls shield nothing: there is no line-of-sight test.
//
// The classes differ in what they send and how (see each), and in how they leave the scene.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace rm {
class Collider;
}

class Explosion : public rm::Component {
    RM_COMPONENT_CLASS(Explosion)
public:
    float explosionRadius = 5.0f;   // metres, of damage and push
    float explosionPower = 10.0f;   // strength of the explosion force
    float explosionDamage = 100.0f; // at the centre
    float explosionTimeout = 2.0f;  // seconds before the object removes itself

    // The amount a collider whose box lies `distance` metres from the centre receives. A zero
    // radius hurts only what the centre touches, at full strength (no division by zero).
    static float amountAt(float distance, float radius, float damage);

    void start() override;

protected:
    Explosion() = default;
    // Before anything is hit (the sounds of the advanced explosion).
    virtual void beforeBlast() {}
    // The class's messages for one collider in the radius.
    virtual void hit(rm::Collider& collider, float amount) = 0;
    // After the blast and the emitter's wait.
    virtual void leave();
    // Sends a damage amount upwards from the collider, the way two of the three classes deliver.
    static void sendUpwards(rm::Collider& collider, const rm::MessageName& message, float amount);

private:
    rm::Routine blast();
};
